#pragma once
// Finds every spoken line in the content's data: any JSON object that carries both
// "characterName" and "subtitleEnglish", wherever it sits in a dialogue set-up, a world
// set-up, a scene or a template. Lines need not know they are voiced; their text is enough.

#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/data/VoiceLines.h"
#include "tools/content_build/BuildErrors.h"

namespace contentbuild {

struct SpokenLine {
    std::string file;   // content path of the file holding it
    std::string object; // where in the file, e.g. "enter[2]"
    std::string characterName;
    std::string subtitle;
};

class DialogueScanner {
public:
    // Folders of the content root searched for lines.
    static const std::vector<std::string>& Folders();

    // Lines from every .json below the folders, files in name order. Unreadable files and
    // malformed lines (a field of the wrong type, an unknown character, control characters
    // in the text) are faults naming file, line and field.
    static std::vector<SpokenLine> Scan(const std::string& contentRoot, const std::map<std::string, engine::VoiceSettings>& voices, BuildErrors& errors);

    // The same for one parsed document; `file` only names it in faults.
    static void ScanDocument(const nlohmann::json& doc, const std::string& file, const std::map<std::string, engine::VoiceSettings>& voices,
                             std::vector<SpokenLine>& out, BuildErrors& errors);
};

} // namespace contentbuild

#include "tools/content_build/DialogueScanner.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/data/ContentCache.h"

namespace fs = std::filesystem;

namespace contentbuild {

namespace {

void Walk(const nlohmann::json& j, const std::string& path, const std::string& file, const std::map<std::string, engine::VoiceSettings>& voices,
          std::vector<SpokenLine>& out, BuildErrors& errors)
{
    if (j.is_array()) {
        for (size_t i = 0; i < j.size(); ++i) Walk(j[i], path + "[" + std::to_string(i) + "]", file, voices, out, errors);
        return;
    }
    if (!j.is_object()) return;
    const auto name = j.find("characterName");
    const auto subtitle = j.find("subtitleEnglish");
    if (name != j.end() && subtitle != j.end()) {
        const std::string object = path.empty() ? "(top level)" : path;
        bool ok = true;
        if (!name->is_string()) {
            errors.Add(file, object, "characterName", "must be text");
            ok = false;
        } else if (!voices.count(name->get<std::string>())) {
            errors.Add(file, object, "characterName", "\"" + name->get<std::string>() + "\" has no voice in " + std::string(engine::VoiceLines::kVoicesFile));
            ok = false;
        }
        if (!subtitle->is_string()) {
            errors.Add(file, object, "subtitleEnglish", "must be text");
            ok = false;
        } else {
            for (unsigned char c : subtitle->get<std::string>())
                if (c < 0x20 && c != '\n' && c != '\t') {
                    errors.Add(file, object, "subtitleEnglish", "holds a control character");
                    ok = false;
                    break;
                }
        }
        if (ok) out.push_back({file, object, name->get<std::string>(), subtitle->get<std::string>()});
    }
    for (const auto& [key, value] : j.items())
        if (value.is_structured()) Walk(value, path.empty() ? key : path + "." + key, file, voices, out, errors);
}

std::vector<std::string> InputFiles(const std::string& contentRoot)
{
    std::vector<std::string> out;
    for (const std::string& folder : DialogueScanner::Folders())
        for (std::string& rel : JsonFilesBelow(contentRoot, folder)) out.push_back(std::move(rel));
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

const std::vector<std::string>& DialogueScanner::Folders()
{
    static const std::vector<std::string> folders = {"assets", "dialogue", "scenes", "templates"};
    return folders;
}

void DialogueScanner::ScanDocument(const nlohmann::json& doc, const std::string& file, const std::map<std::string, engine::VoiceSettings>& voices,
                                   std::vector<SpokenLine>& out, BuildErrors& errors)
{
    Walk(doc, "", file, voices, out, errors);
}

std::vector<SpokenLine> DialogueScanner::Scan(const std::string& contentRoot, const std::map<std::string, engine::VoiceSettings>& voices, BuildErrors& errors)
{
    std::vector<SpokenLine> out;
    for (const std::string& rel : InputFiles(contentRoot)) {
        std::ifstream in(fs::path(contentRoot) / rel, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        nlohmann::json doc;
        std::string reason;
        if (!in) errors.Add(rel, "", "", "cannot be read");
        else if (!engine::ParseJsonText(text.str(), doc, reason)) errors.Add(rel, "", "", reason);
        else ScanDocument(doc, rel, voices, out, errors);
    }
    return out;
}

} // namespace contentbuild

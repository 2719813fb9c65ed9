#pragma once
// Turns spoken lines into WAV clips with the espeak-ng synthesiser, several at a time. The
// synthesiser is started directly with an argument list, never through a shell: subtitle
// text is data and must not be able to run anything.

#include <map>
#include <string>
#include <vector>

#include "engine/data/VoiceLines.h"
#include "tools/content_build/BuildErrors.h"
#include "tools/content_build/DialogueScanner.h"

namespace contentbuild {

// One clip to make: the text, the voice and the file name the game will ask for.
struct VoiceJob {
    std::string fileName; // "voice/<hash>.wav"
    engine::VoiceSettings voice;
    std::string text;
    std::string source; // "<file>: <object>" of the first line that needs it
};

class VoiceLineBuilder {
public:
    // One job per distinct clip, in file-name order.
    static std::vector<VoiceJob> Plan(const std::vector<SpokenLine>& lines, const std::map<std::string, engine::VoiceSettings>& voices);

    // The synthesiser's path: `configured` when it names an executable file, else the first
    // "espeak-ng" on PATH; empty when there is none.
    static std::string FindSynthesiser(const std::string& configured);

    // Faults for voices the synthesiser does not have, named by character and field. A base
    // voice it lacks would fail every line; a variant it lacks is silently replaced by its
    // default, which would ship the wrong voice, so both are checked against its own lists.
    static void CheckVoices(const std::string& synthesiser, const std::map<std::string, engine::VoiceSettings>& voices,
                            const std::string& voicesFile, BuildErrors& errors);

    // The argument list for one clip (argv[0] is the synthesiser).
    static std::vector<std::string> Arguments(const std::string& synthesiser, const VoiceJob& job, const std::string& outFile);

    // Makes every job's clip under `outRoot`, at most `parallel` at a time. Each clip is made
    // under a temporary name and renamed when the synthesiser succeeded.
    static int Run(const std::string& synthesiser, const std::vector<VoiceJob>& jobs, const std::string& outRoot, int parallel, BuildErrors& errors);
};

} // namespace contentbuild

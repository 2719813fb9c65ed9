#include "tools/content_build/ContentBuilder.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/data/DataFile.h"
#include "engine/data/VoiceLines.h"
#include "tools/content_build/BuildErrors.h"
#include "tools/content_build/DialogueScanner.h"
#include "tools/content_build/Recipes.h"
#include "tools/content_build/SoundSynth.h"
#include "tools/content_build/TextureGenerator.h"
#include "tools/content_build/VoiceLineBuilder.h"

namespace fs = std::filesystem;

namespace contentbuild {

namespace {

// Bumped when synthesis or texture generation changes, so outputs made by the old code are
// remade even though their recipes did not change.
constexpr const char* kGeneratorVersion = "generators-1";

// Removes every file of `folder` that is not in `wanted` (names relative to the out root).
int RemoveStale(const fs::path& outRoot, const std::string& folder, const std::set<std::string>& wanted)
{
    int removed = 0;
    std::error_code ec;
    for (auto it = fs::directory_iterator(outRoot / folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        const std::string rel = folder + "/" + it->path().filename().string();
        if (wanted.count(rel)) continue;
        std::error_code rm;
        if (fs::remove(it->path(), rm)) ++removed;
    }
    return removed;
}

} // namespace

BuildSummary ContentBuilder::Run(const BuildOptions& options, std::ostream& log)
{
    BuildSummary summary;
    BuildErrors errors;
    const fs::path content(options.contentRoot);
    const fs::path out(options.outRoot);
    std::error_code ec;
    if (!fs::is_directory(content, ec)) {
        summary.errors.push_back(options.contentRoot + ": not a content folder");
        return summary;
    }

    // Read and check every input before touching the output.
    std::map<std::string, engine::VoiceSettings> voices;
    {
        const std::string rel(engine::VoiceLines::kVoicesFile);
        const LoggedErrors logged(errors);
        engine::DataFile file{std::string(engine::VoiceLines::kVoicesWhere)};
        if (file.LoadPath((content / rel).string(), rel)) engine::VoiceLines::ReadVoices(file, voices);
    }
    const std::vector<SpokenLine> lines = DialogueScanner::Scan(options.contentRoot, voices, errors);

    std::vector<SoundRecipe> sounds;
    std::map<std::string, std::string> soundOwner;
    for (const std::string& rel : JsonFilesBelow(options.contentRoot, kSoundRecipeFolder)) {
        std::string text;
        if (!ReadRecipeText((content / rel).string(), rel, text, errors)) continue;
        for (SoundRecipe& r : SoundSynth::ParseFile(text, rel, errors)) {
            const auto [it, fresh] = soundOwner.emplace(r.name, rel);
            if (!fresh) errors.Add(rel, "sound \"" + r.name + "\"", "", "already defined in " + it->second);
            else sounds.push_back(std::move(r));
        }
    }
    std::vector<TextureRecipe> textures;
    if (fs::exists(content / kTextureRecipes, ec)) {
        std::string text;
        if (ReadRecipeText((content / kTextureRecipes).string(), kTextureRecipes, text, errors))
            textures = TextureGenerator::ParseFile(text, kTextureRecipes, errors);
    }

    const std::string synthesiser = VoiceLineBuilder::FindSynthesiser(options.synthesiser);
    if (synthesiser.empty())
        errors.AddLine("espeak-ng not found: the content build needs it to speak the dialogue lines (scripts/install-deps installs it)");
    else
        VoiceLineBuilder::CheckVoices(synthesiser, voices, std::string(engine::VoiceLines::kVoicesFile), errors);

    if (!errors.empty()) {
        summary.errors = errors.lines();
        return summary;
    }

    for (const char* folder : {"voice", "sounds", "textures"}) fs::create_directories(out / folder, ec);
    if (ec) {
        summary.errors.push_back(options.outRoot + ": cannot create the generated-content folder: " + ec.message());
        return summary;
    }

    // What made each sound and texture, so an unchanged recipe does not rewrite its file.
    nlohmann::json state = nlohmann::json::object();
    {
        std::ifstream in(out / kStateFile);
        if (in) {
            std::ostringstream text;
            text << in.rdbuf();
            state = nlohmann::json::parse(text.str(), nullptr, false);
            if (!state.is_object()) state = nlohmann::json::object();
        }
    }
    nlohmann::json newState = nlohmann::json::object();
    // Notes the output as wanted and made by this recipe; true when its file must be (re)made.
    auto needsMaking = [&](const std::string& rel, const std::string& fingerprint, std::set<std::string>& wanted, OutputCounts& counts) {
        const std::string hash = HashHex(std::string(kGeneratorVersion) + fingerprint);
        wanted.insert(rel);
        newState[rel] = hash;
        const auto it = state.find(rel);
        if (it != state.end() && it->is_string() && it->get<std::string>() == hash && fs::is_regular_file(out / rel, ec)) {
            ++counts.kept;
            return false;
        }
        return true;
    };

    std::set<std::string> wantedSounds, wantedTextures, wantedVoices;
    for (const SoundRecipe& r : sounds) {
        const std::string rel = "sounds/" + r.name + ".wav";
        if (!needsMaking(rel, r.fingerprint, wantedSounds, summary.sounds)) continue;
        std::string error;
        if (SoundSynth::WriteWav((out / rel).string(), SoundSynth::Render(r), r.sampleRate, error)) ++summary.sounds.made;
        else errors.Add(soundOwner[r.name], "sound \"" + r.name + "\"", "", error);
    }
    for (const TextureRecipe& r : textures) {
        const std::string rel = "textures/" + r.name + ".png";
        if (!needsMaking(rel, r.fingerprint, wantedTextures, summary.textures)) continue;
        std::string error;
        if (TextureGenerator::WritePng((out / rel).string(), TextureGenerator::Render(r), r.width, r.height, error)) ++summary.textures.made;
        else errors.Add(kTextureRecipes, "texture \"" + r.name + "\"", "", error);
    }

    // A clip's name is the hash of its text and voice, so an existing file is the right one.
    std::vector<VoiceJob> toMake;
    for (VoiceJob& job : VoiceLineBuilder::Plan(lines, voices)) {
        wantedVoices.insert(job.fileName);
        if (fs::is_regular_file(out / job.fileName, ec)) ++summary.voices.kept;
        else toMake.push_back(std::move(job));
    }
    summary.voices.made = VoiceLineBuilder::Run(synthesiser, toMake, options.outRoot, options.parallel, errors);

    summary.voices.removed = RemoveStale(out, "voice", wantedVoices);
    summary.sounds.removed = RemoveStale(out, "sounds", wantedSounds);
    summary.textures.removed = RemoveStale(out, "textures", wantedTextures);

    if (newState != state) {
        std::string error;
        if (!WriteFileAtomically((out / kStateFile).string(), newState.dump(1), error)) errors.AddLine(error);
    }

    summary.errors = errors.lines();
    summary.ok = errors.empty();
    log << "content build: " << lines.size() << " spoken lines -> " << wantedVoices.size() << " voice clips (" << summary.voices.made
        << " made, " << summary.voices.kept << " kept, " << summary.voices.removed << " removed); " << sounds.size() << " sounds ("
        << summary.sounds.made << " made, " << summary.sounds.kept << " kept, " << summary.sounds.removed << " removed); "
        << textures.size() << " textures (" << summary.textures.made << " made, " << summary.textures.kept << " kept, "
        << summary.textures.removed << " removed)\n";
    return summary;
}

} // namespace contentbuild

#pragma once
// The content build: reads voices, dialogue and recipes from a content folder, checks all of
// it before writing anything, and brings the generated-content folder up to date: a voice clip
// per distinct spoken line, a WAV per sound recipe, a PNG per texture recipe. What is already
// up to date is kept, what no input asks for any more is removed.

#include <ostream>
#include <string>
#include <vector>

namespace contentbuild {

struct BuildOptions {
    std::string contentRoot;
    std::string outRoot;
    std::string synthesiser; // espeak-ng; empty or missing: looked up on PATH
    int parallel = 4;        // synthesiser processes at a time
};

struct OutputCounts {
    int made = 0, kept = 0, removed = 0;
};

struct BuildSummary {
    bool ok = false;
    std::vector<std::string> errors;
    OutputCounts voices, sounds, textures;
    int written() const { return voices.made + sounds.made + textures.made + voices.removed + sounds.removed + textures.removed; }
};

class ContentBuilder {
public:
    static constexpr const char* kSoundRecipeFolder = "audio/recipes";
    static constexpr const char* kTextureRecipes = "textures/recipes.json";
    static constexpr const char* kStateFile = ".build-state.json";

    // Never throws; faults are in the summary, one line each.
    static BuildSummary Run(const BuildOptions& options, std::ostream& log);
};

} // namespace contentbuild

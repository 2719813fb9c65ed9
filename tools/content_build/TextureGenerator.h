#pragma once
// Makes the game's generated textures from content/textures/recipes.json and writes them as
// PNG: tileable value noise (the dissolve effect's "_dissolveTexture", stone and sand) and
// colour gradients (skies, user-interface backgrounds).
//
// {"textures": {"<name>": {...}}} becomes "textures/<name>.png". Every texture has kind,
// width and height (1..4096).
//   kind "valueNoise": cells (lattice cells across, 1..256, 8), octaves (1..8, 4), persistence
//     (0..1, 0.5), seed; RGBA that wraps at every edge: grey from black to white, or with
//     stops (as a gradient's) the noise value picks the colour along them, so a surface can
//     be mottled between two close tints.
//   kind "gradient": direction "vertical" (the first stop at the top row) | "horizontal" (at
//     the left) | "radial" (at the centre, 1 at the nearest edge); stops: [{"at": 0..1,
//     "color": "#RRGGBB[AA]"}, ...] in rising order, at least two.

#include <string>
#include <vector>

#include "tools/content_build/BuildErrors.h"

namespace contentbuild {

struct GradientStop {
    double at = 0;
    unsigned char rgba[4] = {0, 0, 0, 255};
};

struct TextureRecipe {
    enum class Kind { ValueNoise, Gradient } kind = Kind::ValueNoise;
    enum class Direction { Vertical, Horizontal, Radial } direction = Direction::Vertical;
    std::string name;
    int width = 0, height = 0;
    int cells = 8, octaves = 4;
    double persistence = 0.5;
    unsigned seed = 1;
    std::vector<GradientStop> stops;
    std::string fingerprint; // the recipe as authored, canonical: changes when the output must
};

class TextureGenerator {
public:
    // Every usable recipe of one file's text; faults go to `errors` naming `file`, the texture
    // and the field.
    static std::vector<TextureRecipe> ParseFile(const std::string& text, const std::string& file, BuildErrors& errors);
    // width × height RGBA pixels, top row first.
    static std::vector<unsigned char> Render(const TextureRecipe& recipe);
    static bool WritePng(const std::string& path, const std::vector<unsigned char>& rgba, int width, int height, std::string& error);
};

} // namespace contentbuild

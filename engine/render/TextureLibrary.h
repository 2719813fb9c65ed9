#pragma once
// Textures by name for materials and scenes: small built-in ones generated in code (so the
// repository carries no binaries for them) and PNGs under content/, each made once per run.

#include <string_view>

namespace engine {

class Texture2D;

class TextureLibrary {
public:
    // "white", "black", "gray", "noise" (value noise, the dissolve's), "checker", "particle"
    // (a soft disc), "grid", or a content path such as "textures/Stone.png". Null (after one
    // error line naming `context`) for unknown names and unreadable files.
    static Texture2D* Get(std::string_view name, std::string_view context = {});

    // Tileable value noise in 0..1 (grey, alpha 1): octaves of smoothed lattice noise.
    static Texture2D* ValueNoise(int size, int seed);

    // Forgets content textures (tests that swap the content folder); built-ins stay.
    static void Clear();
};

} // namespace engine

#pragma once
// Textures by name for materials, scenes and the UI: small built-in ones generated in code (so
// the repository carries no binaries for them) and PNGs under content/, each made once per run.
// The library owns them: users keep Ref<>s, which read as none after Clear.

#include <string_view>

namespace engine {

class Texture2D;

class TextureLibrary {
public:
    // "white", "black", "gray", "noise" (value noise, the dissolve's), "checker", "particle"
    // (a soft disc), "grid", or a content path such as "textures/Stone.png". Null (after one
    // error line naming `context`) for unknown names and unreadable files; a name that failed
    // is not tried again, so its line shows once.
    static Texture2D* Get(std::string_view name, std::string_view context = {});

    // Tileable value noise in 0..1 (grey, alpha 1): octaves of smoothed lattice noise.
    static Texture2D* ValueNoise(int size, int seed);

    // Destroys every texture the library made (white, black and gray live on) and forgets the
    // names that failed; registered as process state, and used by tests that swap content.
    static void Clear();
};

} // namespace engine

#pragma once
// Compiles and links one GLSL program from the bodies of its two stages (the version line is
// added here, so every shader in the game is written against the same GLSL 3.30 core).

#include <cstdint>
#include <string_view>

namespace engine {

struct GLProgram {
    // The program name, or 0 after logging which stage failed and why under `name`.
    static uint32_t Build(std::string_view vertexBody, std::string_view fragmentBody, std::string_view name);
};

} // namespace engine

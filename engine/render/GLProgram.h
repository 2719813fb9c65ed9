#pragma once
// Compiles and links one GLSL program from the bodies of its two stages (the version line is
// added here, so every shader in the game is written against the same GLSL 3.30 core).

#include <cstdint>
#include <string_view>

namespace engine {

struct GLProgram {
    // The program name, or 0 after logging which stage failed and why under `name`.
    static uint32_t Build(std::string_view vertexBody, std::string_view fragmentBody, std::string_view name);

    // The values every vertex stage in the game hands on to its fragment stage: world position,
    // normal, uv and colour. A software rasteriser compiles code for each set of fragment inputs
    // it meets, milliseconds apiece on the first frame that draws with it, so every program
    // shares this one set. Fragment stages write their colour through FinalColor(), which reads
    // all the inputs in full without changing the colour. Vertex stages write every component
    // of every output from the vertex's own data, each component by its own expression (the
    // Unused* helpers make those a stage has no use for): the linker moves constant or uniform
    // components into the fragment stage and merges equal ones, which would change its inputs.
    static const char* const kVertexOutputs;
    static const char* const kFragmentInputs; // also declares `out vec4 fragColor`
};

} // namespace engine

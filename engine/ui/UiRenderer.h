#pragma once
// Draws the UI tree over the frame with one small GL batcher of its own: textured, coloured
// triangles in screen pixels, one draw call per run of the same texture. Needs a current GL
// context; GL objects are made on first use and again for a new context.

#include <cstdint>
#include <vector>

#include "engine/ui/UiMesh.h"
#include "engine/ui/UiTree.h"

namespace engine {

class UiRenderer {
public:
    // Draws the elements to the current framebuffer of `width` x `height` pixels.
    static void Draw(const std::vector<UiElement>& elements, int width, int height);
    // Frees the GL objects while their context is current.
    static void Release();

private:
    struct Run {
        uint32_t texture;
        int32_t first;
        int32_t count;
    };
    static inline UiMesh batch_;
    static inline std::vector<Run> runs_;
};

} // namespace engine

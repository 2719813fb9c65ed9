#pragma once
// Which GL context the renderer's objects belong to. When the window closes its context takes
// every GL object with it; bumping the generation makes textures, meshes and shaders forget
// their old names and make new ones in the next context instead of using dead ones.

#include <cstdint>

namespace engine {

struct GLContext {
    static inline uint32_t generation = 1;
    // Call after the context is destroyed (the window closed).
    static void Lost() { ++generation; }

    // How a finished frame reaches the screen. The window installs these when it opens (it
    // sits above rendering): an offscreen window has no display to pace it, so the present
    // waits for GL itself.
    static inline void (*swapBuffers)() = nullptr;
    static inline bool offscreen = false;
};

} // namespace engine

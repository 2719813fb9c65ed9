// Holds the screen saver off through SDL while the screen must not sleep.

#include <SDL2/SDL.h>

#include "engine/core/Screen.h"

namespace engine {
namespace {
const bool sleepTimeoutInstalled = [] {
    SleepTimeoutSetting::apply = [](int value) {
        // Without video there is no screen saver to hold off; SdlEvents applies it once SDL runs.
        if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
        if (value == SleepTimeout::NeverSleep) SDL_DisableScreenSaver();
        else SDL_EnableScreenSaver();
    };
    return true;
}();
} // namespace
} // namespace engine

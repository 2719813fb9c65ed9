#include "engine/platform/Screen.h"

#include <SDL2/SDL.h>

namespace engine {

void SleepTimeoutSetting::Apply() const
{
    // Without video there is no screen saver to hold off; SdlEvents applies it once SDL runs.
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
    if (value_ == SleepTimeout::NeverSleep) SDL_DisableScreenSaver();
    else SDL_EnableScreenSaver();
}

} // namespace engine

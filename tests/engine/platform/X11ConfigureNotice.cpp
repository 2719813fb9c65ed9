// Builds X server configure notices for SdlEventsTest, away from the engine's names.

#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

namespace enginetest {

void PushX11Configure(unsigned long x11Window, int width, int height)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMmsg msg{};
    SDL_VERSION(&msg.version);
    msg.subsystem = SDL_SYSWM_X11;
    XConfigureEvent& c = msg.msg.x11.event.xconfigure;
    c.type = ConfigureNotify;
    c.event = x11Window;
    c.window = x11Window;
    c.width = width;
    c.height = height;
    SDL_Event e{};
    e.type = SDL_SYSWMEVENT;
    e.syswm.msg = &msg; // SDL copies the message into its queue
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
#else
    GTEST_FAIL() << "SDL was built without X11: no configure notices to feed";
#endif
}

} // namespace enginetest

#include "engine/platform/Window.h"

#include <SDL2/SDL.h>

#include <cmath>
#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/render/GLContext.h"

// Last: X11's headers define macros (None, Bool, Status) that no engine header may meet.
#include <SDL2/SDL_syswm.h>

namespace engine {

bool Window::Open(const WindowOptions& options, std::string* error)
{
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        Close();
        return false;
    };
    if (window_) return true;
    // The driver is chosen at SDL_Init; an offscreen request must win over a stray DISPLAY.
    if (options.offscreen) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return fail(std::string("video: ") + SDL_GetError());

    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (!options.offscreen) flags |= SDL_WINDOW_SHOWN;
    window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                               options.height, flags);
    if (!window_) return fail(std::string("window: ") + SDL_GetError());
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) return fail(std::string("OpenGL 3.3 context: ") + SDL_GetError());
    SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_));
    if (!options.offscreen) SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);
    fullscreen_ = options.fullscreen;

    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window_, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11) {
#if defined(SDL_VIDEO_DRIVER_X11)
        TakeSizesFrom(SizeReports::X11Configure, info.info.x11.window);
#endif
    } else {
        TakeSizesFrom(SizeReports::SdlWindowEvents);
    }

    float ddpi = 0.0f;
    const int display = SDL_GetWindowDisplayIndex(window_);
    Screen::dpi = (display >= 0 && SDL_GetDisplayDPI(display, &ddpi, nullptr, nullptr) == 0 && ddpi > 0.0f) ? ddpi : 0.0f;
    // The size the window was made with; should the window system give it another, its report
    // follows (a fullscreen start on X11 is one).
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    ApplyReportedSize(w, h);
    GLContext::swapBuffers = &Window::SwapBuffers;
    GLContext::offscreen = options.offscreen;
    return true;
}

void Window::Close()
{
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) SDL_DestroyWindow(window_);
    context_ = nullptr;
    window_ = nullptr;
    GLContext::swapBuffers = nullptr;
    GLContext::offscreen = false;
    fullscreen_ = false;
    TakeSizesFrom(SizeReports::SdlWindowEvents);
    pointWidth_ = pointHeight_ = 0;
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void Window::SwapBuffers()
{
    if (window_) SDL_GL_SwapWindow(window_);
}

void Window::SetTitle(const std::string& title)
{
    if (window_) SDL_SetWindowTitle(window_, title.c_str());
}

void Window::SetFullscreen(bool fullscreen)
{
    if (!window_ || fullscreen == fullscreen_) return;
    if (SDL_SetWindowFullscreen(window_, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        Log::Warning("window: fullscreen switch refused (", SDL_GetError(), ")");
        return;
    }
    // No size is read here: SDL now believes the window has the size asked for, which it may
    // never take. The window system's report, when it comes, moves Screen.
    fullscreen_ = fullscreen;
}

void Window::TakeSizesFrom(SizeReports source, unsigned long x11Window)
{
    sizeReports_ = source;
    x11Window_ = source == SizeReports::X11Configure ? x11Window : 0;
    // X configure notices reach the game only as SDL_SYSWMEVENTs, which SDL drops unless asked.
    if (SDL_WasInit(SDL_INIT_EVENTS))
        SDL_EventState(SDL_SYSWMEVENT, source == SizeReports::X11Configure ? SDL_ENABLE : SDL_DISABLE);
}

void Window::ApplyReportedSize(int pointWidth, int pointHeight)
{
    if (pointWidth <= 0 || pointHeight <= 0) return;
    pointWidth_ = pointWidth;
    pointHeight_ = pointHeight;
    RefreshSize();
}

void Window::RefreshSize()
{
    if (pointWidth_ <= 0 || pointHeight_ <= 0) return;
    // A high-density display draws more pixels than the window has points. SDL's own idea of
    // the size may be wrong (see SetFullscreen), but its drawable and point sizes are wrong
    // together, so their ratio still gives the density.
    float dx = 1.0f, dy = 1.0f;
    if (window_) {
        int ww = 0, wh = 0, dw = 0, dh = 0;
        SDL_GetWindowSize(window_, &ww, &wh);
        SDL_GL_GetDrawableSize(window_, &dw, &dh);
        if (ww > 0 && wh > 0 && dw > 0 && dh > 0) {
            dx = static_cast<float>(dw) / static_cast<float>(ww);
            dy = static_cast<float>(dh) / static_cast<float>(wh);
        }
    }
    Screen::width = static_cast<int>(std::lround(static_cast<float>(pointWidth_) * dx));
    Screen::height = static_cast<int>(std::lround(static_cast<float>(pointHeight_) * dy));
}

Vector2 Window::pixelsPerPoint()
{
    if (!window_ || pointWidth_ <= 0 || pointHeight_ <= 0) return {1.0f, 1.0f};
    return {static_cast<float>(Screen::width) / static_cast<float>(pointWidth_),
            static_cast<float>(Screen::height) / static_cast<float>(pointHeight_)};
}

bool Window::ReadX11Configure(const SDL_Event& event, int& pointWidth, int& pointHeight)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    if (event.type != SDL_SYSWMEVENT || !event.syswm.msg || event.syswm.msg->subsystem != SDL_SYSWM_X11) return false;
    const XEvent& x = event.syswm.msg->msg.x11.event;
    if (x.type != ConfigureNotify || x.xconfigure.window != x11Window_) return false;
    pointWidth = x.xconfigure.width;
    pointHeight = x.xconfigure.height;
    return pointWidth > 0 && pointHeight > 0;
#else
    (void)event, (void)pointWidth, (void)pointHeight;
    return false;
#endif
}

} // namespace engine

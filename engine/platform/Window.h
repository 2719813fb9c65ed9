#pragma once
// The one SDL window and its OpenGL 3.3 core context. Headless runs that need pictures open it
// on SDL's offscreen driver (EGL on Mesa), so the same renderer draws with or without a display.

#include <string>

#include "engine/math/Vector2.h"

struct SDL_Window;
union SDL_Event;

namespace engine {

struct WindowOptions {
    std::string title = "Threshold";
    int width = 1280;
    int height = 720;
    bool offscreen = false; // SDL's offscreen video driver: no display needed
    bool resizable = true;
    bool fullscreen = false;
    bool vsync = true;
};

class Window {
public:
    // Where the window's size is learnt from. SDL announces the size a fullscreen request asked
    // for as if the window had taken it, and on X11 without a window manager (or with one that
    // refuses) it never does; there only the X server's configure notices tell the truth.
    enum class SizeReports { SdlWindowEvents, X11Configure };

    // Opens the window and makes its GL context current; updates Screen. False with a reason.
    static bool Open(const WindowOptions& options, std::string* error = nullptr);
    static void Close();

    static bool isOpen() { return window_ != nullptr; }
    static SDL_Window* handle() { return window_; }

    static void SwapBuffers();
    static void SetTitle(const std::string& title);
    // Asks for fullscreen or a window. Screen keeps its size until the window system reports
    // the new one.
    static void SetFullscreen(bool fullscreen);
    static bool fullscreen() { return fullscreen_; }

    static SizeReports sizeReports() { return sizeReports_; }
    // Open chooses the source from the video driver; tests name one to feed events without a
    // window (x11Window is the X window whose configure notices count).
    static void TakeSizesFrom(SizeReports source, unsigned long x11Window = 0);
    // A size the window system reported, in window points: Screen follows it in pixels.
    static void ApplyReportedSize(int pointWidth, int pointHeight);
    // The size of an X configure notice for this window carried by an SDL_SYSWMEVENT.
    static bool ReadX11Configure(const SDL_Event& event, int& pointWidth, int& pointHeight);
    // Screen again from the last reported size, at the present pixel density (a move to
    // another display, or a test that set Screen by hand).
    static void RefreshSize();
    // Mouse positions come in window points; this many screen pixels make one.
    static Vector2 pixelsPerPoint();

private:
    static inline SDL_Window* window_ = nullptr;
    static inline void* context_ = nullptr;
    static inline bool fullscreen_ = false;
    static inline SizeReports sizeReports_ = SizeReports::SdlWindowEvents;
    static inline unsigned long x11Window_ = 0;
    static inline int pointWidth_ = 0, pointHeight_ = 0; // as last reported
};

} // namespace engine

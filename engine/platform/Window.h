#pragma once
// The one SDL window and its OpenGL 3.3 core context. Headless runs that need pictures open it
// on SDL's offscreen driver (EGL on Mesa), so the same renderer draws with or without a display.

#include <string>

struct SDL_Window;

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
    // Opens the window and makes its GL context current; updates Screen. False with a reason.
    static bool Open(const WindowOptions& options, std::string* error = nullptr);
    static void Close();

    static bool isOpen() { return window_ != nullptr; }
    static bool isOffscreen() { return offscreen_; }
    static SDL_Window* handle() { return window_; }

    static void SwapBuffers();
    static void SetTitle(const std::string& title);
    static void SetFullscreen(bool fullscreen);
    static bool fullscreen() { return fullscreen_; }
    // Re-reads the drawable size into Screen (after a resize event).
    static void RefreshSize();

private:
    static inline SDL_Window* window_ = nullptr;
    static inline void* context_ = nullptr;
    static inline bool offscreen_ = false;
    static inline bool fullscreen_ = false;
};

} // namespace engine

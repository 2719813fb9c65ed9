#include "engine/platform/SdlEvents.h"

#include <SDL2/SDL.h>

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/core/Screen.h"
#include "engine/platform/Window.h"

namespace engine {

namespace {

SdlEvents& System()
{
    static SdlEvents system;
    return system;
}

KeyCode FromSdl(SDL_Keycode k)
{
    if (k >= SDLK_a && k <= SDLK_z) return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9) return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (k - SDLK_0));
    if (k >= SDLK_F1 && k <= SDLK_F12) return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (k - SDLK_F1));
    switch (k) {
    case SDLK_ESCAPE: return KeyCode::Escape;
    case SDLK_AC_BACK: return KeyCode::Escape; // a phone's back button
    case SDLK_SPACE: return KeyCode::Space;
    case SDLK_RETURN: case SDLK_KP_ENTER: return KeyCode::Return;
    case SDLK_BACKSPACE: return KeyCode::Backspace;
    case SDLK_TAB: return KeyCode::Tab;
    case SDLK_UP: return KeyCode::UpArrow;
    case SDLK_DOWN: return KeyCode::DownArrow;
    case SDLK_LEFT: return KeyCode::LeftArrow;
    case SDLK_RIGHT: return KeyCode::RightArrow;
    case SDLK_LSHIFT: return KeyCode::LeftShift;
    case SDLK_RSHIFT: return KeyCode::RightShift;
    case SDLK_LCTRL: return KeyCode::LeftControl;
    case SDLK_RCTRL: return KeyCode::RightControl;
    case SDLK_LALT: return KeyCode::LeftAlt;
    case SDLK_RALT: return KeyCode::RightAlt;
    default: return KeyCode::None;
    }
}

int MouseButton(uint8_t sdlButton)
{
    switch (sdlButton) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    default: return -1;
    }
}

} // namespace

bool SdlEvents::Install()
{
    if (installed_) return true;
    if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) {
        Log::Error("input: SDL events cannot start (", SDL_GetError(), "); the game gets no input");
        return false;
    }
    installed_ = true;
    Screen::sleepTimeout.Apply();
    EngineSystem::Add(&System());
    return true;
}

void SdlEvents::Uninstall()
{
    if (!installed_) return;
    EngineSystem::Remove(&System());
    fingers_.clear();
    installed_ = false;
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

void SdlEvents::Shutdown() { fingers_.clear(); }

void SdlEvents::PumpEvents()
{
    SDL_Event e;
    while (SDL_PollEvent(&e)) Translate(e);
}

Vector2 SdlEvents::WindowPointToScreen(float x, float y)
{
    // Mouse positions come in window points; on a high-density display the drawable has more
    // pixels than the window has points.
    const Vector2 density = Window::pixelsPerPoint();
    return TopLeftPixelsToScreen(x * density.x, y * density.y);
}

Vector2 SdlEvents::TopLeftPixelsToScreen(float x, float y) { return {x, static_cast<float>(Screen::height) - y}; }

Vector2 SdlEvents::NormalisedToScreen(float x, float y)
{
    return TopLeftPixelsToScreen(x * static_cast<float>(Screen::width), y * static_cast<float>(Screen::height));
}

int SdlEvents::FingerSlot(int64_t touchId, int64_t fingerId, bool create)
{
    const auto key = std::make_pair(touchId, fingerId);
    if (auto it = fingers_.find(key); it != fingers_.end()) return it->second;
    if (!create) return -1;
    int id = 0;
    while (std::any_of(fingers_.begin(), fingers_.end(), [&](const auto& f) { return f.second == id; })) ++id;
    fingers_[key] = id;
    return id;
}

void SdlEvents::ReleaseFinger(int64_t touchId, int64_t fingerId) { fingers_.erase(std::make_pair(touchId, fingerId)); }

void SdlEvents::Translate(const SDL_Event& e)
{
    switch (e.type) {
    case SDL_QUIT:
    case SDL_APP_TERMINATING:
        Application::Quit();
        break;

    case SDL_APP_WILLENTERBACKGROUND: Application::SetPaused(true); break;
    case SDL_APP_DIDENTERFOREGROUND: Application::SetPaused(false); break;

    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
            // The size is the event's, never SDL's idea of the window: after a fullscreen
            // request the two differ from the truth together (see Window::SizeReports).
            if (Window::sizeReports() == Window::SizeReports::SdlWindowEvents)
                Window::ApplyReportedSize(e.window.data1, e.window.data2);
            break;
        case SDL_WINDOWEVENT_DISPLAY_CHANGED: {
            // Gesture thresholds are inches: a move to a denser display changes the pixels.
            float ddpi = 0.0f;
            Screen::dpi = SDL_GetDisplayDPI(e.window.data1, &ddpi, nullptr, nullptr) == 0 && ddpi > 0.0f ? ddpi : 0.0f;
            Window::RefreshSize();
            break;
        }
        case SDL_WINDOWEVENT_FOCUS_GAINED: Application::SetFocused(true); break;
        case SDL_WINDOWEVENT_FOCUS_LOST: Application::SetFocused(false); break;
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN: Application::SetPaused(true); break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN: Application::SetPaused(false); break;
        default: break;
        }
        break;

    case SDL_SYSWMEVENT: {
        int w = 0, h = 0;
        if (Window::ReadX11Configure(e, w, h)) Window::ApplyReportedSize(w, h);
        break;
    }

    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        const bool down = e.type == SDL_FINGERDOWN;
        const int id = FingerSlot(e.tfinger.touchId, e.tfinger.fingerId, down);
        if (id < 0) break; // motion or lift of a finger that went down before we listened
        const Vector2 p = NormalisedToScreen(e.tfinger.x, e.tfinger.y);
        const TouchPhase phase = down ? TouchPhase::Began : e.type == SDL_FINGERUP ? TouchPhase::Ended : TouchPhase::Moved;
        Input::QueueTouch(id, phase, p);
        if (e.type == SDL_FINGERUP) ReleaseFinger(e.tfinger.touchId, e.tfinger.fingerId);
        break;
    }

    // SDL mirrors touches as mouse events; the touch already counted, so those copies go.
    case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;
        Input::QueueMouseMove(WindowPointToScreen(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        if (e.button.which == SDL_TOUCH_MOUSEID) break;
        const int button = MouseButton(e.button.button);
        if (button < 0) break;
        // The press happens where the button went down, even if no motion came first.
        Input::QueueMouseMove(WindowPointToScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
        Input::QueueMouseButton(button, e.type == SDL_MOUSEBUTTONDOWN);
        break;
    }
    case SDL_MOUSEWHEEL: {
        if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
        const float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
        Input::QueueScroll(Vector2{static_cast<float>(e.wheel.x), static_cast<float>(e.wheel.y)} * flip);
        break;
    }

    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        if (e.key.repeat) break; // held keys stay down; repeats are not new presses
        const bool down = e.type == SDL_KEYDOWN;
        const KeyCode key = FromSdl(e.key.keysym.sym);
        if (key == KeyCode::None) break;
        Input::QueueKey(key, down);
        if (key == KeyCode::F11 && down) Window::SetFullscreen(!Window::fullscreen());
        break;
    }
    default: break;
    }
}

} // namespace engine

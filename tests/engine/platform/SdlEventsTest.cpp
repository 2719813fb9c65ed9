#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include "engine/input/Input.h"
#include "engine/platform/Application.h"
#include "engine/core/Screen.h"
#include "engine/platform/SdlEvents.h"
#include "engine/platform/Window.h"
#include "tests/engine/EngineFixture.h"

using namespace engine;
using namespace enginetest;

namespace enginetest {
// A configure notice from the X server for one X window, as SDL hands it on. Apart, in
// X11ConfigureNotice.cpp, because X11's global names (Window, Screen, KeyCode) clash here.
void PushX11Configure(unsigned long x11Window, int width, int height);
} // namespace enginetest

namespace {

class PauseProbe : public Component {
public:
    void OnApplicationPause(bool paused) override { calls.push_back(paused); }
    std::vector<bool> calls;
};

// Events go through SDL's real queue (SDL_PushEvent) and the real pump, with no window: the
// events subsystem runs headless.
class SdlEventsTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        Window::ApplyReportedSize(1000, 800); // Screen, and the points the mouse comes in
        ASSERT_TRUE(SdlEvents::Install());
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    void TearDown() override
    {
        SdlEvents::Uninstall();
        Window::TakeSizesFrom(Window::SizeReports::SdlWindowEvents);
        EngineTest::TearDown();
    }

    static void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
    static void Finger(Uint32 type, SDL_FingerID id, float x, float y)
    {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 7;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        Push(e);
    }
    static void Key(SDL_Keycode key, bool down, bool repeat = false)
    {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.sym = key;
        e.key.repeat = repeat;
        Push(e);
    }
    static void MouseButton(bool down, int x, int y, Uint32 which = 0)
    {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        e.button.which = which;
        Push(e);
    }
    static void WindowEvent(Uint8 event, int a = 0, int b = 0)
    {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = event;
        e.window.data1 = a;
        e.window.data2 = b;
        Push(e);
    }
};

TEST_F(SdlEventsTest, FingersBecomeTouchesInBottomLeftPixelsWithSmallIds)
{
    Finger(SDL_FINGERDOWN, 987654321, 0.25f, 0.1f); // near the top of the screen
    Finger(SDL_FINGERDOWN, 42, 0.5f, 0.5f);
    Step();
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
    EXPECT_EQ(Input::GetTouch(0).position, (Vector2{250, 720}));
    EXPECT_EQ(Input::GetTouch(1).fingerId, 1);
    EXPECT_EQ(Input::GetTouch(1).position, (Vector2{500, 400}));

    Finger(SDL_FINGERMOTION, 987654321, 0.25f, 0.2f);
    Finger(SDL_FINGERUP, 987654321, 0.25f, 0.2f);
    Finger(SDL_FINGERMOTION, 555, 0.1f, 0.1f); // a finger never seen going down is ignored
    Step();
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(Input::GetTouch(0).position, (Vector2{250, 640}));

    Finger(SDL_FINGERDOWN, 31337, 0.9f, 0.9f); // the freed id is reused, lowest first
    Step();
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::GetTouch(1).fingerId, 0);
    EXPECT_EQ(Input::GetTouch(1).position, (Vector2{900, 80}));
}

TEST_F(SdlEventsTest, TheMouseIsATouchOnlyWhenSwitchedOnAndTouchCopiesAreDropped)
{
    MouseButton(true, 100, 50);
    Step();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::mousePosition(), (Vector3{100, 750, 0}));
    EXPECT_EQ(Input::touchCount(), 0);
    MouseButton(false, 100, 50);
    Step();

    Input::mouseAsTouch = true;
    MouseButton(true, 300, 100);
    MouseButton(true, 10, 10, SDL_TOUCH_MOUSEID); // SDL's mirror of a real touch
    Step();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, Input::kMouseFingerId);
    EXPECT_EQ(Input::GetTouch(0).position, (Vector2{300, 700}));
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 320;
    motion.motion.y = 100;
    Push(motion);
    Step();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, (Vector2{20, 0}));
    MouseButton(false, 320, 100);
    Step();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);

    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = 2;
    wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    Push(wheel);
    Step();
    EXPECT_EQ(Input::mouseScrollDelta(), (Vector2{0, -2}));
}

TEST_F(SdlEventsTest, KeysAndTheSmoothedAxes)
{
    struct Case {
        SDL_Keycode sdl;
        KeyCode key;
    };
    const Case cases[] = {{SDLK_ESCAPE, KeyCode::Escape}, {SDLK_SPACE, KeyCode::Space}, {SDLK_e, KeyCode::E},
                          {SDLK_q, KeyCode::Q},           {SDLK_F11, KeyCode::F11},     {SDLK_AC_BACK, KeyCode::Escape}};
    for (const Case& c : cases) {
        Key(c.sdl, true);
        Step();
        EXPECT_TRUE(Input::GetKeyDown(c.key)) << SDL_GetKeyName(c.sdl);
        Key(c.sdl, true, true); // auto-repeat is not a new press
        Step();
        EXPECT_FALSE(Input::GetKeyDown(c.key)) << SDL_GetKeyName(c.sdl);
        EXPECT_TRUE(Input::GetKey(c.key));
        Key(c.sdl, false);
        Step();
        EXPECT_TRUE(Input::GetKeyUp(c.key));
    }

    Key(SDLK_w, true);
    Key(SDLK_LEFT, true);
    Step(6); // a tenth of a second: the axes are on their way, not there
    EXPECT_GT(Input::GetAxis("Vertical"), 0.0f);
    EXPECT_LT(Input::GetAxis("Vertical"), 1.0f);
    EXPECT_LT(Input::GetAxis("Horizontal"), 0.0f);
    Step(30);
    EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), 1.0f);
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), -1.0f);
}

TEST_F(SdlEventsTest, WindowAndApplicationEventsReachScreenAndApplication)
{
    PauseProbe* probe = Make("probe")->AddComponent<PauseProbe>();
    std::vector<bool> focus;
    Application::focusChanged.Add([&](bool f) { focus.push_back(f); });

    WindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 640, 480);
    WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    WindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    WindowEvent(SDL_WINDOWEVENT_HIDDEN); // still paused: no second call
    Step();
    EXPECT_EQ(Screen::width, 640);
    EXPECT_EQ(Screen::height, 480);
    EXPECT_FALSE(Application::isFocused());
    EXPECT_TRUE(Application::isPaused());

    WindowEvent(SDL_WINDOWEVENT_RESTORED);
    WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    Step();
    EXPECT_EQ(probe->calls, (std::vector<bool>{true, false}));
    EXPECT_EQ(focus, (std::vector<bool>{false, true}));
    EXPECT_FALSE(Application::quitRequested());

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    Push(quit);
    Step();
    EXPECT_TRUE(Application::quitRequested());
}

// On X11, SDL announces a fullscreen request's size as a resize although the window may never
// take it (no window manager, or one that refuses); only the X server's notices count there.
TEST_F(SdlEventsTest, WithX11SizeReportsOnlyTheServersConfigureNoticesMoveScreen)
{
    constexpr unsigned long kOurs = 0x400006, kOther = 0x400099;
    Window::TakeSizesFrom(Window::SizeReports::X11Configure, kOurs);
    WindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 1920, 1080); // what SDL says after F11
    WindowEvent(SDL_WINDOWEVENT_RESIZED, 1920, 1080);
    PushX11Configure(kOther, 640, 480); // another X window's notice
    Step();
    EXPECT_EQ(Screen::width, 1000);
    EXPECT_EQ(Screen::height, 800);

    PushX11Configure(kOurs, 1920, 1080); // a window manager did make it fullscreen
    Step();
    EXPECT_EQ(Screen::width, 1920);
    EXPECT_EQ(Screen::height, 1080);

    // Other drivers report through SDL's own events.
    Window::TakeSizesFrom(Window::SizeReports::SdlWindowEvents);
    PushX11Configure(kOurs, 1280, 720);
    WindowEvent(SDL_WINDOWEVENT_RESIZED, 800, 600);
    Step();
    EXPECT_EQ(Screen::width, 800);
    EXPECT_EQ(Screen::height, 600);
}

// The whole F11 path on a real (offscreen) window, whose driver, like X11 without a window
// manager, announces the display's size and keeps the window as it was.
TEST_F(SdlEventsTest, F11LeavesScreenAloneUntilTheWindowSystemReportsASize)
{
    WindowOptions options;
    options.offscreen = true;
    std::string why;
    ASSERT_TRUE(Window::Open(options, &why)) << why; // left open: closing unloads the GL driver
    Window::TakeSizesFrom(Window::SizeReports::X11Configure, 77);
    Window::ApplyReportedSize(1280, 720);
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);

    Key(SDLK_F11, true);
    Key(SDLK_F11, false);
    Step(2);
    ASSERT_TRUE(Window::fullscreen());
    int sdlWidth = 0, sdlHeight = 0;
    SDL_GetWindowSize(Window::handle(), &sdlWidth, &sdlHeight);
    ASSERT_NE(sdlWidth, 1280) << "the driver no longer announces the requested size; this test shows nothing";
    EXPECT_EQ(Screen::width, 1280);
    EXPECT_EQ(Screen::height, 720);

    PushX11Configure(77, 1920, 1080);
    Step();
    EXPECT_EQ(Screen::width, 1920);
    EXPECT_EQ(Screen::height, 1080);
    // The mouse is scaled by the reported size, not by SDL's idea of the window.
    MouseButton(true, 960, 270);
    Step();
    EXPECT_EQ(Input::mousePosition(), (Vector3{960, 810, 0}));
    MouseButton(false, 960, 270);

    Key(SDLK_F11, true);
    Key(SDLK_F11, false);
    Step();
    EXPECT_FALSE(Window::fullscreen());
    EXPECT_EQ(Screen::width, 1920);
}

} // namespace

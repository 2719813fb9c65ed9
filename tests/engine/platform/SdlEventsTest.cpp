#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include "engine/input/Input.h"
#include "engine/platform/Application.h"
#include "engine/platform/Screen.h"
#include "engine/platform/SdlEvents.h"
#include "tests/engine/EngineFixture.h"

using namespace engine;
using namespace enginetest;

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
        Screen::width = 1000;
        Screen::height = 800;
        ASSERT_TRUE(SdlEvents::Install());
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    void TearDown() override
    {
        SdlEvents::Uninstall();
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

} // namespace

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/gestures/GestureService.h"
#include "engine/gestures/LongPressGestureRecognizer.h"
#include "engine/gestures/PanGestureRecognizer.h"
#include "engine/gestures/ScaleGestureRecognizer.h"
#include "engine/gestures/SwipeGestureRecognizer.h"
#include "engine/gestures/TapGestureRecognizer.h"
#include "engine/input/Input.h"
#include "engine/input/PointerRouting.h"
#include "engine/core/Screen.h"
#include "tests/engine/EngineFixture.h"

using namespace engine;
using namespace enginetest;

namespace {

const char* Name(GestureRecognizerState s)
{
    switch (s) {
    case GestureRecognizerState::Possible: return "Possible";
    case GestureRecognizerState::Began: return "Began";
    case GestureRecognizerState::Executing: return "Executing";
    case GestureRecognizerState::Ended: return "Ended";
    case GestureRecognizerState::Failed: return "Failed";
    case GestureRecognizerState::Cancelled: return "Cancelled";
    }
    return "?";
}

// Virtual fingers over frames, at 100 dpi so one inch is 100 pixels, on a 1000 x 800 screen.
class GestureTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        Screen::width = 1000;
        Screen::height = 800;
        Screen::dpi = 100.0f;
    }
    void TearDown() override
    {
        PointerRouting::isOverUi = nullptr;
        Screen::dpi = 0.0f;
        EngineTest::TearDown();
    }

    // Registers a recogniser whose callbacks are written to the journal as "<label> <State>",
    // repeated Executing updates written once; `all` keeps every update.
    template <class R>
    std::shared_ptr<R> Add(const std::string& label, std::function<void(R&)> setup = nullptr)
    {
        auto r = std::make_shared<R>();
        if (setup) setup(*r);
        r->stateUpdated.Add([this, label](GestureRecognizer* g) {
            const std::string line = label + " " + Name(g->state());
            all.push_back(line);
            if (journal.empty() || journal.back() != line || g->state() != GestureRecognizerState::Executing)
                journal.push_back(line);
            states[label] += (states[label].empty() ? "" : " ") + std::string(Name(g->state()));
            if (g->state() == GestureRecognizerState::Executing) states[label].resize(Collapse(states[label]));
        });
        GestureService::AddRecognizer(r);
        return r;
    }
    static size_t Collapse(const std::string& s)
    {
        const std::string twice = "Executing Executing";
        return s.size() >= twice.size() && s.ends_with(twice) ? s.size() - std::string(" Executing").size() : s.size();
    }

    void Down(int id, Vector2 p) { Input::QueueTouch(id, TouchPhase::Began, p); }
    void Move(int id, Vector2 p) { Input::QueueTouch(id, TouchPhase::Moved, p); }
    void Up(int id, Vector2 p) { Input::QueueTouch(id, TouchPhase::Ended, p); }
    int Frames(float seconds) const { return std::max(1, static_cast<int>(seconds * 60.0f + 0.5f)); }

    void Tap(Vector2 p)
    {
        Down(0, p);
        Step();
        Up(0, p);
        Step(2);
    }
    void Hold(Vector2 p, float seconds)
    {
        Down(0, p);
        Step(Frames(seconds));
        Up(0, p);
        Step(2);
    }
    // A finger that rests for `rest` seconds, then moves straight to b over `seconds`.
    void Drag(Vector2 a, Vector2 b, float seconds, float rest = 0.0f)
    {
        Down(0, a);
        Step(1 + (rest > 0.0f ? Frames(rest) : 0));
        const int n = Frames(seconds);
        for (int k = 1; k <= n; ++k) {
            Move(0, Vector2::LerpUnclamped(a, b, static_cast<float>(k) / n));
            Step();
        }
        Up(0, b);
        Step(2);
    }
    void Pinch(Vector2 c, float from, float to, float seconds)
    {
        Down(0, c - Vector2{from / 2, 0});
        Down(1, c + Vector2{from / 2, 0});
        Step();
        const int n = Frames(seconds);
        for (int k = 1; k <= n; ++k) {
            const float d = from + (to - from) * static_cast<float>(k) / n;
            Move(0, c - Vector2{d / 2, 0});
            Move(1, c + Vector2{d / 2, 0});
            Step();
        }
        Up(0, c - Vector2{to / 2, 0});
        Up(1, c + Vector2{to / 2, 0});
        Step(2);
    }
    void MultiTap(int n, Vector2 c)
    {
        for (int i = 0; i < n; ++i) Down(i, c + Vector2{30.0f * i, 0});
        Step();
        for (int i = 0; i < n; ++i) Up(i, c + Vector2{30.0f * i, 0});
        Step(2);
    }

    std::vector<std::string> journal, all;
    std::map<std::string, std::string> states;
};

// The recognisers as the game sets them up in its touch modes, plus a two-finger pan and the
// debug menu's many-finger tap.
TEST_F(GestureTest, EachGestureIsRecognisedByTheRightRecognisersOnly)
{
    struct Case {
        const char* gesture;
        std::function<void()> play;
        std::map<std::string, std::string> expected;
    };
    const Vector2 mid{500, 400};
    const Case cases[] = {
        {"quick tap", [&] { Tap(mid); },
         {{"tap", "Ended"}, {"press", "Failed"}, {"scale", "Failed"}, {"swipe", "Failed"}, {"pan", "Failed"}, {"multi", "Failed"}}},
        {"two-second hold", [&] { Hold(mid, 2.0f); },
         {{"tap", "Failed"}, {"press", "Began Executing Ended"}, {"scale", "Failed"}, {"swipe", "Failed"}, {"pan", "Failed"}, {"multi", "Failed"}}},
        {"slow drag after a rest", [&] { Drag(mid, mid + Vector2{100, 0}, 1.5f, 0.1f); },
         {{"tap", "Failed"}, {"press", "Began Executing Ended"}, {"scale", "Failed"}, {"swipe", "Failed"}, {"pan", "Failed"}, {"multi", "Failed"}}},
        {"quick flick right", [&] { Drag(mid, mid + Vector2{300, 20}, 0.1f); },
         {{"tap", "Failed"}, {"press", "Failed"}, {"scale", "Failed"}, {"swipe", "Began Executing Ended"}, {"pan", "Failed"}, {"multi", "Failed"}}},
        {"diagonal flick", [&] { Drag(mid, mid + Vector2{200, -150}, 0.1f); },
         {{"tap", "Failed"}, {"press", "Failed"}, {"scale", "Failed"}, {"swipe", "Failed"}, {"pan", "Failed"}, {"multi", "Failed"}}},
        {"pinch out", [&] { Pinch(mid, 100, 300, 0.5f); },
         {{"tap", "Failed"}, {"press", "Failed"}, {"scale", "Began Executing Ended"}, {"swipe", "Failed"}, {"pan", "Failed"}, {"multi", "Failed"}}},
        {"four-finger tap", [&] { MultiTap(4, mid); },
         {{"tap", "Failed"}, {"press", "Failed"}, {"scale", "Failed"}, {"swipe", "Failed"}, {"pan", "Failed"}, {"multi", "Failed"}}},
        {"five-finger tap", [&] { MultiTap(5, mid); },
         {{"tap", "Failed"}, {"press", "Failed"}, {"scale", "Failed"}, {"swipe", "Failed"}, {"pan", "Failed"}, {"multi", "Ended"}}},
    };
    for (const Case& c : cases) {
        GestureService::Clear();
        states.clear();
        Add<TapGestureRecognizer>("tap", [](auto& r) {
            r.movementThresholdInches = 0.05f;
            r.allowSimultaneousExecutionWithAllGestures = true;
        });
        Add<LongPressGestureRecognizer>("press", [](auto& r) {
            r.minimumDurationSeconds = 0.05f;
            r.movementThresholdInches = 0.35f;
            r.allowSimultaneousExecutionWithAllGestures = true;
        });
        Add<ScaleGestureRecognizer>("scale", [](auto& r) { r.thresholdInches = 0.02f; });
        Add<SwipeGestureRecognizer>("swipe", [](auto& r) {
            r.minimumDistanceInches = 0.5f;
            r.directionThreshold = 2.0f;
            r.endsWhenTouchEnds = true;
            r.allowSimultaneousExecutionWithAllGestures = true;
        });
        Add<PanGestureRecognizer>("pan", [](auto& r) {
            r.SetRequiredTouches(2);
            r.allowSimultaneousExecutionWithAllGestures = true;
        });
        Add<TapGestureRecognizer>("multi", [](auto& r) {
            r.minimumNumberOfTouches = 5;
            r.maximumNumberOfTouches = 10;
            r.allowSimultaneousExecutionWithAllGestures = true;
        });
        c.play();
        EXPECT_EQ(states, c.expected) << c.gesture;
    }
}

TEST_F(GestureTest, TapEndArrivesBeforeTheLongPressOnTheSameTouchEnds)
{
    // Registered first and beginning on touch-down, as the physics interaction's press does.
    Add<LongPressGestureRecognizer>("press", [](auto& r) {
        r.minimumDurationSeconds = 0.0f;
        r.maximumNumberOfTouches = 2;
        r.allowSimultaneousExecutionWithAllGestures = true;
    });
    Add<TapGestureRecognizer>("tap", [](auto& r) { r.allowSimultaneousExecutionWithAllGestures = true; });
    Tap({200, 200});
    EXPECT_EQ(journal, (std::vector<std::string>{"press Began", "tap Ended", "press Ended"}));
}

TEST_F(GestureTest, ContinuousGesturesReportMovementScaleAndWhereTheFirstTouchIs)
{
    auto press = Add<LongPressGestureRecognizer>("press", [](auto& r) { r.minimumDurationSeconds = 0.0f; });
    std::vector<Vector2> deltas, firsts;
    press->stateUpdated.Add([&](GestureRecognizer* g) {
        if (g->state() != GestureRecognizerState::Executing) return;
        deltas.push_back(g->delta());
        firsts.push_back(g->FirstTouchPosition());
    });
    Down(0, {100, 100});
    Step();
    Move(0, {110, 95});
    Step();
    Step(); // still: no movement, but the update still comes
    Move(0, {130, 95});
    Move(0, {140, 105}); // two moves in one frame add up
    Step();
    Up(0, {140, 105});
    Step();
    EXPECT_EQ(deltas, (std::vector<Vector2>{{10, -5}, {0, 0}, {30, 10}}));
    EXPECT_EQ(firsts, (std::vector<Vector2>{{110, 95}, {110, 95}, {140, 105}}));

    GestureService::Clear();
    auto scale = Add<ScaleGestureRecognizer>("scale", [](auto& r) { r.thresholdInches = 0.02f; });
    float product = 1.0f;
    int updates = 0;
    scale->stateUpdated.Add([&](GestureRecognizer* g) {
        if (g->state() != GestureRecognizerState::Executing) return;
        product *= static_cast<ScaleGestureRecognizer*>(g)->scaleMultiplier;
        ++updates;
    });
    Pinch({500, 400}, 200, 100, 0.25f);
    EXPECT_EQ(updates, Frames(0.25f)); // every move past the threshold is an update
    EXPECT_NEAR(product, 0.5f, 1e-4f); // the factors multiply up to the whole pinch

    GestureService::Clear();
    auto pan = Add<PanGestureRecognizer>("pan", [](auto& r) { r.SetRequiredTouches(2); });
    Vector2 sum;
    pan->stateUpdated.Add([&](GestureRecognizer* g) {
        if (g->state() == GestureRecognizerState::Executing) sum += g->delta();
    });
    Down(0, {100, 100});
    Down(1, {200, 100});
    Step();
    for (int k = 1; k <= 10; ++k) {
        Move(0, {100.0f + 5 * k, 100.0f - 3 * k});
        Move(1, {200.0f + 5 * k, 100.0f - 3 * k});
        Step();
    }
    Up(0, {150, 70});
    Up(1, {250, 70});
    Step();
    EXPECT_EQ(sum, (Vector2{50, -30})); // the threshold's share included
    EXPECT_EQ(pan->state(), GestureRecognizerState::Ended);
}

TEST_F(GestureTest, SwipeReportsItsDirectionInScreenTerms)
{
    struct Case {
        Vector2 stroke;
        SwipeGestureRecognizerDirection direction;
    };
    const Case cases[] = {
        {{0, -200}, SwipeGestureRecognizerDirection::Down}, // screen y grows upwards
        {{10, 200}, SwipeGestureRecognizerDirection::Up},
        {{-200, 30}, SwipeGestureRecognizerDirection::Left},
        {{200, 0}, SwipeGestureRecognizerDirection::Right},
    };
    for (bool atLift : {false, true}) {
        for (const Case& c : cases) {
            GestureService::Clear();
            auto swipe = Add<SwipeGestureRecognizer>("swipe", [&](auto& r) { r.endsWhenTouchEnds = atLift; });
            SwipeGestureRecognizerDirection seen = SwipeGestureRecognizerDirection::None;
            bool endedWhileDown = false;
            swipe->stateUpdated.Add([&](GestureRecognizer* g) {
                if (g->state() != GestureRecognizerState::Ended) return;
                seen = static_cast<SwipeGestureRecognizer*>(g)->endDirection;
                endedWhileDown = Input::touchCount() == 1 && Input::GetTouch(0).phase != TouchPhase::Ended;
            });
            Drag({500, 400}, Vector2{500, 400} + c.stroke, 0.1f);
            EXPECT_EQ(seen, c.direction) << c.stroke.x << "," << c.stroke.y << " at lift " << atLift;
            EXPECT_EQ(endedWhileDown, !atLift);
        }
    }
}

TEST_F(GestureTest, ThresholdsAreInchesOfTheDisplaysDensity)
{
    // A 6-pixel wobble: more than 0.05 inch at 100 dpi, less at the 160 dpi assumed when the
    // platform reports none.
    for (float dpi : {100.0f, 0.0f}) {
        GestureService::Clear();
        states.clear();
        Screen::dpi = dpi;
        Add<TapGestureRecognizer>("tap", [](auto& r) { r.movementThresholdInches = 0.05f; });
        Down(0, {300, 300});
        Step();
        Move(0, {306, 300});
        Step();
        Up(0, {306, 300});
        Step(2);
        EXPECT_EQ(states["tap"], dpi > 0 ? "Failed" : "Ended") << dpi;
    }
}

TEST_F(GestureTest, TouchesThatBeginOverTheUiAreNeverShownToRecognisers)
{
    PointerRouting::isOverUi = [](Vector2 p) { return p.y > 700; };
    auto tap = Add<TapGestureRecognizer>("tap");
    Add<LongPressGestureRecognizer>("press", [](auto& r) {
        r.minimumDurationSeconds = 0.0f;
        r.allowSimultaneousExecutionWithAllGestures = true;
    });
    Vector2 at;
    tap->stateUpdated.Add([&](GestureRecognizer* g) { at = g->FirstTouchPosition(); });
    Tap({500, 750});
    Drag({500, 750}, {500, 300}, 0.2f); // starts on the UI, leaves it: still the UI's
    EXPECT_TRUE(journal.empty());
    Tap({500, 300});
    EXPECT_EQ(states["tap"], "Ended");
    EXPECT_EQ(at, (Vector2{500, 300}));
}

TEST_F(GestureTest, RecognisersThatAreNotSimultaneousExcludeEachOther)
{
    struct Case {
        bool firstSimultaneous, secondSimultaneous;
        const char* second;
    };
    const Case cases[] = {
        {false, false, "Failed"},
        {true, false, "Began Executing Ended"},
        {false, true, "Began Executing Ended"},
    };
    for (const Case& c : cases) {
        GestureService::Clear();
        states.clear();
        Add<LongPressGestureRecognizer>("first", [&](auto& r) {
            r.minimumDurationSeconds = 0.0f;
            r.allowSimultaneousExecutionWithAllGestures = c.firstSimultaneous;
        });
        Add<LongPressGestureRecognizer>("second", [&](auto& r) {
            r.minimumDurationSeconds = 0.1f;
            r.allowSimultaneousExecutionWithAllGestures = c.secondSimultaneous;
        });
        Hold({400, 400}, 0.5f);
        EXPECT_EQ(states["first"], "Began Executing Ended");
        EXPECT_EQ(states["second"], c.second) << c.firstSimultaneous << c.secondSimultaneous;
    }
}

TEST_F(GestureTest, TheMouseIsOneTouchAndItsWheelPinchesOnlyWhileItPlaysTheFinger)
{
    auto tap = Add<TapGestureRecognizer>("tap");
    auto scale = Add<ScaleGestureRecognizer>("scale");
    Vector2 tappedAt;
    tap->stateUpdated.Add([&](GestureRecognizer* g) { tappedAt = g->FirstTouchPosition(); });
    std::vector<float> factors;
    scale->stateUpdated.Add([&](GestureRecognizer* g) {
        if (g->state() == GestureRecognizerState::Executing) factors.push_back(static_cast<ScaleGestureRecognizer*>(g)->scaleMultiplier);
    });

    // Switch off: buttons and wheel are only the mouse.
    Input::QueueMouseMove({300, 200});
    Input::QueueMouseButton(0, true);
    Input::QueueScroll({0, 1});
    Step();
    Input::QueueMouseButton(0, false);
    Step(30);
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(Input::touchCount(), 0);

    Input::mouseAsTouch = true;
    Input::QueueMouseButton(0, true);
    Step();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, Input::kMouseFingerId);
    Input::QueueMouseButton(0, false);
    Step(2);
    EXPECT_EQ(states["tap"], "Ended");
    EXPECT_EQ(tappedAt, (Vector2{300, 200}));
    states.clear(); // the one-finger tap also failed the pinch; the wheel's pinch follows

    Input::QueueScroll({0, 2});
    Step();
    Input::QueueScroll({0, -1});
    Step();
    EXPECT_EQ(scale->state(), GestureRecognizerState::Executing);
    EXPECT_EQ(scale->FirstTouchPosition(), (Vector2{300, 200}));
    Step(Frames(0.3f)); // the wheel rests: the pinch ends
    EXPECT_EQ(states["scale"], "Began Executing Ended");
    ASSERT_EQ(factors.size(), 2u);
    EXPECT_FLOAT_EQ(factors[0], 1.2f);
    EXPECT_FLOAT_EQ(factors[1], 0.9f);
}

TEST_F(GestureTest, RegisteringIsOnceAndRemovingStopsARunningGestureSilently)
{
    auto press = std::make_shared<LongPressGestureRecognizer>();
    press->minimumDurationSeconds = 0.0f;
    int calls = 0;
    press->stateUpdated.Add([&](GestureRecognizer*) { ++calls; });
    GestureService::AddRecognizer(press);
    GestureService::AddRecognizer(press);
    EXPECT_EQ(GestureService::recognizers().size(), 1u);

    Down(0, {100, 100});
    Step(2);
    EXPECT_TRUE(press->isRunning());
    const int before = calls;
    GestureService::RemoveRecognizer(press.get());
    EXPECT_TRUE(GestureService::recognizers().empty());
    EXPECT_EQ(press->state(), GestureRecognizerState::Possible);
    Move(0, {150, 100});
    Step();
    Up(0, {150, 100});
    Step();
    EXPECT_EQ(calls, before);

    // Added again mid-touch, it waits for a touch that begins while it listens.
    GestureService::AddRecognizer(press);
    Down(1, {100, 100});
    Step();
    EXPECT_TRUE(press->isRunning());
    Up(1, {100, 100});
    Step(2);

    // A listener that removes its recogniser as it begins hears nothing more from it.
    auto pan = Add<PanGestureRecognizer>("pan", [](auto& r) { r.allowSimultaneousExecutionWithAllGestures = true; });
    pan->stateUpdated.Add([&](GestureRecognizer* g) { GestureService::RemoveRecognizer(g); });
    Drag({100, 100}, {300, 100}, 0.1f);
    EXPECT_EQ(states["pan"], "Began");
}

} // namespace

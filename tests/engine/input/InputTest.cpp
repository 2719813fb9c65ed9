#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "tests/engine/EngineFixture.h"

using namespace engine;
using namespace enginetest;

namespace {

using InputTest = EngineTest;

TEST_F(InputTest, KeyDownIsSeenInExactlyOneFrameEvenForAQuickPress)
{
    // Pressed and released between two frames: down in one frame, up in the next.
    Input::QueueKey(KeyCode::Escape, true);
    Input::QueueKey(KeyCode::Escape, false);
    Step();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
    EXPECT_TRUE(Input::GetKey(KeyCode::Escape));
    Step();
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Escape));
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Escape));
    EXPECT_FALSE(Input::GetKey(KeyCode::Escape));
    Step();
    EXPECT_FALSE(Input::GetKeyUp(KeyCode::Escape));

    Input::QueueKey(KeyCode::Space, true);
    Step(3);
    EXPECT_TRUE(Input::GetKey(KeyCode::Space));
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Space)); // held, not pressed again
}

TEST_F(InputTest, TouchPhasesAndDeltasFollowTheEvents)
{
    Input::QueueTouch(3, TouchPhase::Began, {100, 100});
    Input::QueueTouch(3, TouchPhase::Ended, {100, 100}); // a tap inside one frame
    Step();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 3);
    Step();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    Step();
    EXPECT_EQ(Input::touchCount(), 0);

    Input::QueueTouch(0, TouchPhase::Began, {10, 10});
    Step();
    Input::QueueTouch(0, TouchPhase::Moved, {15, 10});
    Input::QueueTouch(0, TouchPhase::Moved, {20, 12});
    Step();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2(10, 2)); // both moves of the frame
    Step();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2::zero);
    EXPECT_EQ(Input::GetTouch(5).fingerId, 0); // out of range reads as a blank touch
}

TEST_F(InputTest, AxesMoveSmoothlyAndSnapOnReversal)
{
    Input::QueueKey(KeyCode::W, true);
    Step(6); // 0.1 s at three units a second
    EXPECT_NEAR(Input::GetAxis("Vertical"), 0.3f, 1e-4f);
    EXPECT_EQ(Input::GetAxisRaw("Vertical"), 1.0f);
    Step(60);
    EXPECT_EQ(Input::GetAxis("Vertical"), 1.0f);

    Input::QueueKey(KeyCode::W, false);
    Input::QueueKey(KeyCode::DownArrow, true);
    Step();
    EXPECT_LT(Input::GetAxis("Vertical"), 0.0f); // straight through zero, no slow return
    Input::QueueKey(KeyCode::DownArrow, false);
    Step(60);
    EXPECT_EQ(Input::GetAxis("Vertical"), 0.0f);
    EXPECT_EQ(Input::GetAxis("Horizontal"), 0.0f);
}

TEST_F(InputTest, KeyNamesRoundTrip)
{
    for (const char* name : {"escape", "space", "e", "q", "w", "up", "left", "1", "f5"})
        EXPECT_EQ(KeyCodeName(KeyCodeFromName(name)), name) << name;
    EXPECT_EQ(KeyCodeFromName("Escape"), KeyCode::Escape);
    EXPECT_EQ(KeyCodeFromName("nonsense"), KeyCode::None);
}

} // namespace

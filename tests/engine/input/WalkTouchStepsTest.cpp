#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/WalkthroughPlayer.h"
#include "engine/gestures/GestureService.h"
#include "engine/gestures/TapGestureRecognizer.h"
#include "engine/input/Input.h"
#include "engine/core/Screen.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneManager.h"
#include "tests/engine/EngineFixture.h"

using namespace engine;
using namespace enginetest;
using app::WalkthroughPlayer;

namespace {

// Writes the touches every frame sees, "<frame> <id> <phase> <x>,<y>".
class TouchLog : public Component {
public:
    void Update() override
    {
        for (const Touch& t : Input::touches()) {
            std::ostringstream line;
            line << Time::frameCount << " " << t.fingerId << " " << static_cast<int>(t.phase) << " " << t.position.x << ","
                 << t.position.y;
            lines.push_back(line.str());
        }
    }
    std::vector<std::string> lines;
};

class WalkTouchStepsTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        Screen::width = 1000;
        Screen::height = 800;
        log = Make("log")->AddComponent<TouchLog>();
    }

    WalkthroughPlayer::Status Play(const std::string& script)
    {
        err.str({});
        if (!player.LoadText(script, "t.walk")) return WalkthroughPlayer::Status::Failed;
        for (int i = 0; i < 600; ++i) {
            const WalkthroughPlayer::Status s = player.Advance();
            if (s != WalkthroughPlayer::Status::Running) return s;
            Step();
        }
        return WalkthroughPlayer::Status::Running;
    }

    // A main camera at the origin looking along +Z, a target straight ahead and one behind.
    void BuildView()
    {
        SceneObject* cam = Make("Cam");
        cam->tag = "MainCamera";
        cam->AddComponent<Camera>();
        Make("Target", Make("Room"))->transform().SetPosition({0, 0, 5});
        Make("Behind")->transform().SetPosition({0, 0, -5});
        Make("Aside")->transform().SetPosition({50, 0, 5});
        Make("Off", nullptr, false);
    }

    TouchLog* log = nullptr;
    std::ostringstream out, err;
    WalkthroughPlayer player{out, err};
};

TEST_F(WalkTouchStepsTest, PinchSpreadsTwoFingersAboutThePointAndLiftsThem)
{
    // 0.1 of the 800 px height apart at the start, 320 px at the end, over 3 frames.
    ASSERT_EQ(Play("pinch 0.5 0.5 0.1 320px 0.05\nwait-frames 1"), WalkthroughPlayer::Status::Finished) << err.str();
    EXPECT_EQ(log->lines, (std::vector<std::string>{
                              "1 0 0 460,400", "1 1 0 540,400", // down, 80 px apart
                              "2 0 1 420,400", "2 1 1 580,400", // a third of the way
                              "3 0 1 380,400", "3 1 1 620,400",
                              "4 0 1 340,400", "4 1 1 660,400", // 320 px apart
                              "5 0 3 340,400", "5 1 3 660,400", // both up
                          }));
}

TEST_F(WalkTouchStepsTest, MultitapPutsAllFingersDownTogetherAndSatisfiesAManyFingerTap)
{
    auto tap = std::make_shared<TapGestureRecognizer>();
    tap->minimumNumberOfTouches = 5;
    tap->maximumNumberOfTouches = 10;
    int taps = 0;
    tap->stateUpdated.Add([&](GestureRecognizer* g) { taps += g->state() == GestureRecognizerState::Ended; });
    GestureService::AddRecognizer(tap);

    ASSERT_EQ(Play("multitap 4 0.5 0.5\nwait-frames 2\nmultitap 5 0.5 0.5\nwait-frames 2"), WalkthroughPlayer::Status::Finished)
        << err.str();
    EXPECT_EQ(taps, 1); // four fingers are not enough, five are
    std::vector<std::string> first(log->lines.begin(), log->lines.begin() + 4);
    EXPECT_EQ(first, (std::vector<std::string>{"1 0 0 455,400", "1 1 0 485,400", "1 2 0 515,400", "1 3 0 545,400"}));
    EXPECT_EQ(log->lines[4], "2 0 3 455,400");
}

TEST_F(WalkTouchStepsTest, ObjectPositionsGoThroughTheMainCamera)
{
    BuildView();
    Find("Cam")->SetActive(false);
    EXPECT_EQ(Play("tap @Room/Target"), WalkthroughPlayer::Status::Failed);
    EXPECT_NE(err.str().find("seen: no main camera to see \"Room/Target\" through"), std::string::npos) << err.str();

    FindIncludingInactive("Cam")->SetActive(true);
    log->lines.clear();
    ASSERT_EQ(Play("tap @Room/Target\ndrag 0 0 @Room/Target 0.02\nwait-frames 1"), WalkthroughPlayer::Status::Finished)
        << err.str();
    ASSERT_GE(log->lines.size(), 2u);
    EXPECT_EQ(log->lines[0].substr(log->lines[0].find(' ')), " 0 0 500,400");
    EXPECT_EQ(log->lines.back().substr(log->lines.back().find(' ')), " 0 3 500,400");

    struct Failing {
        const char* line;
        const char* seen;
    };
    const Failing failing[] = {
        {"tap @Nobody", "seen: no object \"Nobody\""},
        {"hold @Off 1", "seen: object \"Off\" is inactive"},
        {"pinch @Behind 0.1 0.2 1", "seen: object \"Behind\" is behind the camera"},
        {"multitap 2 @Aside", "seen: object \"Aside\" is off screen"},
    };
    for (const Failing& f : failing) {
        EXPECT_EQ(Play(f.line), WalkthroughPlayer::Status::Failed) << f.line;
        EXPECT_NE(err.str().find(std::string("t.walk:1: ") + f.line + "\n  expected: an on-screen position\n  " + f.seen),
                  std::string::npos)
            << err.str();
    }
}

} // namespace

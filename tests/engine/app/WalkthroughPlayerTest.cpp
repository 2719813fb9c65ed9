#include <gtest/gtest.h>

#include <sstream>

#include "app/WalkthroughPlayer.h"
#include "engine/query/WalkActions.h"
#include "engine/core/Log.h"
#include "engine/data/TypeRegistry.h"
#include "engine/input/Input.h"
#include "engine/core/Screen.h"
#include "tests/engine/EngineFixture.h"

using namespace engine;
using namespace enginetest;
using app::WalkthroughPlayer;

// A component with one field of each kind a walkthrough compares.
class WalkProbe : public Component {
public:
    float speed = 2.5f;
    int count = 3;
    std::string label = "hello";
    Vector3 position{1, 2, 3};
    Ref<SceneObject> target;
    Ref<SceneObject> nobody;
};
ENGINE_FIELDS(WalkProbe, Component, speed, count, label, position, target, nobody)

// Queries by a base type name must find it.
class DerivedWalkProbe : public WalkProbe {};
ENGINE_FIELDS(DerivedWalkProbe, WalkProbe)

namespace {

class WalkthroughPlayerTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        Screen::width = 1000;
        Screen::height = 800;
    }

    // Drives the player the way the runner does: advance, then one frame, until it ends.
    WalkthroughPlayer::Status Play(const std::string& script, int maxFrames = 2000)
    {
        out.str({});
        err.str({});
        if (!player.LoadText(script, "t.walk")) return WalkthroughPlayer::Status::Failed;
        for (int i = 0; i < maxFrames; ++i) {
            const WalkthroughPlayer::Status s = player.Advance();
            if (s != WalkthroughPlayer::Status::Running) return s;
            Step();
        }
        ADD_FAILURE() << "walkthrough did not end";
        return WalkthroughPlayer::Status::Running;
    }

    // Root/Child/Leaf carries the probe; Hidden is inactive, so Hidden/Inner is too.
    void BuildScene()
    {
        SceneObject* root = Make("Root");
        root->transform().SetPosition({4, 5, 6});
        SceneObject* leaf = Make("Leaf", Make("Child", root));
        WalkProbe* probe = leaf->AddComponent<WalkProbe>();
        probe->target = root;
        Make("Inner", Make("Hidden", nullptr, false));
        Make("Dotted.Name");
        Make("Derived")->AddComponent<DerivedWalkProbe>()->count = 7;
    }

    std::ostringstream out, err;
    WalkthroughPlayer player{out, err};
};

TEST_F(WalkthroughPlayerTest, QueriesReadObjectsFieldsScenesAndTheLog)
{
    BuildScene();
    Log::Info("probe ready");
    const char* passing[] = {
        "expect object:Root/Child/Leaf.active == true",
        "expect object:Hidden/Inner.active == false",
        "expect object:Dotted.Name.active",
        "expect object:Root/Child/Leaf.WalkProbe.speed == 2.5",
        "expect object:Root/Child/Leaf.WalkProbe.count >= 3",
        "expect object:Root/Child/Leaf.WalkProbe.label == hello",
        "expect object:Root/Child/Leaf.WalkProbe.position == [1, 2, 3]",
        "expect object:Root/Child/Leaf.WalkProbe.target == Root",
        "expect object:Root/Child/Leaf.WalkProbe.nobody == none",
        "expect object:Derived.WalkProbe.count == 7",
        "expect object:Root/Child/Leaf.Transform.position == [4, 5, 6]",
        "expect scene.active.name == Untitled",
        "expect scene.count == 1",
        "expect log.contains \"probe ready\"",
        "expect log.contains \"never said\" == false",
    };
    for (const char* line : passing) {
        EXPECT_EQ(Play(line), WalkthroughPlayer::Status::Finished) << line << "\n" << err.str();
        EXPECT_EQ(player.passed(), 1) << line;
    }

    struct Failing {
        const char* line;
        const char* seen;
    };
    const Failing failing[] = {
        {"expect object:Root/Missing.active == true", "  seen: no object \"Root/Missing\"\n"},
        {"expect object:Root/Child/Leaf.Nope.speed == 1", "  seen: no component \"Nope\" on \"Root/Child/Leaf\"\n"},
        {"expect object:Root/Child/Leaf.WalkProbe.nope == 1", "no field \"nope\""},
        {"expect object:Root/Child/Leaf.WalkProbe.speed == 3", "  expected: 3\n  seen: 2.5\n"},
        {"expect object:Root/Child/Leaf.WalkProbe.label != \"hello\"", "  expected: != \"hello\"\n  seen: \"hello\"\n"},
        {"expect store.int:coins == 3", "  seen: no integer \"coins\" in the store\n"},
    };
    for (const Failing& f : failing) {
        EXPECT_EQ(Play(f.line), WalkthroughPlayer::Status::Failed) << f.line;
        EXPECT_NE(err.str().find(std::string("t.walk:1: ") + f.line + "\n"), std::string::npos) << err.str();
        EXPECT_NE(err.str().find(f.seen), std::string::npos) << err.str();
    }
}

TEST_F(WalkthroughPlayerTest, AWrongExpectationReportsFileLineExpectedAndSeen)
{
    EXPECT_EQ(Play("# two frames, then a wrong count\nwait-frames 2\nexpect frame == 5\nlog never reached\n"),
              WalkthroughPlayer::Status::Failed);
    EXPECT_EQ(err.str(), "t.walk:3: expect frame == 5\n  expected: 5\n  seen: 2\n");
    EXPECT_EQ(out.str(), "");
    player.PrintSummary();
    EXPECT_NE(err.str().find("walkthrough: 0 passed, 1 failed\n"), std::string::npos);
}

TEST_F(WalkthroughPlayerTest, HeadersChooseTheTestFlagAndAMisspeltOneFails)
{
    const struct {
        const char* script;
        bool loads;
        bool setsTestsRunning;
    } cases[] = {
        {"wait-frames 1\n", true, true},
        {"#! after menu\nwait-frames 1\n", true, true},
        {"#! after menu\n#! tests-running off\nwait-frames 1\n", true, false},
        {"#! editions all\nwait-frames 1\n", true, true},
        {"#! editions some\n", false, true},
        {"# a comment\n#! tests-running off  \n", true, false},
        {"#! tests-running of\n", false, true},
        {"#! tests-running off now\n", false, true},
        {"#! afterwards\n", false, true},
    };
    for (const auto& c : cases) {
        err.str({});
        EXPECT_EQ(player.LoadText(c.script, "t.walk"), c.loads) << c.script;
        EXPECT_EQ(player.setsTestsRunning(), c.setsTestsRunning) << c.script;
        if (!c.loads) EXPECT_NE(err.str().find("unknown header"), std::string::npos) << err.str();
    }
}

TEST_F(WalkthroughPlayerTest, ActionsRunWhenTheirStepComesAndAReasonFailsTheStep)
{
    static int runs; // the registry outlives the test
    runs = 0;
    engine::WalkActions::Register("test.count", [] { return ++runs, std::string(); });
    engine::WalkActions::Register("test.refuse", [] { return std::string("nothing to change to"); });
    EXPECT_EQ(Play("wait-frames 2\nexpect frame == 2\ndo test.count\ndo test.count\n"), WalkthroughPlayer::Status::Finished);
    EXPECT_EQ(runs, 2);

    EXPECT_EQ(Play("do test.refuse\n"), WalkthroughPlayer::Status::Failed);
    EXPECT_EQ(err.str(), "t.walk:1: do test.refuse\n  expected: the action \"test.refuse\" done\n  seen: nothing to change to\n");

    EXPECT_EQ(Play("do test.cuont\n"), WalkthroughPlayer::Status::Failed);
    EXPECT_NE(err.str().find("unknown action \"test.cuont\" (actions: "), std::string::npos) << err.str();
    EXPECT_NE(err.str().find("test.count"), std::string::npos) << err.str();
}

TEST_F(WalkthroughPlayerTest, WaitsCountGameTimeFramesAndTimeouts)
{
    // A condition that already holds still waits for one frame; a 1 s wait is 60 frames.
    EXPECT_EQ(Play("wait-until frame >= 0\nexpect frame == 1\nwait 1\nexpect frame == 61\nwait-frames 0\n"
                   "wait-until frame >= 70\nexpect frame == 70\nlog done"),
              WalkthroughPlayer::Status::Finished)
        << err.str();
    EXPECT_EQ(player.passed(), 5);
    EXPECT_EQ(out.str(), "log: done\n");
    player.PrintSummary();
    EXPECT_EQ(out.str(), "log: done\nwalkthrough: 5 passed, 0 failed\n");

    FreshProcess();
    Make("Root");
    EXPECT_EQ(Play("wait-until object:Root.active == false timeout 0.5"), WalkthroughPlayer::Status::Failed);
    EXPECT_EQ(Time::frameCount, 30);
    EXPECT_EQ(err.str(), "t.walk:1: wait-until object:Root.active == false timeout 0.5\n"
                         "  expected: false within 0.5 s\n  seen: true\n");
}

// Each frame's touches as the game sees them: "<phase> <finger> <x>,<y>".
std::vector<std::string> TouchesNow()
{
    std::vector<std::string> seen;
    for (const Touch& t : Input::touches()) {
        std::ostringstream s;
        s << static_cast<int>(t.phase) << " " << t.fingerId << " " << t.position.x << "," << t.position.y;
        seen.push_back(s.str());
    }
    return seen;
}

TEST_F(WalkthroughPlayerTest, GesturesGiveTouchPhasesAndPositionsFrameByFrame)
{
    // Phases: 0 began, 1 moved, 2 stationary, 3 ended. The screen is 1000 x 800.
    using Frames = std::vector<std::vector<std::string>>;
    struct Case {
        const char* script;
        Frames frames;
    };
    const Case cases[] = {
        {"tap 0.25 0.5", {{"0 0 250,400"}, {"3 0 250,400"}, {}}},
        {"drag 0 0 0.9 0.3 0.05",
         {{"0 0 0,0"}, {"1 0 300,80"}, {"1 0 600,160"}, {"1 0 900,240"}, {"3 0 900,240"}, {}}},
        {"hold 0.5 0.5 0.05", {{"0 0 500,400"}, {"2 0 500,400"}, {"2 0 500,400"}, {"3 0 500,400"}, {}}},
        // A finger put down by hand keeps its id; the tap takes the next free one.
        {"touch down 0 0.1 0.1\ntap 0.5 0.5\ntouch move 0 0.2 0.1\nwait-frames 1\ntouch up 0 0.2 0.1",
         {{"0 0 100,80", "0 1 500,400"}, {"1 0 200,80", "3 1 500,400"}, {"3 0 200,80"}, {}}},
    };
    for (const Case& c : cases) {
        FreshProcess();
        ASSERT_TRUE(player.LoadText(c.script, "t.walk")) << err.str();
        Frames seen;
        for (size_t i = 0; i < c.frames.size(); ++i) {
            player.Advance();
            Step();
            seen.push_back(TouchesNow());
        }
        EXPECT_EQ(seen, c.frames) << c.script;
        EXPECT_EQ(player.Advance(), WalkthroughPlayer::Status::Finished) << c.script;
    }
}

TEST_F(WalkthroughPlayerTest, KeyPressIsDownInExactlyOneFrame)
{
    ASSERT_TRUE(player.LoadText("key e press\nkey space down\nwait-frames 3\nkey space up", "t.walk"));
    std::string eDown, eHeld, spaceDown, spaceHeld;
    for (int i = 0; i < 6; ++i) {
        player.Advance();
        Step();
        eDown += Input::GetKeyDown(KeyCode::E) ? '1' : '0';
        eHeld += Input::GetKey(KeyCode::E) ? '1' : '0';
        spaceDown += Input::GetKeyDown(KeyCode::Space) ? '1' : '0';
        spaceHeld += Input::GetKey(KeyCode::Space) ? '1' : '0';
    }
    EXPECT_EQ(eDown, "100000");
    EXPECT_EQ(eHeld, "100000");
    EXPECT_EQ(spaceDown, "010000");
    EXPECT_EQ(spaceHeld, "011100");
}

TEST_F(WalkthroughPlayerTest, GameCodeCanAddQueries)
{
    engine::WalkQueries::Register("probe.answer", [](auto, auto) { return engine::QueryResult::Of(engine::WalkValue::Number(42)); });
    engine::WalkQueries::Register("probe.echo:", [](std::string_view rest, auto) {
        return engine::QueryResult::Of(engine::WalkValue::String(std::string(rest)));
    });
    EXPECT_EQ(Play("expect probe.answer == 42\nexpect probe.echo:a.b == a.b\nexpect probe.echo: == \"\""),
              WalkthroughPlayer::Status::Finished)
        << err.str();
    EXPECT_EQ(player.passed(), 3);
    EXPECT_FALSE(player.LoadText("expect probe.answers == 42", "t.walk")); // exact keys stay exact
}

TEST_F(WalkthroughPlayerTest, LoadingASceneOutsideTheBuildListFails)
{
    SceneManager::SetBuildList({{"Only", "scenes/Only.json"}});
    EXPECT_EQ(Play("load-scene Nowhere"), WalkthroughPlayer::Status::Failed);
    EXPECT_NE(err.str().find("  seen: no scene \"Nowhere\" in the build list\n"), std::string::npos) << err.str();
    EXPECT_EQ(Play("load-scene 1 additive"), WalkthroughPlayer::Status::Failed);
    EXPECT_NE(err.str().find("  seen: build index 1 is not in the build list\n"), std::string::npos) << err.str();
}

} // namespace

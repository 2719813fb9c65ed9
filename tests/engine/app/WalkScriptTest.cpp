#include <gtest/gtest.h>

#include "app/WalkScript.h"

using namespace app;

namespace {

TEST(WalkScriptTest, EveryBadLineFailsWithFileLineAndProblem)
{
    struct Case {
        const char* script;
        const char* error; // the whole error line
    };
    const Case cases[] = {
        {"wait", "t.walk:1: wait: missing seconds (wait <seconds>)"},
        {"\n# setting up\nwait abc", "t.walk:3: wait: seconds: \"abc\" is not a number"},
        {"wait 1\r\nwait-frames 2\r\n\r\n   \r\nbogus 3", "t.walk:5: unknown step \"bogus\""},
        {"wait -1", "t.walk:1: wait: seconds: -1 must be at least 0"},
        {"wait-frames 2.5", "t.walk:1: wait-frames: frames: \"2.5\" is not a whole number (0 or more)"},
        {"tap 0.5", "t.walk:1: tap: missing y (tap <x> <y>)"},
        {"tap 1.5 0.5", "t.walk:1: tap: x: 1.5 is outside 0..1"},
        {"tap 0.5 0.5 0.5", "t.walk:1: tap: unexpected \"0.5\" (tap <x> <y>)"},
        {"tap @", "t.walk:1: tap: \"@\" needs an object path, e.g. @Room/Door"},
        {"drag 0 0 @Door", "t.walk:1: drag: missing seconds (drag <x1> <y1> <x2> <y2> <seconds>)"},
        {"drag 0 0 1 1", "t.walk:1: drag: missing seconds (drag <x1> <y1> <x2> <y2> <seconds>)"},
        {"hold 0.5 0.5", "t.walk:1: hold: missing seconds (hold <x> <y> <seconds>)"},
        {"pinch 0.5 0.5 0.2", "t.walk:1: pinch: missing to-distance (pinch <x> <y> <from-distance> <to-distance> <seconds>)"},
        {"pinch 0.5 0.5 0.2 wide 1", "t.walk:1: pinch: to-distance: \"wide\" is not a distance (a fraction of the screen height such as 0.2, or pixels such as 150px)"},
        {"pinch 0.5 0.5 -3px 0.2 1", "t.walk:1: pinch: from-distance: \"-3px\" is not a distance (a fraction of the screen height such as 0.2, or pixels such as 150px)"},
        {"multitap 0.5 0.5 2", "t.walk:1: multitap: fingers: \"0.5\" is not a whole number (0 or more)"},
        {"multitap 11 0.5 0.5", "t.walk:1: multitap: fingers: 11 is outside 1..10"},
        {"screenshot", "t.walk:1: screenshot: missing file (screenshot <file>)"},
        {"do", "t.walk:1: do: missing action (do <action>)"},
        {"camera-pose 0 1 2 90", "t.walk:1: camera-pose: missing pitch (camera-pose <x> <y> <z> <yaw> <pitch>)"},
        {"camera-pose 0 1 2 90 95", "t.walk:1: camera-pose: pitch: 95 is outside -90..90"},
        {"key warp", "t.walk:1: key: unknown key \"warp\""},
        {"key e twice", "t.walk:1: key: unknown key action \"twice\" (use down, up or press)"},
        {"touch press 0 0.5 0.5", "t.walk:1: touch: unknown touch phase \"press\" (use down, move or up)"},
        {"touch down -1 0.5 0.5", "t.walk:1: touch: finger id: \"-1\" is not a whole number (0 or more)"},
        {"expect scene.active.name = Boot", "t.walk:1: expect: unknown comparison \"=\" (use ==, !=, <, <=, >, >=, contains)"},
        {"expect scene.active.nmae == Boot", "t.walk:1: expect: unknown query \"scene.active.nmae\""},
        {"expect frame > abc", "t.walk:1: expect: \">\" needs a number, not \"abc\""},
        {"expect frame ==", "t.walk:1: expect: missing value to compare with (expect <query> <op> <value>)"},
        {"expect frame == 3 extra", "t.walk:1: expect: unexpected \"extra\" (expect <query> <op> <value>)"},
        {"expect frame == [1,2", "t.walk:1: vector \"[1,2\" is missing its closing ]"},
        {"expect log.contains", "t.walk:1: expect: missing the text for log.contains (expect <query> <op> <value>)"},
        {"expect frame == 3 timeout 2", "t.walk:1: expect: unexpected \"timeout\" (expect <query> <op> <value>)"},
        {"wait-until frame > 3 timeout", "t.walk:1: wait-until: missing timeout (wait-until <query> <op> <value> [timeout <seconds>])"},
        {"wait-until frame > 3 timeout -1", "t.walk:1: wait-until: timeout: -1 must be at least 0"},
        {"log \"unclosed", "t.walk:1: string is missing its closing quote"},
        {"load-scene", "t.walk:1: load-scene: missing scene name or build index (load-scene <name|index> [additive])"},
        {"\"wait\" 1", "t.walk:1: a step starts with its name, not a string"},
        // A duration longer than a day is a typo, and its frame count would not fit.
        {"hold 0.5 0.5 1e10", "t.walk:1: hold: seconds: 1e+10 is more than 86400 (a day)"},
        {"wait 1\ndrag 0 0 1 1 1e300", "t.walk:2: drag: seconds: 1e+300 is more than 86400 (a day)"},
        {"pinch 0.5 0.5 0.2 0.4 86400.5", "t.walk:1: pinch: seconds: 86400.5 is more than 86400 (a day)"},
        {"wait 3e9", "t.walk:1: wait: seconds: 3e+09 is more than 86400 (a day)"},
        {"wait-until frame > 3 timeout 1e20", "t.walk:1: wait-until: timeout: 1e+20 is more than 86400 (a day)"},
    };
    for (const Case& c : cases) {
        std::vector<WalkStep> steps;
        std::string error;
        EXPECT_FALSE(WalkScript::Parse(c.script, "t.walk", steps, error)) << c.script;
        EXPECT_EQ(error, c.error) << c.script;
    }
}

TEST(WalkScriptTest, QuotesVectorsCommentsAndDefaultsAreRead)
{
    const char* script = R"(# the demo room
wait-until scene.active.name == "Demo Room"
expect object:Spinner.Probe.position == [1, 2.5, -3]   # a trailing comment
wait-until log.contains "say \"hi\"" timeout 3
key "left shift" down
key e
touch up 2 1 0
load-scene 1 additive
log  two   words
hold 0.5 0.5 86400
expect "object:Camera Rig.Probe.count" == 2
)";
    std::vector<WalkStep> s;
    std::string error;
    ASSERT_TRUE(WalkScript::Parse(script, "t.walk", s, error)) << error;
    ASSERT_EQ(s.size(), 10u);

    EXPECT_EQ(s[0].line, 2);
    EXPECT_EQ(s[0].text, "wait-until scene.active.name == \"Demo Room\"");
    EXPECT_EQ(s[0].condition.expected.text, "Demo Room");
    EXPECT_EQ(s[0].condition.timeout, 10.0);

    EXPECT_EQ(s[1].condition.query, "object:Spinner.Probe.position");
    EXPECT_EQ(s[9].condition.query, "object:Camera Rig.Probe.count"); // quoted: a name with a space
    EXPECT_EQ(s[1].condition.expected.vector, (std::vector<double>{1, 2.5, -3}));

    // Without an op the query has to read true.
    EXPECT_EQ(s[2].condition.argument, "say \"hi\"");
    EXPECT_EQ(s[2].condition.op, CompareOp::Equal);
    EXPECT_EQ(s[2].condition.expected.kind, WalkValue::Kind::Bool);
    EXPECT_EQ(s[2].condition.timeout, 3.0);

    EXPECT_EQ(s[3].key, engine::KeyCode::LeftShift);
    EXPECT_EQ(s[3].keyAction, WalkStep::KeyAction::Down);
    EXPECT_EQ(s[4].keyAction, WalkStep::KeyAction::Press);

    EXPECT_EQ(s[5].phase, engine::TouchPhase::Ended);
    EXPECT_EQ(s[5].fingerId, 2);
    EXPECT_EQ(s[5].from, engine::Vector2(1, 0));

    EXPECT_EQ(s[6].scene, "1");
    EXPECT_TRUE(s[6].additive);
    EXPECT_EQ(s[7].message, "two words");
    EXPECT_EQ(s[8].seconds, 86400.0); // a day is the longest duration
}

} // namespace

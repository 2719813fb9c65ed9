#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/input/Input.h"
#include "engine/math/Vector3.h"
#include "engine/query/WalkValue.h"

namespace app {

using engine::CompareOp;
using engine::WalkValue;

// `<query> [argument] <op> <value>`, shared by expect and wait-until.
struct WalkCondition {
    std::string query;
    std::string argument;
    bool hasArgument = false;
    CompareOp op = CompareOp::Equal;
    WalkValue expected;
    double timeout = 10.0; // wait-until only
};

// One parsed line of a walkthrough. Positions are screen fractions; they become pixels when
// the step runs, so a resized screen is honoured.
struct WalkStep {
    enum class Kind { Wait, WaitFrames, WaitUntil, Expect, Key, Touch, Tap, Drag, Hold, Pinch, Multitap, Mouse, LoadScene, Log, Click, Screenshot, Store, Do, CameraPose };
    enum class KeyAction { Press, Down, Up };

    Kind kind = Kind::Log;
    int line = 0;
    std::string text; // the step as written, for failure reports

    double seconds = 0.0;
    int frames = 0;
    WalkCondition condition;
    engine::KeyCode key = engine::KeyCode::None;
    KeyAction keyAction = KeyAction::Press;
    engine::TouchPhase phase = engine::TouchPhase::Began;
    int fingerId = 0;
    engine::Vector2 from, to;
    // "@Path/To/Object" positions: the object's screen position, found when the step runs.
    std::string fromObject, toObject;
    // pinch: finger spacing at the start and the end, in pixels or fractions of the height.
    double fromDistance = 0.0, toDistance = 0.0;
    bool fromDistancePixels = false, toDistancePixels = false;
    int count = 0; // multitap: fingers
    std::string scene; // load-scene: a name, or digits for a build index
    bool additive = false;
    std::string message;    // log: the text; screenshot: the PNG file
    std::string objectPath; // click
    std::string action;     // do: a registered action's name
    std::string storeKey;   // store: the key and its value, an integer unless storeFloat
    double storeValue = 0.0;
    bool storeFloat = false;
    // camera-pose: world position and yaw, pitch in degrees.
    engine::Vector3 posePosition;
    double poseYaw = 0.0, posePitch = 0.0;
};

// Reads a walkthrough's text into steps, all at once, so a typo anywhere fails before the
// first frame. Errors read "<file>:<line>: <problem>".
class WalkScript {
public:
    // The longest duration a step may give (wait, timeout, hold, drag, pinch), in seconds.
    static constexpr double kMaxSeconds = 24.0 * 60.0 * 60.0;

    static bool Parse(std::string_view text, const std::string& fileName, std::vector<WalkStep>& steps,
                      std::string& error);
};

} // namespace app

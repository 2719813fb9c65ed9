#include "app/WalkthroughPlayer.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <ostream>
#include <sstream>

#include "engine/core/Time.h"
#include "engine/platform/Screen.h"
#include "engine/render/ScreenCapture.h"
#include "engine/scene/SceneManager.h"

namespace app {

namespace {
// Float game time drifts by a few millionths over a run; a wait must not lose a frame to it.
constexpr double kTimeSlack = 1e-4;

engine::Vector2 ToPixels(engine::Vector2 fraction)
{
    return {fraction.x * static_cast<float>(engine::Screen::width), fraction.y * static_cast<float>(engine::Screen::height)};
}

bool AllDigits(std::string_view s)
{
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}
} // namespace

WalkthroughPlayer::WalkthroughPlayer(std::ostream& out, std::ostream& err) : out_(out), err_(err) {}

bool WalkthroughPlayer::LoadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        fileName_ = path;
        err_ << path << ": walkthrough file cannot be read\n";
        steps_.clear();
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return LoadText(text.str(), path);
}

bool WalkthroughPlayer::LoadText(std::string_view text, const std::string& fileName)
{
    fileName_ = fileName;
    index_ = 0;
    stepFrame_ = 0;
    passed_ = 0;
    failed_ = finished_ = false;
    heldFingers_.clear();
    std::string error;
    if (!WalkScript::Parse(text, fileName, steps_, error)) {
        err_ << error << "\n";
        steps_.clear();
        failed_ = true;
        return false;
    }
    return true;
}

WalkthroughPlayer::Status WalkthroughPlayer::Advance()
{
    if (failed_) return Status::Failed;
    while (index_ < steps_.size()) {
        const StepResult r = Run(steps_[index_]);
        if (r == StepResult::Failed) return Status::Failed;
        if (r == StepResult::NeedsFrame) {
            ++stepFrame_;
            return Status::Running;
        }
        ++index_;
        stepFrame_ = 0;
    }
    finished_ = true;
    return Status::Finished;
}

bool WalkthroughPlayer::wantsScreenshots() const
{
    return std::any_of(steps_.begin(), steps_.end(), [](const WalkStep& s) { return s.kind == WalkStep::Kind::Screenshot; });
}

int WalkthroughPlayer::FramesFor(double seconds) const
{
    return std::max(1, static_cast<int>(std::lround(seconds / frameTime_)));
}

int WalkthroughPlayer::FreeFinger() const
{
    int id = 0;
    while (std::find(heldFingers_.begin(), heldFingers_.end(), id) != heldFingers_.end()) ++id;
    return id;
}

WalkthroughPlayer::StepResult WalkthroughPlayer::Run(const WalkStep& s)
{
    using K = WalkStep::Kind;
    using engine::Input;
    using engine::TouchPhase;
    const int k = stepFrame_;
    switch (s.kind) {
    case K::Wait:
        if (k == 0) stepStart_ = engine::Time::time;
        return engine::Time::time + kTimeSlack >= stepStart_ + s.seconds ? StepResult::Done : StepResult::NeedsFrame;

    case K::WaitFrames:
        return k >= s.frames ? StepResult::Done : StepResult::NeedsFrame;

    case K::WaitUntil: {
        if (k == 0) {
            stepStart_ = engine::Time::unscaledTime;
            return StepResult::NeedsFrame;
        }
        std::string seen;
        if (Check(s.condition, seen)) {
            ++passed_;
            return StepResult::Done;
        }
        if (engine::Time::unscaledTime + kTimeSlack >= stepStart_ + s.condition.timeout) {
            std::ostringstream within;
            within << Expected(s.condition) << " within " << s.condition.timeout << " s";
            return Fail(s, within.str(), seen);
        }
        return StepResult::NeedsFrame;
    }

    case K::Expect: {
        std::string seen;
        if (!Check(s.condition, seen)) return Fail(s, Expected(s.condition), seen);
        ++passed_;
        return StepResult::Done;
    }

    case K::Key:
        if (s.keyAction == WalkStep::KeyAction::Down) Input::QueueKey(s.key, true);
        else if (s.keyAction == WalkStep::KeyAction::Up) Input::QueueKey(s.key, false);
        else {
            Input::QueueKey(s.key, k == 0);
            if (k == 0) return StepResult::NeedsFrame;
        }
        return StepResult::Done;

    case K::Touch:
        Input::QueueTouch(s.fingerId, s.phase, ToPixels(s.from));
        if (s.phase == TouchPhase::Began) heldFingers_.push_back(s.fingerId);
        if (s.phase == TouchPhase::Ended) std::erase(heldFingers_, s.fingerId);
        return StepResult::Done;

    case K::Tap:
        if (k == 0) {
            stepFinger_ = FreeFinger();
            Input::QueueTouch(stepFinger_, TouchPhase::Began, ToPixels(s.from));
            return StepResult::NeedsFrame;
        }
        Input::QueueTouch(stepFinger_, TouchPhase::Ended, ToPixels(s.from));
        return StepResult::Done;

    case K::Drag: {
        // Down, then n moves reaching the end point, then up in the frame after the last move.
        const int n = FramesFor(s.seconds);
        if (k == 0) {
            stepFinger_ = FreeFinger();
            Input::QueueTouch(stepFinger_, TouchPhase::Began, ToPixels(s.from));
            return StepResult::NeedsFrame;
        }
        if (k <= n) {
            const float t = static_cast<float>(k) / static_cast<float>(n);
            Input::QueueTouch(stepFinger_, TouchPhase::Moved, ToPixels(engine::Vector2::LerpUnclamped(s.from, s.to, t)));
            return StepResult::NeedsFrame;
        }
        Input::QueueTouch(stepFinger_, TouchPhase::Ended, ToPixels(s.to));
        return StepResult::Done;
    }

    case K::Hold:
        if (k == 0) {
            stepFinger_ = FreeFinger();
            Input::QueueTouch(stepFinger_, TouchPhase::Began, ToPixels(s.from));
        }
        if (k < FramesFor(s.seconds)) return StepResult::NeedsFrame;
        Input::QueueTouch(stepFinger_, TouchPhase::Ended, ToPixels(s.from));
        return StepResult::Done;

    case K::Mouse:
        Input::QueueMouseMove(ToPixels(s.from));
        return StepResult::Done;

    case K::LoadScene: {
        using engine::SceneManager;
        const engine::LoadSceneMode mode = s.additive ? engine::LoadSceneMode::Additive : engine::LoadSceneMode::Single;
        const int count = SceneManager::sceneCountInBuildSettings();
        if (AllDigits(s.scene)) {
            const int index = s.scene.size() > 6 ? -1 : std::stoi(s.scene);
            if (index < 0 || index >= count)
                return Fail(s, "a build index below " + std::to_string(count), "build index " + s.scene + " is not in the build list");
            SceneManager::LoadScene(index, mode);
        } else {
            if (SceneManager::BuildIndexOf(s.scene) < 0)
                return Fail(s, "a scene of the build list", "no scene \"" + s.scene + "\" in the build list");
            SceneManager::LoadScene(s.scene, mode);
        }
        return StepResult::Done;
    }

    case K::Log:
        out_ << "log: " << s.message << "\n";
        return StepResult::Done;

    case K::Screenshot:
        // Asked for now, written when the next frame has been drawn.
        if (k == 0) {
            engine::ScreenCapture::CaptureScreenshot(s.message);
            return StepResult::NeedsFrame;
        }
        if (engine::ScreenCapture::lastWrittenPath() != s.message || !engine::ScreenCapture::lastWriteSucceeded())
            return Fail(s, "a screenshot written to " + s.message, "no file written (see the log)");
        return StepResult::Done;
    }
    return StepResult::Done;
}

bool WalkthroughPlayer::Check(const WalkCondition& c, std::string& seen) const
{
    const QueryResult r = WalkQueries::Evaluate(c.query, c.argument);
    if (!r.found) {
        seen = r.failure;
        return false;
    }
    seen = r.value.ToString();
    return Compare(r.value, c.op, c.expected);
}

std::string WalkthroughPlayer::Expected(const WalkCondition& c)
{
    const std::string value = c.expected.kind == WalkValue::Kind::String ? "\"" + c.expected.text + "\"" : c.expected.raw;
    if (c.op == CompareOp::Equal) return value;
    return std::string(CompareOpName(c.op)) + " " + value;
}

WalkthroughPlayer::StepResult WalkthroughPlayer::Fail(const WalkStep& step, std::string_view expected, std::string_view seen)
{
    failed_ = true;
    err_ << fileName_ << ":" << step.line << ": " << step.text << "\n"
         << "  expected: " << expected << "\n"
         << "  seen: " << seen << "\n";
    return StepResult::Failed;
}

void WalkthroughPlayer::FailCurrent(std::string_view expected, std::string_view seen)
{
    if (failed_ || finished_) return;
    if (index_ < steps_.size()) Fail(steps_[index_], expected, seen);
    else failed_ = true;
}

void WalkthroughPlayer::PrintSummary() const
{
    if (failed_) err_ << "walkthrough: " << passed_ << " passed, 1 failed\n";
    else out_ << "walkthrough: " << passed_ << " passed, 0 failed\n";
}

} // namespace app

#include "app/WalkthroughPlayer.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/query/WalkActions.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/storage/Paths.h"
#include "engine/math/Mathf.h"
#include "engine/render/Camera.h"
#include "engine/core/Screen.h"
#include "engine/render/ScreenCapture.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/EventSystem.h"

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
    if (!ReadHeaders(text, error) || !WalkScript::Parse(text, fileName, steps_, error)) {
        err_ << error << "\n";
        steps_.clear();
        failed_ = true;
        return false;
    }
    return true;
}

bool WalkthroughPlayer::ReadHeaders(std::string_view text, std::string& error)
{
    setsTestsRunning_ = true;
    int lineNumber = 0;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t end = std::min(text.find('\n', start), text.size());
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        if (!line.starts_with("#!")) continue;
        std::istringstream words{std::string(line.substr(2))};
        std::string a, b, rest;
        words >> a >> b;
        std::getline(words, rest);
        const bool clean = rest.find_first_not_of(" \t\r") == std::string::npos;
        if (a == "after" && !b.empty() && clean) continue;
        if (a == "editions" && b == "all" && clean) continue; // read by the test harness
        if (a == "tests-running" && b == "off" && clean) {
            setsTestsRunning_ = false;
            continue;
        }
        error = fileName_ + ":" + std::to_string(lineNumber) + ": unknown header \"" + std::string(line) +
                "\" (headers: \"#! after <walkthrough>\", \"#! editions all\", \"#! tests-running off\")";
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

int WalkthroughPlayer::FreeFinger() const { return FreeFingers(1).front(); }

std::vector<int> WalkthroughPlayer::FreeFingers(int count) const
{
    std::vector<int> ids;
    for (int id = 0; static_cast<int>(ids.size()) < count; ++id)
        if (std::find(heldFingers_.begin(), heldFingers_.end(), id) == heldFingers_.end()) ids.push_back(id);
    return ids;
}

bool WalkthroughPlayer::Resolve(engine::Vector2 fraction, const std::string& object, engine::Vector2& pixels, std::string& why)
{
    if (object.empty()) {
        pixels = ToPixels(fraction);
        return true;
    }
    engine::SceneObject* target = engine::Find(object);
    if (!target) {
        why = engine::FindIncludingInactive(object) ? "object \"" + object + "\" is inactive" : "no object \"" + object + "\"";
        return false;
    }
    const engine::Camera* camera = engine::Camera::main();
    if (!camera) {
        why = "no main camera to see \"" + object + "\" through";
        return false;
    }
    const engine::Vector3 p = camera->WorldToScreenPoint(target->transform().position());
    if (!(p.z > 0.0f)) {
        why = "object \"" + object + "\" is behind the camera";
        return false;
    }
    const float w = static_cast<float>(engine::Screen::width), h = static_cast<float>(engine::Screen::height);
    if (!(p.x >= 0.0f && p.x <= w && p.y >= 0.0f && p.y <= h)) {
        std::ostringstream at;
        at << "object \"" << object << "\" is off screen, at (" << p.x << ", " << p.y << ") px";
        why = at.str();
        return false;
    }
    pixels = {p.x, p.y};
    return true;
}

bool WalkthroughPlayer::ResolveStep(const WalkStep& step)
{
    std::string why;
    const bool ok = Resolve(step.from, step.fromObject, stepFrom_, why) &&
                    (step.kind != WalkStep::Kind::Drag || Resolve(step.to, step.toObject, stepTo_, why));
    if (!ok) Fail(step, "an on-screen position", why);
    return ok;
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
        if (!ResolveStep(s)) return StepResult::Failed;
        Input::QueueTouch(s.fingerId, s.phase, stepFrom_);
        if (s.phase == TouchPhase::Began) heldFingers_.push_back(s.fingerId);
        if (s.phase == TouchPhase::Ended) std::erase(heldFingers_, s.fingerId);
        return StepResult::Done;

    case K::Tap:
        if (k == 0) {
            if (!ResolveStep(s)) return StepResult::Failed;
            stepFinger_ = FreeFinger();
            Input::QueueTouch(stepFinger_, TouchPhase::Began, stepFrom_);
            return StepResult::NeedsFrame;
        }
        Input::QueueTouch(stepFinger_, TouchPhase::Ended, stepFrom_);
        return StepResult::Done;

    case K::Drag: {
        // Down, then n moves reaching the end point, then up in the frame after the last move.
        const int n = FramesFor(s.seconds);
        if (k == 0) {
            if (!ResolveStep(s)) return StepResult::Failed;
            stepFinger_ = FreeFinger();
            Input::QueueTouch(stepFinger_, TouchPhase::Began, stepFrom_);
            return StepResult::NeedsFrame;
        }
        if (k <= n) {
            const float t = static_cast<float>(k) / static_cast<float>(n);
            Input::QueueTouch(stepFinger_, TouchPhase::Moved, engine::Vector2::LerpUnclamped(stepFrom_, stepTo_, t));
            return StepResult::NeedsFrame;
        }
        Input::QueueTouch(stepFinger_, TouchPhase::Ended, stepTo_);
        return StepResult::Done;
    }

    case K::Hold:
        if (k == 0) {
            if (!ResolveStep(s)) return StepResult::Failed;
            stepFinger_ = FreeFinger();
            Input::QueueTouch(stepFinger_, TouchPhase::Began, stepFrom_);
        }
        if (k < FramesFor(s.seconds)) return StepResult::NeedsFrame;
        Input::QueueTouch(stepFinger_, TouchPhase::Ended, stepFrom_);
        return StepResult::Done;

    case K::Pinch: {
        // Two fingers on a horizontal line through the centre; like drag, n moves then the lift.
        const int n = FramesFor(s.seconds);
        const float height = static_cast<float>(engine::Screen::height);
        const float from = static_cast<float>(s.fromDistancePixels ? s.fromDistance : s.fromDistance * height);
        const float to = static_cast<float>(s.toDistancePixels ? s.toDistance : s.toDistance * height);
        auto place = [&](float distance, TouchPhase phase) {
            Input::QueueTouch(stepFingers_[0], phase, stepFrom_ - engine::Vector2{distance * 0.5f, 0.0f});
            Input::QueueTouch(stepFingers_[1], phase, stepFrom_ + engine::Vector2{distance * 0.5f, 0.0f});
        };
        if (k == 0) {
            if (!ResolveStep(s)) return StepResult::Failed;
            stepFingers_ = FreeFingers(2);
            place(from, TouchPhase::Began);
            return StepResult::NeedsFrame;
        }
        if (k <= n) {
            place(engine::Mathf::LerpUnclamped(from, to, static_cast<float>(k) / static_cast<float>(n)), TouchPhase::Moved);
            return StepResult::NeedsFrame;
        }
        place(to, TouchPhase::Ended);
        return StepResult::Done;
    }

    case K::Multitap: {
        constexpr float kSpacing = 30.0f;
        auto where = [&](int i) {
            return stepFrom_ + engine::Vector2{(static_cast<float>(i) - static_cast<float>(s.count - 1) * 0.5f) * kSpacing, 0.0f};
        };
        if (k == 0) {
            if (!ResolveStep(s)) return StepResult::Failed;
            stepFingers_ = FreeFingers(s.count);
            for (int i = 0; i < s.count; ++i) Input::QueueTouch(stepFingers_[i], TouchPhase::Began, where(i));
            return StepResult::NeedsFrame;
        }
        for (int i = 0; i < s.count; ++i) Input::QueueTouch(stepFingers_[i], TouchPhase::Ended, where(i));
        return StepResult::Done;
    }

    case K::Mouse:
        if (!ResolveStep(s)) return StepResult::Failed;
        Input::QueueMouseMove(stepFrom_);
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

    case K::Do:
        if (const std::string why = engine::WalkActions::Run(s.action); !why.empty())
            return Fail(s, "the action \"" + s.action + "\" done", why);
        return StepResult::Done;

    case K::CameraPose: {
        // Stands the player where a test needs it (a puzzle's viewpoint, a portal's far side);
        // the controller takes the pose up from the camera as it finds it.
        engine::Camera* camera = engine::Camera::main();
        if (!camera) return Fail(s, "a main camera", "there is none");
        camera->transform().SetPositionAndRotation(
            s.posePosition, engine::Quaternion::Euler(static_cast<float>(s.posePitch), static_cast<float>(s.poseYaw), 0.0f));
        return StepResult::Done;
    }

    case K::Store:
        // Saved at once, as the run that left it would have.
        if (s.storeFloat) engine::KeyValueStore::SetFloat(s.storeKey, static_cast<float>(s.storeValue));
        else engine::KeyValueStore::SetInt(s.storeKey, static_cast<int>(s.storeValue));
        engine::KeyValueStore::Save();
        return StepResult::Done;

    case K::Click: {
        // Checked now, clicked by the UI's event system in the next frame, as a press would be.
        if (k > 0) return StepResult::Done;
        std::string why;
        if (!engine::EventSystem::QueueClick(s.objectPath, why))
            return Fail(s, "a clickable UI element at \"" + s.objectPath + "\"", why);
        return StepResult::NeedsFrame;
    }
    case K::Screenshot: {
        // A relative file lands in the data folder, beside the run's store and log, not in
        // whatever folder the run was started from.
        const std::filesystem::path file(s.message);
        const std::string path = file.is_absolute() || engine::Paths::userDataFolder().empty()
                                     ? s.message
                                     : (std::filesystem::path(engine::Paths::userDataFolder()) / file).string();
        // Asked for now, written when the next frame has been drawn.
        if (k == 0) {
            engine::ScreenCapture::CaptureScreenshot(path);
            return StepResult::NeedsFrame;
        }
        if (!engine::ScreenCapture::Wrote(path))
            return Fail(s, "a screenshot written to " + path, "no file written (see the log)");
        return StepResult::Done;
    }
    }
    return StepResult::Done;
}

bool WalkthroughPlayer::Check(const WalkCondition& c, std::string& seen) const
{
    const engine::QueryResult r = engine::WalkQueries::Evaluate(c.query, c.argument);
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

#include "engine/gestures/GestureRecognizer.h"

#include <algorithm>

#include "engine/gestures/GestureService.h"
#include "engine/core/Screen.h"

namespace engine {

float GestureRecognizer::ToInches(float pixels) { return pixels / Screen::EffectiveDpi(); }

int GestureRecognizer::downCount() const
{
    return static_cast<int>(std::count_if(touches_.begin(), touches_.end(), [](const GestureTouch& t) { return !t.lifted; }));
}

float GestureRecognizer::MaxTravelInches() const
{
    float best = 0.0f;
    for (const GestureTouch& t : touches_) best = std::max(best, (t.position - t.startPosition).magnitude());
    return ToInches(best);
}

Vector2 GestureRecognizer::Focus() const
{
    Vector2 sum;
    int n = 0;
    for (const GestureTouch& t : touches_) {
        if (t.lifted) continue;
        sum += t.position;
        ++n;
    }
    return n ? sum / static_cast<float>(n) : FirstTouchPosition();
}

void GestureRecognizer::Reset()
{
    ++resets_;
    state_ = GestureRecognizerState::Possible;
    touches_.clear();
    deltaX = deltaY = 0.0f;
    peakCount_ = 0;
    touchesChanged_ = false;
    OnReset();
}

void GestureRecognizer::Cancel()
{
    if (isRunning()) SetState(GestureRecognizerState::Cancelled);
    else if (state_ == GestureRecognizerState::Possible) Reset();
    // Its touches are no longer followed: the next touch-down starts afresh.
    for (GestureTouch& t : touches_) t.lifted = true;
}

bool GestureRecognizer::SetState(GestureRecognizerState next)
{
    using S = GestureRecognizerState;
    const bool starting = next == S::Began || (next == S::Ended && state_ == S::Possible);
    if (starting && !GestureService::CanStart(this)) next = S::Failed;
    const bool refused = starting && next == S::Failed;
    state_ = next;
    const unsigned resets = resets_;
    stateUpdated.Invoke(this);
    // A listener that removed or reset the recogniser has ended this update for it.
    return !refused && resets == resets_;
}

void GestureRecognizer::Process(const std::vector<GestureFrameTouch>& frame, double now)
{
    using S = GestureRecognizerState;
    touchesChanged_ = false;
    // Touches lifted in the previous update are let go now.
    const size_t before = touches_.size();
    std::erase_if(touches_, [](const GestureTouch& t) { return t.lifted; });
    if (touches_.size() != before) touchesChanged_ = true;
    const bool finished = state_ == S::Ended || state_ == S::Failed || state_ == S::Cancelled;
    if (finished && touches_.empty()) Reset();

    // Follow the tracked touches; a touch the frame no longer has counts as lifted.
    Vector2 moved;
    int movedCount = 0;
    for (GestureTouch& t : touches_) {
        auto it = std::find_if(frame.begin(), frame.end(), [&](const GestureFrameTouch& f) { return f.id == t.id; });
        t.previousPosition = t.position;
        if (it == frame.end()) {
            t.lifted = true;
            touchesChanged_ = true;
            continue;
        }
        t.position = it->position;
        moved += t.position - t.previousPosition;
        ++movedCount;
        if (it->lifted) {
            t.lifted = true;
            touchesChanged_ = true;
        }
    }
    if (state_ != S::Possible && !isRunning()) return; // finished: wait for the lift

    // New touches join while the gesture is pending or running. (Input never begins and ends
    // a touch in the same frame.)
    for (const GestureFrameTouch& f : frame) {
        if (!f.began) continue;
        if (std::any_of(touches_.begin(), touches_.end(), [&](const GestureTouch& t) { return t.id == f.id; })) continue;
        if (touches_.empty()) startTime_ = now;
        touches_.push_back(GestureTouch{f.id, f.position, f.position, f.position, false});
        touchesChanged_ = true;
    }
    peakCount_ = std::max(peakCount_, static_cast<int>(touches_.size()));
    const Vector2 d = movedCount ? moved / static_cast<float>(movedCount) : Vector2::zero;
    deltaX = d.x;
    deltaY = d.y;
    if (touches_.empty() && state_ == S::Possible) return;
    OnUpdate(now);
}

} // namespace engine

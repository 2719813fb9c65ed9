#pragma once
// The base of every touch gesture: which touches it follows, the state it is in and the
// listeners told of each change. The GestureService feeds it the frame's touches; subclasses
// decide when the gesture begins, moves, ends or fails.

#include <cstdint>
#include <vector>

#include "engine/core/Callbacks.h"
#include "engine/math/Vector2.h"

namespace engine {

// Possible: waiting for touches or still deciding. Began and Executing: running (continuous
// gestures). Ended: done and recognised. Failed: the touches were not this gesture.
// Cancelled: stopped from outside while running. After Ended, Failed or Cancelled the
// recogniser returns to Possible without a callback once its touches are lifted.
enum class GestureRecognizerState : int32_t { Possible = 0, Began = 1, Executing = 2, Ended = 3, Failed = 4, Cancelled = 5 };

// One touch as a recogniser follows it. Pixels, origin bottom left.
struct GestureTouch {
    int id = 0;
    Vector2 position;
    Vector2 previousPosition;
    Vector2 startPosition;
    bool lifted = false; // ended or cancelled in this update
};

// A touch of this frame as the service hands it out.
struct GestureFrameTouch {
    int id = 0;
    Vector2 position;
    bool began = false;
    bool lifted = false;
};

class GestureRecognizer {
public:
    virtual ~GestureRecognizer() = default;

    // How many touches the gesture takes: exactly n when both are n, else a range.
    int minimumNumberOfTouches = 1;
    int maximumNumberOfTouches = 1;
    void SetRequiredTouches(int n) { minimumNumberOfTouches = maximumNumberOfTouches = n; }

    // May run while any other recogniser runs. Two recognisers that both lack it exclude each
    // other: the second one to start fails.
    bool allowSimultaneousExecutionWithAllGestures = false;

    // Raised on every change to Began, Executing (each update while running), Ended, Failed
    // and Cancelled, with this recogniser.
    Callbacks<GestureRecognizer*> stateUpdated;

    GestureRecognizerState state() const { return state_; }
    bool isRunning() const { return state_ == GestureRecognizerState::Began || state_ == GestureRecognizerState::Executing; }

    // The touches followed now; an ended gesture keeps them until the next frame, so its
    // listeners can read where it happened.
    const std::vector<GestureTouch>& trackedTouches() const { return touches_; }
    int trackedTouchCount() const { return static_cast<int>(touches_.size()); }
    // Where the first tracked touch is (or was last); zero without one.
    Vector2 FirstTouchPosition() const { return touches_.empty() ? Vector2::zero : touches_.front().position; }
    // Movement of the touches since the previous update, pixels (the mean of the touches that
    // were already followed before it).
    float deltaX = 0.0f;
    float deltaY = 0.0f;
    Vector2 delta() const { return {deltaX, deltaY}; }

    // Stops a running gesture (Cancelled) or forgets a pending one, and lets go of its touches.
    void Cancel();
    // Back to Possible without a callback; used when the recogniser is removed.
    void Reset();

    // One update from the service: the frame's touches (UI touches already left out) and the
    // service clock in seconds.
    void Process(const std::vector<GestureFrameTouch>& touches, double now);

    // Whether this kind is evaluated before the others in a frame (taps are, so a tap's end
    // reaches listeners before a long press on the same touch ends).
    virtual bool evaluatesFirst() const { return false; }

protected:
    // Decides the next state from the tracked touches; called once per update unless the
    // recogniser is finished and waiting for its touches to lift.
    virtual void OnUpdate(double now) = 0;
    // A subclass hook for state of its own when the recogniser returns to Possible.
    virtual void OnReset() {}

    // Changes state and tells listeners. Starting (Began, or Ended straight from Possible)
    // asks the service first and fails instead when an exclusive recogniser is running.
    // Returns false when the change was refused, or a listener reset the recogniser: the
    // caller must then stop this update.
    bool SetState(GestureRecognizerState next);

    int downCount() const;              // tracked touches still down
    double elapsed(double now) const { return now - startTime_; }
    int peakCount() const { return peakCount_; }
    bool touchesChanged() const { return touchesChanged_; } // one joined or left this update
    float MaxTravelInches() const;     // farthest any tracked touch moved from where it began
    Vector2 Focus() const;             // mean position of the touches still down
    static float ToInches(float pixels);

    std::vector<GestureTouch> touches_;

private:
    GestureRecognizerState state_ = GestureRecognizerState::Possible;
    double startTime_ = 0.0;
    int peakCount_ = 0;
    bool touchesChanged_ = false;
    unsigned resets_ = 0;
};

} // namespace engine

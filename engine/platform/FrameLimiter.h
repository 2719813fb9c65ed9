#pragma once
// Paces a windowed run to Application::targetFrameRate. Deadlines advance by whole periods
// rather than from each wake-up, so sleep overshoot does not drift the rate; a run that falls
// more than a frame behind starts afresh instead of racing to catch up.

#include <chrono>

namespace engine {

class FrameLimiter {
public:
    using Clock = std::chrono::steady_clock;

    // How long to wait at `now` before the next frame may start at `targetFrameRate`
    // (zero when unlimited, -1 or 0, or already late). Call once per frame.
    Clock::duration NextWait(Clock::time_point now, int targetFrameRate);

    // Sleeps for NextWait on the real clock.
    void Wait(int targetFrameRate);

    void Reset() { started_ = false; }

private:
    bool started_ = false;
    int rate_ = 0;
    Clock::time_point deadline_{};
};

} // namespace engine

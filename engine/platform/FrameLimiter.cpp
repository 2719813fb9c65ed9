#include "engine/platform/FrameLimiter.h"

#include <thread>

namespace engine {

FrameLimiter::Clock::duration FrameLimiter::NextWait(Clock::time_point now, int targetFrameRate)
{
    if (targetFrameRate <= 0) {
        started_ = false;
        return Clock::duration::zero();
    }
    const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / targetFrameRate));
    if (!started_ || rate_ != targetFrameRate) {
        started_ = true;
        rate_ = targetFrameRate;
        deadline_ = now; // the first frame (or the first at a new rate) goes at once
        return Clock::duration::zero();
    }
    deadline_ += period;
    if (now >= deadline_) {
        if (now - deadline_ > period) deadline_ = now; // far behind: no burst of catch-up frames
        return Clock::duration::zero();
    }
    return deadline_ - now;
}

void FrameLimiter::Wait(int targetFrameRate)
{
    const Clock::duration wait = NextWait(Clock::now(), targetFrameRate);
    if (wait > Clock::duration::zero()) std::this_thread::sleep_for(wait);
}

} // namespace engine

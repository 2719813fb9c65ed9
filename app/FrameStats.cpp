#include "app/FrameStats.h"

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <ostream>

namespace app {

double FrameStats::Percentile(double p) const
{
    if (samples_.empty()) return 0.0;
    std::vector<double> sorted = samples_;
    std::sort(sorted.begin(), sorted.end());
    const double rank = std::ceil(std::clamp(p, 0.0, 100.0) / 100.0 * static_cast<double>(sorted.size()));
    const size_t index = rank < 1.0 ? 0 : static_cast<size_t>(rank) - 1;
    return sorted[std::min(index, sorted.size() - 1)];
}

double FrameStats::Max() const
{
    return samples_.empty() ? 0.0 : *std::max_element(samples_.begin(), samples_.end());
}

double FrameStats::PeakResidentMegabytes()
{
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) != 0) return 0.0;
    return static_cast<double>(usage.ru_maxrss) / 1024.0; // Linux reports kilobytes
}

void FrameStats::Add(double milliseconds, double submitMilliseconds, double waitMilliseconds)
{
    Add(milliseconds);
    drawnFrameMs_ += milliseconds;
    submitMs_ += submitMilliseconds;
    waitMs_ += waitMilliseconds;
    ++drawnFrames_;
}

void FrameStats::AddPassSample(double milliseconds, const PassTimes& passMilliseconds)
{
    passSampleMs_ += milliseconds;
    for (size_t i = 0; i < passMs_.size(); ++i) passMs_[i] += passMilliseconds[i];
    ++passSamples_;
}

void FrameStats::SceneFrame(const std::string& scene, double millisecondsSinceStart)
{
    for (const auto& seen : firstSceneFrames_)
        if (seen.first == scene) return;
    firstSceneFrames_.emplace_back(scene, millisecondsSinceStart);
}

void FrameStats::Print(std::ostream& out) const
{
    out << std::fixed << std::setprecision(3);
    out << "frame time p50: " << Percentile(50) << " ms\n";
    out << "frame time p99: " << Percentile(99) << " ms\n";
    out << "frame time max: " << Max() << " ms\n";
    if (drawnFrames_ > 0) {
        const double n = static_cast<double>(drawnFrames_);
        auto share = [&](double ms) { return drawnFrameMs_ > 0.0 ? 100.0 * ms / drawnFrameMs_ : 0.0; };
        out << "renderer per frame: CPU submit " << submitMs_ / n << " ms (" << std::setprecision(1) << share(submitMs_)
            << "%), waiting for GL " << std::setprecision(3) << waitMs_ / n << " ms (" << std::setprecision(1)
            << share(waitMs_) << "%)\n"
            << std::setprecision(3);
    }
    if (passSamples_ > 0 && passSampleMs_ > 0.0) {
        // Each pass as a share of those frames, and its mean milliseconds.
        const double n = static_cast<double>(passSamples_);
        auto part = [&](const char* name, double ms) {
            out << " " << name << " " << std::setprecision(1) << 100.0 * ms / passSampleMs_ << "% (" << std::setprecision(2)
                << ms / n << " ms)";
        };
        out << "render passes (" << passSamples_ << " frames timed apart):";
        double passes = 0.0;
        for (size_t i = 0; i < passMs_.size(); ++i) {
            part(engine::RenderPassName(static_cast<engine::RenderPass>(i)), passMs_[i]);
            out << ",";
            passes += passMs_[i];
        }
        part("the rest of the frame", std::max(0.0, passSampleMs_ - passes));
        out << "\n" << std::setprecision(3);
    }
    out << std::setprecision(1) << "peak memory: " << PeakResidentMegabytes() << " MB\n";
    for (const auto& [scene, ms] : firstSceneFrames_)
        out << "first frame of scene \"" << scene << "\": " << ms << " ms after start\n";
    out << std::defaultfloat << std::setprecision(6);
}

} // namespace app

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
    out << std::setprecision(1) << "peak memory: " << PeakResidentMegabytes() << " MB\n";
    for (const auto& [scene, ms] : firstSceneFrames_)
        out << "first frame of scene \"" << scene << "\": " << ms << " ms after start\n";
    out << std::defaultfloat << std::setprecision(6);
}

} // namespace app

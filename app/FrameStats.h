#pragma once

#include <iosfwd>
#include <vector>

namespace app {

// Frame times of a run, for the --stats lines printed at exit.
class FrameStats {
public:
    void Add(double milliseconds) { samples_.push_back(milliseconds); }
    size_t count() const { return samples_.size(); }

    // Nearest-rank percentile (p in 0..100); 0 when no frame ran.
    double Percentile(double p) const;
    double Max() const;

    // Peak resident memory of the process so far, in megabytes.
    static double PeakResidentMegabytes();

    // One line each: p50, p99, max, peak memory.
    void Print(std::ostream& out) const;

private:
    std::vector<double> samples_;
};

} // namespace app

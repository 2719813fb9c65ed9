#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace app {

// Frame times of a run, for the --stats lines printed at exit.
class FrameStats {
public:
    void Add(double milliseconds) { samples_.push_back(milliseconds); }
    // The end of the first frame that drew `scene`, in milliseconds since the process started;
    // later frames of a scene already seen are ignored.
    void SceneFrame(const std::string& scene, double millisecondsSinceStart);
    size_t count() const { return samples_.size(); }

    // Nearest-rank percentile (p in 0..100); 0 when no frame ran.
    double Percentile(double p) const;
    double Max() const;

    // Peak resident memory of the process so far, in megabytes.
    static double PeakResidentMegabytes();

    // One line each: p50, p99, max, peak memory, then the first frame of each scene.
    void Print(std::ostream& out) const;

private:
    std::vector<double> samples_;
    std::vector<std::pair<std::string, double>> firstSceneFrames_;
};

} // namespace app

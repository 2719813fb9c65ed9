#pragma once

#include <array>
#include <iosfwd>
#include <string>
#include <vector>

#include "engine/render/RenderSystem.h"

namespace app {

// Frame times of a run, for the --stats lines printed at exit.
class FrameStats {
public:
    using PassTimes = std::array<double, engine::kRenderPassCount>;

    void Add(double milliseconds) { samples_.push_back(milliseconds); }
    // A drawn frame, with the renderer's part of it: CPU submission and waiting for GL.
    void Add(double milliseconds, double submitMilliseconds, double waitMilliseconds);
    // A frame whose passes were timed apart. Each pass waited for GL, which makes the frame
    // slower than the others, so it counts for the pass shares only, not for the frame times.
    void AddPassSample(double milliseconds, const PassTimes& passMilliseconds);
    // The end of the first frame that drew `scene`, in milliseconds since the process started;
    // later frames of a scene already seen are ignored.
    void SceneFrame(const std::string& scene, double millisecondsSinceStart);
    size_t count() const { return samples_.size(); }

    // Nearest-rank percentile (p in 0..100); 0 when no frame ran.
    double Percentile(double p) const;
    double Max() const;

    // Peak resident memory of the process so far, in megabytes.
    static double PeakResidentMegabytes();

    // One line each: p50, p99, max, the renderer's share and the passes' shares (when frames
    // were drawn), peak memory, then the first frame of each scene.
    void Print(std::ostream& out) const;

private:
    std::vector<double> samples_;
    double drawnFrameMs_ = 0.0, submitMs_ = 0.0, waitMs_ = 0.0;
    size_t drawnFrames_ = 0;
    double passSampleMs_ = 0.0;
    PassTimes passMs_{};
    size_t passSamples_ = 0;
    std::vector<std::pair<std::string, double>> firstSceneFrames_;
};

} // namespace app

#pragma once

#include <array>
#include <iosfwd>
#include <string>
#include <vector>

#include "app/ProcessMemory.h"
#include "engine/render/RenderSystem.h"

namespace app {

// Frame times and memory of a run, for the --stats lines printed at exit.
class FrameStats {
public:
    // The frames of one scene change, from its first frame with scene work to the first frame
    // without: the new scene's first whole frame (its Start and Update ran, and it was drawn).
    struct SceneChange {
        std::string from, to; // the active scene before the first frame and after the last
        int firstFrame = 0, lastFrame = 0, frames = 0;
        int worstFrame = 0;
        double worstMs = 0.0, totalMs = 0.0;
        bool finished = false; // false when the run ended inside it
    };
    // A new memory high by less than this keeps the breakdown already taken.
    static constexpr int64_t kMemoryStep = 1 << 20;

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

    // Every frame, after it ran (frames timed pass by pass too: a scene change counts all of
    // its frames). `sceneWork`: scene loads or unloads were asked for, under way or finished in
    // it. `activeBefore` and `activeAfter` name the active scene on either side of the frame.
    void SceneChangeFrame(int frame, double milliseconds, bool sceneWork, const std::string& activeBefore,
                          const std::string& activeAfter);
    bool inSceneChange() const { return !sceneChanges_.empty() && !sceneChanges_.back().finished; }
    const std::vector<SceneChange>& sceneChanges() const { return sceneChanges_; }

    // Memory between frames: whether `residentBytes` is high enough above the last breakdown
    // taken at a high to take a new one (so the one printed is within kMemoryStep of the
    // highest frame end), and the breakdowns themselves.
    bool IsNewMemoryHigh(int64_t residentBytes) const;
    // Every frame end's resident bytes, for the highest of them.
    void ResidentAt(int frame, int64_t residentBytes);
    void MemoryAtHigh(const MemorySnapshot& snapshot) { memoryAtHigh_ = snapshot; }
    void MemoryAtExit(const MemorySnapshot& snapshot)
    {
        memoryAtExit_ = snapshot;
        memoryWatched_ = true;
    }
    // What resident memory grew by while the GL driver opened (its libraries and start-up).
    void DriverOpened(int64_t residentGrowthBytes, int64_t libraryBytes);

    // Nearest-rank percentile (p in 0..100); 0 when no frame ran.
    double Percentile(double p) const;
    double Max() const;

    // Peak resident memory of the process so far, in megabytes.
    static double PeakResidentMegabytes();

    // One line each: p50, p99, max, the renderer's share and the passes' shares (when frames
    // were drawn), each scene change, peak memory and its breakdowns (where /proc tells), then
    // the first frame of each scene.
    void Print(std::ostream& out) const;

private:
    std::vector<double> samples_;
    double drawnFrameMs_ = 0.0, submitMs_ = 0.0, waitMs_ = 0.0;
    size_t drawnFrames_ = 0;
    double passSampleMs_ = 0.0;
    PassTimes passMs_{};
    size_t passSamples_ = 0;
    std::vector<std::pair<std::string, double>> firstSceneFrames_;
    std::vector<SceneChange> sceneChanges_;
    MemorySnapshot memoryAtHigh_, memoryAtExit_;
    bool memoryWatched_ = false, driverOpened_ = false;
    int64_t driverGrowth_ = 0, driverLibraries_ = 0;
    int64_t highestResident_ = 0;
    int highestFrame_ = 0;
};

} // namespace app

#include "app/FrameStats.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <ostream>
#include <sstream>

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
    return static_cast<double>(ProcessMemory::PeakResidentBytes()) / (1024.0 * 1024.0);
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

void FrameStats::SceneChangeFrame(int frame, double milliseconds, bool sceneWork, const std::string& activeBefore,
                                  const std::string& activeAfter)
{
    if (!inSceneChange()) {
        if (!sceneWork) return;
        SceneChange change;
        change.from = activeBefore;
        change.firstFrame = frame;
        sceneChanges_.push_back(std::move(change));
    }
    SceneChange& change = sceneChanges_.back();
    change.to = activeAfter;
    change.lastFrame = frame;
    ++change.frames;
    change.totalMs += milliseconds;
    if (change.frames == 1 || milliseconds > change.worstMs) {
        change.worstMs = milliseconds;
        change.worstFrame = frame;
    }
    // The first frame with no scene work left is the new scene's first whole one: it ends the change.
    if (!sceneWork) change.finished = true;
}

bool FrameStats::IsNewMemoryHigh(int64_t residentBytes) const
{
    return memoryAtHigh_.resident == 0 || residentBytes >= memoryAtHigh_.resident + kMemoryStep;
}

void FrameStats::ResidentAt(int frame, int64_t residentBytes)
{
    if (residentBytes <= highestResident_) return;
    highestResident_ = residentBytes;
    highestFrame_ = frame;
}

void FrameStats::DriverOpened(int64_t residentGrowthBytes, int64_t libraryBytes)
{
    driverOpened_ = true;
    driverGrowth_ = residentGrowthBytes;
    driverLibraries_ = libraryBytes;
}

namespace {

double Megabytes(int64_t bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); }

void PrintMemory(std::ostream& out, const std::string& when, const MemorySnapshot& s)
{
    using Part = MemoryBreakdown::Part;
    using Kind = engine::RenderMemory::Kind;
    auto mb = [](int64_t bytes) {
        std::ostringstream text;
        text << std::fixed << std::setprecision(1) << Megabytes(bytes) << " MB";
        return text.str();
    };
    auto render = [&](Kind kind) {
        const size_t i = static_cast<size_t>(kind);
        return std::string(engine::RenderMemory::KindName(kind)) + " " + mb(s.renderBytes[i]) + " (" +
               std::to_string(s.renderCounts[i]) + ")";
    };
    const MemoryBreakdown& p = s.parts;
    out << "memory at frame " << s.frame << " (" << when << "): " << mb(s.resident) << " resident\n";
    out << "  GL driver: its libraries " << mb(p[Part::DriverLibraries]) << ", its compiled shaders "
        << mb(p[Part::DriverCode]) << "\n";
    out << "  anonymous: heap " << mb(p[Part::Heap]) << ", other " << mb(p[Part::Anonymous]);
    if (s.mallocKnown) out << "; malloc holds " << mb(s.mallocHeld) << ", " << mb(s.mallocInUse) << " in use";
    out << "\n";
    out << "  renderer's GL storage: " << render(Kind::Textures) << ", " << render(Kind::RenderTargets) << ", "
        << render(Kind::Buffers) << "\n";
    out << "  CPU copies: " << render(Kind::TexturePixels) << ", audio clips " << mb(s.audioClipBytes) << "\n";
    out << "  files: the program " << mb(p[Part::Program]) << ", other libraries and files " << mb(p[Part::OtherFiles])
        << "; stack " << mb(p[Part::Stack]) << "\n";
}

} // namespace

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
    for (const SceneChange& c : sceneChanges_) {
        out << "scene change \"" << c.from << "\" -> \"" << c.to << "\": " << c.frames << " frames (" << c.firstFrame << "-"
            << c.lastFrame << "), worst " << c.worstMs << " ms (frame " << c.worstFrame << "), " << c.totalMs << " ms in all"
            << (c.finished ? "" : ", unfinished at the end of the run") << "\n";
    }
    // The kernel updates its high-water mark lazily, so a frame end seen higher still counts.
    const double peak = std::max({PeakResidentMegabytes(), Megabytes(highestResident_), Megabytes(memoryAtExit_.resident)});
    out << std::setprecision(1) << "peak memory: " << peak << " MB\n";
    if (memoryWatched_ && memoryAtExit_.parts.total() == 0) {
        out << "memory breakdown: not available here (it reads Linux's /proc/self/smaps)\n";
    } else if (memoryWatched_) {
        // The exit is the high when nothing later rose above it; else the breakdown of a high
        // says how near it is to the highest frame end.
        if (memoryAtExit_.resident >= highestResident_) {
            PrintMemory(out, "exit, the highest frame end", memoryAtExit_);
        } else {
            std::ostringstream high;
            if (memoryAtHigh_.frame == highestFrame_) high << "the highest frame end";
            else
                high << std::fixed << std::setprecision(1) << "within " << Megabytes(kMemoryStep)
                     << " MB of the highest frame end, " << Megabytes(highestResident_) << " MB at frame " << highestFrame_;
            if (memoryAtHigh_.resident > 0) PrintMemory(out, high.str(), memoryAtHigh_);
            PrintMemory(out, "exit", memoryAtExit_);
        }
        if (driverOpened_)
            out << "GL driver opening: +" << Megabytes(driverGrowth_) << " MB resident, " << Megabytes(driverLibraries_)
                << " MB of it its libraries\n";
    }
    for (const auto& [scene, ms] : firstSceneFrames_)
        out << "first frame of scene \"" << scene << "\": " << ms << " ms after start\n";
    out << std::defaultfloat << std::setprecision(6);
}

} // namespace app

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <sstream>

#include "app/FrameStats.h"

using namespace app;

namespace {

TEST(FrameStatsTest, PercentilesUseTheNearestRank)
{
    std::vector<double> times(100);
    std::iota(times.begin(), times.end(), 1.0);
    std::shuffle(times.begin(), times.end(), std::mt19937(3));
    FrameStats stats;
    for (double t : times) stats.Add(t);
    EXPECT_EQ(stats.Percentile(50), 50.0);
    EXPECT_EQ(stats.Percentile(99), 99.0);
    EXPECT_EQ(stats.Max(), 100.0);

    FrameStats one;
    one.Add(4.0);
    EXPECT_EQ(one.Percentile(50), 4.0);
    EXPECT_EQ(one.Percentile(99), 4.0);
    EXPECT_EQ(FrameStats().Percentile(99), 0.0);

    std::ostringstream out;
    stats.Print(out);
    const std::string lines = out.str();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 4);
    EXPECT_NE(lines.find("frame time p99: 99.000 ms\n"), std::string::npos) << lines;
    EXPECT_GT(FrameStats::PeakResidentMegabytes(), 0.0);
}

TEST(FrameStatsTest, DrawnFramesGiveTheRenderersShareAndPassesTheirs)
{
    FrameStats stats;
    stats.Add(10.0, 2.0, 6.0);
    stats.Add(10.0, 2.0, 4.0);
    stats.Add(1.0); // undrawn: no part in the renderer's share
    FrameStats::PassTimes passes{};
    passes[static_cast<size_t>(engine::RenderPass::TargetCameras)] = 5.0;
    passes[static_cast<size_t>(engine::RenderPass::Ui)] = 10.0;
    stats.AddPassSample(50.0, passes); // slower for its waits: kept out of the frame times
    EXPECT_EQ(stats.count(), 3u);
    EXPECT_EQ(stats.Max(), 10.0);

    std::ostringstream out;
    stats.Print(out);
    const std::string lines = out.str();
    EXPECT_NE(lines.find("renderer per frame: CPU submit 2.000 ms (20.0%), waiting for GL 5.000 ms (50.0%)\n"),
              std::string::npos)
        << lines;
    EXPECT_NE(lines.find("render passes (1 frames timed apart): target cameras 10.0% (5.00 ms), screen cameras 0.0% "
                         "(0.00 ms), UI 20.0% (10.00 ms), present 0.0% (0.00 ms), the rest of the frame 70.0% (35.00 ms)\n"),
              std::string::npos)
        << lines;
}

} // namespace

namespace {

// One frame as the runner reports it.
struct SceneFrame {
    bool sceneWork;
    double ms;
    std::string before, after;
};

using Change = FrameStats::SceneChange;

TEST(FrameStatsTest, ASceneChangeRunsFromItsFirstFrameOfSceneWorkToTheNewScenesFirstWholeFrame)
{
    struct Case {
        const char* what;
        std::vector<SceneFrame> frames; // numbered from 1
        std::vector<Change> changes;
    };
    const Case cases[] = {
        {"no scene work, no change", {{false, 1, "A", "A"}, {false, 9, "A", "A"}}, {}},
        // A load applied at the end of the frame that asked for it; the next frame is the new scene's first whole one.
        {"a load at the end of its frame",
         {{false, 1, "A", "A"}, {true, 30, "A", "B"}, {false, 5, "B", "B"}, {false, 99, "B", "B"}},
         {{"A", "B", 2, 3, 2, 2, 30, 35, true}}},
        // A chain of background operations keeps the change open; its first whole frame counts, the slowest here.
        {"background operations one after another",
         {{true, 2, "A", "A"}, {true, 3, "A", "A"}, {true, 4, "A", "T"}, {true, 6, "T", "B"}, {false, 8, "B", "B"}},
         {{"A", "B", 1, 5, 5, 5, 8, 23, true}}},
        {"two changes apart",
         {{true, 4, "A", "B"}, {false, 1, "B", "B"}, {false, 1, "B", "B"}, {true, 2, "B", "C"}, {false, 3, "C", "C"}},
         {{"A", "B", 1, 2, 2, 1, 4, 5, true}, {"B", "C", 4, 5, 2, 5, 3, 5, true}}},
        {"a run that ends inside a change", {{false, 1, "A", "A"}, {true, 7, "A", "A"}, {true, 3, "A", "A"}},
         {{"A", "A", 2, 3, 2, 2, 7, 10, false}}},
    };
    for (const Case& c : cases) {
        FrameStats stats;
        int frame = 0;
        for (const SceneFrame& f : c.frames) stats.SceneChangeFrame(++frame, f.ms, f.sceneWork, f.before, f.after);
        ASSERT_EQ(stats.sceneChanges().size(), c.changes.size()) << c.what;
        for (size_t i = 0; i < c.changes.size(); ++i) {
            const Change& seen = stats.sceneChanges()[i];
            const Change& want = c.changes[i];
            EXPECT_EQ(seen.from, want.from) << c.what;
            EXPECT_EQ(seen.to, want.to) << c.what;
            EXPECT_EQ(seen.firstFrame, want.firstFrame) << c.what;
            EXPECT_EQ(seen.lastFrame, want.lastFrame) << c.what;
            EXPECT_EQ(seen.frames, want.frames) << c.what;
            EXPECT_EQ(seen.worstFrame, want.worstFrame) << c.what;
            EXPECT_EQ(seen.worstMs, want.worstMs) << c.what;
            EXPECT_EQ(seen.totalMs, want.totalMs) << c.what;
            EXPECT_EQ(seen.finished, want.finished) << c.what;
        }
        EXPECT_EQ(stats.inSceneChange(), !c.changes.empty() && !c.changes.back().finished) << c.what;
    }

    FrameStats stats;
    stats.SceneChangeFrame(4, 30.0, true, "Desert", "Forest");
    stats.SceneChangeFrame(5, 5.0, false, "Forest", "Forest");
    stats.SceneChangeFrame(9, 2.5, true, "Forest", "Forest");
    std::ostringstream out;
    stats.Print(out);
    EXPECT_NE(out.str().find("scene change \"Desert\" -> \"Forest\": 2 frames (4-5), worst 30.000 ms (frame 4), 35.000 ms "
                             "in all\nscene change \"Forest\" -> \"Forest\": 1 frames (9-9), worst 2.500 ms (frame 9), "
                             "2.500 ms in all, unfinished at the end of the run\n"),
              std::string::npos)
        << out.str();
}

MemorySnapshot Snapshot(int frame, double residentMb)
{
    MemorySnapshot s;
    s.frame = frame;
    s.resident = static_cast<int64_t>(residentMb * 1024 * 1024);
    s.parts.bytes[static_cast<size_t>(MemoryBreakdown::Part::DriverLibraries)] = 60 << 20;
    s.parts.bytes[static_cast<size_t>(MemoryBreakdown::Part::Heap)] = s.resident - (60 << 20);
    s.mallocKnown = true;
    s.mallocHeld = 40 << 20;
    s.mallocInUse = 30 << 20;
    s.renderBytes[static_cast<size_t>(engine::RenderMemory::Kind::RenderTargets)] = 14 << 20;
    s.renderCounts[static_cast<size_t>(engine::RenderMemory::Kind::RenderTargets)] = 4;
    s.audioClipBytes = 3 << 20;
    return s;
}

TEST(FrameStatsTest, MemoryIsBrokenDownAtItsHighestFrameEndAndAtExit)
{
    const int64_t mb = 1 << 20;
    FrameStats stats;
    // Far above what this test process holds, so the figures printed are the test's own.
    EXPECT_TRUE(stats.IsNewMemoryHigh(10000 * mb)); // none taken yet
    stats.MemoryAtHigh(Snapshot(7, 10000));
    EXPECT_FALSE(stats.IsNewMemoryHigh(10000 * mb + FrameStats::kMemoryStep - 1));
    EXPECT_TRUE(stats.IsNewMemoryHigh(10000 * mb + FrameStats::kMemoryStep));

    std::ostringstream quiet;
    stats.Print(quiet);
    EXPECT_EQ(quiet.str().find("memory at"), std::string::npos) << "no breakdown before the run's end is known";

    struct Case {
        const char* what;
        int highestFrame;
        double highestFrameEndMb, exitMb;
        std::vector<std::string> has, hasNot;
    };
    const Case cases[] = {
        {"a high above the exit",
         8,
         10000.5,
         9000,
         {"peak memory: 10000.5 MB\n",
          "memory at frame 7 (within 1.0 MB of the highest frame end, 10000.5 MB at frame 8): 10000.0 MB resident\n"
          "  GL driver: its libraries 60.0 MB, its compiled shaders 0.0 MB\n"
          "  anonymous: heap 9940.0 MB, other 0.0 MB; malloc holds 40.0 MB, 30.0 MB in use\n"
          "  renderer's GL storage: textures 0.0 MB (0), render targets 14.0 MB (4), buffers 0.0 MB (0)\n"
          "  CPU copies: texture pixels 0.0 MB (0), audio clips 3.0 MB\n"
          "  files: the program 0.0 MB, other libraries and files 0.0 MB; stack 0.0 MB\n",
          "memory at frame 9 (exit): 9000.0 MB resident\n"},
         {}},
        {"the high as the highest", 7, 10000, 9000, {"memory at frame 7 (the highest frame end): 10000.0 MB resident\n"}, {}},
        {"the exit as the highest",
         8,
         10000.5,
         10001,
         {"peak memory: 10001.0 MB\n", "memory at frame 9 (exit, the highest frame end): 10001.0 MB resident\n"},
         {"memory at frame 7"}},
    };
    for (const Case& c : cases) {
        FrameStats run = stats;
        run.ResidentAt(c.highestFrame, static_cast<int64_t>(c.highestFrameEndMb * mb));
        run.MemoryAtExit(Snapshot(9, c.exitMb));
        std::ostringstream out;
        run.Print(out);
        for (const std::string& line : c.has) EXPECT_NE(out.str().find(line), std::string::npos) << c.what << "\n" << out.str();
        for (const std::string& line : c.hasNot) EXPECT_EQ(out.str().find(line), std::string::npos) << c.what << "\n" << out.str();
    }

    // Where /proc cannot be read, one line says so instead of a breakdown of zeros.
    FrameStats elsewhere;
    elsewhere.MemoryAtExit(MemorySnapshot{});
    std::ostringstream out;
    elsewhere.Print(out);
    EXPECT_NE(out.str().find("memory breakdown: not available here (it reads Linux's /proc/self/smaps)\n"), std::string::npos)
        << out.str();
    EXPECT_EQ(out.str().find("memory at"), std::string::npos) << out.str();
}

} // namespace

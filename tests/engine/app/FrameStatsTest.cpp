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

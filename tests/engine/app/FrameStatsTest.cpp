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

} // namespace

#include <gtest/gtest.h>

#include "app/CommandLine.h"

using namespace app;

namespace {

CommandLine::Outcome Parse(std::vector<std::string> args, RunOptions& o, std::string& error)
{
    return CommandLine::Parse(args, o, error);
}

TEST(CommandLineTest, ReadsEveryFlagAndItsValue)
{
    RunOptions o;
    std::string error;
    ASSERT_EQ(Parse({"--headless", "--draw", "--frames", "120", "--seed", "7", "--scene", "DemoRoom", "--walkthrough", "a.walk",
                     "--data-dir", "/tmp/d", "--content", "c", "--stats", "--log-level", "warning"},
                    o, error),
              CommandLine::Outcome::Run)
        << error;
    EXPECT_TRUE(o.headless);
    EXPECT_TRUE(o.draw);
    EXPECT_EQ(o.frames, 120);
    EXPECT_EQ(o.seed, 7u);
    EXPECT_EQ(o.scene, "DemoRoom");
    EXPECT_EQ(o.walkthrough, "a.walk");
    EXPECT_EQ(o.dataDir, "/tmp/d");
    EXPECT_EQ(o.contentDir, "c");
    EXPECT_TRUE(o.stats);
    EXPECT_EQ(o.logLevel, engine::LogLevel::Warning);
    EXPECT_TRUE(o.screenshot.empty());

    // Defaults, the '=' form, and the edges of the number ranges.
    ASSERT_EQ(Parse({}, o, error), CommandLine::Outcome::Run);
    EXPECT_FALSE(o.headless);
    EXPECT_FALSE(o.draw);
    EXPECT_EQ(o.frames, -1);
    EXPECT_FALSE(o.seed.has_value());
    EXPECT_FALSE(o.logLevel.has_value());
    ASSERT_EQ(Parse({"--frames=0", "--seed=4294967295", "--scene", "1", "--screenshot", "x.png"}, o, error),
              CommandLine::Outcome::Run);
    EXPECT_EQ(o.frames, 0);
    EXPECT_EQ(o.seed, 4294967295u);
    EXPECT_EQ(o.scene, "1");
    EXPECT_EQ(o.screenshot, "x.png"); // the runner draws offscreen to write it
    EXPECT_EQ(o.windowWidth, 1280);
    EXPECT_EQ(o.windowHeight, 720);
    ASSERT_EQ(Parse({"--window-size", "360x640"}, o, error), CommandLine::Outcome::Run) << error;
    EXPECT_EQ(o.windowWidth, 360);
    EXPECT_EQ(o.windowHeight, 640);
    ASSERT_EQ(Parse({"--window-size=8192X100"}, o, error), CommandLine::Outcome::Run) << error;
    EXPECT_EQ(o.windowWidth, 8192);
    EXPECT_EQ(o.windowHeight, 100);

    EXPECT_EQ(Parse({"--frames", "3", "--help"}, o, error), CommandLine::Outcome::Help);
}

TEST(CommandLineTest, BadArgumentsNameTheFlagAndTheProblem)
{
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const Case cases[] = {
        {{"--frames", "abc"}, "--frames expects a whole number"},
        {{"--frames", "-3"}, "--frames expects a whole number"},
        {{"--frames", "1.5"}, "--frames expects a whole number"},
        {{"--frames", "99999999999"}, "--frames expects a whole number"},
        {{"--frames"}, "--frames needs a value"},
        {{"--frames", "--stats"}, "--frames needs a value"},
        {{"--seed", "4294967296"}, "--seed expects a whole number"},
        {{"--seed", "-1"}, "--seed expects"},
        {{"--log-level", "loud"}, "--log-level expects info, warning, error or none"},
        {{"--scene", ""}, "--scene needs a value"},
        {{"--stats=yes"}, "--stats takes no value"},
        {{"--draw=1"}, "--draw takes no value"},
        {{"--bogus"}, "unknown option \"--bogus\""},
        {{"-h"}, "unknown option \"-h\""},
        {{"extra"}, "unexpected argument \"extra\""},
        {{"--headless", "--walkthrough"}, "--walkthrough needs a value"},
        {{"--window-size", "1280"}, "--window-size expects WIDTHxHEIGHT"},
        {{"--window-size", "99x640"}, "--window-size expects WIDTHxHEIGHT"},
        {{"--window-size", "360x8193"}, "--window-size expects WIDTHxHEIGHT"},
        {{"--window-size", "x640"}, "--window-size expects WIDTHxHEIGHT"},
        {{"--window-size", "360x640x2"}, "--window-size expects WIDTHxHEIGHT"},
        {{"--window-size", "-360x640"}, "--window-size expects WIDTHxHEIGHT"},
    };
    for (const Case& c : cases) {
        RunOptions o;
        std::string error;
        EXPECT_EQ(Parse(c.args, o, error), CommandLine::Outcome::Error) << c.message;
        EXPECT_NE(error.find(c.message), std::string::npos) << "got: " << error;
    }
}

TEST(CommandLineTest, UsageListsEveryFlagOnItsOwnLine)
{
    const std::string usage = CommandLine::Usage();
    for (const char* flag : {"--help", "--headless", "--draw", "--frames N", "--seed N", "--scene NAME|INDEX",
                             "--walkthrough FILE", "--data-dir DIR", "--content DIR", "--stats", "--log-level LEVEL",
                             "--screenshot FILE", "--window-size WxH"})
        EXPECT_NE(usage.find(std::string("\n  ") + flag + " "), std::string::npos) << flag;
}

} // namespace

#include <gtest/gtest.h>

#include <map>

#include "engine/core/Log.h"
#include "engine/data/Content.h"
#include "engine/storage/Paths.h"

namespace {

using engine::Log;
using engine::Paths;

TEST(PathsTest, JoinKeepsNamesInsideTheBaseFolder)
{
    struct Case {
        std::string relative;
        std::string joined; // empty: refused
    };
    const Case cases[] = {
        {"store.sqlite", "/data/threshold/store.sqlite"},
        {"saves/slot 1.txt", "/data/threshold/saves/slot 1.txt"},
        {"a/./b", "/data/threshold/a/./b"},
        {"..hidden", "/data/threshold/..hidden"}, // only a whole ".." part climbs
        {"", "/data/threshold"},
        {"/etc/passwd", ""},
        {"..", ""},
        {"../other/store.sqlite", ""},
        {"saves/../../escape", ""},
        {"saves/..", ""},
        {std::string("a\0/../../b", 10), ""},
    };
    for (const Case& c : cases) {
        Log::ClearRecord();
        EXPECT_EQ(Paths::Join("/data/threshold", c.relative), c.joined) << c.relative;
        EXPECT_EQ(Log::CountContaining("refused"), c.joined.empty() ? 1 : 0) << c.relative;
    }
    EXPECT_EQ(Paths::Join("/data/threshold/", "x"), "/data/threshold/x");
}

TEST(PathsTest, UserDataFolderFollowsTheEnvironmentUntilSet)
{
    auto env = [](std::map<std::string, std::string> vars) {
        return [vars](const char* name) -> const char* {
            auto it = vars.find(name);
            return it == vars.end() ? nullptr : it->second.c_str();
        };
    };
    EXPECT_EQ(Paths::DefaultUserDataFolder(env({{"XDG_DATA_HOME", "/x"}, {"HOME", "/h"}})), "/x/threshold");
    EXPECT_EQ(Paths::DefaultUserDataFolder(env({{"XDG_DATA_HOME", ""}, {"HOME", "/h"}})), "/h/.local/share/threshold");
    EXPECT_EQ(Paths::DefaultUserDataFolder(env({})), "threshold-data");

    const std::string before = Paths::userDataFolder();
    Paths::SetUserDataFolder("/tmp/chosen");
    EXPECT_EQ(Paths::userDataFolder(), "/tmp/chosen");
    Paths::SetUserDataFolder(before);
}

TEST(PathsTest, FileUrlsAreAbsoluteAndEncoded)
{
    EXPECT_EQ(Paths::FileUrl("/tmp/a b/c#1%.txt"), "file:///tmp/a%20b/c%231%25.txt");
    EXPECT_EQ(Paths::FileUrl("/tmp/./x/../y"), "file:///tmp/y");
    const std::string relative = Paths::FileUrl("rel/file.txt");
    EXPECT_TRUE(relative.starts_with("file:///")) << relative;
    EXPECT_TRUE(relative.ends_with("/rel/file.txt")) << relative;

    EXPECT_EQ(Paths::assetFolder(), engine::Content::root());
    EXPECT_TRUE(Paths::AssetUrl("build_info.txt").ends_with("/build_info.txt"));
    EXPECT_EQ(Paths::AssetUrl("../secret"), "");
}

} // namespace

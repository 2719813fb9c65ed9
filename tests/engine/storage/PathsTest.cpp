#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "engine/core/Log.h"
#include "engine/data/Content.h"
#include "engine/storage/Paths.h"
#include "engine/storage/UrlLoader.h"
#include "tests/engine/storage/StorageTestSupport.h"

namespace {

using engine::Log;
using engine::Paths;

// The rules themselves are ConfinedPath's (tests/engine/core); Join refuses with one log line.
TEST(PathsTest, JoinKeepsNamesInsideTheBaseFolder)
{
    struct Case {
        std::string relative;
        std::string joined; // empty: refused
    };
    const Case cases[] = {
        {"store.sqlite", "/data/threshold/store.sqlite"},
        {"saves/./slot 1.txt", "/data/threshold/saves/slot 1.txt"},
        {"", ""},
        {"/etc/passwd", ""},
        {"saves/../../escape", ""},
        {std::string("a\0/../../b", 10), ""},
    };
    for (const Case& c : cases) {
        Log::ClearRecord();
        EXPECT_EQ(Paths::Join("/data/threshold", c.relative), c.joined) << c.relative;
        EXPECT_EQ(Log::CountContaining("refused under \"/data/threshold\""), c.joined.empty() ? 1 : 0) << c.relative;
    }
    EXPECT_EQ(Paths::Join("/data/threshold/", "x"), "/data/threshold/x");
}

// A file URL made by AssetUrl, fetched with the folder as its root, is checked again when
// the transfer starts: a link swapped in after the URL was made is not followed out.
TEST(PathsTest, FileUrlsFetchedUnderARootStayInsideIt)
{
    enginetest::TempDir dir;
    std::filesystem::create_directories(dir.path() / "assets");
    std::ofstream(dir.path() / "assets" / "build info.txt") << "inside";
    std::ofstream(dir.path() / "secret.txt") << "outside";
    const std::string assets = (dir.path() / "assets").string();
    const std::string before = engine::Content::root();
    engine::Content::SetRoot(assets);
    const std::string good = Paths::AssetUrl("build info.txt");
    const std::string swapped = Paths::AssetUrl("later.txt"); // not a link yet when the URL is made
    std::filesystem::create_symlink(dir.path() / "secret.txt", dir.path() / "assets" / "later.txt");
    EXPECT_EQ(Paths::AssetUrl("later.txt"), "");
    engine::Content::SetRoot(before);

    struct Case {
        std::string url;
        std::string text;  // empty: refused
    };
    const Case cases[] = {
        {good, "inside"},
        {swapped, ""},
        {Paths::FileUrl((dir.path() / "secret.txt").string()), ""},
        {Paths::FileUrl((dir.path() / "assets/../secret.txt").string()), ""},
        {"file://elsewhere" + Paths::FileUrl((dir.path() / "assets/build info.txt").string()).substr(7), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        engine::UrlRequestOptions options;
        options.root = assets;
        auto request = engine::UrlLoader::Get(c.url, options);
        ASSERT_TRUE(storagetest::WaitFor([&] { return request->isDone(); }));
        EXPECT_EQ(request->text(), c.text);
        if (c.text.empty()) EXPECT_NE(request->error().find("outside"), std::string::npos) << request->error();
    }
    // Without a root a file URL reads whatever it names, as before.
    auto open = engine::UrlLoader::Get(swapped);
    ASSERT_TRUE(storagetest::WaitFor([&] { return open->isDone(); }));
    EXPECT_EQ(open->text(), "outside");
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

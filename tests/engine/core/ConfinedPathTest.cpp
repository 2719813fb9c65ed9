#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/ConfinedPath.h"
#include "tests/engine/TempDir.h"

namespace {

namespace fs = std::filesystem;
using engine::ConfinedPath;

// One table for the rules every folder shares; each case is checked both as a name
// (Normalise) and against a real folder holding links in and out (Resolve).
TEST(ConfinedPathTest, OneSetOfRulesKeepsEveryNameInsideItsFolder)
{
    enginetest::TempDir dir;
    const fs::path root = dir.path() / "root";
    fs::create_directories(root / "sub");
    std::ofstream(root / "sub" / "file.txt") << "x";
    std::ofstream(dir.path() / "secret.txt") << "s";
    fs::create_symlink(dir.path() / "secret.txt", root / "out.txt");
    fs::create_directory_symlink(dir.path(), root / "up");
    fs::create_symlink(root / "sub" / "file.txt", root / "in.txt");
    fs::create_directory_symlink(root / "sub", root / "alias");

    struct Case {
        std::string path;
        const char* normal; // nullptr: refused by the name alone
        bool resolves;      // against the folder, links followed
        const char* reason; // part of the reason when refused
    };
    const Case cases[] = {
        {"sub/file.txt", "sub/file.txt", true, nullptr},
        {"./sub//file.txt/", "sub/file.txt", true, nullptr},
        {"not/there/yet.json", "not/there/yet.json", true, nullptr}, // a file that does not exist yet
        {"..hidden", "..hidden", true, nullptr},                     // only a whole ".." part climbs
        {"slot 1 #2 %41 ünï.txt", "slot 1 #2 %41 ünï.txt", true, nullptr},
        {"in.txt", "in.txt", true, nullptr},               // a link that stays inside
        {"alias/file.txt", "alias/file.txt", true, nullptr},
        {"out.txt", "out.txt", false, "must not leave the box"},   // a link out of the folder
        {"up/secret.txt", "up/secret.txt", false, "must not leave the box"},
        {"", nullptr, false, "empty path"},
        {".", nullptr, false, "empty path"},
        {"./", nullptr, false, "empty path"},
        {"/etc/passwd", nullptr, false, "must be relative to the box"},
        {"sub\\file.txt", nullptr, false, "must be relative to the box"},
        {"C:/file.txt", nullptr, false, "must be relative to the box"},
        {"..", nullptr, false, "must not leave the box"},
        {"sub/../../secret.txt", nullptr, false, "must not leave the box"},
        {"sub/..", nullptr, false, "must not leave the box"},
        {std::string("a\0/b", 4), nullptr, false, "control character"},
        {"line\nbreak", nullptr, false, "control character"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::string normal, reason;
        const bool named = ConfinedPath::Normalise(c.path, normal, reason, "box");
        EXPECT_EQ(named, c.normal != nullptr) << reason;
        if (named) EXPECT_EQ(normal, c.normal);

        std::string full;
        reason.clear();
        const bool resolved = ConfinedPath::Resolve(root.string(), c.path, full, reason, "box");
        EXPECT_EQ(resolved, c.resolves) << full;
        if (resolved) EXPECT_EQ(full, (root / c.normal).string());
        if (c.reason) EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
    }
    // The folder may be named with a trailing slash, relatively, or through a link of its own.
    std::string full, reason;
    EXPECT_TRUE(ConfinedPath::Resolve(root.string() + "/", "sub/file.txt", full, reason)) << reason;
    EXPECT_EQ(full, (root / "sub/file.txt").string());
    fs::create_directory_symlink(root, dir.path() / "root-link");
    EXPECT_TRUE(ConfinedPath::Resolve((dir.path() / "root-link").string(), "in.txt", full, reason)) << reason;
    EXPECT_FALSE(ConfinedPath::Resolve((dir.path() / "root-link").string(), "out.txt", full, reason));
    // A sibling whose name starts like the folder's is not inside it.
    EXPECT_FALSE(ConfinedPath::Inside(root.string(), root.string() + "-other/x"));
    EXPECT_TRUE(ConfinedPath::Inside(root.string(), root.string()));
}

} // namespace

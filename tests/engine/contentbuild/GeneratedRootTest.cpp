// Content paths under "generated/" reach the build's generated folder and nothing beyond it.

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/data/Content.h"
#include "tests/engine/contentbuild/ContentBuildFixture.h"

namespace {

namespace fs = std::filesystem;
using contentbuildtest::ScratchDir;
using contentbuildtest::WriteText;

class GeneratedRoot : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine::Content::SetRoot((dir_.path() / "content").string());
        engine::Content::SetGeneratedRoot((dir_.path() / "gen").string());
        WriteText(dir_.path() / "content/scenes/A.json", "{}");
        WriteText(dir_.path() / "gen/voice/0123456789abcdef.wav", "RIFF");
        WriteText(dir_.path() / "secret.txt", "outside both folders");
    }
    void TearDown() override
    {
        engine::Content::SetRoot(previousRoot_);
        engine::Content::SetGeneratedRoot(previousGenerated_);
    }
    ScratchDir dir_;
    std::string previousRoot_ = engine::Content::root();
    std::string previousGenerated_ = engine::Content::generatedRoot();
};

TEST_F(GeneratedRoot, ResolvesTheReservedPrefixIntoTheGeneratedFolderWithTheSameNoEscapeRules)
{
    // Links that would carry a path out of the generated folder.
    fs::create_symlink(dir_.path() / "secret.txt", dir_.path() / "gen/voice/link.wav");
    fs::create_directory_symlink(dir_.path() / "content", dir_.path() / "gen/into-content");

    struct Case {
        const char* path;
        const char* expected; // relative to the scratch folder; nullptr: refused
    };
    const Case cases[] = {
        {"generated/voice/0123456789abcdef.wav", "gen/voice/0123456789abcdef.wav"},
        {"generated/voice/not-built-yet.wav", "gen/voice/not-built-yet.wav"}, // a missing file still resolves
        {"scenes/A.json", "content/scenes/A.json"},
        {"generatedvoice/x.wav", "content/generatedvoice/x.wav"}, // only the full prefix is reserved
        {"generated/", nullptr},
        {"generated/../secret.txt", nullptr},
        {"generated/voice/../../secret.txt", nullptr},
        {"generated//etc/passwd", nullptr},
        {"generated/\\..\\secret.txt", nullptr},
        {"generated/voice/link.wav", nullptr},
        {"generated/into-content/scenes/A.json", nullptr},
        {"/generated/voice/0123456789abcdef.wav", nullptr},
    };
    for (const Case& c : cases) {
        std::string out, reason;
        const bool ok = engine::Content::Resolve(c.path, out, &reason);
        if (c.expected) {
            EXPECT_TRUE(ok) << c.path << ": " << reason;
            EXPECT_EQ(fs::path(out).lexically_normal(), (dir_.path() / c.expected).lexically_normal()) << c.path;
        } else {
            EXPECT_FALSE(ok) << c.path << " resolved to " << out;
            EXPECT_FALSE(reason.empty()) << c.path;
        }
    }
    std::string text, reason;
    ASSERT_TRUE(engine::Content::ReadText("generated/voice/0123456789abcdef.wav", text, &reason)) << reason;
    EXPECT_EQ(text, "RIFF");
}

TEST(GeneratedRootDefault, IsTheBuildsGeneratedFolderHoldingTheBuiltContent)
{
    // The build's own clips and sounds are where a fresh process looks for them.
    const fs::path root(engine::Content::generatedRoot());
    EXPECT_TRUE(fs::is_directory(root / "voice")) << root;
    EXPECT_TRUE(fs::is_regular_file(root / "sounds/ui_click.wav")) << root;
    EXPECT_TRUE(fs::is_regular_file(root / "textures/dissolve_noise.png")) << root;
}

} // namespace

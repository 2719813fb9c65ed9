// content/project.json: each bad field is one line naming it, and the rest still applies.

#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/Log.h"
#include "engine/data/ProjectSettings.h"
#include "tests/engine/TempDir.h"

namespace {

using engine::Log;
using engine::ProjectSettings;

class ProjectSettingsTest : public ::testing::Test {
protected:
    void TearDown() override { ProjectSettings::ResetToDefaults(); }
    bool Load(const char* text)
    {
        std::ofstream(file_) << text;
        Log::ClearRecord();
        return ProjectSettings::Load(file_);
    }
    // A folder of its own: two checkouts testing at once must not write one file.
    enginetest::TempDir dir_;
    const std::string file_ = (dir_.path() / "project_settings_test.json").string();
};

TEST_F(ProjectSettingsTest, BadFieldsAreNamedAndTheGoodOnesStillApply)
{
    EXPECT_FALSE(Load(R"({"layers": {"0": "Default", "9": "Player", "40": "Far", "10": 3},
                          "tags": ["Player", 4],
                          "physics": {"gravity": [0, -3], "ignoreLayerCollisions": [["Player", "Default"], ["Player"]]},
                          "audio": {}})"));
    const std::string at = file_ + ": project settings field ";
    EXPECT_EQ(Log::CountContaining(at + "\"layers.40\": expected a layer number from 0 to 31 as the key"), 1);
    EXPECT_EQ(Log::CountContaining(at + "\"layers.10\": expected a string, got the number 3"), 1);
    EXPECT_EQ(Log::CountContaining(at + "\"tags[1]\": expected a string"), 1);
    EXPECT_EQ(Log::CountContaining(at + "\"physics.gravity\": expected [x, y, z]"), 1);
    EXPECT_EQ(Log::CountContaining(at + "\"physics.ignoreLayerCollisions[1]\": expected two known layer names"), 1);
    EXPECT_EQ(Log::CountContaining(at + "\"audio\": unknown field (project settings has layers, tags, physics)"), 1);
    EXPECT_EQ(Log::ErrorCount(), 6);

    EXPECT_EQ(ProjectSettings::layers()[9], "Player");
    EXPECT_EQ(ProjectSettings::layers()[1], "") << "a layer table replaces the built-in one";
    EXPECT_EQ(ProjectSettings::tags(), (std::vector<std::string>{"Untagged", "Player"}));
    // Pairs name the layers of the same file, which are not installed until it is read.
    EXPECT_EQ(ProjectSettings::physics().ignoredLayerPairs, (std::vector<std::pair<int, int>>{{9, 0}}));
    EXPECT_FALSE(ProjectSettings::physics().hasGravity);
}

TEST_F(ProjectSettingsTest, AnUnusableFileChangesNothing)
{
    ASSERT_TRUE(Load(R"({"layers": {"3": "Three"}, "physics": {"gravity": [0, -1, 0]}})"));
    EXPECT_EQ(Log::ErrorCount(), 0);
    EXPECT_TRUE(ProjectSettings::physics().hasGravity);
    EXPECT_FALSE(Load(R"({"layers": )"));
    EXPECT_TRUE(Log::Contains(file_ + ": not valid JSON"));
    EXPECT_FALSE(Load("[]"));
    EXPECT_TRUE(Log::Contains(file_ + ": project settings: expected an object"));
    EXPECT_EQ(ProjectSettings::layers()[3], "Three");
    EXPECT_EQ(ProjectSettings::physics().gravity, engine::Vector3(0, -1, 0));
}

} // namespace

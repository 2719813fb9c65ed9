// The game's tests run with the project's own layer table, as the game does: Constants reads
// the zoom-zone layer from it the first time a test touches the configuration. Every fresh start
// of a test loads it again, since resetting the process puts the built-in table back.

#include <gtest/gtest.h>

#include "engine/data/ProjectSettings.h"
#include "tests/engine/EngineFixture.h"

namespace {

bool LoadProjectLayers() { return engine::ProjectSettings::Load(THRESHOLD_SOURCE_CONTENT_DIR "/project.json"); }

class ProjectLayers : public ::testing::Environment {
public:
    void SetUp() override
    {
        ASSERT_TRUE(LoadProjectLayers());
        enginetest::EngineTest::afterReset = [] { LoadProjectLayers(); };
    }
};

const auto* const kProjectLayers = ::testing::AddGlobalTestEnvironment(new ProjectLayers);

} // namespace

// The game's tests run with the project's own layer table, as the game does: Constants reads
// the zoom-zone layer from it the first time a test touches the configuration.

#include <gtest/gtest.h>

#include "engine/data/ProjectSettings.h"

namespace {

class ProjectLayers : public ::testing::Environment {
public:
    void SetUp() override { ASSERT_TRUE(engine::ProjectSettings::Load(THRESHOLD_SOURCE_CONTENT_DIR "/project.json")); }
};

const auto* const kProjectLayers = ::testing::AddGlobalTestEnvironment(new ProjectLayers);

} // namespace

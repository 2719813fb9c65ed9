#include <fstream>

#include "engine/core/Log.h"
#include "engine/data/ProjectSettings.h"
#include "tests/engine/TempDir.h"
#include "tests/engine/physics/PhysicsFixture.h"

using namespace engine;
using namespace enginetest;

namespace {

TEST_F(PhysicsTest, IgnoredLayerPairsNeitherCollideNorTrigger)
{
    Physics::IgnoreLayerCollision(9, 10);
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(10, 9));
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(9, 9));
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(0, 10));

    Box("Floor", {0, 0, 0}, {10, 1, 10})->sceneObject()->layer = 10;
    auto* ghost = Box("Ghost", {-2, 3, 0});
    ghost->sceneObject()->layer = 9;
    Body(ghost);
    auto* crate = Box("Crate", {2, 3, 0});
    Body(crate);
    auto* sensor = Box("Sensor", {0, 10, 0}, {1, 1, 1}, true);
    sensor->sceneObject()->layer = 10;
    sensor->sceneObject()->AddComponent<ContactRecorder>();
    auto* probe = Box("Probe", {0, 10, 0});
    probe->sceneObject()->layer = 9;
    Body(probe, true);

    PhysicsSteps(60);
    EXPECT_LT(ghost->transform().position().y, 0.0f); // fell through the floor
    EXPECT_NEAR(crate->transform().position().y, 1.0f, 0.03f);
    EXPECT_TRUE(Journal::lines().empty());

    // Switching the pair back on takes effect at the next step.
    Physics::IgnoreLayerCollision(9, 10, false);
    PhysicsSteps();
    EXPECT_EQ(Count("TriggerEnter Sensor Probe"), 1);
    // Queries are not filtered by the matrix, only by their own mask.
    EXPECT_EQ(Physics::OverlapSphere({0, 10, 0}, 0.1f).size(), 2u);
}

TEST_F(PhysicsTest, CollisionMatrixAndGravityComeFromTheProjectSettings)
{
    const enginetest::TempDir dir; // of its own: another checkout may be testing at once
    const std::string file = (dir.path() / "physics_project.json").string();
    {
        std::ofstream out(file);
        out << R"({"layers": {"0": "Default", "8": "Camera Zoom Zone", "9": "Player"},
                   "physics": {"gravity": [0, -2, 0],
                               "ignoreLayerCollisions": [["Camera Zoom Zone", "Player"], ["Player", "Nowhere"], 7]}})";
    }
    Log::ClearRecord();
    ProjectSettings::Load(file);
    engine::Application::ResetObjectsAndSystems(); // the physics world goes, and reads its settings afresh
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(9, 8));
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(9, 0));
    EXPECT_EQ(Physics::gravity, Vector3(0, -2, 0));
    // Each bad entry is one error naming the field; the good ones still apply.
    EXPECT_TRUE(Log::Contains("physics.ignoreLayerCollisions[1]"));
    EXPECT_TRUE(Log::Contains("physics.ignoreLayerCollisions[2]"));

    ProjectSettings::ResetToDefaults();
    engine::Application::Shutdown();
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(9, 8));
    EXPECT_EQ(Physics::gravity, Vector3(0, -9.81f, 0));
}

} // namespace

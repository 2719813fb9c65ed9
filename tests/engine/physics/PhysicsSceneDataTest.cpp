#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/data/Content.h"
#include "engine/data/SceneLoader.h"
#include "engine/physics/CapsuleCollider.h"
#include "tests/engine/physics/PhysicsFixture.h"

using namespace engine;
using namespace enginetest;

namespace {

// Scene files author every physics setting by name; a bad value names its field.
TEST_F(PhysicsTest, SceneDataAuthorsCollidersAndBodies)
{
    namespace fs = std::filesystem;
    const fs::path root = fs::path(::testing::TempDir()) / "physics_scene_content";
    fs::create_directories(root / "scenes");
    std::ofstream(root / "scenes" / "Physics.json") << R"({"name": "Physics", "objects": [
      {"id": "cam", "name": "Camera Collider", "layer": 9, "transform": {"position": [0, 1, 0]},
       "components": [
         {"type": "Rigidbody", "isKinematic": true, "useGravity": false, "mass": 3, "drag": 0.5,
          "constraints": "FreezeRotation", "collisionDetectionMode": "Continuous"},
         {"type": "SphereCollider", "isTrigger": true, "radius": 0.25, "center": [0, 0, 0.1]}]},
      {"id": "slab", "name": "Slab", "transform": {"position": [0, 1, 3]},
       "components": [
         {"type": "BoxCollider", "isTrigger": true, "size": [2, 3, 0.5], "center": [0, 1.5, 0]},
         {"type": "CapsuleCollider", "radius": "wide", "height": 3, "direction": 2}]}]})";
    const std::string previous = Content::root();
    Content::SetRoot(root.string());
    Log::ClearRecord();
    auto plan = SceneLoader::Prepare("scenes/Physics.json");
    ASSERT_TRUE(plan);
    const auto roots = SceneLoader::BuildRoots(*plan, SceneManager::GetActiveScene().handle, {});
    Content::SetRoot(previous);
    ASSERT_EQ(roots.size(), 2u);

    auto* rb = roots[0]->GetComponent<Rigidbody>();
    ASSERT_NE(rb, nullptr);
    EXPECT_TRUE(rb->isKinematic);
    EXPECT_FALSE(rb->useGravity);
    EXPECT_EQ(rb->mass, 3.0f);
    EXPECT_EQ(rb->drag, 0.5f);
    EXPECT_EQ(rb->constraints, RigidbodyConstraints::FreezeRotation);
    EXPECT_EQ(rb->collisionDetectionMode, CollisionDetectionMode::Continuous);
    auto* lens = roots[0]->GetComponent<SphereCollider>();
    ASSERT_NE(lens, nullptr);
    EXPECT_TRUE(lens->isTrigger);
    EXPECT_EQ(lens->radius, 0.25f);
    EXPECT_EQ(lens->center, Vector3(0, 0, 0.1f));

    auto* slab = roots[1]->GetComponent<BoxCollider>();
    ASSERT_NE(slab, nullptr);
    EXPECT_EQ(slab->size, Vector3(2, 3, 0.5f));
    EXPECT_EQ(slab->bounds().center, Vector3(0, 2.5f, 3));
    auto* pill = roots[1]->GetComponent<CapsuleCollider>();
    ASSERT_NE(pill, nullptr);
    EXPECT_EQ(pill->direction, 2);
    EXPECT_EQ(pill->radius, 0.5f); // the bad value keeps the default
    EXPECT_TRUE(Log::Contains("radius"));

    // And the loaded pieces work together: the camera collider walks into the slab.
    rb->MovePosition({0, 1, 3});
    Journal::Clear();
    roots[1]->AddComponent<ContactRecorder>();
    PhysicsSteps();
    // Once per slab collider it touches: the trigger box and the solid capsule.
    EXPECT_EQ(Count("TriggerEnter Slab Camera Collider"), 2);
    fs::remove_all(root);
}

} // namespace

#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Shader.h"
#include "tests/engine/EngineFixture.h"

namespace enginetest {
namespace {

using namespace engine;

// A clip that fades a glow in and dims a float: the animated object's own material copy
// changes, the material it shares with its neighbour does not.
class MaterialAnimation : public EngineTest {};

TEST_F(MaterialAnimation, AnimatorTracksDriveTheRenderersOwnMaterialCopy)
{
    Material shared(Shader::Find("Lit"));
    SceneObject* robot = Make("robot");
    SceneObject* head = Make("Head", robot);
    auto* r = head->AddComponent<MeshRenderer>();
    r->SetSharedMaterial(&shared);
    auto* neighbour = Make("Neighbour")->AddComponent<MeshRenderer>();
    neighbour->SetSharedMaterial(&shared);

    auto* a = robot->AddComponent<Animator>();
    auto controller = AnimatorController::Parse(R"({"layers": [{"states": [{"name": "Glow", "clip": {"length": 1, "tracks": [
        {"path": "Head", "property": "material:_Color",
         "curves": [{"constant": [0, 1, 0.25]}, {"linear": [0, 0, 1, 1]}, {"constant": [0, 1, 0]}, {"constant": [0, 1, 1]}]}]}}]}]})",
                                                "glow.json");
    ASSERT_TRUE(controller);
    a->SetController(std::move(controller));
    Step(31);

    Material* own = r->sharedMaterial();
    ASSERT_NE(own, &shared) << "the animated renderer should have its own copy";
    EXPECT_TRUE(r->OwnsMaterial(own));
    const Color c = own->GetColor("_Color");
    EXPECT_FLOAT_EQ(c.r, 0.25f);
    EXPECT_NEAR(c.g, 0.5f, 0.03f);
    EXPECT_EQ(shared.GetColor("_Color"), Color::white);
    EXPECT_EQ(neighbour->sharedMaterial(), &shared);
}

} // namespace
} // namespace enginetest

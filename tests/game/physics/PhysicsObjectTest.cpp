#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Lifecycle.h"
#include "engine/data/TypeRegistry.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture2D.h"
#include "game/physics/PhysicsObject.h"
#include "tests/engine/EngineFixture.h"
#include "tests/game/physics/PhysicsFixture.h"

using namespace engine;
using namespace enginetest;

namespace {

using physicstest::Near;
using physicstest::RoutineOwner;

class PhysicsObjectTest : public EngineTest {
protected:
    const Color kDefault{0.35f, 0.85f, 1.0f, 0.8f};
    const Color kSuccess{3, 3, 3, 1};

    // A tap-pushable object with a highlight child drawn with the highlight shader, and the
    // component a puzzle would run its routines on.
    PhysicsObject* Object(bool withHighlight = true)
    {
        SceneObject* o = Make("Crate", nullptr, false);
        o->AddComponent<Rigidbody>();
        auto* object = o->AddComponent<PhysicsObject>();
        object->canTapToPush = true;
        if (withHighlight) {
            SceneObject* highlight = Make("Highlight", o);
            highlightMaterial = std::make_unique<Material>(Shader::Find("Highlight"));
            highlightMaterial->SetColor(PhysicsObject::kHighlightColorProperty, kDefault);
            highlight->AddComponent<MeshRenderer>()->SetSharedMaterial(highlightMaterial.get());
            object->highlightObject = highlight;
        }
        o->SetActive(true);
        owner = Make("Puzzle")->AddComponent<RoutineOwner>();
        return object;
    }
    static Color Highlight(PhysicsObject& o) { return o.HighlightMaterial()->GetColor(PhysicsObject::kHighlightColorProperty); }

    std::unique_ptr<Material> highlightMaterial;
    RoutineOwner* owner = nullptr;
};

TEST_F(PhysicsObjectTest, EverySettingIsAuthoredAndTheRunTimeStateIsNot)
{
    const TypeInfo* type = TypeRegistry::FindByName("PhysicsObject");
    ASSERT_NE(type, nullptr);
    const char* settings[] = {"rotationType", "rotateAroundAxis", "rotationSpeed", "boundingSize", "movementSpeed",
                              "scalingSpeed", "highlightObject", "highlightFromStart", "myRigidbody",
                              "convertToTriggerWhenSleeping", "canBeHeldByPlayer", "canBeInteractedWithByPlayer",
                              "cannotBeManuallyDropped", "canTapToPush", "supportIndirectPress", "supportScaling",
                              "scalingMin", "scalingMax", "throwForceMultiplier", "tapForceMultiplier",
                              "maxInteractionAngle", "interactionCheckFlipZ", "amountFingers"};
    for (const char* name : settings) {
        const FieldInfo* field = type->FindField(name);
        ASSERT_NE(field, nullptr) << name;
        EXPECT_FALSE(field->state) << name;
    }
    for (const char* name : {"inactive", "objectHeldByPlayer", "targetGlobalPosition", "defaultHighlightColor"}) {
        const FieldInfo* field = type->FindField(name);
        ASSERT_NE(field, nullptr) << name;
        EXPECT_TRUE(field->state) << name;
    }

    // The body is found when the data names none; the highlight colour is read at creation.
    PhysicsObject* object = Object();
    EXPECT_EQ(object->GetRigidbody(), object->GetComponent<Rigidbody>());
    EXPECT_TRUE(Near(object->defaultHighlightColor, kDefault));
    EXPECT_NE(object->HighlightMaterial(), highlightMaterial.get()) << "the object's own copy, not the shared one";
}

TEST_F(PhysicsObjectTest, CompletingFlashesTheHighlightThenClearsItAndSetsTheFlags)
{
    PhysicsObject* object = Object();
    Step(); // the frame time the routine's first step advances by
    owner->StartRoutine(object->CompletePuzzleInteraction(true, false));
    EXPECT_TRUE(Near(Highlight(*object), Color::Lerp(kDefault, kSuccess, 1.0f / 6)));
    Step(2);
    EXPECT_TRUE(Near(Highlight(*object), Color::Lerp(kDefault, kSuccess, 0.5f)));
    Step(10); // the success colour is held for 0.3 s
    EXPECT_TRUE(Near(Highlight(*object), kSuccess));
    EXPECT_FALSE(object->canBeInteractedWithByPlayer) << "the flags change at the end";
    EXPECT_TRUE(object->canTapToPush);
    Step(30);
    const Color fading = Highlight(*object);
    EXPECT_GT(fading.a, 0.05f);
    EXPECT_LT(fading.a, 0.95f);
    Step(30);
    EXPECT_TRUE(Near(Highlight(*object), Color::clear));
    EXPECT_TRUE(object->canBeInteractedWithByPlayer);
    EXPECT_FALSE(object->canTapToPush);

    // Without a highlight renderer only the flags change, at once.
    PhysicsObject* plain = Object(false);
    owner->StartRoutine(plain->CompletePuzzleInteraction(true, false));
    EXPECT_TRUE(plain->canBeInteractedWithByPlayer);
    EXPECT_FALSE(plain->canTapToPush);
}

TEST_F(PhysicsObjectTest, AnObjectDestroyedMidRoutineIsNeverTouchedAgain)
{
    // Every routine runs on the puzzle's component and outlives the object it works on.
    using Start = Routine (*)(PhysicsObject&);
    const std::pair<const char*, Start> routines[] = {
        {"complete", [](PhysicsObject& o) { return o.CompletePuzzleInteraction(false, false); }},
        {"failed", [](PhysicsObject& o) { return o.FailedPuzzleInteraction(false); }},
        {"reset", [](PhysicsObject& o) { return o.ResetPuzzleInteraction(false); }},
        {"dissolve in", [](PhysicsObject& o) { return o.DissolveIn(Shader::Find("Dissolve"), nullptr); }},
        {"dissolve away", [](PhysicsObject& o) {
             o.dissolveShader = Shader::Find("Dissolve");
             o.dissolveTexture = Texture2D::grayTexture();
             return o.DissolveAndDestroyPhysicsObject();
         }},
    };
    for (const auto& [name, start] : routines) {
        for (int framesBeforeDestroy : {2, 12, 25}) { // early, in the hold, late
            SCOPED_TRACE(std::string(name) + " destroyed after " + std::to_string(framesBeforeDestroy));
            PhysicsObject* object = Object();
            Step();
            const RoutineHandle routine = owner->StartRoutine(start(*object));
            Step(framesBeforeDestroy);
            ASSERT_TRUE(routine.IsRunning());
            Destroy(object->sceneObject());
            Step(150);
            EXPECT_FALSE(routine.IsRunning());
            EXPECT_TRUE(owner->isActiveAndEnabled());
        }
    }
}

} // namespace

#pragma once
// Scenes of touchable objects for the physics-object, interaction and plate tests: crates,
// trigger volumes, a highlight child and a gesture that can be put into any state.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Lifecycle.h"
#include "engine/gestures/GestureRecognizer.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Shader.h"
#include "game/physics/PhysicsObject.h"
#include "tests/engine/EngineFixture.h"
#include "tests/engine/math/MathTestUtil.h"

namespace physicstest {

inline ::testing::AssertionResult Near(engine::Vector3 seen, engine::Vector3 expected, float tolerance = 1e-3f)
{
    return engine::test::Near(seen, expected, tolerance);
}

inline ::testing::AssertionResult Near(engine::Color seen, engine::Color expected)
{
    const float d = std::abs(seen.r - expected.r) + std::abs(seen.g - expected.g) + std::abs(seen.b - expected.b) +
                    std::abs(seen.a - expected.a);
    if (d < 1e-3f) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "seen (" << seen.r << ", " << seen.g << ", " << seen.b << ", " << seen.a
                                         << "), expected (" << expected.r << ", " << expected.g << ", " << expected.b
                                         << ", " << expected.a << ")";
}

// A recogniser a test puts straight into a state, tracking a given number of touches.
class FakeGesture : public engine::GestureRecognizer {
public:
    FakeGesture() { allowSimultaneousExecutionWithAllGestures = true; }
    void Force(engine::GestureRecognizerState state, int touches = 1, engine::Vector2 at = {})
    {
        touches_.assign(static_cast<size_t>(touches), engine::GestureTouch{});
        for (engine::GestureTouch& t : touches_) t.position = t.previousPosition = t.startPosition = at;
        SetState(state);
    }

protected:
    void OnUpdate(double) override {}
};

// A component for routines a puzzle would run on its own object.
class RoutineOwner : public engine::Component {};

class PhysicsTest : public enginetest::EngineTest {
protected:
    // A dynamic crate of edge `size` without gravity (it stays where it is put unless pushed).
    PhysicsObject* Crate(const std::string& name, engine::Vector3 at, float size = 0.4f, bool gravity = false)
    {
        engine::SceneObject* o = Make(name, nullptr, false);
        o->transform().SetPosition(at);
        o->AddComponent<engine::BoxCollider>()->size = {size, size, size};
        o->AddComponent<engine::Rigidbody>()->useGravity = gravity;
        auto* object = o->AddComponent<PhysicsObject>();
        object->boundingSize = size;
        object->maxInteractionAngle = 180; // loose: touchable from every side
        o->SetActive(true);
        return object;
    }

    // A static trigger volume with a physics object on it, as a plate's.
    PhysicsObject* Volume(const std::string& name, engine::Vector3 at, engine::Vector3 size = {1, 0.2f, 1})
    {
        engine::SceneObject* o = Make(name, nullptr, false);
        o->transform().SetPosition(at);
        auto* box = o->AddComponent<engine::BoxCollider>();
        box->size = size;
        box->isTrigger = true;
        auto* object = o->AddComponent<PhysicsObject>();
        object->canBeHeldByPlayer = false;
        o->SetActive(true);
        return object;
    }

    // A highlight child drawn with the highlight shader in `colour`, hidden until highlighted.
    engine::SceneObject* AddHighlight(PhysicsObject& object, engine::Color colour)
    {
        engine::SceneObject* highlight = Make("Highlight", object.sceneObject());
        auto material = std::make_unique<engine::Material>(engine::Shader::Find("Highlight"));
        material->SetColor(PhysicsObject::kHighlightColorProperty, colour);
        highlight->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(material.get());
        materials.push_back(std::move(material));
        object.highlightObject = highlight;
        object.defaultHighlightColor = colour; // what Awake reads when the child is authored
        highlight->SetActive(false);
        return highlight;
    }

    RoutineOwner* Owner() { return Make("Puzzle")->AddComponent<RoutineOwner>(); }

    void StepPhysics(int steps = 1) { Step(steps, 0.02f); }

    std::vector<std::unique_ptr<engine::Material>> materials;
};

} // namespace physicstest

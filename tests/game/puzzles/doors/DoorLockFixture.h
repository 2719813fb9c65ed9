#pragma once
// A door lock's stage: a level main camera 1 m up at the origin looking along +z, lock parts
// placed in front of it, and a gesture that touches them where a scene point shows on screen.

#include <memory>
#include <string>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/gestures/GestureRecognizer.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "game/physics/PhysicsObject.h"
#include "tests/game/physics/PhysicsFixture.h"

namespace locktest {

using S = engine::GestureRecognizerState;

// The camera and the touches a lock test needs, for any fixture that owns scene objects.
struct LockTouch {
    // A level main camera 1 m up at the origin looking along +z, on `eye`.
    void PlaceCamera(engine::SceneObject& eye)
    {
        eye.tag = "MainCamera";
        eye.transform().SetPosition({0, 1, 0});
        camera = eye.AddComponent<engine::Camera>();
        camera->nearClipPlane = 0.05f;
    }

    engine::Vector2 ScreenOf(engine::Vector3 world) const
    {
        const engine::Vector3 p = camera->WorldToScreenPoint(world);
        return {p.x, p.y};
    }

    // The touch phases on a part, as the interaction raises them.
    void Touch(PhysicsObject& part, S state, engine::Vector3 world)
    {
        gesture.Force(state, 1, ScreenOf(world));
        part.SetInteractedWithByPlayer(&gesture);
    }
    // Grabs at `from` and drags on in `steps` even steps to `to`, without letting go.
    void Drag(PhysicsObject& part, engine::Vector3 from, engine::Vector3 to, int steps = 5)
    {
        Touch(part, S::Began, from);
        for (int i = 0; i <= steps; ++i)
            Touch(part, S::Executing, from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps)));
    }
    void Release(PhysicsObject& part) { Touch(part, S::Ended, part.transform().position()); }

    engine::Camera* camera = nullptr;
    physicstest::FakeGesture gesture;
};

class LockTest : public physicstest::PhysicsTest, protected LockTouch {
protected:
    void SetUp() override
    {
        PhysicsTest::SetUp();
        PlaceCamera(*Make("Camera"));
    }

    // A touchable, unholdable lock part at `at`, its forward axis along +z (away from the camera).
    PhysicsObject* Part(const std::string& name, engine::Vector3 at, engine::SceneObject* parent = nullptr)
    {
        engine::SceneObject* o = Make(name, parent, false);
        o->transform().SetPosition(at);
        o->AddComponent<engine::BoxCollider>()->size = {0.1f, 0.1f, 0.02f};
        auto* part = o->AddComponent<PhysicsObject>();
        part->canBeHeldByPlayer = false;
        part->canBeInteractedWithByPlayer = true;
        o->SetActive(true);
        return part;
    }
};

} // namespace locktest

#pragma once
// Shared helpers for the physics tests: boxes and bodies in a line of code, exact physics
// steps, and a component that writes every trigger and collision callback into the journal.

#include <string>

#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "tests/engine/EngineFixture.h"

namespace enginetest {

// "<hook> <receiver object> <other collider's object>", e.g. "TriggerEnter Slab Camera".
class ContactRecorder : public engine::Component {
public:
    void OnTriggerEnter(engine::Collider& o) override { Add("TriggerEnter", o); }
    void OnTriggerStay(engine::Collider& o) override { Add("TriggerStay", o); }
    void OnTriggerExit(engine::Collider& o) override { Add("TriggerExit", o); }
    void OnCollisionEnter(const engine::Collision& c) override
    {
        enterCollision = c;
        AddC("CollisionEnter", c);
    }
    void OnCollisionStay(const engine::Collision& c) override { AddC("CollisionStay", c); }
    void OnCollisionExit(const engine::Collision& c) override { AddC("CollisionExit", c); }
    engine::Collision enterCollision;
    engine::Collision lastCollision;

private:
    void Add(const char* hook, engine::Collider& o) { Journal::Add(std::string(hook) + " " + name() + " " + o.name()); }
    void AddC(const char* hook, const engine::Collision& c)
    {
        lastCollision = c;
        Journal::Add(std::string(hook) + " " + name() + " " + (c.collider ? c.collider->name() : "?"));
    }
};

class PhysicsTest : public EngineTest {
protected:
    static constexpr float kFixed = 0.02f;

    void SetUp() override
    {
        EngineTest::SetUp();
        Journal::Clear();
    }

    // Exactly `n` physics steps (one per frame).
    void PhysicsSteps(int n = 1) { Step(n, kFixed); }

    engine::BoxCollider* Box(const std::string& name, engine::Vector3 position, engine::Vector3 size = {1, 1, 1},
                             bool trigger = false, engine::SceneObject* parent = nullptr)
    {
        engine::SceneObject* o = Make(name, parent);
        o->transform().SetPosition(position);
        auto* box = o->AddComponent<engine::BoxCollider>();
        box->size = size;
        box->isTrigger = trigger;
        return box;
    }

    engine::Rigidbody* Body(engine::Collider* c, bool kinematic = false, bool gravity = true)
    {
        auto* rb = c->sceneObject()->AddComponent<engine::Rigidbody>();
        rb->isKinematic = kinematic;
        rb->useGravity = gravity;
        return rb;
    }

    static int Count(const std::string& line)
    {
        int n = 0;
        for (const auto& l : Journal::lines()) n += l == line;
        return n;
    }
};

} // namespace enginetest

// Particles simulate headless exactly as they do with a window: emission, bursts, lifetimes,
// gravity, spaces, multipliers and play/stop/clear.

#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSystem.h"
#include "tests/engine/EngineFixture.h"

using namespace engine;

namespace {

class ParticleSystemTest : public enginetest::EngineTest {
protected:
    ParticleSystem* MakeSystem(bool playOnAwake = true)
    {
        auto* ps = Make("Particles")->AddComponent<ParticleSystem>();
        ps->playOnAwake = playOnAwake;
        ps->Awake(); // fields below are set after; Awake only starts it
        return ps;
    }
};

TEST_F(ParticleSystemTest, EmissionFollowsRateBurstsSpeedAndMultipliers)
{
    struct Case {
        float rate;
        std::vector<ParticleBurst> bursts;
        float simulationSpeed;
        float seconds;
        int expected;
    };
    const Case cases[] = {
        {10, {}, 1, 1.0f, 10},
        {10, {}, 2, 1.0f, 20},                        // simulation speed scales time
        {0, {{0.0f, 25}}, 1, 0.5f, 25},               // a burst at the start
        {0, {{0.0f, 5}, {0.4f, 7}}, 1, 0.3f, 5},      // the second has not come yet
        {0, {{0.0f, 5}, {0.4f, 7}}, 1, 0.5f, 12},
        {4, {{0.2f, 3}}, 1, 0.5f, 2 + 3},             // rate and burst together
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        ParticleSystem* ps = MakeSystem();
        ps->rateOverTime = c.rate;
        ps->bursts = c.bursts;
        ps->simulationSpeed = c.simulationSpeed;
        ps->startLifetime = 100;
        for (int f = 0; f < static_cast<int>(c.seconds * 100 + 0.5f); ++f) ps->Simulate(0.01f);
        EXPECT_EQ(ps->particleCount(), c.expected) << "case " << i;
    }
    // Looping: bursts fire again each cycle, and particles older than their lifetime go.
    ParticleSystem* ps = MakeSystem();
    ps->rateOverTime = 0;
    ps->bursts = {{0.1f, 3}};
    ps->duration = 1.0f;
    ps->startLifetime = 1.5f;
    for (int f = 0; f < 250; ++f) ps->Simulate(0.01f); // bursts at 0.1, 1.1, 2.1; the first died at 1.6
    EXPECT_EQ(ps->particleCount(), 6);
}

TEST_F(ParticleSystemTest, StartValuesAndMultipliersShapeEachParticle)
{
    ParticleSystem* ps = MakeSystem(false);
    ps->startSize = 0.5f;
    ps->startSizeMultiplier = 2.0f;
    ps->startSpeed = 3.0f;
    ps->startSpeedMultiplier = 2.0f;
    ps->shape = ParticleShape::Box;
    ps->shapeBoxSize = {2, 2, 2};
    ps->Emit(20);
    ASSERT_EQ(ps->particleCount(), 20);
    for (const auto& p : ps->particles()) {
        EXPECT_FLOAT_EQ(p.size, 1.0f);
        EXPECT_NEAR(p.velocity.magnitude(), 6.0f, 1e-4f);
        EXPECT_LE(std::fabs(p.position.x), 1.0f);
    }
    ps->maxParticles = 25;
    ps->Emit(20);
    EXPECT_EQ(ps->particleCount(), 25);

    for (ParticleShape shape : {ParticleShape::Sphere, ParticleShape::Cone}) {
        ps->Clear();
        ps->shape = shape;
        ps->shapeRadius = 0.5f;
        ps->shapeAngle = 10.0f;
        ps->Emit(20);
        for (const auto& p : ps->particles()) {
            EXPECT_LE(p.position.magnitude(), 0.5f + 1e-4f);
            if (shape == ParticleShape::Cone) EXPECT_GT(p.velocity.normalized().z, std::cos(10.0f * 3.14159f / 180) - 1e-3f);
        }
    }
}

TEST_F(ParticleSystemTest, GravityColourOverLifeAndSimulationSpace)
{
    ParticleSystem* ps = MakeSystem(false);
    ps->startSpeed = 0;
    ps->gravityModifier = 1.0f;
    ps->startLifetime = 2.0f;
    ps->colorOverLifetime = {{0, Color::white}, {1, Color{1, 1, 1, 0}}};
    ps->simulationSpace = ParticleSimulationSpace::World;
    ps->Emit(1);
    for (int i = 0; i < 100; ++i) ps->Simulate(0.01f);
    const auto& p = ps->particles().at(0);
    EXPECT_NEAR(p.velocity.y, -9.81f, 1e-3f);
    EXPECT_LT(p.position.y, -4.0f);
    EXPECT_NEAR(ps->ColorAt(p).a, 0.5f, 1e-3f); // half its life

    // World-space particles stay where they were born; local ones move with the emitter.
    ps->gravityModifier = 0;
    const Vector3 before = ps->WorldPosition(p);
    ps->transform().SetPosition({5, 0, 0});
    EXPECT_EQ(ps->WorldPosition(p), before);
    ps->simulationSpace = ParticleSimulationSpace::Local;
    EXPECT_NEAR((ps->WorldPosition(p) - before).x, 5.0f, 1e-4f);
}

TEST_F(ParticleSystemTest, PlayStopAndClear)
{
    ParticleSystem* ps = MakeSystem();
    ps->rateOverTime = 50;
    ps->startLifetime = 0.5f;
    EXPECT_TRUE(ps->isPlaying());
    Step(30); // the frame drives it through Update
    EXPECT_GT(ps->particleCount(), 10);
    ps->Stop();
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_TRUE(ps->IsAlive()); // what was emitted lives on
    Step(40);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->IsAlive());
    ps->Play();
    Step(10);
    EXPECT_GT(ps->particleCount(), 0);
    ps->Clear();
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_TRUE(ps->isPlaying());
    ps->Stop(true);
    EXPECT_EQ(ps->particleCount(), 0);

    // Not looping: emission ends with the duration.
    ParticleSystem* once = MakeSystem();
    once->looping = false;
    once->duration = 0.5f;
    once->rateOverTime = 10;
    once->startLifetime = 10;
    for (int i = 0; i < 100; ++i) once->Simulate(0.01f);
    EXPECT_FALSE(once->isPlaying());
    EXPECT_EQ(once->particleCount(), 5);
}

TEST_F(ParticleSystemTest, NothingDrawsWithoutAGLContextButEverythingStillRuns)
{
    ParticleSystem* ps = MakeSystem();
    ps->rateOverTime = 100;
    auto* line = Make("Line")->AddComponent<LineRenderer>();
    line->positions = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
    line->SetWidth(0.2f);
    Make("Camera")->AddComponent<Camera>();
    RenderSystem::lastFrame = {};
    Step(5);
    EXPECT_FALSE(RenderSystem::hasContext());
    EXPECT_EQ(RenderSystem::lastFrame.cameras, 0);
    EXPECT_GT(ps->particleCount(), 0);
    const Bounds b = line->bounds();
    EXPECT_NEAR(b.size().x, 1.2f, 1e-4f);
    EXPECT_NEAR(b.size().y, 1.2f, 1e-4f);
}

} // namespace

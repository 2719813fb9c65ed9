#pragma once
// CPU-simulated billboard particles: emission by rate and bursts from a sphere, cone or box,
// lifetime, speed, size, colour over life and gravity, in local or world space. It simulates
// without GL (headless runs and tests see the same particles) and draws camera-facing quads.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector3.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"

namespace engine {

enum class ParticleShape : int32_t { Sphere = 0, Cone = 1, Box = 2 };
enum class ParticleSimulationSpace : int32_t { Local = 0, World = 1 };

struct ParticleBurst {
    float time = 0.0f; // seconds into each cycle
    int32_t count = 10;
};

// A key of the colour-over-life gradient; colours between keys blend, and multiply startColor.
struct ParticleColorKey {
    float time = 0.0f; // 0 at birth, 1 at death
    Color color = Color::white;
};

class ParticleSystem : public Renderer {
public:
    bool playOnAwake = true;
    bool looping = true;
    float duration = 5.0f;
    float startLifetime = 2.0f;
    float startSpeed = 2.0f;
    float startSize = 0.2f;
    Color startColor = Color::white;
    float startSizeMultiplier = 1.0f;
    float startSpeedMultiplier = 1.0f;
    float rateOverTime = 10.0f;
    std::vector<ParticleBurst> bursts;
    float gravityModifier = 0.0f; // times 9.81 m/s² downwards
    ParticleShape shape = ParticleShape::Cone;
    float shapeRadius = 0.5f;          // sphere and cone
    float shapeAngle = 25.0f;          // cone half-angle, degrees, around +Z
    Vector3 shapeBoxSize{1.0f, 1.0f, 1.0f};
    std::vector<ParticleColorKey> colorOverLifetime; // empty: startColor throughout
    float sizeAtDeath = 1.0f;         // size multiplier at the end of life (linear)
    ParticleSimulationSpace simulationSpace = ParticleSimulationSpace::Local;
    float simulationSpeed = 1.0f;
    int32_t maxParticles = 1000;
    uint32_t randomSeed = 1;

    struct Particle {
        Vector3 position; // in simulation space
        Vector3 velocity;
        float age = 0.0f;
        float lifetime = 1.0f;
        float size = 1.0f;
        Color color = Color::white;
    };

    void Awake() override;
    void Update() override;

    void Play();
    // Stops emitting; live particles finish their lives unless `clear`.
    void Stop(bool clear = false);
    void Clear() { particles_.clear(); }
    bool isPlaying() const { return playing_; }
    bool isEmitting() const { return playing_; }
    // Playing, or particles still alive.
    bool IsAlive() const { return playing_ || !particles_.empty(); }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    const std::vector<Particle>& particles() const { return particles_; }
    float time() const { return time_; }
    void Emit(int count);
    // Advances the simulation by `seconds` (scaled by simulationSpeed), as a frame would.
    void Simulate(float seconds);

    // A particle's world position.
    Vector3 WorldPosition(const Particle& p) const;
    Color ColorAt(const Particle& p) const;

    Bounds bounds() const override;
    Mesh* PrepareMesh(const Camera& camera) override;
    bool meshInWorldSpace() const override { return true; }

private:
    float Random01();
    void EmitOne();
    std::vector<Particle> particles_;
    bool playing_ = false;
    float time_ = 0.0f;
    float emitAccumulator_ = 0.0f;
    uint32_t rng_ = 1;
    std::unique_ptr<Mesh> mesh_;
};

} // namespace engine

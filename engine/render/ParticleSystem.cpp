#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/data/TypeRegistry.h"
#include "engine/math/Mathf.h"
#include "engine/render/Camera.h"
#include "engine/render/Shader.h"

namespace engine {

ENGINE_ENUM(ParticleShape, Sphere, Cone, Box)
ENGINE_ENUM(ParticleSimulationSpace, Local, World)
ENGINE_RECORD(ParticleBurst, time, count)
ENGINE_RECORD(ParticleColorKey, time, color)
ENGINE_FIELDS(ParticleSystem, Renderer, playOnAwake, looping, duration, startLifetime, startSpeed, startSize,
              startColor, startSizeMultiplier, startSpeedMultiplier, rateOverTime, bursts, gravityModifier, shape,
              shapeRadius, shapeAngle, shapeBoxSize, colorOverLifetime, sizeAtDeath, simulationSpace, simulationSpeed,
              maxParticles, randomSeed)

namespace {
constexpr float kGravity = 9.81f;

Material* DefaultParticleMaterial()
{
    static Material* m = [] {
        auto* mat = new Material(Shader::Find("Particles/Additive")); // shared for the run
        mat->name = "Default-Particle";
        return mat;
    }();
    return m;
}
} // namespace

void ParticleSystem::Awake()
{
    rng_ = randomSeed ? randomSeed : 1u;
    if (sharedMaterials.empty() && inlineMaterials.empty()) SetSharedMaterial(DefaultParticleMaterial());
    if (playOnAwake) Play();
}

float ParticleSystem::Random01()
{
    // xorshift32: a run's particles are the same every time.
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 17;
    rng_ ^= rng_ << 5;
    return static_cast<float>(rng_ & 0xffffffu) / static_cast<float>(0x1000000);
}

void ParticleSystem::Play()
{
    if (!playing_) {
        time_ = 0.0f;
        emitAccumulator_ = 0.0f;
    }
    playing_ = true;
}

void ParticleSystem::Stop(bool clear)
{
    playing_ = false;
    if (clear) particles_.clear();
}

void ParticleSystem::Emit(int count)
{
    for (int i = 0; i < count; ++i) EmitOne();
}

void ParticleSystem::EmitOne()
{
    if (static_cast<int>(particles_.size()) >= std::max(0, maxParticles)) return;
    Particle p;
    Vector3 dir, pos;
    switch (shape) {
    case ParticleShape::Sphere: {
        const float z = Random01() * 2 - 1, a = Random01() * 2 * Mathf::PI;
        const float r = std::sqrt(std::max(0.0f, 1 - z * z));
        dir = {r * std::cos(a), r * std::sin(a), z};
        pos = dir * (shapeRadius * std::cbrt(Random01()));
        break;
    }
    case ParticleShape::Cone: {
        const float a = Random01() * 2 * Mathf::PI, spread = std::sqrt(Random01());
        const float tilt = shapeAngle * Mathf::Deg2Rad * spread;
        dir = {std::sin(tilt) * std::cos(a), std::sin(tilt) * std::sin(a), std::cos(tilt)};
        pos = Vector3{std::cos(a), std::sin(a), 0} * (shapeRadius * spread);
        break;
    }
    case ParticleShape::Box:
        pos = {(Random01() - 0.5f) * shapeBoxSize.x, (Random01() - 0.5f) * shapeBoxSize.y, (Random01() - 0.5f) * shapeBoxSize.z};
        dir = Vector3::forward;
        break;
    }
    p.velocity = dir * (startSpeed * startSpeedMultiplier);
    p.position = pos;
    if (simulationSpace == ParticleSimulationSpace::World) {
        p.position = transform().TransformPoint(pos);
        p.velocity = transform().TransformDirection(p.velocity);
    }
    p.lifetime = std::max(0.001f, startLifetime);
    p.size = startSize * startSizeMultiplier;
    p.color = startColor;
    particles_.push_back(p);
}

void ParticleSystem::Update() { Simulate(Time::deltaTime); }

void ParticleSystem::Simulate(float seconds)
{
    const float dt = seconds * simulationSpeed;
    if (dt <= 0.0f) return;
    if (playing_) {
        const float before = time_;
        float after = time_ + dt;
        for (const ParticleBurst& b : bursts) {
            // A burst fires when the cycle's clock passes its time (every cycle when looping).
            if (looping && duration > 0) {
                for (float cycle = std::floor(before / duration); cycle * duration <= after; cycle += 1) {
                    const float at = cycle * duration + b.time;
                    if (at >= before && at < after) Emit(b.count);
                }
            } else if (b.time >= before && b.time < after) {
                Emit(b.count);
            }
        }
        float emitTime = dt;
        if (!looping && after > duration) emitTime = std::max(0.0f, duration - before);
        emitAccumulator_ += rateOverTime * emitTime;
        // A little slack so 0.1 + 0.1 + ... reaching "1" in floats still counts as one.
        const int n = static_cast<int>(emitAccumulator_ + 1e-4f);
        emitAccumulator_ -= n;
        Emit(n);
        time_ = after;
        if (looping && duration > 0) time_ = std::fmod(time_, duration);
        else if (!looping && time_ >= duration) playing_ = false;
    }
    Vector3 gravity = Vector3::down * (kGravity * gravityModifier);
    if (simulationSpace == ParticleSimulationSpace::Local && sceneObject()) gravity = transform().InverseTransformDirection(gravity);
    for (Particle& p : particles_) {
        p.velocity += gravity * dt;
        p.position += p.velocity * dt;
        p.age += dt;
    }
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
}

Vector3 ParticleSystem::WorldPosition(const Particle& p) const
{
    return simulationSpace == ParticleSimulationSpace::World ? p.position : transform().TransformPoint(p.position);
}

Color ParticleSystem::ColorAt(const Particle& p) const
{
    const float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
    if (colorOverLifetime.empty()) return p.color;
    const auto& keys = colorOverLifetime;
    Color k = keys.front().color;
    if (t >= keys.back().time) k = keys.back().color;
    else
        for (size_t i = 0; i + 1 < keys.size(); ++i)
            if (t >= keys[i].time && t < keys[i + 1].time) {
                const float span = keys[i + 1].time - keys[i].time;
                k = Color::Lerp(keys[i].color, keys[i + 1].color, span > 0 ? (t - keys[i].time) / span : 0);
                break;
            }
    return p.color * k;
}

Bounds ParticleSystem::bounds() const
{
    if (particles_.empty()) return Bounds(transform().position(), Vector3::zero);
    Vector3 lo = WorldPosition(particles_[0]), hi = lo;
    float biggest = 0;
    for (const Particle& p : particles_) {
        const Vector3 w = WorldPosition(p);
        lo = Vector3::Min(lo, w);
        hi = Vector3::Max(hi, w);
        biggest = std::max(biggest, p.size * std::max(1.0f, sizeAtDeath));
    }
    Bounds b;
    b.SetMinMax(lo, hi);
    b.Expand(biggest);
    return b;
}

Mesh* ParticleSystem::PrepareMesh(const Camera& camera)
{
    if (particles_.empty()) return nullptr;
    if (!mesh_) {
        mesh_ = std::make_unique<Mesh>();
        mesh_->name = "particles";
    }
    const Vector3 right = camera.transform().right(), up = camera.transform().up(), fwd = camera.transform().forward();
    const Vector3 camPos = camera.transform().position();
    // Back to front, so blended particles layer correctly.
    std::vector<std::pair<float, const Particle*>> order;
    order.reserve(particles_.size());
    for (const Particle& p : particles_) order.emplace_back(Vector3::Dot(WorldPosition(p) - camPos, fwd), &p);
    std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    Mesh& m = *mesh_;
    m.vertices.clear();
    m.normals.clear();
    m.uv.clear();
    m.colors.clear();
    std::vector<uint32_t> tris;
    tris.reserve(order.size() * 6);
    for (const auto& [d, p] : order) {
        const Vector3 c = WorldPosition(*p);
        const float life = std::clamp(p->age / p->lifetime, 0.0f, 1.0f);
        const float half = 0.5f * p->size * (1 + (sizeAtDeath - 1) * life);
        const Color col = ColorAt(*p);
        const uint32_t b = static_cast<uint32_t>(m.vertices.size());
        const Vector3 r = right * half, u = up * half;
        m.vertices.insert(m.vertices.end(), {c - r - u, c + r - u, c + r + u, c - r + u});
        m.normals.insert(m.normals.end(), 4, -fwd);
        m.uv.insert(m.uv.end(), {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
        m.colors.insert(m.colors.end(), 4, col);
        tris.insert(tris.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
    }
    m.SetTriangles(tris, 0);
    m.RecalculateBounds();
    return &m;
}

} // namespace engine

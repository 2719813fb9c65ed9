#include "engine/core/Random.h"

#include <cmath>

#include "engine/core/ProcessState.h"

namespace engine {

void Random::InitState(uint32_t seed)
{
    seed_ = seed;
    engine_.seed(seed);
}
// The stream a fresh process starts with; the runner seeds its own at each start.
ENGINE_PROCESS_STATE("Random", Settings, [] { Random::InitState(5489u); })

float Random::value()
{
    // Hand-rolled rather than std::uniform_real_distribution so the sequence is the same
    // with every standard library.
    return static_cast<float>(engine_() >> 8) / static_cast<float>((1u << 24) - 1);
}

float Random::Range(float min, float max) { return min + (max - min) * value(); }

int Random::Range(int min, int maxExclusive)
{
    if (maxExclusive <= min) return min;
    const uint64_t span = static_cast<uint64_t>(int64_t(maxExclusive) - int64_t(min));
    return static_cast<int>(int64_t(min) + int64_t(uint64_t(engine_()) % span));
}

Vector3 Random::onUnitSphere()
{
    const float z = Range(-1.0f, 1.0f);
    const float a = Range(0.0f, 6.28318530718f);
    const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
    return Vector3{r * std::cos(a), r * std::sin(a), z};
}

Vector3 Random::insideUnitSphere()
{
    return onUnitSphere() * std::cbrt(value());
}

Vector2 Random::insideUnitCircle()
{
    const float a = Range(0.0f, 6.28318530718f);
    const float r = std::sqrt(value());
    return Vector2{r * std::cos(a), r * std::sin(a)};
}

Quaternion Random::rotation()
{
    // Shoemake's uniform rotation.
    const float u1 = value(), u2 = Range(0.0f, 6.28318530718f), u3 = Range(0.0f, 6.28318530718f);
    const float a = std::sqrt(1.0f - u1), b = std::sqrt(u1);
    return Quaternion{a * std::sin(u2), a * std::cos(u2), b * std::sin(u3), b * std::cos(u3)};
}

} // namespace engine

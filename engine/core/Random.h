#pragma once
// The game's one random stream. Headless runs seed it so a run repeats frame for frame.

#include <cstdint>
#include <random>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace engine {

class Random {
public:
    static void InitState(uint32_t seed);
    static uint32_t seed() { return seed_; }

    static float value();                      // [0, 1]
    static float Range(float min, float max);  // [min, max]
    static int Range(int min, int maxExclusive); // [min, max); min when the range is empty
    static Vector3 insideUnitSphere();
    static Vector3 onUnitSphere();
    static Vector2 insideUnitCircle();
    static Quaternion rotation();

private:
    static inline uint32_t seed_ = 5489u;
    static inline std::mt19937 engine_{5489u};
};

} // namespace engine

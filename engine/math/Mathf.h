#pragma once

#include <cmath>
#include <initializer_list>
#include <limits>

namespace engine {

// Scalar helpers shared by gameplay and engine code. Angles are degrees unless
// the name says otherwise (the trig wrappers take radians, like the C library).
struct Mathf {
    static constexpr float PI = 3.14159265358979323846f;
    static constexpr float Deg2Rad = PI / 180.0f;
    static constexpr float Rad2Deg = 180.0f / PI;
    // Smallest positive (denormal) float; Approximately scales it up so it is
    // only the floor of the tolerance, never the tolerance itself.
    static constexpr float Epsilon = std::numeric_limits<float>::denorm_min();
    static constexpr float Infinity = std::numeric_limits<float>::infinity();
    static constexpr float NegativeInfinity = -std::numeric_limits<float>::infinity();

    static constexpr float Abs(float f) { return f < 0.0f ? -f : f; }
    // Zero counts as positive so callers can multiply by Sign without losing magnitude.
    static constexpr float Sign(float f) { return f >= 0.0f ? 1.0f : -1.0f; }
    static constexpr float Min(float a, float b) { return a < b ? a : b; }
    static constexpr float Max(float a, float b) { return a > b ? a : b; }
    // An empty list gives 0 rather than an infinity leaking into game state.
    static float Min(std::initializer_list<float> values);
    static float Max(std::initializer_list<float> values);
    // NaN clamps to the lower bound: callers sample at time / duration, and content can make
    // that 0 / 0, which must land on a defined value rather than spread through game state.
    static constexpr float Clamp(float value, float min, float max) {
        return !(value >= min) ? min : (value > max ? max : value);
    }
    static constexpr float Clamp01(float value) { return Clamp(value, 0.0f, 1.0f); }

    static constexpr float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
    static constexpr float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
    static constexpr float InverseLerp(float a, float b, float value) {
        return a != b ? Clamp01((value - a) / (b - a)) : 0.0f;
    }
    static constexpr float SmoothStep(float from, float to, float t) {
        t = Clamp01(t);
        t = t * t * (3.0f - 2.0f * t);
        return from + (to - from) * t;
    }
    static constexpr float MoveTowards(float current, float target, float maxDelta) {
        return Abs(target - current) <= maxDelta ? target : current + Sign(target - current) * maxDelta;
    }
    static float MoveTowardsAngle(float current, float target, float maxDelta);
    // Shortest signed difference in (-180, 180].
    static float DeltaAngle(float current, float target);
    static float LerpAngle(float a, float b, float t);
    // Wraps into [0, length); length 0 yields 0.
    static float Repeat(float t, float length);
    static float PingPong(float t, float length);
    static bool Approximately(float a, float b);

    // Halves round to even so repeated rounding of grid positions has no drift bias.
    static float Round(float f);
    static int RoundToInt(float f) { return static_cast<int>(Round(f)); }
    static float Floor(float f) { return std::floor(f); }
    static float Ceil(float f) { return std::ceil(f); }
    static int FloorToInt(float f) { return static_cast<int>(std::floor(f)); }
    static int CeilToInt(float f) { return static_cast<int>(std::ceil(f)); }

    static float Sqrt(float f) { return std::sqrt(f); }
    static float Pow(float f, float p) { return std::pow(f, p); }
    static float Exp(float f) { return std::exp(f); }
    static float Log(float f) { return std::log(f); }
    static float Log(float f, float base) { return std::log(f) / std::log(base); }
    static float Log10(float f) { return std::log10(f); }
    static float Sin(float radians) { return std::sin(radians); }
    static float Cos(float radians) { return std::cos(radians); }
    static float Tan(float radians) { return std::tan(radians); }
    // Inputs are clamped because dot products of unit vectors drift just past ±1.
    static float Asin(float f) { return std::asin(Clamp(f, -1.0f, 1.0f)); }
    static float Acos(float f) { return std::acos(Clamp(f, -1.0f, 1.0f)); }
    static float Atan(float f) { return std::atan(f); }
    static float Atan2(float y, float x) { return std::atan2(y, x); }

    // Critically damped spring towards target; never overshoots. deltaTime is
    // explicit because the engine has no global clock.
    static float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime,
                            float maxSpeed, float deltaTime);
    // Unlimited speed. The fifth argument is deltaTime, not maxSpeed.
    static float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime,
                            float deltaTime) {
        return SmoothDamp(current, target, currentVelocity, smoothTime, Infinity, deltaTime);
    }
};

}  // namespace engine

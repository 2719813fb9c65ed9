#pragma once

#include <cstddef>
#include <initializer_list>
#include <vector>

namespace engine {

// One control point of an AnimationCurve; tangents are slopes (value per unit time).
struct Keyframe {
    float time = 0.0f;
    float value = 0.0f;
    float inTangent = 0.0f;
    float outTangent = 0.0f;

    constexpr Keyframe() = default;
    constexpr Keyframe(float inTime, float inValue) : time(inTime), value(inValue) {}
    constexpr Keyframe(float inTime, float inValue, float inTan, float outTan)
        : time(inTime), value(inValue), inTangent(inTan), outTangent(outTan) {}
};

// Designer-authored 1D curve (easing, tuning tables) evaluated with cubic
// Hermite segments. Keys stay sorted by time.
struct AnimationCurve {
    std::vector<Keyframe> keys;

    AnimationCurve() = default;
    AnimationCurve(std::initializer_list<Keyframe> keyframes);

    // Clamped outside the key range; no keys gives 0. An infinite tangent on
    // either side of a segment makes it a step holding the left key's value.
    float Evaluate(float time) const;
    // Flat tangents. Returns the new index, or -1 if a key already exists at time.
    int AddKey(float time, float value);
    int AddKey(const Keyframe& key);
    void RemoveKey(int index);

    int length() const { return static_cast<int>(keys.size()); }
    Keyframe& operator[](int index) { return keys[static_cast<std::size_t>(index)]; }
    const Keyframe& operator[](int index) const { return keys[static_cast<std::size_t>(index)]; }

    // Straight line: tangents equal the slope.
    static AnimationCurve Linear(float timeStart, float valueStart, float timeEnd, float valueEnd);
    // Zero tangents: eases out of the first key and into the last.
    static AnimationCurve EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd);
    static AnimationCurve Constant(float timeStart, float timeEnd, float value);
};

}  // namespace engine

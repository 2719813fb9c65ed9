#include "engine/math/AnimationCurve.h"

#include <algorithm>
#include <cmath>

namespace engine {

AnimationCurve::AnimationCurve(std::initializer_list<Keyframe> keyframes) {
    for (const Keyframe& k : keyframes) AddKey(k);
}

float AnimationCurve::Evaluate(float time) const {
    if (keys.empty()) return 0.0f;
    // NaN (a 0 / 0 sample time from content) fails every comparison below and would read past
    // the keys: it takes the first key, as any time before the curve does.
    if (!(time > keys.front().time)) return keys.front().value;
    if (time >= keys.back().time) return keys.back().value;

    // First key strictly after time; the range checks above guarantee a predecessor.
    const auto next = std::upper_bound(keys.begin(), keys.end(), time,
                                       [](float t, const Keyframe& k) { return t < k.time; });
    const Keyframe& k0 = *(next - 1);
    const Keyframe& k1 = *next;

    if (!std::isfinite(k0.outTangent) || !std::isfinite(k1.inTangent)) return k0.value;

    const float dt = k1.time - k0.time;
    const float s = (time - k0.time) / dt;
    const float s2 = s * s;
    const float s3 = s2 * s;
    // Tangents are slopes per unit time, so scale them to the segment length.
    const float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
    const float h10 = s3 - 2.0f * s2 + s;
    const float h01 = -2.0f * s3 + 3.0f * s2;
    const float h11 = s3 - s2;
    return h00 * k0.value + h10 * dt * k0.outTangent + h01 * k1.value + h11 * dt * k1.inTangent;
}

int AnimationCurve::AddKey(float time, float value) { return AddKey(Keyframe{time, value}); }

int AnimationCurve::AddKey(const Keyframe& key) {
    const auto pos = std::lower_bound(keys.begin(), keys.end(), key.time,
                                      [](const Keyframe& k, float t) { return k.time < t; });
    // Two keys at one time would make the curve multi-valued.
    if (pos != keys.end() && pos->time == key.time) return -1;
    // Take the index before inserting: insertion may reallocate and invalidate begin().
    const auto index = pos - keys.begin();
    keys.insert(pos, key);
    return static_cast<int>(index);
}

void AnimationCurve::RemoveKey(int index) {
    if (index < 0 || index >= length()) return;
    keys.erase(keys.begin() + index);
}

AnimationCurve AnimationCurve::Linear(float timeStart, float valueStart, float timeEnd, float valueEnd) {
    if (timeStart == timeEnd) return AnimationCurve{Keyframe{timeStart, valueEnd}};
    const float slope = (valueEnd - valueStart) / (timeEnd - timeStart);
    return AnimationCurve{Keyframe{timeStart, valueStart, slope, slope}, Keyframe{timeEnd, valueEnd, slope, slope}};
}

AnimationCurve AnimationCurve::EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd) {
    if (timeStart == timeEnd) return AnimationCurve{Keyframe{timeStart, valueEnd}};
    return AnimationCurve{Keyframe{timeStart, valueStart}, Keyframe{timeEnd, valueEnd}};
}

AnimationCurve AnimationCurve::Constant(float timeStart, float timeEnd, float value) {
    if (timeStart == timeEnd) return AnimationCurve{Keyframe{timeStart, value}};
    return AnimationCurve{Keyframe{timeStart, value}, Keyframe{timeEnd, value}};
}

}  // namespace engine

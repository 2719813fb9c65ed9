#include <limits>

#include <gtest/gtest.h>

#include "engine/math/AnimationCurve.h"

using engine::AnimationCurve;
using engine::Keyframe;

namespace {

struct Sample {
    float time;
    float value;
};

void ExpectSamples(const AnimationCurve& curve, std::initializer_list<Sample> samples) {
    for (const Sample& s : samples) EXPECT_NEAR(curve.Evaluate(s.time), s.value, 1e-5f) << "t = " << s.time;
}

TEST(AnimationCurveTest, LinearIsStraightAndClampedOutside) {
    ExpectSamples(AnimationCurve::Linear(0, 0, 2, 10),
                  {{-1, 0}, {0, 0}, {0.5f, 2.5f}, {1, 5}, {1.5f, 7.5f}, {2, 10}, {3, 10}});
}

// Sampling at time / duration turns a zero duration into 0 / 0: NaN evaluates to the first key.
TEST(AnimationCurveTest, NaNTimeGivesTheFirstKey) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(AnimationCurve::Linear(0, 3, 2, 10).Evaluate(nan), 3.0f);
    EXPECT_EQ((AnimationCurve{Keyframe{1, 7}, Keyframe{2, 1}, Keyframe{3, 9}}).Evaluate(nan), 7.0f);
    EXPECT_EQ((AnimationCurve{Keyframe{0.5f, 4}}).Evaluate(nan), 4.0f);
}

TEST(AnimationCurveTest, EaseInOutUsesFlatTangents) {
    // Flat-tangent Hermite is smoothstep: 3(1/4)^2 - 2(1/4)^3 = 0.15625.
    ExpectSamples(AnimationCurve::EaseInOut(0, 0, 1, 10), {{0.25f, 1.5625f}, {0.5f, 5}, {0.75f, 8.4375f}, {2, 10}});
    ExpectSamples(AnimationCurve::EaseInOut(1, 4, 3, 0), {{0, 4}, {2, 2}, {5, 0}});
}

TEST(AnimationCurveTest, ConstantAndDegenerateCurves) {
    ExpectSamples(AnimationCurve::Constant(0, 5, 3), {{-2, 3}, {2.5f, 3}, {9, 3}});
    ExpectSamples(AnimationCurve{}, {{-1, 0}, {0, 0}, {7, 0}});
    ExpectSamples(AnimationCurve{Keyframe{2, 6}}, {{0, 6}, {2, 6}, {10, 6}});
}

TEST(AnimationCurveTest, TangentsScaleWithSegmentLength) {
    // s = 1/2, dt = 2: h10 * dt * 1 + h11 * dt * (-1) = 0.125*2 + 0.125*2.
    const AnimationCurve bump{Keyframe{0, 0, 0, 1}, Keyframe{2, 0, -1, 0}};
    ExpectSamples(bump, {{1, 0.5f}, {0, 0}, {2, 0}});
}

TEST(AnimationCurveTest, InfiniteTangentMakesStep) {
    const float inf = std::numeric_limits<float>::infinity();
    const AnimationCurve step{Keyframe{0, 1, 0, inf}, Keyframe{1, 5, 0, 0}};
    ExpectSamples(step, {{0.5f, 1}, {0.99f, 1}, {1, 5}});
}

TEST(AnimationCurveTest, AddKeyKeepsKeysSorted) {
    AnimationCurve curve;
    EXPECT_EQ(curve.AddKey(2, 20), 0);
    EXPECT_EQ(curve.AddKey(0, 0), 0);
    EXPECT_EQ(curve.AddKey(1, 5), 1);
    EXPECT_EQ(curve.AddKey(1, 99), -1);
    ASSERT_EQ(curve.length(), 3);
    EXPECT_EQ(curve[0].time, 0.0f);
    EXPECT_EQ(curve[1].value, 5.0f);
    EXPECT_EQ(curve[2].time, 2.0f);
    EXPECT_FLOAT_EQ(curve.Evaluate(1), 5.0f);
    curve.RemoveKey(1);
    curve.RemoveKey(7);
    EXPECT_EQ(curve.length(), 2);
    EXPECT_FLOAT_EQ(curve.Evaluate(1), 10.0f);
}

}  // namespace

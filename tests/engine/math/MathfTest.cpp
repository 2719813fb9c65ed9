#include <cmath>

#include <gtest/gtest.h>

#include "engine/math/Mathf.h"

using engine::Mathf;

namespace {

struct FloatCase {
    float in;
    float expected;
};

TEST(MathfRounding, HalvesRoundToEven) {
    const FloatCase cases[] = {{0.5f, 0.0f}, {1.5f, 2.0f},   {2.5f, 2.0f},  {-0.5f, 0.0f},
                               {-1.5f, -2.0f}, {-2.5f, -2.0f}, {0.49f, 0.0f}, {0.51f, 1.0f},
                               {-0.51f, -1.0f}, {3.0f, 3.0f}};
    for (const auto& c : cases) {
        EXPECT_EQ(Mathf::RoundToInt(c.in), static_cast<int>(c.expected)) << "in " << c.in;
        EXPECT_EQ(Mathf::Round(c.in), c.expected) << "in " << c.in;
    }
}

TEST(MathfRounding, FloorAndCeilGoTowardInfinities) {
    EXPECT_EQ(Mathf::FloorToInt(-1.2f), -2);
    EXPECT_EQ(Mathf::CeilToInt(-1.2f), -1);
    EXPECT_EQ(Mathf::FloorToInt(1.8f), 1);
    EXPECT_EQ(Mathf::CeilToInt(1.2f), 2);
}

TEST(MathfWrapping, RepeatWrapsNegativesIntoRange) {
    struct Case { float t, length, expected; };
    const Case cases[] = {{-1.0f, 3.0f, 2.0f}, {7.0f, 3.0f, 1.0f}, {-3.0f, 3.0f, 0.0f},
                          {2.5f, 1.0f, 0.5f},  {-0.25f, 1.0f, 0.75f}, {5.0f, 0.0f, 0.0f}};
    for (const auto& c : cases) {
        EXPECT_NEAR(Mathf::Repeat(c.t, c.length), c.expected, 1e-6f) << c.t << " mod " << c.length;
    }
}

TEST(MathfWrapping, PingPongBouncesBetweenZeroAndLength) {
    const FloatCase cases[] = {{0.5f, 0.5f}, {1.5f, 0.5f}, {2.0f, 0.0f}, {-0.5f, 0.5f}, {3.25f, 0.75f}};
    for (const auto& c : cases) EXPECT_NEAR(Mathf::PingPong(c.in, 1.0f), c.expected, 1e-6f) << c.in;
}

TEST(MathfAngles, DeltaAngleIsShortestInHalfOpenRange) {
    struct Case { float current, target, expected; };
    const Case cases[] = {{10.0f, 350.0f, -20.0f}, {350.0f, 10.0f, 20.0f}, {0.0f, 180.0f, 180.0f},
                          {0.0f, -180.0f, 180.0f}, {0.0f, 540.0f, 180.0f}, {0.0f, 190.0f, -170.0f},
                          {720.0f, 30.0f, 30.0f}};
    for (const auto& c : cases) {
        EXPECT_NEAR(Mathf::DeltaAngle(c.current, c.target), c.expected, 1e-4f) << c.current << " -> " << c.target;
    }
}

TEST(MathfAngles, LerpAndMoveTowardsAngleCrossZero) {
    EXPECT_NEAR(Mathf::LerpAngle(350.0f, 10.0f, 0.5f), 360.0f, 1e-4f);
    EXPECT_NEAR(Mathf::LerpAngle(350.0f, 10.0f, 2.0f), 370.0f, 1e-4f);
    EXPECT_NEAR(Mathf::MoveTowardsAngle(350.0f, 10.0f, 5.0f), 355.0f, 1e-4f);
    EXPECT_FLOAT_EQ(Mathf::MoveTowardsAngle(350.0f, 10.0f, 30.0f), 10.0f);
}

TEST(MathfInterpolation, LerpClampsAndUnclampedExtrapolates) {
    EXPECT_FLOAT_EQ(Mathf::Lerp(10.0f, 20.0f, 0.25f), 12.5f);
    EXPECT_FLOAT_EQ(Mathf::Lerp(10.0f, 20.0f, 2.0f), 20.0f);
    EXPECT_FLOAT_EQ(Mathf::Lerp(10.0f, 20.0f, -1.0f), 10.0f);
    EXPECT_FLOAT_EQ(Mathf::LerpUnclamped(10.0f, 20.0f, 2.0f), 30.0f);
}

// A 0 / 0 progress from content is NaN: clamps give the lower bound, so what is built on them
// (lerps, smoothsteps) lands on its start instead of poisoning positions.
TEST(MathfInterpolation, NaNClampsToTheLowerBound) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(Mathf::Clamp(nan, -2.0f, 3.0f), -2.0f);
    EXPECT_EQ(Mathf::Clamp01(nan), 0.0f);
    EXPECT_EQ(Mathf::Lerp(10.0f, 20.0f, nan), 10.0f);
    EXPECT_EQ(Mathf::SmoothStep(10.0f, 20.0f, nan), 10.0f);
}

TEST(MathfInterpolation, InverseLerp) {
    EXPECT_EQ(Mathf::InverseLerp(5.0f, 5.0f, 5.0f), 0.0f);
    EXPECT_EQ(Mathf::InverseLerp(5.0f, 5.0f, 100.0f), 0.0f);
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(10.0f, 20.0f, 15.0f), 0.5f);
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(20.0f, 10.0f, 12.5f), 0.75f);
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(0.0f, 1.0f, 2.0f), 1.0f);
}

TEST(MathfInterpolation, SmoothStepEasesBetweenEnds) {
    EXPECT_FLOAT_EQ(Mathf::SmoothStep(0.0f, 10.0f, 0.5f), 5.0f);
    // 3(1/4)^2 - 2(1/4)^3 = 0.15625
    EXPECT_FLOAT_EQ(Mathf::SmoothStep(0.0f, 10.0f, 0.25f), 1.5625f);
    EXPECT_FLOAT_EQ(Mathf::SmoothStep(2.0f, 4.0f, 3.0f), 4.0f);
    EXPECT_FLOAT_EQ(Mathf::SmoothStep(2.0f, 4.0f, -1.0f), 2.0f);
}

TEST(MathfInterpolation, MoveTowardsStopsAtTarget) {
    EXPECT_FLOAT_EQ(Mathf::MoveTowards(0.0f, 10.0f, 3.0f), 3.0f);
    EXPECT_FLOAT_EQ(Mathf::MoveTowards(9.0f, 10.0f, 3.0f), 10.0f);
    EXPECT_FLOAT_EQ(Mathf::MoveTowards(10.0f, 0.0f, 4.0f), 6.0f);
}

TEST(MathfBasics, SignTreatsZeroAsPositive) {
    EXPECT_EQ(Mathf::Sign(0.0f), 1.0f);
    EXPECT_EQ(Mathf::Sign(-0.0f), 1.0f);
    EXPECT_EQ(Mathf::Sign(-2.0f), -1.0f);
}

TEST(MathfBasics, MinMaxOfLists) {
    EXPECT_EQ(Mathf::Min({3.0f, -1.0f, 2.0f}), -1.0f);
    EXPECT_EQ(Mathf::Max({3.0f, -1.0f, 2.0f}), 3.0f);
    EXPECT_EQ(Mathf::Min({}), 0.0f);
    EXPECT_EQ(Mathf::Max({}), 0.0f);
}

TEST(MathfBasics, ApproximatelyIsRelative) {
    EXPECT_TRUE(Mathf::Approximately(1.0f, 1.0f + 1e-7f));
    EXPECT_FALSE(Mathf::Approximately(1.0f, 1.00001f));
    EXPECT_TRUE(Mathf::Approximately(1e6f, 1e6f + 0.5f));
    EXPECT_TRUE(Mathf::Approximately(0.0f, 0.0f));
    // The absolute floor is tiny: small but distinct values near zero differ.
    EXPECT_FALSE(Mathf::Approximately(0.0f, 1e-30f));
}

TEST(MathfBasics, InverseTrigClampsDriftedInput) {
    EXPECT_EQ(Mathf::Acos(1.0000001f), 0.0f);
    EXPECT_FLOAT_EQ(Mathf::Acos(-2.0f), Mathf::PI);
    EXPECT_FLOAT_EQ(Mathf::Asin(3.0f), Mathf::PI / 2.0f);
}

TEST(MathfSmoothDamp, ConvergesWithoutOvershoot) {
    float current = 0.0f;
    float velocity = 0.0f;
    float previous = current;
    for (int frame = 0; frame < 300; ++frame) {
        current = Mathf::SmoothDamp(current, 10.0f, velocity, 0.3f, 1.0f / 60.0f);
        ASSERT_LE(current, 10.0f) << "frame " << frame;
        ASSERT_GE(current, previous) << "frame " << frame;
        previous = current;
    }
    EXPECT_NEAR(current, 10.0f, 1e-3f);
    EXPECT_NEAR(velocity, 0.0f, 1e-2f);
}

TEST(MathfSmoothDamp, HugeIncomingVelocitySnapsToTarget) {
    float velocity = 1000.0f;
    const float result = Mathf::SmoothDamp(0.0f, 10.0f, velocity, 0.3f, Mathf::Infinity, 0.1f);
    EXPECT_EQ(result, 10.0f);
    EXPECT_EQ(velocity, 0.0f);
}

TEST(MathfSmoothDamp, MaxSpeedCapsSteadyVelocity) {
    float current = 0.0f;
    float velocity = 0.0f;
    for (int frame = 0; frame < 600; ++frame) {
        current = Mathf::SmoothDamp(current, 1000.0f, velocity, 0.5f, 2.0f, 1.0f / 60.0f);
        ASSERT_LE(velocity, 2.0f * 1.001f) << "frame " << frame;
    }
    // The discrete step settles a little under the continuous-time cap.
    EXPECT_NEAR(velocity, 2.0f, 0.05f);
}

TEST(MathfSmoothDamp, ZeroDeltaTimeLeavesValueInPlace) {
    float velocity = 0.0f;
    EXPECT_EQ(Mathf::SmoothDamp(3.0f, 10.0f, velocity, 0.3f, 0.0f), 3.0f);
    EXPECT_FALSE(std::isnan(velocity));
}

}  // namespace

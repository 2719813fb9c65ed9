#include <cmath>

#include <gtest/gtest.h>

#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"
#include "tests/engine/math/MathTestUtil.h"

using engine::Vector2;
using engine::Vector3;
using engine::Vector4;
using engine::test::Near;

namespace {

TEST(Vector3Frame, CrossFollowsLeftHandedAxes) {
    EXPECT_EQ(Vector3::Cross(Vector3::up, Vector3::forward), Vector3::right);
    EXPECT_EQ(Vector3::Cross(Vector3::forward, Vector3::up), Vector3::left);
    EXPECT_EQ(Vector3::Cross(Vector3::right, Vector3::up), Vector3::forward);
    EXPECT_EQ(Vector3::Cross(Vector3::forward, Vector3::right), Vector3::up);
}

TEST(Vector3Angles, UnsignedAngleTable) {
    struct Case { Vector3 from, to; float expected; };
    const Case cases[] = {
        {Vector3::forward, Vector3::right, 90.0f},
        {Vector3::forward, Vector3::back, 180.0f},
        {Vector3::forward, Vector3::forward * 3.0f, 0.0f},
        {Vector3::forward, Vector3::zero, 0.0f},
        {{1, 0, 0}, {1, 1, 0}, 45.0f},
        // 1e-4 rad: acos(dot) would collapse this to 0 in float.
        {{1, 0, 0}, {1, 1e-4f, 0}, 0.0057295780f},
    };
    for (const auto& c : cases) EXPECT_NEAR(Vector3::Angle(c.from, c.to), c.expected, 1e-5f);
}

TEST(Vector3Angles, SignedAngleFollowsAxis) {
    EXPECT_FLOAT_EQ(Vector3::SignedAngle(Vector3::forward, Vector3::right, Vector3::up), 90.0f);
    EXPECT_FLOAT_EQ(Vector3::SignedAngle(Vector3::right, Vector3::forward, Vector3::up), -90.0f);
    EXPECT_FLOAT_EQ(Vector3::SignedAngle(Vector3::forward, Vector3::right, Vector3::down), -90.0f);
    // Positive pitch about +X looks down, so forward -> down is +90.
    EXPECT_FLOAT_EQ(Vector3::SignedAngle(Vector3::forward, Vector3::down, Vector3::right), 90.0f);
}

TEST(Vector3Geometry, ProjectionsAndReflection) {
    const Vector3 v{3, 4, 5};
    EXPECT_EQ(Vector3::Project(v, {0, 2, 0}), Vector3(0, 4, 0));
    EXPECT_EQ(Vector3::ProjectOnPlane(v, {0, 2, 0}), Vector3(3, 0, 5));
    EXPECT_EQ(Vector3::Project(v, Vector3::zero), Vector3::zero);
    EXPECT_EQ(Vector3::Reflect({1, -1, 0}, Vector3::up), Vector3(1, 1, 0));
}

TEST(Vector3Length, NormalizeAndClamp) {
    EXPECT_EQ(Vector3(3, 4, 0).normalized(), Vector3(0.6f, 0.8f, 0));
    EXPECT_EQ(Vector3::zero.normalized(), Vector3::zero);
    Vector3 v{0, 0, -7};
    v.Normalize();
    EXPECT_EQ(v, Vector3::back);
    EXPECT_FLOAT_EQ(Vector3(1, 2, 2).magnitude(), 3.0f);
    EXPECT_EQ(Vector3::ClampMagnitude({3, 4, 0}, 2.5f), Vector3(1.5f, 2, 0));
    EXPECT_EQ(Vector3::ClampMagnitude({3, 4, 0}, 10.0f), Vector3(3, 4, 0));
}

TEST(Vector3Motion, MoveTowardsNeverPassesTarget) {
    EXPECT_EQ(Vector3::MoveTowards(Vector3::zero, {10, 0, 0}, 4.0f), Vector3(4, 0, 0));
    const Vector3 target{1, 2, 3};
    const Vector3 reached = Vector3::MoveTowards({1, 2, 2}, target, 20.0f);
    EXPECT_EQ(reached.x, target.x);
    EXPECT_EQ(reached.y, target.y);
    EXPECT_EQ(reached.z, target.z);
}

TEST(Vector3Motion, LerpClampsAndUnclampedExtrapolates) {
    EXPECT_EQ(Vector3::Lerp({0, 0, 0}, {10, 20, 30}, 0.5f), Vector3(5, 10, 15));
    EXPECT_EQ(Vector3::Lerp({0, 0, 0}, {10, 20, 30}, 1.5f), Vector3(10, 20, 30));
    EXPECT_EQ(Vector3::LerpUnclamped({0, 0, 0}, {10, 20, 30}, 1.5f), Vector3(15, 30, 45));
}

TEST(Vector3Motion, SlerpRotatesDirectionAndLerpsLength) {
    const float h = 1.5f * std::sqrt(0.5f);
    EXPECT_TRUE(Near(Vector3::Slerp(Vector3::forward, Vector3::right * 2.0f, 0.5f), {h, 0, h}));
    const Vector3 mid = Vector3::Slerp(Vector3::forward, Vector3::back, 0.5f);
    EXPECT_NEAR(mid.magnitude(), 1.0f, 1e-5f);
    EXPECT_NEAR(Vector3::Dot(mid, Vector3::forward), 0.0f, 1e-5f);
}

TEST(Vector3Motion, SmoothDampConvergesWithoutOvershoot) {
    const Vector3 target{4, -2, 8};
    Vector3 current = Vector3::zero;
    Vector3 velocity = Vector3::zero;
    for (int frame = 0; frame < 300; ++frame) {
        current = Vector3::SmoothDamp(current, target, velocity, 0.25f, 1.0f / 60.0f);
        // Past the target, the remaining offset would point back against the start direction.
        ASSERT_GE(Vector3::Dot(target - current, target), 0.0f) << "frame " << frame;
    }
    EXPECT_TRUE(Near(current, target, 1e-3f));
    Vector3 capped = Vector3::zero;
    Vector3 cappedVelocity = Vector3::zero;
    for (int frame = 0; frame < 60; ++frame) {
        capped = Vector3::SmoothDamp(capped, {100, 0, 0}, cappedVelocity, 0.25f, 1.0f, 1.0f / 60.0f);
    }
    EXPECT_LT(capped.x, 1.0f);
}

TEST(Vector3Basics, ToleranceIndexingAndComponentOps) {
    EXPECT_TRUE(Vector3(1, 2, 3) == Vector3(1, 2, 3.000001f));
    EXPECT_TRUE(Vector3(1, 2, 3) != Vector3(1, 2, 3.0001f));
    Vector3 v{1, 2, 3};
    v[1] = 7;
    EXPECT_EQ(v[0] + v[1] + v[2], 11.0f);
    EXPECT_EQ(Vector3::Scale({1, 2, 3}, {4, 5, 6}), Vector3(4, 10, 18));
    EXPECT_EQ(Vector3::Min({1, 5, 3}, {4, 2, 6}), Vector3(1, 2, 3));
    EXPECT_EQ(Vector3::Max({1, 5, 3}, {4, 2, 6}), Vector3(4, 5, 6));
    EXPECT_EQ(2.0f * Vector3(1, 2, 3) - Vector3(1, 1, 1) / 2.0f, Vector3(1.5f, 3.5f, 5.5f));
}

TEST(Vector3Basics, OrthoNormalizeBuildsPerpendicularPair) {
    Vector3 normal{0, 2, 0};
    Vector3 tangent{1, 1, 0};
    Vector3::OrthoNormalize(normal, tangent);
    EXPECT_EQ(normal, Vector3::up);
    EXPECT_EQ(tangent, Vector3::right);
    Vector3 parallel{0, 5, 0};
    Vector3::OrthoNormalize(normal, parallel);
    EXPECT_NEAR(parallel.magnitude(), 1.0f, 1e-6f);
    EXPECT_NEAR(Vector3::Dot(parallel, normal), 0.0f, 1e-6f);
}

TEST(VectorConversions, Vector2AndVector3InterConvert) {
    const Vector3 widened = Vector2(1, 2);
    EXPECT_EQ(widened, Vector3(1, 2, 0));
    const Vector2 narrowed = Vector3(1, 2, 3);
    EXPECT_EQ(narrowed, Vector2(1, 2));
    const Vector4 homogeneous = Vector3(1, 2, 3);
    EXPECT_EQ(homogeneous, Vector4(1, 2, 3, 0));
    EXPECT_EQ(static_cast<Vector3>(Vector4(1, 2, 3, 4)), Vector3(1, 2, 3));
}

TEST(Vector2Angles, SignedAngleIsCounterClockwise) {
    EXPECT_FLOAT_EQ(Vector2::SignedAngle(Vector2::right, Vector2::up), 90.0f);
    EXPECT_FLOAT_EQ(Vector2::SignedAngle(Vector2::up, Vector2::right), -90.0f);
    EXPECT_FLOAT_EQ(Vector2::Angle({1, 0}, {-1, -1}), 135.0f);
    EXPECT_EQ(Vector2::Angle(Vector2::zero, Vector2::up), 0.0f);
    EXPECT_EQ(Vector2::Perpendicular(Vector2::right), Vector2::up);
}

TEST(Vector2Basics, LengthAndMotion) {
    EXPECT_EQ(Vector2(3, 4).normalized(), Vector2(0.6f, 0.8f));
    EXPECT_EQ(Vector2::zero.normalized(), Vector2::zero);
    EXPECT_EQ(Vector2::ClampMagnitude({6, 8}, 5.0f), Vector2(3, 4));
    EXPECT_EQ(Vector2::MoveTowards({0, 0}, {0, 10}, 4.0f), Vector2(0, 4));
    EXPECT_EQ(Vector2::MoveTowards({0, 0}, {0, 1}, 4.0f), Vector2(0, 1));
    EXPECT_FLOAT_EQ(Vector2::Distance({1, 1}, {4, 5}), 5.0f);
    EXPECT_EQ(Vector2::Reflect({1, -1}, Vector2::up), Vector2(1, 1));
}

TEST(Vector4Basics, ArithmeticAndLength) {
    EXPECT_FLOAT_EQ(Vector4::Dot({1, 2, 3, 4}, {5, 6, 7, 8}), 70.0f);
    EXPECT_EQ(Vector4(0, 0, 3, 4).normalized(), Vector4(0, 0, 0.6f, 0.8f));
    EXPECT_EQ(Vector4::zero.normalized(), Vector4::zero);
    EXPECT_EQ(Vector4::Lerp(Vector4::zero, Vector4::one, 3.0f), Vector4::one);
}

}  // namespace

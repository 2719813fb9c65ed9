#include <cmath>

#include <gtest/gtest.h>

#include "engine/math/Quaternion.h"
#include "tests/engine/math/MathTestUtil.h"

using engine::Quaternion;
using engine::Vector3;
using engine::test::IsFinite;
using engine::test::Near;

namespace {

const float kHalfSqrt2 = std::sqrt(0.5f);

TEST(QuaternionBasics, DefaultIsIdentity) {
    const Quaternion q;
    EXPECT_EQ(q.x, 0.0f);
    EXPECT_EQ(q.y, 0.0f);
    EXPECT_EQ(q.z, 0.0f);
    EXPECT_EQ(q.w, 1.0f);
    EXPECT_EQ(q * Vector3(1, 2, 3), Vector3(1, 2, 3));
}

TEST(QuaternionBasics, AngleAxisComponentsUseHalfAngle) {
    const Quaternion q = Quaternion::AngleAxis(90.0f, {0, 3, 0});
    EXPECT_NEAR(q.x, 0.0f, 1e-7f);
    EXPECT_NEAR(q.y, kHalfSqrt2, 1e-6f);
    EXPECT_NEAR(q.z, 0.0f, 1e-7f);
    EXPECT_NEAR(q.w, kHalfSqrt2, 1e-6f);
    const Quaternion none = Quaternion::AngleAxis(45.0f, Vector3::zero);
    EXPECT_EQ(none.w, 1.0f);
    EXPECT_EQ(none.y, 0.0f);
}

TEST(QuaternionBasics, NegatedQuaternionIsSameRotation) {
    const Quaternion q = Quaternion::Euler(10, 20, 30);
    EXPECT_EQ(q, Quaternion(-q.x, -q.y, -q.z, -q.w));
    EXPECT_NE(q, Quaternion::Euler(10, 21, 30));
}

// The hand-computed images of the axes are what every camera and controller relies on.
TEST(QuaternionRotation, AxisRotationsInLeftHandedFrame) {
    struct Case { float angle; Vector3 axis, in, expected; };
    const Case cases[] = {
        {90, Vector3::up, Vector3::forward, Vector3::right},    // yaw right
        {-90, Vector3::up, Vector3::forward, Vector3::left},
        {90, Vector3::right, Vector3::forward, Vector3::down},  // pitch looks down
        {90, Vector3::right, Vector3::up, Vector3::forward},
        {90, Vector3::forward, Vector3::right, Vector3::up},    // roll
        {180, Vector3::up, Vector3::right, Vector3::left},
        {90, {0, 5, 0}, Vector3::forward, Vector3::right},      // axis length ignored
        {360, {1, 1, 1}, {1, 2, 3}, {1, 2, 3}},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(Near(Quaternion::AngleAxis(c.angle, c.axis) * c.in, c.expected))
            << c.angle << " degrees";
    }
}

TEST(QuaternionRotation, CompositionAppliesRightOperandFirst) {
    const Quaternion yaw = Quaternion::AngleAxis(90, Vector3::up);
    const Quaternion pitch = Quaternion::AngleAxis(90, Vector3::right);
    // pitch takes up to forward, then yaw takes forward to right.
    EXPECT_TRUE(Near((yaw * pitch) * Vector3::up, Vector3::right));
    EXPECT_TRUE(Near((pitch * yaw) * Vector3::up, Vector3::forward));
    Quaternion accumulated = yaw;
    accumulated *= pitch;
    EXPECT_EQ(accumulated, yaw * pitch);
}

TEST(QuaternionEuler, AppliesRollThenPitchThenYaw) {
    struct Case { Vector3 euler, in, expected; };
    const float c30 = std::sqrt(3.0f) / 2.0f;
    const Case cases[] = {
        {{0, 90, 0}, Vector3::forward, Vector3::right},
        {{90, 0, 0}, Vector3::forward, Vector3::down},
        {{0, 0, 90}, Vector3::right, Vector3::up},
        {{90, 90, 0}, Vector3::forward, Vector3::down},
        {{90, 90, 0}, Vector3::up, Vector3::right},       // pitch up->forward, then yaw forward->right
        {{90, 0, 90}, Vector3::right, Vector3::forward},  // roll right->up, then pitch up->forward
        {{0, 90, 90}, Vector3::right, Vector3::up},       // roll right->up, yaw leaves up alone
        {{30, 0, 0}, Vector3::forward, {0, -0.5f, c30}},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(Near(Quaternion::Euler(c.euler) * c.in, c.expected))
            << "Euler(" << c.euler.x << ", " << c.euler.y << ", " << c.euler.z << ")";
    }
}

TEST(QuaternionEuler, PureRotationsReadBackCanonically) {
    struct Case { Vector3 in, expected; };
    const Case cases[] = {
        {{0, 10, 0}, {0, 10, 0}},   {{0, 200, 0}, {0, 200, 0}}, {{0, -30, 0}, {0, 330, 0}},
        {{0, 360, 0}, {0, 0, 0}},   {{0, 540, 0}, {0, 180, 0}}, {{30, 0, 0}, {30, 0, 0}},
        {{-30, 0, 0}, {330, 0, 0}}, {{0, 0, 45}, {0, 0, 45}},   {{0, 0, -100}, {0, 0, 260}},
    };
    for (const auto& c : cases) {
        const Vector3 e = Quaternion::Euler(c.in).eulerAngles();
        // Compare wrapped differences so 359.99999 and 0 count as equal.
        for (int i = 0; i < 3; ++i) {
            const float diff = std::remainder(e[i] - c.expected[i], 360.0f);
            EXPECT_NEAR(diff, 0.0f, 1e-3f) << "component " << i << " of Euler(" << c.in.x << ", " << c.in.y
                                           << ", " << c.in.z << ") read back as " << e[i];
            EXPECT_GE(e[i], 0.0f);
            EXPECT_LT(e[i], 360.0f);
        }
    }
}

TEST(QuaternionEuler, GeneralAnglesRoundTrip) {
    const Vector3 canonical[] = {{10, 20, 30}, {330, 200, 100}, {45, 135, 270}, {80, 300, 5}, {275, 10, 350},
                                 {89, 45, 10}};
    for (const Vector3& e : canonical) {
        const Vector3 back = Quaternion::Euler(e).eulerAngles();
        EXPECT_TRUE(Near(back, e, 2e-3f)) << e.x << ", " << e.y << ", " << e.z;
    }
    // Out-of-range inputs read back as another triple describing the same rotation.
    const Vector3 other[] = {{100, 0, 0}, {-190, 400, -20}, {180, 180, 180}, {135, 10, 20}};
    for (const Vector3& e : other) {
        const Quaternion q = Quaternion::Euler(e);
        EXPECT_EQ(Quaternion::Euler(q.eulerAngles()), q) << e.x << ", " << e.y << ", " << e.z;
    }
}

TEST(QuaternionEuler, GimbalLockFoldsRollIntoYaw) {
    // At pitch +90, roll g about forward equals yaw -g; at -90 it equals yaw +g.
    EXPECT_TRUE(Near(Quaternion::Euler(90, 30, 20).eulerAngles(), {90, 10, 0}, 1e-3f));
    EXPECT_TRUE(Near(Quaternion::Euler(-90, 30, 20).eulerAngles(), {270, 50, 0}, 1e-3f));
    const Quaternion q = Quaternion::Euler(90, 30, 20);
    EXPECT_EQ(Quaternion::Euler(q.eulerAngles()), q);
    Quaternion set;
    set.SetEulerAngles({0, 90, 0});
    EXPECT_TRUE(Near(set * Vector3::forward, Vector3::right));
}

TEST(QuaternionLookRotation, MatchesYawAndKeepsUp) {
    EXPECT_EQ(Quaternion::LookRotation(Vector3::right), Quaternion::Euler(0, 90, 0));
    EXPECT_EQ(Quaternion::LookRotation(Vector3::forward), Quaternion::identity);
    EXPECT_EQ(Quaternion::LookRotation(Vector3::back), Quaternion::Euler(0, 180, 0));
    // Up is only a hint: a tilted hint still yields an upright, unrolled rotation.
    EXPECT_EQ(Quaternion::LookRotation(Vector3::forward, {0, 1, 1}), Quaternion::identity);
    // Up hint = right rolls the view: roll -90 maps +Y onto +X.
    EXPECT_EQ(Quaternion::LookRotation(Vector3::forward, Vector3::right), Quaternion::Euler(0, 0, -90));

    const Vector3 diagonal = Vector3(1, 0, 1).normalized();
    const Quaternion q = Quaternion::LookRotation({2, 0, 2});
    EXPECT_TRUE(Near(q * Vector3::forward, diagonal));
    EXPECT_TRUE(Near(q * Vector3::up, Vector3::up));
}

TEST(QuaternionLookRotation, DegenerateInputsStayFinite) {
    EXPECT_EQ(Quaternion::LookRotation(Vector3::zero), Quaternion::identity);
    // Looking straight up or down behaves like pitching there from identity.
    const Quaternion up = Quaternion::LookRotation(Vector3::up);
    ASSERT_TRUE(IsFinite(up));
    EXPECT_TRUE(Near(up * Vector3::forward, Vector3::up));
    EXPECT_TRUE(Near(up * Vector3::right, Vector3::right));
    EXPECT_EQ(up, Quaternion::Euler(-90, 0, 0));
    const Quaternion down = Quaternion::LookRotation(Vector3::down, Vector3::up);
    ASSERT_TRUE(IsFinite(down));
    EXPECT_EQ(down, Quaternion::Euler(90, 0, 0));
    // An up hint parallel to a horizontal forward falls back to world up.
    const Quaternion sideways = Quaternion::LookRotation(Vector3::right, Vector3::right);
    ASSERT_TRUE(IsFinite(sideways));
    EXPECT_EQ(sideways, Quaternion::Euler(0, 90, 0));
    EXPECT_TRUE(IsFinite(Quaternion::LookRotation(Vector3::forward, Vector3::zero)));
}

TEST(QuaternionFromTo, ShortestArcIncludingOpposites) {
    EXPECT_EQ(Quaternion::FromToRotation(Vector3::forward, Vector3::right), Quaternion::AngleAxis(90, Vector3::up));
    EXPECT_EQ(Quaternion::FromToRotation({2, 0, 0}, {5, 0, 0}), Quaternion::identity);
    const Vector3 pairs[][2] = {{Vector3::forward, Vector3::back}, {Vector3::up, Vector3::down},
                                {Vector3::right, Vector3::left}, {{1, 2, 3}, {-2, -4, -6}}};
    for (const auto& p : pairs) {
        const Quaternion q = Quaternion::FromToRotation(p[0], p[1]);
        ASSERT_TRUE(IsFinite(q));
        EXPECT_TRUE(Near(q * p[0].normalized(), p[1].normalized()));
        EXPECT_NEAR(Quaternion::Angle(Quaternion::identity, q), 180.0f, 1e-3f);
    }
    EXPECT_EQ(Quaternion::FromToRotation(Vector3::zero, Vector3::up), Quaternion::identity);
}

TEST(QuaternionInterpolation, SlerpFollowsArcAndShortestPath) {
    const Quaternion quarter = Quaternion::AngleAxis(90, Vector3::up);
    EXPECT_LT(Quaternion::Angle(Quaternion::Slerp(Quaternion::identity, quarter, 0.5f),
                                Quaternion::AngleAxis(45, Vector3::up)), 0.01f);
    // Constant angular speed: a normalised lerp would land near 21.6 degrees instead.
    EXPECT_LT(Quaternion::Angle(Quaternion::Slerp(Quaternion::identity, quarter, 0.25f),
                                Quaternion::AngleAxis(22.5f, Vector3::up)), 0.01f);
    // 270 degrees one way is 90 the other: halfway is -45.
    EXPECT_LT(Quaternion::Angle(Quaternion::Slerp(Quaternion::identity, Quaternion::AngleAxis(270, Vector3::up), 0.5f),
                                Quaternion::AngleAxis(-45, Vector3::up)), 0.01f);
    EXPECT_EQ(Quaternion::Slerp(Quaternion::identity, quarter, 2.0f), quarter);
    EXPECT_EQ(Quaternion::SlerpUnclamped(Quaternion::identity, quarter, 2.0f), Quaternion::AngleAxis(180, Vector3::up));
}

TEST(QuaternionInterpolation, LerpIsNormalisedAndShortestPath) {
    const Quaternion quarter = Quaternion::AngleAxis(90, Vector3::up);
    const Quaternion half = Quaternion::Lerp(Quaternion::identity, quarter, 0.5f);
    EXPECT_NEAR(Quaternion::Dot(half, half), 1.0f, 1e-6f);
    EXPECT_LT(Quaternion::Angle(half, Quaternion::AngleAxis(45, Vector3::up)), 0.01f);
    const Quaternion flipped{-quarter.x, -quarter.y, -quarter.z, -quarter.w};
    EXPECT_LT(Quaternion::Angle(Quaternion::Lerp(Quaternion::identity, flipped, 0.5f),
                                Quaternion::AngleAxis(45, Vector3::up)), 0.01f);
    EXPECT_EQ(Quaternion::Lerp(Quaternion::identity, quarter, 5.0f), quarter);
}

TEST(QuaternionMeasure, AngleBetweenOrientations) {
    EXPECT_NEAR(Quaternion::Angle(Quaternion::identity, Quaternion::AngleAxis(90, Vector3::up)), 90.0f, 1e-4f);
    EXPECT_NEAR(Quaternion::Angle(Quaternion::identity, Quaternion::AngleAxis(270, Vector3::up)), 90.0f, 1e-4f);
    EXPECT_NEAR(Quaternion::Angle(Quaternion::identity, Quaternion::AngleAxis(0.01f, Vector3::right)), 0.01f, 1e-4f);
    const Quaternion q = Quaternion::Euler(10, 20, 30);
    EXPECT_NEAR(Quaternion::Angle(q, Quaternion(-q.x, -q.y, -q.z, -q.w)), 0.0f, 1e-4f);
}

TEST(QuaternionMeasure, ToAngleAxisRecoversAngleAxis) {
    float angle = -1.0f;
    Vector3 axis;
    Quaternion::AngleAxis(120, {1, 1, 1}).ToAngleAxis(angle, axis);
    EXPECT_NEAR(angle, 120.0f, 1e-4f);
    EXPECT_TRUE(Near(axis, Vector3(1, 1, 1).normalized()));
    Quaternion::identity.ToAngleAxis(angle, axis);
    EXPECT_EQ(angle, 0.0f);
    EXPECT_NEAR(axis.magnitude(), 1.0f, 1e-6f);
}

TEST(QuaternionMeasure, InverseUndoesRotation) {
    const Quaternion q = Quaternion::Euler(35, -70, 120);
    EXPECT_EQ(q * Quaternion::Inverse(q), Quaternion::identity);
    EXPECT_TRUE(Near(Quaternion::Inverse(q) * (q * Vector3(1, 2, 3)), {1, 2, 3}, 1e-5f));
    const Quaternion scaled{0, 0, 0, 2};
    EXPECT_EQ(scaled * Quaternion::Inverse(scaled), Quaternion::identity);
}

TEST(QuaternionMotion, RotateTowardsStepsWithoutOvershoot) {
    const Quaternion target = Quaternion::AngleAxis(90, Vector3::up);
    Quaternion current = Quaternion::identity;
    current = Quaternion::RotateTowards(current, target, 30);
    EXPECT_NEAR(Quaternion::Angle(current, Quaternion::AngleAxis(30, Vector3::up)), 0.0f, 0.01f);
    for (int step = 0; step < 5; ++step) {
        current = Quaternion::RotateTowards(current, target, 30);
        EXPECT_LE(Quaternion::Angle(Quaternion::identity, current), 90.0f + 1e-3f);
    }
    EXPECT_EQ(current, target);
    EXPECT_EQ(Quaternion::RotateTowards(Quaternion::identity, target, 1000).w, target.w);
}

TEST(QuaternionMeasure, NormalizeHandlesZeroAndScale) {
    EXPECT_EQ(Quaternion::Normalize({0, 0, 0, 0}), Quaternion::identity);
    const Quaternion n = Quaternion(0, 3, 0, 4).normalized();
    EXPECT_FLOAT_EQ(n.y, 0.6f);
    EXPECT_FLOAT_EQ(n.w, 0.8f);
}

}  // namespace

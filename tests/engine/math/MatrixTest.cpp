#include <cmath>

#include <gtest/gtest.h>

#include "engine/math/Matrix4x4.h"
#include "tests/engine/math/MathTestUtil.h"

using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector3;
using engine::Vector4;
using engine::test::Near;

namespace {

::testing::AssertionResult MatrixNear(const Matrix4x4& a, const Matrix4x4& b, float tol) {
    for (int i = 0; i < 16; ++i) {
        if (std::fabs(a.m[i] - b.m[i]) > tol) {
            return ::testing::AssertionFailure() << "m[" << i << "] " << a.m[i] << " vs " << b.m[i];
        }
    }
    return ::testing::AssertionSuccess();
}

TEST(Matrix4x4Layout, ColumnMajorWithTranslationInLastColumn) {
    const Matrix4x4 t = Matrix4x4::Translate({1, 2, 3});
    EXPECT_EQ(t.m[12], 1.0f);
    EXPECT_EQ(t.m[13], 2.0f);
    EXPECT_EQ(t.m[14], 3.0f);
    EXPECT_EQ(t(0, 3), 1.0f);
    EXPECT_EQ(t.GetColumn(3), Vector4(1, 2, 3, 1));
    EXPECT_EQ(t.GetRow(0), Vector4(1, 0, 0, 1));

    Matrix4x4 m;
    m.SetColumn(1, {5, 6, 7, 8});
    EXPECT_EQ(m.m[4], 5.0f);
    EXPECT_EQ(m(3, 1), 8.0f);
    m.SetRow(2, {9, 10, 11, 12});
    EXPECT_EQ(m.m[2], 9.0f);
    EXPECT_EQ(m.GetColumn(1), Vector4(5, 6, 10, 8));
    EXPECT_EQ(m.transpose().GetRow(1), m.GetColumn(1));
}

TEST(Matrix4x4Transform, TRSScalesThenRotatesThenTranslates) {
    const Matrix4x4 m = Matrix4x4::TRS({1, 2, 3}, Quaternion::AngleAxis(90, Vector3::up), {2, 2, 2});
    // (0,0,1) -> scaled (0,0,2) -> yawed (2,0,0) -> moved (3,2,3).
    EXPECT_TRUE(Near(m.MultiplyPoint3x4(Vector3::forward), {3, 2, 3}));
    EXPECT_TRUE(Near(m.MultiplyPoint(Vector3::forward), {3, 2, 3}));
    EXPECT_TRUE(Near(m.MultiplyVector(Vector3::forward), {2, 0, 0}));
    EXPECT_TRUE(MatrixNear(m, Matrix4x4::Translate({1, 2, 3}) * Matrix4x4::Rotate(Quaternion::AngleAxis(90, Vector3::up)) *
                                  Matrix4x4::Scale({2, 2, 2}), 1e-6f));
}

TEST(Matrix4x4Transform, RotateAgreesWithQuaternion) {
    const Quaternion rotations[] = {Quaternion::Euler(10, 20, 30), Quaternion::Euler(-80, 170, 45),
                                    Quaternion::AngleAxis(33, {1, -2, 0.5f})};
    const Vector3 v{0.3f, -1.2f, 2.5f};
    for (const Quaternion& q : rotations) {
        EXPECT_TRUE(Near(Matrix4x4::Rotate(q).MultiplyVector(v), q * v, 1e-5f));
    }
}

TEST(Matrix4x4Transform, ProductAppliesRightOperandFirst) {
    const Vector3 p{1, 1, 1};
    EXPECT_TRUE(Near((Matrix4x4::Translate({1, 0, 0}) * Matrix4x4::Scale({2, 2, 2})).MultiplyPoint(p), {3, 2, 2}));
    EXPECT_TRUE(Near((Matrix4x4::Scale({2, 2, 2}) * Matrix4x4::Translate({1, 0, 0})).MultiplyPoint(p), {4, 2, 2}));
    EXPECT_EQ(Matrix4x4::identity * Matrix4x4::Scale({1, 2, 3}), Matrix4x4::Scale({1, 2, 3}));
}

TEST(Matrix4x4Inverse, RoundTripsAndRejectsSingular) {
    const Matrix4x4 trs = Matrix4x4::TRS({4, -2, 7}, Quaternion::Euler(20, 50, -10), {1, 3, 0.5f});
    EXPECT_TRUE(MatrixNear(trs * trs.inverse(), Matrix4x4::identity, 1e-5f));
    EXPECT_TRUE(MatrixNear(Matrix4x4::Translate({1, 2, 3}).inverse(), Matrix4x4::Translate({-1, -2, -3}), 1e-6f));
    // A projective matrix exercises the full 4x4 path, not just the affine one.
    const Matrix4x4 proj = Matrix4x4::Perspective(60, 1.5f, 0.1f, 100) * trs;
    EXPECT_TRUE(MatrixNear(proj.inverse() * proj, Matrix4x4::identity, 1e-4f));
    EXPECT_EQ(Matrix4x4::Scale({1, 0, 1}).inverse(), Matrix4x4::zero);
    EXPECT_FLOAT_EQ(Matrix4x4::Scale({2, 3, 4}).determinant(), 24.0f);
}

TEST(Matrix4x4Projection, PerspectiveMapsFrustumToZeroToOneDepth) {
    const Matrix4x4 p = Matrix4x4::Perspective(90, 2.0f, 1.0f, 10.0f);
    EXPECT_TRUE(Near(p.MultiplyPoint({0, 0, 1}), {0, 0, 0}));
    EXPECT_TRUE(Near(p.MultiplyPoint({0, 0, 10}), {0, 0, 1}));
    // tan(45) = 1: at depth 5 the top edge is y = 5 and the right edge x = 10.
    EXPECT_TRUE(Near(p.MultiplyPoint({10, 5, 5}), {1, 1, p.MultiplyPoint({0, 0, 5}).z}));
    EXPECT_FLOAT_EQ((p * Vector4(0, 0, 5, 1)).w, 5.0f);
    EXPECT_EQ(Matrix4x4::Perspective(60, 0.0f, 1, 10), Matrix4x4::identity);
    EXPECT_EQ(Matrix4x4::Perspective(60, 1.0f, 5, 5), Matrix4x4::identity);
}

TEST(Matrix4x4Projection, OrthoMapsBoxToClipCube) {
    const Matrix4x4 o = Matrix4x4::Ortho(-4, 4, -2, 2, 1, 11);
    EXPECT_TRUE(Near(o.MultiplyPoint({-4, -2, 1}), {-1, -1, 0}));
    EXPECT_TRUE(Near(o.MultiplyPoint({4, 2, 11}), {1, 1, 1}));
    EXPECT_TRUE(Near(o.MultiplyPoint({0, 0, 6}), {0, 0, 0.5f}));
}

TEST(Matrix4x4Projection, LookAtPlacesObjectFacingTarget) {
    const Matrix4x4 cam = Matrix4x4::LookAt({0, 0, 0}, {5, 0, 0});
    EXPECT_TRUE(Near(cam.MultiplyVector(Vector3::forward), Vector3::right));
    EXPECT_TRUE(Near(cam.MultiplyVector(Vector3::up), Vector3::up));
    const Matrix4x4 placed = Matrix4x4::LookAt({1, 2, 3}, {1, 2, 10});
    EXPECT_TRUE(Near(placed.MultiplyPoint3x4({0, 0, 2}), {1, 2, 5}));
    // The inverse is the view matrix: the target ends up straight ahead.
    EXPECT_TRUE(Near(placed.inverse().MultiplyPoint({1, 2, 10}), {0, 0, 7}, 1e-5f));
}

}  // namespace

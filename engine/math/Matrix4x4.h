#pragma once

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"

namespace engine {

// Column-major 4x4 transform (m[col * 4 + row]) acting on column vectors:
// p' = M * p, so A * B applies B first. Layout matches GPU uniform uploads.
struct Matrix4x4 {
    float m[16] = {};

    constexpr Matrix4x4() = default;
    constexpr Matrix4x4(Vector4 c0, Vector4 c1, Vector4 c2, Vector4 c3)
        : m{c0.x, c0.y, c0.z, c0.w, c1.x, c1.y, c1.z, c1.w, c2.x, c2.y, c2.z, c2.w, c3.x, c3.y, c3.z, c3.w} {}

    static const Matrix4x4 identity;
    static const Matrix4x4 zero;

    constexpr float& operator()(int row, int col) { return m[col * 4 + row]; }
    constexpr float operator()(int row, int col) const { return m[col * 4 + row]; }
    constexpr Vector4 GetColumn(int col) const { return {m[col * 4], m[col * 4 + 1], m[col * 4 + 2], m[col * 4 + 3]}; }
    constexpr Vector4 GetRow(int row) const { return {m[row], m[4 + row], m[8 + row], m[12 + row]}; }
    constexpr void SetColumn(int col, Vector4 v) {
        m[col * 4] = v.x; m[col * 4 + 1] = v.y; m[col * 4 + 2] = v.z; m[col * 4 + 3] = v.w;
    }
    constexpr void SetRow(int row, Vector4 v) { m[row] = v.x; m[4 + row] = v.y; m[8 + row] = v.z; m[12 + row] = v.w; }

    // Full homogeneous transform with divide by w (needed for projections).
    Vector3 MultiplyPoint(Vector3 p) const;
    // Affine transform: ignores the bottom row, no divide. Use for TRS matrices.
    Vector3 MultiplyPoint3x4(Vector3 p) const;
    // Upper 3x3 only: directions ignore translation.
    Vector3 MultiplyVector(Vector3 v) const;

    // Singular (or non-finite) matrices invert to zero rather than to garbage.
    Matrix4x4 inverse() const;
    Matrix4x4 transpose() const;
    float determinant() const;

    // Translate * Rotate * Scale: scale first, then rotation, then translation.
    static Matrix4x4 TRS(Vector3 translation, Quaternion rotation, Vector3 scale);
    static Matrix4x4 Translate(Vector3 translation);
    static Matrix4x4 Rotate(Quaternion rotation);
    static Matrix4x4 Scale(Vector3 scale);

    // Projections map the left-handed view space (camera at origin looking down
    // +Z, +Y up) to clip space with x, y in [-1, 1] (+Y up) and depth in [0, 1]
    // (near -> 0, far -> 1); w_clip = z_view for perspective. Degenerate
    // parameters (zero aspect/fov, near == far, zero-size box) return identity.
    static Matrix4x4 Perspective(float fovYDegrees, float aspect, float zNear, float zFar);
    static Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar);
    // Object-to-world transform placing an object at eye with +Z towards target
    // (LookRotation semantics). A camera's view matrix is LookAt(...).inverse().
    static Matrix4x4 LookAt(Vector3 eye, Vector3 target, Vector3 up = Vector3::up);
};

inline constexpr Matrix4x4 Matrix4x4::identity{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
inline constexpr Matrix4x4 Matrix4x4::zero{};

Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b);
Vector4 operator*(const Matrix4x4& a, Vector4 v);
// Exact element comparison; compare with a tolerance when values come from arithmetic.
bool operator==(const Matrix4x4& a, const Matrix4x4& b);
inline bool operator!=(const Matrix4x4& a, const Matrix4x4& b) { return !(a == b); }

}  // namespace engine

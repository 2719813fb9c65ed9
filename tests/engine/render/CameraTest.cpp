// Camera conversions without GL: world to viewport and screen and back to rays agree, for
// perspective and orthographic cameras in any pose and for render-texture targets.

#include <cmath>

#include "engine/core/Lifecycle.h"
#include "engine/math/Quaternion.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTexture.h"
#include "tests/engine/EngineFixture.h"

using namespace engine;

namespace {

class CameraTest : public enginetest::EngineTest {};

float DistanceToRay(const Ray& r, Vector3 p)
{
    const Vector3 d = p - r.origin;
    return (d - r.direction * Vector3::Dot(d, r.direction)).magnitude();
}

TEST_F(CameraTest, WorldToScreenToRayComesBackThroughThePoint)
{
    struct Case {
        Vector3 position, euler;
        bool ortho;
        float fov;
        Vector3 world;
    };
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}, false, 60, {0, 0, 5}},
        {{0, 0, 0}, {0, 0, 0}, false, 60, {1.5f, -0.7f, 4}},
        {{3, 2, -5}, {20, 35, 0}, false, 45, {4, 1, 1}},
        {{-1, 4, 2}, {60, -120, 10}, false, 90, {-3, 0, -1}},
        {{0, 1, -10}, {0, 0, 0}, true, 60, {2, 3, 0}},
        {{5, 5, 5}, {45, 225, 0}, true, 60, {0.5f, 0.2f, 0.1f}},
    };
    for (const Case& c : cases) {
        SceneObject* o = Make("Cam");
        o->transform().SetPositionAndRotation(c.position, Quaternion::Euler(c.euler));
        auto* cam = o->AddComponent<Camera>();
        cam->orthographic = c.ortho;
        cam->fieldOfView = c.fov;
        const Vector3 screen = cam->WorldToScreenPoint(c.world);
        const Vector3 viewport = cam->WorldToViewportPoint(c.world);
        EXPECT_NEAR(screen.x, viewport.x * cam->pixelWidth(), 1e-3f);
        EXPECT_GT(screen.z, 0.0f); // every case's point is in front
        EXPECT_NEAR(DistanceToRay(cam->ScreenPointToRay(screen), c.world), 0.0f, 1e-3f) << c.position.x;
        EXPECT_NEAR(DistanceToRay(cam->ViewportPointToRay(viewport), c.world), 0.0f, 1e-3f);
        const Vector3 back = cam->ScreenToWorldPoint(screen);
        EXPECT_NEAR((back - c.world).magnitude(), 0.0f, 1e-3f);
        Destroy(o);
        Step();
    }
}

TEST_F(CameraTest, TheGLProjectionPutsTheNearPlaneAtMinusOneAndTheFarPlaneAtOne)
{
    auto* cam = Make("Cam")->AddComponent<Camera>();
    cam->nearClipPlane = 0.5f;
    cam->farClipPlane = 50.0f;
    for (bool ortho : {false, true}) {
        cam->orthographic = ortho;
        const Matrix4x4 p = RenderSystem::GLProjection(*cam);
        const Vector4 n = p * Vector4{0, 0, 0.5f, 1}, f = p * Vector4{0, 0, 50.0f, 1};
        EXPECT_NEAR(n.z / n.w, -1.0f, 1e-4f) << ortho;
        EXPECT_NEAR(f.z / f.w, 1.0f, 1e-4f) << ortho;
    }
}

TEST_F(CameraTest, ATargetTextureGivesTheCameraItsSizeAndAspect)
{
    auto* cam = Make("Cam")->AddComponent<Camera>();
    RenderTexture texture(200, 100); // no GL needed until it is drawn into
    cam->targetTexture = &texture;
    EXPECT_EQ(cam->pixelWidth(), 200);
    EXPECT_EQ(cam->pixelHeight(), 100);
    EXPECT_FLOAT_EQ(cam->aspect(), 2.0f);
    const Vector3 centre = cam->WorldToScreenPoint(cam->transform().position() + cam->transform().forward() * 3);
    EXPECT_NEAR(centre.x, 100, 1e-3f);
    EXPECT_NEAR(centre.y, 50, 1e-3f);
}

} // namespace

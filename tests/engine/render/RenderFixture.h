#pragma once
// Drawing tests: one offscreen GL window for the whole test process (Mesa's software
// rasteriser through SDL's offscreen driver), and helpers to build a scene and read pixels.

#include <gtest/gtest.h>

#include <string>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Rect.h"
#include "engine/core/Screen.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture2D.h"
#include "tests/engine/EngineFixture.h"

namespace enginetest {

class RenderTest : public EngineTest {
protected:
    static void SetUpTestSuite()
    {
        // Kept open to the end of the process: GL objects cached by shared meshes and shaders
        // belong to this one context.
        static bool opened = [] {
            engine::WindowOptions o;
            o.offscreen = true;
            o.width = 320;
            o.height = 180;
            std::string why;
            const bool ok = engine::Window::Open(o, &why);
            if (!ok) ADD_FAILURE() << "offscreen GL window did not open: " << why;
            return ok;
        }();
        ASSERT_TRUE(opened);
    }
    void SetUp() override
    {
        EngineTest::SetUp();
        engine::RenderSettings::Reset();
    }

    engine::Camera* MakeCamera(engine::Vector3 position, engine::Color background = engine::Color::black)
    {
        engine::SceneObject* o = Make("Camera");
        o->tag = "MainCamera";
        o->transform().SetPosition(position);
        auto* cam = o->AddComponent<engine::Camera>();
        cam->clearFlags = engine::CameraClearFlags::SolidColor;
        cam->backgroundColor = background;
        return cam;
    }

    engine::MeshRenderer* MakeShape(const std::string& name, const char* primitive, engine::Vector3 position,
                                    engine::Material* material, engine::Vector3 scale = engine::Vector3::one)
    {
        engine::SceneObject* o = Make(name);
        o->transform().SetPosition(position);
        o->transform().SetLocalScale(scale);
        o->AddComponent<engine::MeshFilter>()->SetMeshByName(primitive);
        auto* r = o->AddComponent<engine::MeshRenderer>();
        r->SetSharedMaterial(material);
        return r;
    }

    // Draws every camera as the frame does, without showing the frame.
    void Draw()
    {
        engine::RenderSystem system;
        system.Render();
    }

    // The screen pixel at fractions (fx, fy) from the bottom left.
    engine::Color ScreenPixel(float fx, float fy)
    {
        engine::Texture2D one(1, 1);
        const int x = static_cast<int>(fx * (engine::Screen::width - 1)), y = static_cast<int>(fy * (engine::Screen::height - 1));
        one.ReadPixels(engine::Rect(static_cast<float>(x), static_cast<float>(y), 1, 1), 0, 0);
        return one.GetPixel(0, 0);
    }
};

// Colours read back from 8-bit buffers: equal within a couple of steps.
inline ::testing::AssertionResult Near(engine::Color seen, engine::Color want, float tolerance = 0.03f)
{
    const float d = std::max({std::fabs(seen.r - want.r), std::fabs(seen.g - want.g), std::fabs(seen.b - want.b)});
    if (d <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "seen (" << seen.r << ", " << seen.g << ", " << seen.b << "), expected ("
                                         << want.r << ", " << want.g << ", " << want.b << ")";
}

} // namespace enginetest

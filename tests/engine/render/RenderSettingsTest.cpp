// The world's look without GL: scene-authored render settings, the reflection cube they make,
// and CPU texture copies that scale.

#include "engine/render/Graphics.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture2D.h"
#include "tests/engine/EngineFixture.h"

using namespace engine;

namespace {

class RenderSettingsTest : public enginetest::EngineTest {
protected:
    void TearDown() override
    {
        RenderSettings::Reset();
        EngineTest::TearDown();
    }
};

TEST_F(RenderSettingsTest, ASceneSetsTheLookWhenItWakesAndResetRestoresTheDefaults)
{
    auto* s = Make("Settings")->AddComponent<SceneRenderSettings>();
    EXPECT_FALSE(RenderSettings::fog);
    s->fog = true;
    s->fogMode = FogMode::Linear;
    s->fogEndDistance = 42;
    s->ambientSkyColor = Color::red;
    s->Awake(); // as the loader calls it, with the fields already read
    EXPECT_TRUE(RenderSettings::fog);
    EXPECT_EQ(RenderSettings::fogMode, FogMode::Linear);
    EXPECT_FLOAT_EQ(RenderSettings::fogEndDistance, 42);
    EXPECT_EQ(RenderSettings::ambientSkyColor, Color::red);
    RenderSettings::Reset();
    EXPECT_FALSE(RenderSettings::fog);
    EXPECT_EQ(RenderSettings::ambientSkyColor, Color(0.21f, 0.23f, 0.26f, 1.0f));
}

TEST_F(RenderSettingsTest, ReflectionsUseTheAmbientGradientUnlessACustomCubeIsGiven)
{
    RenderSettings::ambientSkyColor = Color::blue;
    RenderSettings::ambientEquatorColor = Color::white;
    RenderSettings::ambientGroundColor = Color::red;
    Cubemap* cube = RenderSettings::reflectionCube();
    ASSERT_NE(cube, nullptr);
    struct Case {
        Vector3 direction;
        Color expected;
        float tolerance; // the nearest texel to the horizon sits a little above or below it
    };
    for (const Case& c : {Case{Vector3::up, Color::blue, 0.05f}, Case{Vector3::down, Color::red, 0.05f},
                          Case{Vector3::forward, Color::white, 0.25f}, Case{Vector3::left, Color::white, 0.25f}}) {
        const Color seen = cube->Sample(c.direction);
        EXPECT_NEAR(seen.r, c.expected.r, c.tolerance);
        EXPECT_NEAR(seen.g, c.expected.g, c.tolerance);
        EXPECT_NEAR(seen.b, c.expected.b, c.tolerance);
    }
    RenderSettings::ambientSkyColor = Color::green; // a mood change rebuilds it
    EXPECT_GT(RenderSettings::reflectionCube()->Sample(Vector3::up).g, 0.9f);

    Cubemap custom(4);
    custom.FillGradient(Color::black, Color::black, Color::black);
    RenderSettings::customReflection = &custom;
    EXPECT_EQ(RenderSettings::reflectionCube(), &custom);
}

TEST_F(RenderSettingsTest, CopyingBetweenCpuTexturesScalesWithoutGL)
{
    Texture2D source(2, 2);
    source.wrapMode = TextureWrapMode::Clamp;
    source.SetPixel(0, 0, Color::red);
    source.SetPixel(1, 0, Color::green);
    source.SetPixel(0, 1, Color::blue);
    source.SetPixel(1, 1, Color::white);
    Texture2D big(8, 8);
    ASSERT_TRUE(Graphics::CopyTexture(&source, &big));
    EXPECT_EQ(big.GetPixel(0, 0), Color::red); // corners keep their colours
    EXPECT_EQ(big.GetPixel(7, 0), Color::green);
    EXPECT_EQ(big.GetPixel(0, 7), Color::blue);
    EXPECT_EQ(big.GetPixel(7, 7), Color::white);
    const Color middle = big.GetPixel(4, 4); // and blend between them
    EXPECT_GT(middle.r, 0.3f);
    EXPECT_GT(middle.g, 0.3f);

    RenderTexture gpuOnly(4, 4);
    EXPECT_FALSE(Graphics::CopyTexture(&gpuOnly, &big)); // nothing to read without GL
    EXPECT_FALSE(Graphics::CopyTexture(&source, &source));
}

} // namespace

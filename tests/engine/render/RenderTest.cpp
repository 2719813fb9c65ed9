// Real drawing through the offscreen GL context: what the cameras put on the screen and into
// render textures, read back pixel by pixel.

#include <stb_image.h>

#include <cmath>
#include <memory>

#include "engine/render/GLProgram.h"
#include "engine/render/Graphics.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Mesh.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/ScreenCapture.h"
#include "engine/render/Shader.h"
#include "engine/render/TextureLibrary.h"
#include "tests/engine/TempDir.h"
#include "tests/engine/render/RenderFixture.h"

using namespace engine;

namespace {

class DrawTest : public enginetest::RenderTest {};

std::unique_ptr<Material> Unlit(Color c)
{
    auto m = std::make_unique<Material>(Shader::Find("Unlit"));
    m->SetColor("_Color", c);
    return m;
}

TEST_F(DrawTest, AnUnlitQuadInFrontOfTheCameraFillsTheCentreWithItsColour)
{
    auto red = Unlit(Color::red);
    MakeCamera({0, 0, -2}, Color::blue);
    MakeShape("Quad", "Quad", {0, 0, 0}, red.get());
    Step(); // Awake, OnEnable, Start
    Draw();
    EXPECT_TRUE(enginetest::Near(ScreenPixel(0.5f, 0.5f), Color::red));
    EXPECT_TRUE(enginetest::Near(ScreenPixel(0.02f, 0.02f), Color::blue)); // the quad covers only the middle
}

TEST_F(DrawTest, TheNearerOfTwoShapesWinsWhateverTheOrderTheyWereMade)
{
    auto red = Unlit(Color::red);
    auto green = Unlit(Color::green);
    MakeCamera({0, 0, -3});
    MakeShape("Far", "Cube", {0, 0, 2}, green.get(), {3, 3, 1});
    MakeShape("Near", "Sphere", {0, 0, 0}, red.get());
    Step();
    Draw();
    EXPECT_TRUE(enginetest::Near(ScreenPixel(0.5f, 0.5f), Color::red));
    EXPECT_TRUE(enginetest::Near(ScreenPixel(0.5f, 0.75f), Color::green)); // the far cube shows above the sphere
}

TEST_F(DrawTest, ACameraWithATargetTextureDrawsFirstSoTheMainCameraSeesThisFramesPicture)
{
    // The second camera looks at a green quad far away; the main camera looks at a quad that
    // shows the second camera's texture. Drawn in scene order the texture would still be empty.
    auto green = Unlit(Color::green);
    auto screen = std::make_unique<Material>(Shader::Find("Unlit"));
    RenderTexture texture(64, 64);
    screen->SetTexture("_MainTex", &texture);

    Camera* main = MakeCamera({0, 0, -2});
    main->depth = -5; // lower than the other: depth alone would draw it first
    MakeShape("Screen", "Quad", {0, 0, 0}, screen.get(), {2, 2, 1});

    Camera* side = MakeCamera({100, 0, -2});
    side->sceneObject()->tag = "Untagged";
    side->depth = 5;
    side->targetTexture = &texture;
    MakeShape("Seen", "Quad", {100, 0, 0}, green.get(), {4, 4, 1});

    Step();
    Draw();
    EXPECT_TRUE(enginetest::Near(ScreenPixel(0.5f, 0.5f), Color::green));
    EXPECT_EQ(main->pixelWidth(), Screen::width);
    EXPECT_EQ(side->pixelWidth(), 64); // the target's size, not the screen's

    // And the texture reads back to CPU pixels.
    Texture2D back(1, 1);
    ASSERT_TRUE(Graphics::ReadBack(texture, back));
    EXPECT_EQ(back.width(), 64);
    EXPECT_TRUE(enginetest::Near(back.GetPixel(32, 32), Color::green));
}

TEST_F(DrawTest, TheCullingMaskLeavesOutObjectsOnOtherLayers)
{
    auto red = Unlit(Color::red);
    Camera* cam = MakeCamera({0, 0, -2}, Color::blue);
    MeshRenderer* quad = MakeShape("Quad", "Quad", {0, 0, 0}, red.get());
    quad->sceneObject()->layer = 11;
    Step();
    struct Case {
        int32_t mask;
        Color centre;
    };
    for (const Case c : {Case{-1, Color::red}, Case{~(1 << 11), Color::blue}, Case{1 << 11, Color::red}, Case{1, Color::blue}}) {
        cam->cullingMask = c.mask;
        Draw();
        EXPECT_TRUE(enginetest::Near(ScreenPixel(0.5f, 0.5f), c.centre)) << "mask " << c.mask;
    }
}

TEST_F(DrawTest, FogTurnsFarSurfacesToTheFogColour)
{
    auto white = std::make_unique<Material>(Shader::Find("Lit"));
    white->SetColor("_EmissionColor", Color::white); // lit or not, the surface itself reads white
    MakeCamera({0, 0, 0});
    MakeShape("Near", "Quad", {-0.6f, 0, 2}, white.get());
    MakeShape("Far", "Quad", {30, 0, 60}, white.get(), {30, 30, 1});
    Step();
    const Color fogColor{0.2f, 0.3f, 0.9f, 1};
    RenderSettings::fogColor = fogColor;
    struct Case {
        bool fog;
        FogMode mode;
        float density, start, end;
        Color far;
    };
    const Case cases[] = {
        {false, FogMode::ExponentialSquared, 0.1f, 0, 0, Color::white},
        {true, FogMode::ExponentialSquared, 0.1f, 0, 0, fogColor}, // exp(-(0.1 * 60)^2) ~ 0
        {true, FogMode::Exponential, 0.2f, 0, 0, fogColor},
        {true, FogMode::Linear, 0, 1, 40, fogColor},               // beyond the end: all fog
        {true, FogMode::Linear, 0, 100, 200, Color::white},        // before the start: none
    };
    for (const Case& c : cases) {
        RenderSettings::fog = c.fog;
        RenderSettings::fogMode = c.mode;
        RenderSettings::fogDensity = c.density;
        RenderSettings::fogStartDistance = c.start;
        RenderSettings::fogEndDistance = c.end;
        Draw();
        const Vector3 farOnScreen = Camera::main()->WorldToViewportPoint({30, 0, 60});
        EXPECT_TRUE(enginetest::Near(ScreenPixel(farOnScreen.x, farOnScreen.y), c.far, 0.05f))
            << "fog " << c.fog << " mode " << static_cast<int>(c.mode);
    }
}

TEST_F(DrawTest, TheSkyFillsWhatNoObjectCoversAboveAndBelowTheHorizon)
{
    auto sky = std::make_unique<Material>(Shader::Find("Sky"));
    sky->SetColor("_SkyColor", Color::blue);
    sky->SetColor("_HorizonColor", Color::white);
    sky->SetColor("_GroundColor", Color::red);
    RenderSettings::skybox = sky.get();
    Camera* cam = MakeCamera({0, 0, 0}, Color::green);
    cam->clearFlags = CameraClearFlags::Skybox;
    cam->transform().SetRotation(Quaternion::Euler(0, 0, 0));
    Step();
    Draw();
    EXPECT_TRUE(enginetest::Near(ScreenPixel(0.5f, 0.5f), Color::white, 0.12f));
    cam->fieldOfView = 170; // the top and bottom rows look almost straight up and down
    Draw();
    const Color top = ScreenPixel(0.5f, 0.999f), bottom = ScreenPixel(0.5f, 0.0f);
    EXPECT_GT(top.b, top.r + 0.3f);
    EXPECT_GT(bottom.r, bottom.b + 0.3f);

    RenderSettings::skybox = nullptr; // no sky: the background colour
    Draw();
    EXPECT_TRUE(enginetest::Near(ScreenPixel(0.5f, 0.5f), Color::green));
}

TEST_F(DrawTest, DissolveAmountOneHidesTheObjectAndZeroShowsItWhole)
{
    auto dissolve = std::make_unique<Material>(Shader::Find("Dissolve"));
    dissolve->SetColor("_EmissionColor", Color::red);
    dissolve->SetColor("_Color", Color::black);
    dissolve->SetTexture("_dissolveTexture", TextureLibrary::Get("noise"));
    MakeCamera({0, 0, -2}, Color::blue);
    MakeShape("Quad", "Quad", {0, 0, 0}, dissolve.get(), {3, 3, 1});
    Step();
    int redAtHalf = 0;
    for (float amount : {0.0f, 1.0f, 0.5f}) {
        dissolve->SetFloat("_interactionDissolveAmount", amount);
        Draw();
        int red = 0, blue = 0;
        for (int i = 0; i < 10; ++i)
            for (int j = 0; j < 10; ++j) {
                const Color p = ScreenPixel(0.3f + 0.04f * i, 0.3f + 0.04f * j);
                red += p.r > 0.5f && p.b < 0.5f;
                blue += p.b > 0.5f && p.r < 0.5f;
            }
        if (amount == 0.0f) EXPECT_EQ(red, 100);
        if (amount == 1.0f) EXPECT_EQ(blue, 100);
        if (amount == 0.5f) redAtHalf = red;
    }
    EXPECT_GT(redAtHalf, 5); // half way: some of each
    EXPECT_LT(redAtHalf, 95);
}

TEST_F(DrawTest, AScreenshotIsAnUprightPngOfTheScreen)
{
    auto red = Unlit(Color::red);
    MakeCamera({0, 0, -1}, Color::green);
    MakeShape("Top", "Quad", {0, 0.5f, 0}, red.get(), {4, 1, 1}); // covers the upper half only
    Step();
    Draw();
    const enginetest::TempDir dir;
    const std::string path = dir / "shot.png";
    std::string error;
    ASSERT_TRUE(ScreenCapture::WriteScreenNow(path, &error)) << error;
    int w = 0, h = 0, n = 0;
    unsigned char* px = stbi_load(path.c_str(), &w, &h, &n, 4);
    ASSERT_NE(px, nullptr);
    EXPECT_EQ(w, Screen::width);
    EXPECT_EQ(h, Screen::height);
    auto at = [&](int x, int y) { // y from the top, as files store it
        const unsigned char* p = px + (static_cast<size_t>(y) * w + x) * 4;
        return Color(p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f);
    };
    EXPECT_TRUE(enginetest::Near(at(w / 2, h / 8), Color::red));       // top row of the file: the top
    EXPECT_TRUE(enginetest::Near(at(w / 2, h - h / 8), Color::green));
    EXPECT_FLOAT_EQ(at(w / 2, h / 8).a, 1.0f);
    stbi_image_free(px);

    EXPECT_FALSE(ScreenCapture::WriteScreenNow("/nonexistent-folder/x.png", &error));
    EXPECT_NE(error.find("cannot be written"), std::string::npos);
}

TEST_F(DrawTest, BlitCopiesATextureIntoARenderTextureThroughAMaterial)
{
    Texture2D source(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) source.SetPixel(x, y, x < 2 ? Color::red : Color::white);
    source.filterMode = FilterMode::Point;
    source.Apply();
    RenderTexture target(8, 8, 0);
    Graphics::Blit(&source, &target);
    Texture2D back(1, 1);
    ASSERT_TRUE(Graphics::ReadBack(target, back));
    EXPECT_TRUE(enginetest::Near(back.GetPixel(1, 4), Color::red));
    EXPECT_TRUE(enginetest::Near(back.GetPixel(6, 4), Color::white));

    auto tint = std::make_unique<Material>(Shader::Find("Hidden/Blit"));
    tint->SetColor("_Color", Color{0, 1, 0, 1});
    Graphics::Blit(&source, &target, tint.get());
    ASSERT_TRUE(Graphics::CopyTexture(&target, &back));
    EXPECT_TRUE(enginetest::Near(back.GetPixel(6, 4), Color::green)); // white times the tint
}

TEST_F(DrawTest, MultisampledTargetsResolveBeforeTheyAreRead)
{
    auto red = Unlit(Color::red);
    RenderTexture texture(32, 32, 24, 4);
    Camera* cam = MakeCamera({0, 0, -2}, Color::blue);
    cam->targetTexture = &texture;
    MakeShape("Quad", "Quad", {0, 0, 0}, red.get());
    Step();
    Draw();
    Texture2D back(1, 1);
    ASSERT_TRUE(Graphics::ReadBack(texture, back));
    EXPECT_EQ(texture.antiAliasing(), 4);
    EXPECT_TRUE(enginetest::Near(back.GetPixel(16, 16), Color::red));
    EXPECT_TRUE(enginetest::Near(back.GetPixel(1, 1), Color::blue));
}

TEST_F(DrawTest, EveryBuiltInShaderBuilds)
{
    for (const char* name : {"Lit", "Dissolve", "Unlit", "Unlit/Transparent", "Highlight", "Portal", "Overlay", "Sky",
                             "Particles", "Particles/Additive", "Lines", "Hidden/Blit", "Platform", "Beacon", "Beam", "Indicator", "Text"}) {
        Shader* s = Shader::Find(name);
        ASSERT_NE(s, nullptr) << name;
        EXPECT_TRUE(s->Bind()) << name; // compile and link errors are logged with the stage
    }
    // All on the one interface between the stages, read in full (see GLProgram::kVertexOutputs);
    // a shader that left it would draw the same, only its first frame slower.
    for (const ShaderDefinition& d : BuiltinShaderDefinitions()) {
        EXPECT_TRUE(d.vertexSource.starts_with(GLProgram::kVertexOutputs)) << d.name;
        EXPECT_TRUE(d.fragmentSource.starts_with(GLProgram::kFragmentInputs)) << d.name;
        EXPECT_NE(d.fragmentSource.find("fragColor = FinalColor("), std::string::npos) << d.name;
    }
}

TEST_F(DrawTest, ThePortalSurfaceShowsTheTextureWhereItCoversTheScreen)
{
    // Left half red, right half green: a surface on the right of the screen shows green all
    // over, whatever its own texture coordinates say.
    Texture2D halves(2, 1);
    halves.SetPixel(0, 0, Color::red);
    halves.SetPixel(1, 0, Color::green);
    halves.filterMode = FilterMode::Point;
    halves.Apply();
    RenderTexture view(Screen::width, Screen::height);
    Graphics::Blit(&halves, &view);
    auto portal = std::make_unique<Material>(Shader::Find("Portal"));
    portal->SetTexture("_Texture", &view);

    MakeCamera({0, 0, -2}, Color::blue);
    MakeShape("Right", "Quad", {0.6f, 0, 0}, portal.get(), {0.5f, 0.5f, 1});
    MakeShape("Left", "Quad", {-0.6f, 0, 0}, portal.get(), {0.5f, 0.5f, 1});
    Step();
    Draw();
    const Vector3 right = Camera::main()->WorldToViewportPoint({0.6f, 0, 0});
    const Vector3 left = Camera::main()->WorldToViewportPoint({-0.6f, 0, 0});
    for (float dx : {-0.03f, 0.0f, 0.03f}) {
        EXPECT_TRUE(enginetest::Near(ScreenPixel(right.x + dx, 0.5f), Color::green)) << dx;
        EXPECT_TRUE(enginetest::Near(ScreenPixel(left.x + dx, 0.5f), Color::red)) << dx;
    }
}

TEST_F(DrawTest, APortalsCameraDrawsOnlyWhatThePortalShowsOfItsTexture)
{
    // A second camera films a red quad into a screen-sized texture that starts all green; the
    // main camera (background blue) looks at a small portal surface showing that texture.
    struct Case {
        const char* what;
        Vector3 portalAt;
        bool alsoMappedOnAMesh;
        int limited, skipped;
        bool farCornerRedrawn;
    };
    const Case cases[] = {
        {"portal in view", {0.5f, 0, 0}, false, 1, 0, false},
        {"portal behind the main camera", {0, 0, -5}, false, 0, 1, false},
        {"texture also mapped on a mesh", {0.5f, 0, 0}, true, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto red = Unlit(Color::red);
        Texture2D green(1, 1);
        green.SetPixel(0, 0, Color::green);
        green.Apply();
        RenderTexture view(Screen::width, Screen::height);
        Graphics::Blit(&green, &view);
        auto portal = std::make_unique<Material>(Shader::Find("Portal"));
        portal->SetTexture("_Texture", &view);
        auto mapped = Unlit(Color::white);
        mapped->SetTexture("_MainTex", &view);

        Camera* main = MakeCamera({0, 0, -2}, Color::blue);
        Camera* filming = MakeCamera({100, 0, -2}, Color::black);
        filming->sceneObject()->tag = "Untagged";
        filming->targetTexture = &view;
        MakeShape("Filmed", "Quad", {100, 0, 0}, red.get(), {5, 5, 1}); // fills the filming camera's view
        MakeShape("Portal", "Quad", c.portalAt, portal.get(), {0.3f, 0.3f, 1});
        if (c.alsoMappedOnAMesh) MakeShape("Mapped", "Quad", {-100, 0, 0}, mapped.get());
        Step();
        Draw();
        EXPECT_EQ(RenderSystem::lastFrame.limitedTargetCameras, c.limited);
        EXPECT_EQ(RenderSystem::lastFrame.skippedTargetCameras, c.skipped);
        if (c.skipped == 0) {
            const Vector3 at = main->WorldToViewportPoint(c.portalAt);
            EXPECT_TRUE(enginetest::Near(ScreenPixel(at.x, at.y), Color::red)); // this frame's picture
        }
        Texture2D back(1, 1);
        ASSERT_TRUE(Graphics::ReadBack(view, back));
        EXPECT_TRUE(enginetest::Near(back.GetPixel(1, 1), c.farCornerRedrawn ? Color::red : Color::green));
        Application::Shutdown(); // the next case starts with an empty scene
    }
}

TEST_F(DrawTest, TheOverlayCoversTheWholeViewByItsIntensityAndFeedFade)
{
    auto red = Unlit(Color::red);
    Texture2D feed(2, 2);
    for (int i = 0; i < 4; ++i) feed.SetPixel(i % 2, i / 2, Color::green);
    feed.Apply();
    auto overlay = std::make_unique<Material>(Shader::Find("Overlay"));
    overlay->SetTexture("_MainTex", &feed);
    overlay->SetColor("_Color", Color::white);
    MakeCamera({0, 0, -2}, Color::blue);
    MakeShape("Thing", "Quad", {0, 0, 0}, red.get());
    MakeShape("Overlay", "Quad", {50, 50, 50}, overlay.get()); // placed anywhere: it covers the view
    Step();
    struct Case {
        float intensity, fade, depthOffset;
        Color centre, corner;
    };
    const Case cases[] = {
        {0, 0, 0, Color::red, Color::blue},     // off: the view as it is
        {0, 1, 0, Color::green, Color::green},  // the feed over everything
        {0, 1, 5, Color::red, Color::green},    // 5 m away: the nearer quad stays in front
    };
    for (const Case& c : cases) {
        overlay->SetFloat("_intensity", c.intensity);
        overlay->SetFloat("_cameraFeedFade", c.fade);
        overlay->SetFloat("_depthOffset", c.depthOffset);
        Draw();
        EXPECT_TRUE(enginetest::Near(ScreenPixel(0.5f, 0.5f), c.centre)) << c.fade << " " << c.depthOffset;
        EXPECT_TRUE(enginetest::Near(ScreenPixel(0.02f, 0.02f), c.corner)) << c.fade << " " << c.depthOffset;
    }
    overlay->SetFloat("_cameraFeedFade", 0);
    overlay->SetFloat("_intensity", 1);
    Draw();
    const Color shimmer = ScreenPixel(0.02f, 0.02f);
    EXPECT_GT(shimmer.r, 0.2f); // the scan colour blends over the background
    EXPECT_GT(shimmer.b, 0.5f);
}

TEST_F(DrawTest, LightsAndAmbientLightALitSurface)
{
    auto white = std::make_unique<Material>(Shader::Find("Lit"));
    white->SetFloat("_Glossiness", 0);
    white->SetFloat("_ReflectionIntensity", 0);
    RenderSettings::reflectionIntensity = 0;
    MakeCamera({0, 0, -2});
    MakeShape("Wall", "Quad", {0, 0, 0}, white.get(), {4, 4, 1});
    SceneObject* sunObject = Make("Sun");
    auto* sun = sunObject->AddComponent<Light>();
    sun->lightType = LightType::Directional;
    sunObject->transform().SetRotation(Quaternion::LookRotation(Vector3::forward)); // shining onto the wall
    SceneObject* lampObject = Make("Lamp");
    auto* lamp = lampObject->AddComponent<Light>();
    lamp->lightType = LightType::Point;
    lamp->color = Color::red;
    lamp->range = 2;
    Step();
    struct Case {
        Color ambient;
        bool sunOn, lampOn;
        Vector3 lampAt;
        Color centre;
    };
    const Case cases[] = {
        {Color::black, false, false, {}, Color::black},
        {Color{0.3f, 0.3f, 0.3f, 1}, false, false, {}, Color{0.3f, 0.3f, 0.3f, 1}},
        {Color::black, true, false, {}, Color::white},
        {Color::black, false, true, {0, 0, -1}, Color{0.25f, 0, 0, 1}},  // (1 - 1/2)^2 at a metre
        {Color::black, false, true, {0, 0, -5}, Color::black},           // out of range
    };
    for (const Case& c : cases) {
        RenderSettings::ambientSkyColor = RenderSettings::ambientEquatorColor = RenderSettings::ambientGroundColor = c.ambient;
        sun->SetEnabled(c.sunOn);
        lamp->SetEnabled(c.lampOn);
        lampObject->transform().SetPosition(c.lampAt);
        Draw();
        EXPECT_TRUE(enginetest::Near(ScreenPixel(0.5f, 0.5f), c.centre, 0.04f)) << c.sunOn << c.lampOn << c.lampAt.z;
    }
}

TEST_F(DrawTest, GlobalValuesReachShadersThatDoNotDeclareThem)
{
    ShaderDefinition d;
    d.name = "Test/GlobalTint";
    d.vertexSource = R"(
layout(location = 0) in vec3 a_Position;
uniform mat4 _ObjectToWorld;
uniform mat4 _MatrixVP;
void main() { gl_Position = _MatrixVP * _ObjectToWorld * vec4(a_Position, 1.0); }
)";
    d.fragmentSource = R"(
uniform vec4 _GlobalTint;
uniform float _GlobalScale;
out vec4 fragColor;
void main() { fragColor = vec4(_GlobalTint.rgb * _GlobalScale, 1.0); }
)";
    auto m = std::make_unique<Material>(Shader::Add(d));
    MakeCamera({0, 0, -2}, Color::blue);
    MakeShape("Quad", "Quad", {0, 0, 0}, m.get());
    Step();
    Shader::SetGlobalColor("_GlobalTint", Color{0, 1, 1, 1});
    Shader::SetGlobalFloat("_GlobalScale", 0.5f);
    Draw();
    EXPECT_TRUE(enginetest::Near(ScreenPixel(0.5f, 0.5f), Color{0, 0.5f, 0.5f, 1}));
    EXPECT_EQ(Shader::GetGlobalColor("_GlobalTint"), Color(0, 1, 1, 1));
    Shader::SetGlobalFloat("_GlobalScale", 1.0f);
    Draw();
    EXPECT_TRUE(enginetest::Near(ScreenPixel(0.5f, 0.5f), Color{0, 1, 1, 1}));
    Shader::ClearGlobals();
}

TEST_F(DrawTest, EachSubmeshDrawsWithItsOwnMaterialAndLinesAndParticlesShow)
{
    // Two submeshes side by side: left red, right green.
    auto mesh = std::make_shared<Mesh>();
    mesh->vertices = {{-1, -1, 0}, {0, -1, 0}, {0, 1, 0}, {-1, 1, 0}, {1, -1, 0}, {1, 1, 0}};
    mesh->SetTriangles({0, 3, 2, 0, 2, 1}, 0);
    mesh->SetTriangles({1, 2, 5, 1, 5, 4}, 1);
    mesh->RecalculateNormals();
    mesh->RecalculateBounds();
    auto red = Unlit(Color::red);
    auto green = Unlit(Color::green);
    MakeCamera({0, 0, -3}, Color::black);
    SceneObject* o = Make("Halves");
    auto* r = o->AddComponent<MeshRenderer>();
    r->SetMesh(mesh);
    r->SetSharedMaterials({red.get(), green.get()});

    auto* line = Make("Line")->AddComponent<LineRenderer>();
    line->positions = {{-2, 1.2f, 0}, {2, 1.2f, 0}};
    line->SetWidth(0.3f);
    line->SetColors(Color::blue, Color::blue);

    auto* sparks = Make("Sparks")->AddComponent<ParticleSystem>();
    sparks->transform().SetPosition({0, -1.4f, -0.1f}); // below the halves
    sparks->startSpeed = 0;
    sparks->startSize = 0.5f;
    sparks->shapeRadius = 0; // born exactly at the emitter
    sparks->rateOverTime = 0;
    sparks->Emit(1);
    Step();
    Draw();
    const Camera* cam = Camera::main();
    const Vector3 left = cam->WorldToViewportPoint({-0.5f, 0, 0}), right = cam->WorldToViewportPoint({0.5f, 0, 0});
    EXPECT_TRUE(enginetest::Near(ScreenPixel(left.x, left.y), Color::red));
    EXPECT_TRUE(enginetest::Near(ScreenPixel(right.x, right.y), Color::green));
    const Vector3 onLine = cam->WorldToViewportPoint({0, 1.2f, 0});
    EXPECT_TRUE(enginetest::Near(ScreenPixel(onLine.x, onLine.y), Color::blue));
    const Vector3 spark = cam->WorldToViewportPoint({0, -1.4f, -0.1f});
    EXPECT_GT(ScreenPixel(spark.x, spark.y).r, 0.5f); // a soft white disc, added over black
    EXPECT_TRUE(enginetest::Near(ScreenPixel(spark.x + 0.2f, spark.y), Color::black));
}

} // namespace

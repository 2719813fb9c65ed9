// Drawing costs on this machine's software rasteriser: a whole 1280 x 720 frame of the demo
// scene with its portal view, and the CPU cost of submitting one renderer's draw.

#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/data/Content.h"
#include "engine/data/ProjectSettings.h"
#include "engine/platform/Application.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Shader.h"
#include "engine/render/TextMesh.h"
#include "engine/scene/SceneManager.h"

using namespace engine;

namespace {

bool OpenWindow()
{
    static bool ok = [] {
        WindowOptions o;
        o.offscreen = true;
        o.width = 1280;
        o.height = 720;
        return Window::Open(o);
    }();
    return ok;
}

double Median(std::vector<double> v)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// One frame of the demo scene as the game runs it (update, draw, present); the offscreen
// present waits for the rasteriser, so the time is the frame's real cost.
void BM_RenderDemoFrame(benchmark::State& state)
{
    if (!OpenWindow()) {
        state.SkipWithError("no offscreen GL window");
        return;
    }
    Application::Shutdown();
    Content::SetRoot(THRESHOLD_DEFAULT_CONTENT_DIR);
    ProjectSettings::Load(std::string(THRESHOLD_DEFAULT_CONTENT_DIR) + "/project.json");
    if (!SceneManager::LoadBuildList(std::string(THRESHOLD_DEFAULT_CONTENT_DIR) + "/build.json") ||
        !SceneManager::LoadSceneNow(SceneManager::BuildIndexOf("RenderDemo"))) {
        state.SkipWithError("RenderDemo does not load");
        return;
    }
    for (int i = 0; i < 10; ++i) Application::RunFrame(1.0f / 60.0f); // shaders built, textures uploaded
    const bool timed = state.range(0) != 0;
    RenderSystem::timePasses = timed;
    RenderSystem::limitTargetsToWhatIsSeen = state.range(1) != 0; // 0: the portal's camera fills its whole texture
    std::vector<double> frames;
    std::vector<double> shares[kRenderPassCount];
    int drawCalls = 0;
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        Application::RunFrame(1.0f / 60.0f); // an offscreen present finishes the frame
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
        frames.push_back(ms);
        const RenderStats s = RenderSystem::lastFrame;
        if (timed)
            for (int p = 0; p < kRenderPassCount; ++p) shares[p].push_back(s.passMs[static_cast<size_t>(p)] / std::max(1e-9, ms));
        drawCalls = s.drawCalls;
    }
    RenderSystem::timePasses = false;
    RenderSystem::limitTargetsToWhatIsSeen = true;
    state.counters["median_ms"] = Median(frames);
    state.counters["draw_calls"] = drawCalls;
    if (timed) {
        // Each pass's share of the whole frame (updates included); the portal is the target cameras.
        state.counters["portal_share"] = Median(shares[static_cast<int>(RenderPass::TargetCameras)]);
        state.counters["screen_share"] = Median(shares[static_cast<int>(RenderPass::ScreenCameras)]);
        state.counters["ui_share"] = Median(shares[static_cast<int>(RenderPass::Ui)]);
        state.counters["present_share"] = Median(shares[static_cast<int>(RenderPass::Present)]);
    }
    Application::Shutdown();
}
BENCHMARK(BM_RenderDemoFrame)
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({1, 0})
    ->ArgNames({"timed_passes", "limit_targets"})->Unit(benchmark::kMillisecond)->Iterations(120);

// CPU time to gather, sort and submit many small renderers into a tiny target, per renderer.
// The tiny target keeps the rasteriser's share near nothing, so what is left is submission.
void BM_DrawSubmissionPerRenderer(benchmark::State& state)
{
    if (!OpenWindow()) {
        state.SkipWithError("no offscreen GL window");
        return;
    }
    Application::Shutdown();
    const int count = static_cast<int>(state.range(0));
    const int materialCount = static_cast<int>(state.range(1));
    std::vector<std::unique_ptr<Material>> materials;
    for (int i = 0; i < materialCount; ++i) {
        materials.push_back(std::make_unique<Material>(Shader::Find("Lit")));
        materials.back()->SetColor("_Color", Color{0.1f * (i % 10), 0.5f, 0.5f, 1});
    }
    RenderTexture target(8, 8);
    SceneObject* camObject = SceneObject::Create("Camera");
    camObject->transform().SetPosition({0, 0, -30});
    auto* cam = camObject->AddComponent<Camera>();
    cam->targetTexture = &target;
    for (int i = 0; i < count; ++i) {
        SceneObject* o = SceneObject::Create("Box");
        o->transform().SetPosition({static_cast<float>(i % 40) - 20, static_cast<float>(i / 40 % 25) - 12, static_cast<float>(i / 1000)});
        o->transform().SetLocalScale({0.3f, 0.3f, 0.3f});
        o->AddComponent<MeshFilter>()->SetMeshByName("Cube");
        o->AddComponent<MeshRenderer>()->SetSharedMaterial(materials[static_cast<size_t>(i % materialCount)].get());
    }
    Application::RunFrame(1.0f / 60.0f);
    cam->Render();
    glFinish();
    double submitUs = 0;
    int drawCalls = 0;
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        cam->Render();
        submitUs += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - begin).count();
        state.PauseTiming();
        glFinish(); // the rasteriser's work stays out of the figure
        drawCalls = RenderSystem::current.drawCalls;
        RenderSystem::current = {};
        state.ResumeTiming();
    }
    state.counters["us_per_renderer"] = submitUs / (static_cast<double>(count) * static_cast<double>(state.iterations()));
    state.counters["draw_calls"] = drawCalls;
    Application::Shutdown();
}
BENCHMARK(BM_DrawSubmissionPerRenderer)->Args({1000, 1})->Args({1000, 20})->ArgNames({"renderers", "materials"})->Unit(benchmark::kMicrosecond);

// A keypad's twelve key labels and its four-digit display built again, as when every label
// changes at once (the display changes on each key press); glyphs are baked beforehand.
void BM_TextMeshKeypadLabels(benchmark::State& state)
{
    if (!OpenWindow()) {
        state.SkipWithError("no offscreen GL window");
        return;
    }
    Application::Shutdown();
    const char* keys[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "*", "0", "#"};
    std::vector<TextMesh*> labels;
    for (const char* key : keys) {
        auto* t = SceneObject::Create(std::string("Key ") + key)->AddComponent<TextMesh>();
        t->SetText(key);
        t->characterSize = 0.03f;
        labels.push_back(t);
    }
    auto* display = SceneObject::Create("Display")->AddComponent<TextMesh>();
    display->SetText("0000");
    labels.push_back(display);
    Application::RunFrame(1.0f / 60.0f);
    int round = 0;
    for (auto _ : state) {
        ++round;
        for (size_t i = 0; i < labels.size(); ++i) {
            labels[i]->SetText(i + 1 == labels.size() ? (round % 2 ? "5809" : "0000") : keys[(i + static_cast<size_t>(round)) % 12]);
            labels[i]->Rebuild();
        }
    }
    state.counters["labels"] = static_cast<double>(labels.size());
    Application::Shutdown();
}
BENCHMARK(BM_TextMeshKeypadLabels)->Unit(benchmark::kMicrosecond);

} // namespace

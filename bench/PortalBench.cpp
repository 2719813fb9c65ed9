// A 1280 x 720 Desert frame on this machine's software rasteriser with the first play space's
// door portal open and in view: the frame's median time, and what drawing the portal's views
// costs next to drawing the screen, for each downScale of the views.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/data/Content.h"
#include "engine/data/ProjectSettings.h"
#include "engine/platform/Application.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/SceneManager.h"
#include "game/core/Configuration.h"
#include "game/world/PlaySpace.h"
#include "game/world/Teleporter.h"

using namespace engine;

namespace {

double Median(std::vector<double> v)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Args: the views' downScale, and whether the passes are timed apart (which waits for the
// rasteriser between them and so slows the frame a little).
void BM_DesertPortalFrame(benchmark::State& state)
{
    WindowOptions o;
    o.offscreen = true;
    o.width = 1280;
    o.height = 720;
    if (!Window::isOpen() && !Window::Open(o)) {
        state.SkipWithError("no offscreen GL window");
        return;
    }
    Application::Shutdown();
    Content::SetRoot(THRESHOLD_DEFAULT_CONTENT_DIR);
    ProjectSettings::Load(std::string(THRESHOLD_DEFAULT_CONTENT_DIR) + "/project.json");
    Configuration::InitializeForTesting(Configuration::kBuiltEdition);
    if (!SceneManager::LoadBuildList(std::string(THRESHOLD_DEFAULT_CONTENT_DIR) + "/build.json") ||
        !SceneManager::LoadSceneNow(SceneManager::BuildIndexOf("Desert"))) {
        state.SkipWithError("Desert does not load");
        return;
    }
    for (int i = 0; i < 5; ++i) Application::RunFrame(1.0f / 60.0f); // the rig is made, the portals switched off
    Teleporter* portal = nullptr;
    for (PlaySpace* p : FindObjectsOfType<PlaySpace>())
        if (p->sceneObject()->name == "0") portal = p->GetTeleporterOutgoing();
    Camera* eye = Camera::main();
    if (!portal || !eye) {
        state.SkipWithError("no portal in play space 0, or no main camera");
        return;
    }
    portal->downScale = static_cast<int>(state.range(0));
    portal->SetupDestinations();
    portal->SetForwardDestinationEnabled(true);
    portal->SetBackDestinationEnabled(true);
    // Where the player first stands, looking at the doorway.
    eye->transform().SetPositionAndRotation({0.0f, 1.45f, -2.7f}, Quaternion::Euler(12.0f, 0.0f, 0.0f));
    for (int i = 0; i < 10; ++i) Application::RunFrame(1.0f / 60.0f);

    const bool timed = state.range(1) != 0;
    RenderSystem::timePasses = timed;
    std::vector<double> frames, portalMs, screenMs;
    for (auto _ : state) {
        eye->transform().SetPositionAndRotation({0.0f, 1.45f, -2.7f}, Quaternion::Euler(12.0f, 0.0f, 0.0f));
        const auto begin = std::chrono::steady_clock::now();
        Application::RunFrame(1.0f / 60.0f);
        frames.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count());
        const RenderStats s = RenderSystem::lastFrame;
        portalMs.push_back(s.passMs[static_cast<int>(RenderPass::TargetCameras)]);
        screenMs.push_back(s.passMs[static_cast<int>(RenderPass::ScreenCameras)]);
    }
    RenderSystem::timePasses = false;
    const double frame = Median(frames);
    state.counters["median_ms"] = frame;
    state.counters["view_px"] = portal->GetRenderTextureScaledSize(1280) * portal->GetRenderTextureScaledSize(720);
    state.counters["view_cameras"] = RenderSystem::lastFrame.limitedTargetCameras;
    if (timed) {
        const double p = Median(portalMs), m = Median(screenMs);
        state.counters["portal_ms"] = p;
        state.counters["main_ms"] = m;
        state.counters["portal_share"] = p / std::max(1e-9, frame);
        // Below 0.5 at downScale 2: the portal's view costs under half of the main pass.
        state.counters["portal_to_main"] = p / std::max(1e-9, m);
    }
    Application::Shutdown();
}
BENCHMARK(BM_DesertPortalFrame)
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({2, 0})
    ->Args({2, 1})
    ->ArgNames({"down_scale", "timed_passes"})->Unit(benchmark::kMillisecond)->Iterations(120);

} // namespace

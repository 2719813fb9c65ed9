// Scene data costs: reading and building a large scene file, and copying a template.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/Content.h"
#include "engine/data/SceneLoader.h"
#include "engine/data/TypeRegistry.h"
#include "engine/math/Color.h"
#include "engine/math/Vector3.h"
#include "engine/platform/Application.h"
#include "engine/scene/Instantiate.h"
#include "engine/scene/SceneManager.h"

using namespace engine;

namespace {

enum class BenchMode : int32_t { IDLE, MOVING, BROKEN };

// Three kinds of component with the field shapes real content uses: numbers and vectors, an
// enum and a colour, and references to other objects and components.
class BenchMotion : public Component {
public:
    float speed = 1.0f;
    Vector3 axis = Vector3::up;
    int steps = 0;
};

class BenchLook : public Component {
public:
    BenchMode mode = BenchMode::IDLE;
    Color tint = Color::white;
    std::string label;
};

class BenchLink : public Component {
public:
    Ref<SceneObject> target;
    Ref<BenchMotion> motion;
    std::vector<Ref<SceneObject>> others;
};

} // namespace

ENGINE_ENUM(BenchMode, IDLE, MOVING, BROKEN)
ENGINE_FIELDS(BenchMotion, Component, speed, axis, steps)
ENGINE_FIELDS(BenchLook, Component, mode, tint, label)
ENGINE_FIELDS(BenchLink, Component, target, motion, others)

namespace {

nlohmann::json BenchObject(int i, int count)
{
    const std::string id = "o" + std::to_string(i);
    const std::string next = "o" + std::to_string((i + 1) % count);
    const std::string prev = "o" + std::to_string((i + count - 1) % count);
    return {
        {"id", id},
        {"name", "Object " + std::to_string(i)},
        {"transform", {{"position", {i % 50, 0.5, i / 50}}, {"euler", {0, (i * 7) % 360, 0}}}},
        {"components",
         {{{"type", "BenchMotion"}, {"speed", 0.5 + i % 3}, {"axis", {0, 1, 0}}, {"steps", i}},
          {{"type", "BenchLook"}, {"mode", "MOVING"}, {"tint", "#ff8000"}, {"label", id}},
          {{"type", "BenchLink"},
           {"target", {{"ref", next}}},
           {"motion", {{"ref", prev}}},
           {"others", {{{"ref", prev}}, {{"ref", next}}}}}}},
    };
}

// A scratch content folder holding "scenes/Big.json" (2,000 objects: 200 groups of ten,
// each a parent with nine children), "templates/Rig.json" (one root, 199 descendants) and
// "scenes/Overrides.json" with "templates/Post.json" (see below).
class BenchContent {
public:
    static constexpr int kInstances = 500;

    BenchContent()
    {
        dir_ = std::filesystem::temp_directory_path() / ("threshold-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_ / "scenes");
        std::filesystem::create_directories(dir_ / "templates");

        nlohmann::json objects = nlohmann::json::array();
        constexpr int kObjects = 2000;
        for (int g = 0; g < kObjects / 10; ++g) {
            nlohmann::json parent = BenchObject(g * 10, kObjects);
            for (int c = 1; c < 10; ++c) parent["children"].push_back(BenchObject(g * 10 + c, kObjects));
            objects.push_back(std::move(parent));
        }
        Write("scenes/Big.json", {{"name", "Big"}, {"objects", objects}});

        nlohmann::json rig = BenchObject(0, 200);
        for (int g = 0; g < 19; ++g) {
            nlohmann::json arm = BenchObject(1 + g * 10, 200);
            for (int c = 1; c < 10; ++c) arm["children"].push_back(BenchObject(1 + g * 10 + c, 200));
            rig["children"].push_back(std::move(arm));
        }
        for (int c = 191; c < 200; ++c) rig["children"].push_back(BenchObject(c, 200));
        Write("templates/Rig.json", rig);

        // 1,000 plain objects and 500 instances of a two-object template, each instance setting
        // a number, a list of references into the scene, an enum and a string on its child.
        nlohmann::json post = BenchObject(0, 2);
        post["name"] = "Post";
        post["children"].push_back(BenchObject(1, 2));
        post["children"][0]["name"] = "Lamp";
        Write("templates/Post.json", post);
        nlohmann::json mixed = nlohmann::json::array();
        constexpr int kPlain = 1000;
        for (int g = 0; g < kPlain / 10; ++g) {
            nlohmann::json parent = BenchObject(g * 10, kPlain);
            for (int c = 1; c < 10; ++c) parent["children"].push_back(BenchObject(g * 10 + c, kPlain));
            mixed.push_back(std::move(parent));
        }
        for (int i = 0; i < kInstances; ++i) {
            const std::string a = "o" + std::to_string(i % kPlain), b = "o" + std::to_string((i * 7) % kPlain);
            mixed.push_back({
                {"id", "t" + std::to_string(i)},
                {"template", "templates/Post.json"},
                {"name", "Post " + std::to_string(i)},
                {"transform", {{"position", {i % 25, 0, i / 25}}}},
                {"set",
                 {{"BenchMotion", {{"speed", 2.5}}},
                  {"BenchLink", {{"target", {{"ref", a}}}, {"others", {{{"ref", b}}, {{"ref", a}}, nullptr}}}},
                  {"Lamp/BenchLook", {{"mode", "BROKEN"}, {"label", "post " + std::to_string(i)}}}}},
            });
        }
        Write("scenes/Overrides.json", {{"name", "Overrides"}, {"objects", mixed}});

        previousRoot_ = Content::root();
        Content::SetRoot(dir_.string());
    }
    ~BenchContent()
    {
        AssetDatabase::Clear();
        Content::SetRoot(previousRoot_);
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

private:
    void Write(const std::string& relative, const nlohmann::json& doc)
    {
        std::ofstream(dir_ / relative) << doc.dump();
    }

    std::filesystem::path dir_;
    std::string previousRoot_;
};

// Reads, checks and builds one 2,000-object scene file per iteration.
void LoadAndBuild(benchmark::State& state, const char* path)
{
    Application::Shutdown();
    BenchContent content;
    const int scene = SceneManager::GetActiveScene().handle;
    for (auto _ : state) {
        auto plan = SceneLoader::Prepare(path);
        if (!plan || plan->objects.size() != 2000 || plan->errorCount != 0) {
            state.SkipWithError("the scene did not load as 2,000 objects without errors");
            break;
        }
        SceneLoader::Build(*plan, scene);
        state.PauseTiming();
        Application::ResetObjectsAndSystems(); // the objects go; the template cache stays, as in a run
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 2000);
    Application::Shutdown();
}

// 2,000 objects with 6,000 components (plus their transforms).
void BM_LoadLargeScene(benchmark::State& state) { LoadAndBuild(state, "scenes/Big.json"); }
BENCHMARK(BM_LoadLargeScene)->Unit(benchmark::kMillisecond);

// 2,000 objects again, half of them in 500 template instances that each override five fields of
// three components; the template is read once per run, as in the game.
void BM_LoadSceneWithOverrides(benchmark::State& state) { LoadAndBuild(state, "scenes/Overrides.json"); }
BENCHMARK(BM_LoadSceneWithOverrides)->Unit(benchmark::kMillisecond);

// One copy of a cached 200-object template.
void BM_InstantiateTemplate(benchmark::State& state)
{
    Application::Shutdown();
    BenchContent content;
    Ref<ObjectTemplate> rig = AssetDatabase::LoadTemplate("templates/Rig.json");
    if (!rig) {
        state.SkipWithError("templates/Rig.json did not load");
        return;
    }
    int made = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Instantiate(rig));
        // Keep the live object count (and so the cost of each copy) steady.
        if (++made == 50) {
            state.PauseTiming();
            Application::ResetObjectsAndSystems();
            made = 0;
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations() * 200);
    Application::Shutdown();
}
BENCHMARK(BM_InstantiateTemplate)->Unit(benchmark::kMicrosecond);

} // namespace

// Saving progress: every progress setter and the volume setter write through to SQLite at once,
// so each call costs one commit on the real disk.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/core/Lifecycle.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/Application.h"
#include "engine/storage/KeyValueStore.h"
#include "game/core/Configuration.h"
#include "game/core/GameConfiguration.h"
#include "game/core/SaveData.h"

using namespace engine;

namespace {

// A store file of its own under the system's temporary folder, removed afterwards.
class ScratchStore {
public:
    ScratchStore()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "threshold-bench-XXXXXX").string();
        if (mkdtemp(pattern.data())) folder_ = pattern;
        KeyValueStore::Open(folder_);
    }
    ~ScratchStore()
    {
        KeyValueStore::Close();
        KeyValueStore::DeleteAll();
        std::error_code ec;
        if (!folder_.empty()) std::filesystem::remove_all(folder_, ec);
    }

private:
    std::string folder_;
};

void BM_ProgressSetterFlush(benchmark::State& state)
{
    Application::Shutdown();
    ScratchStore store;
    SceneObject::Create("GameConfiguration")->AddComponent<GameConfiguration>();
    Application::RunFrame(1.0f / 60.0f); // its first frame loads and marks the store
    int index = 0;
    for (auto _ : state) GameConfiguration::SetActivePuzzleIndex(++index % 8);
    Application::Shutdown();
}
BENCHMARK(BM_ProgressSetterFlush)->Unit(benchmark::kMillisecond);

void BM_VolumeSetterFlush(benchmark::State& state)
{
    ScratchStore store;
    SaveData::Reset();
    Configuration::EnsureInitialized();
    int step = 0;
    // A new value each time: an equal one is answered from the cache without a write.
    for (auto _ : state) Configuration::SetMasterVolumeLinear(static_cast<float>(++step % 100) / 100.0f, false);
    SaveData::Reset();
}
BENCHMARK(BM_VolumeSetterFlush)->Unit(benchmark::kMillisecond);

} // namespace

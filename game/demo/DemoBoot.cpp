#include "game/demo/DemoBoot.h"

#include "engine/core/Log.h"
#include "engine/data/TypeRegistry.h"
#include "engine/scene/SceneManager.h"

using namespace engine;

ENGINE_FIELDS(DemoBoot, secondsBeforeLoad, nextBuildIndex)

void DemoBoot::Start() { StartRoutine(LoadNext()); }

Routine DemoBoot::LoadNext()
{
    Log::Info("boot: loading build index ", nextBuildIndex, " in ", secondsBeforeLoad, " s");
    co_await Seconds(secondsBeforeLoad);
    AsyncOperation load = SceneManager::LoadSceneAsync(nextBuildIndex);
    co_await WaitUntil([load] { return load.isDone(); });
    Log::Info("boot: scene \"", SceneManager::GetActiveScene().name(), "\" is ready");
}

#include "game/demo/DemoBlinker.h"

#include "engine/core/Log.h"
#include "engine/data/TypeRegistry.h"
#include "game/demo/DemoSpinner.h"

using namespace engine;

ENGINE_FIELDS(DemoBlinker, engine::Component, target, spinner, interval)
ENGINE_STATE(DemoBlinker, blinks)

void DemoBlinker::OnEnable() { StartRoutine(Blink()); }

Routine DemoBlinker::Blink()
{
    for (;;) {
        co_await Seconds(interval);
        SceneObject* t = target.get();
        if (!t) co_return;
        t->SetActive(!t->activeSelf());
        ++blinks;
        if (!t->activeSelf() && spinner) Log::Info("blinker: beacon off after ", spinner->turns, " turns");
    }
}

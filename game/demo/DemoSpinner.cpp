#include "game/demo/DemoSpinner.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/data/TypeRegistry.h"

using namespace engine;

ENGINE_FIELDS(DemoSpinner, engine::Component, degreesPerSecond)
ENGINE_STATE(DemoSpinner, turns)

void DemoSpinner::Update()
{
    const float step = degreesPerSecond * Time::deltaTime;
    transform().Rotate(Vector3::up, step, Space::World);
    turned_ += step;
    while (turned_ >= 360.0f) {
        turned_ -= 360.0f;
        ++turns;
        Log::Info("spinner: turn ", turns);
    }
}

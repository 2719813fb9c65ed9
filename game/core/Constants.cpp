#include "game/core/Constants.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/ProcessState.h"
#include "engine/data/LayerMask.h"
#include "engine/data/ProjectSettings.h"

using namespace engine;

void Constants::ReadLayer()
{
    LAYERINDEX_CAMERA_ZOOM_ZONE = LayerMask::NameToLayer(kCameraZoomZoneLayer);
    LAYERMASK_CAMERA_ZOOM_ZONE = LAYERINDEX_CAMERA_ZOOM_ZONE >= 0 ? (1 << LAYERINDEX_CAMERA_ZOOM_ZONE) : 0;
}

namespace {
// The table can change under a plain read (the runner loads the project's, a test another):
// follow it, from the built-in table before main onwards.
const bool kFollowsLayerTable = [] {
    ProjectSettings::AddChangedHook([] { Constants::Reset(); });
    Constants::Reset();
    return true;
}();
} // namespace

void Constants::PutOnZoomZoneLayer(engine::SceneObject& object)
{
    EnsureInitialized();
    if (LAYERINDEX_CAMERA_ZOOM_ZONE >= 0) object.layer = LAYERINDEX_CAMERA_ZOOM_ZONE;
}

void Constants::Initialize()
{
    initialized_ = true;
    ENABLE_DEBUG_FEATURES = true;
    ReadLayer();
    if (LAYERINDEX_CAMERA_ZOOM_ZONE < 0)
        Log::Error("project.json: layers: no layer is named \"", kCameraZoomZoneLayer, "\"; zoom zones will not be found");
}

void Constants::EnsureInitialized()
{
    if (!initialized_) Initialize();
}

// The values are right again at once; the missing-layer report comes with the next first use.
void Constants::Reset()
{
    initialized_ = false;
    ENABLE_DEBUG_FEATURES = true;
    ReadLayer();
}
ENGINE_PROCESS_STATE("Constants", Settings, &Constants::Reset)

#include "game/core/Constants.h"

#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"
#include "engine/data/LayerMask.h"

using namespace engine;

void Constants::Initialize()
{
    initialized_ = true;
    ENABLE_DEBUG_FEATURES = true;
    LAYERINDEX_CAMERA_ZOOM_ZONE = LayerMask::NameToLayer(kCameraZoomZoneLayer);
    LAYERMASK_CAMERA_ZOOM_ZONE = LAYERINDEX_CAMERA_ZOOM_ZONE >= 0 ? (1 << LAYERINDEX_CAMERA_ZOOM_ZONE) : 0;
    if (LAYERINDEX_CAMERA_ZOOM_ZONE < 0)
        Log::Error("project.json: layers: no layer is named \"", kCameraZoomZoneLayer, "\"; zoom zones will not be found");
    MATERIALS_DONT_DISOLVE = {"puzzle_fracturedObject",
                              "puzzle_fracturedObject_inside",
                              "PuzzlePillar Indicator",
                              "pressurePlate_indicatorVolume",
                              "pressurePlate_indicator",
                              "theDoor_lock_signatureRecorderSignature",
                              "BAHNSCHRIFT SDF Material",
                              "LiberationSans SDF Material"};
}

void Constants::EnsureInitialized()
{
    if (!initialized_) Initialize();
}

// The layer is looked up again on next use, in the layer table of that time.
void Constants::Reset() { initialized_ = false; }
ENGINE_PROCESS_STATE("Constants", Settings, &Constants::Reset)

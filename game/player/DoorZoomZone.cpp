#include "game/player/DoorZoomZone.h"

#include "engine/core/SceneObject.h"
#include "engine/data/TypeRegistry.h"
#include "engine/physics/Collider.h"
#include "game/core/Configuration.h"
#include "game/core/Constants.h"

using namespace engine;

ENGINE_FIELDS(DoorZoomZone, engine::Component)

void DoorZoomZone::Awake()
{
    Constants::EnsureInitialized();
    if (Constants::LAYERINDEX_CAMERA_ZOOM_ZONE >= 0) sceneObject()->layer = Constants::LAYERINDEX_CAMERA_ZOOM_ZONE;
}

void DoorZoomZone::Start()
{
    if (!Configuration::CameraMovementIsSingleFinger()) sceneObject()->SetActive(false);
}

void DoorZoomZone::SetColliderEnabled(bool enabled)
{
    if (engine::Collider* c = GetComponent<engine::Collider>()) c->SetEnabled(enabled);
}

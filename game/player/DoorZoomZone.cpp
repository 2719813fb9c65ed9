#include "game/player/DoorZoomZone.h"

#include "engine/core/SceneObject.h"
#include "engine/data/TypeRegistry.h"
#include "engine/physics/Collider.h"
#include "game/core/Configuration.h"
#include "game/core/Constants.h"

using namespace engine;

ENGINE_FIELDS(DoorZoomZone, engine::Component)

void DoorZoomZone::Awake() { Constants::PutOnZoomZoneLayer(*sceneObject()); }

void DoorZoomZone::Start()
{
    if (!Configuration::CameraMovementIsSingleFinger()) sceneObject()->SetActive(false);
}

void DoorZoomZone::SetColliderEnabled(bool enabled)
{
    if (engine::Collider* c = GetComponent<engine::Collider>()) c->SetEnabled(enabled);
}

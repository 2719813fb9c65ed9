#include "game/player/PlayerCameraCollider.h"

#include "engine/data/TypeRegistry.h"
#include "engine/scene/SceneManager.h"

using namespace engine;

ENGINE_FIELDS(PlayerCameraCollider, engine::Component, usePhysicsStep)
ENGINE_STATE(PlayerCameraCollider, transformToFollow, myRigidbody, originalLocalPosition)

void PlayerCameraCollider::Initialize(Transform& target)
{
    playerInstance = this;
    transformToFollow = &target;
    myRigidbody = GetComponent<Rigidbody>();
    originalLocalPosition = transform().localPosition();
    // Kinematic moves of a body under a moving parent would fight the hierarchy; on its own it
    // keeps its world pose and is placed by the physics step alone.
    if (usePhysicsStep) transform().SetParent(nullptr, true);
}

void PlayerCameraCollider::PrepareForReset()
{
    // Still under the rig (never initialised), it goes wherever the rig goes.
    if (!usePhysicsStep || transform().parent()) return;
    SceneManager::MoveObjectToScene(sceneObject(), SceneManager::GetActiveScene());
}

void PlayerCameraCollider::FixedUpdate()
{
    if (!usePhysicsStep) return;
    const Transform* target = transformToFollow.get();
    Rigidbody* body = myRigidbody.get();
    if (!target || !body) return;
    // Moves rather than placements: the body travels there during the step, so the triggers
    // it meets on the way are reported.
    const Quaternion rotation = target->rotation();
    body->MovePosition(target->position() + rotation * originalLocalPosition);
    body->MoveRotation(rotation);
}

void PlayerCameraCollider::OnDestroy()
{
    if (playerInstance.get() == this) playerInstance = nullptr;
}

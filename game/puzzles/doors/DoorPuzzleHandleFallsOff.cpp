#include "game/puzzles/doors/DoorPuzzleHandleFallsOff.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/data/TypeRegistry.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureLibrary.h"
#include "game/physics/PhysicsObject.h"

using namespace engine;

ENGINE_FIELDS(DoorPuzzleHandleFallsOff, DoorPuzzleBasic, doorButton, buttonTransform, buttonAnimationDuration,
              buttonAnimationCurve, timeAfterPressToDoorOpening, sound_ButtonPressed, sound_HandleRemoved)
ENGINE_STATE(DoorPuzzleHandleFallsOff, doorOpeningTimer, handleRemoved)

namespace {

// Runs on the fallen handle itself, which by then belongs to no lock, so that it does not
// lie about or fall through the world for ever.
Routine VanishLater(Ref<PhysicsObject> handle)
{
    co_await Seconds(DoorPuzzleHandleFallsOff::kFallenHandleSeconds);
    PhysicsObject* h = handle.get();
    if (!h) co_return;
    // A door part never dissolved in on its own, so it has no dissolve of its own to reverse.
    if (!h->dissolveShader) h->dissolveShader = Shader::Find("Dissolve");
    if (!h->dissolveTexture) h->dissolveTexture = static_cast<Texture*>(TextureLibrary::Get("noise", "DoorPuzzleHandleFallsOff"));
    co_await h->DissolveAndDestroyPhysicsObject();
}

} // namespace

void DoorPuzzleHandleFallsOff::SubscribeParts()
{
    DoorPuzzleBasic::SubscribeParts();
    Listen(doorButton.get(), &PhysicsObject::onPlayerInteractionBegin, &DoorPuzzleHandleFallsOff::ButtonPressed);
}

void DoorPuzzleHandleFallsOff::SolveAngleReached()
{
    PhysicsObject* handle = doorHandle.get();
    if (handleRemoved || !handle || !CheckDependencies()) return;
    handleRemoved = true;
    StartComplete(handle);
    BreakOff(*handle);
}

void DoorPuzzleHandleFallsOff::BreakOff(PhysicsObject& handle)
{
    PlayLockSound(sound_HandleRemoved);
    // Off the door leaf, so the opening door leaves it behind; the scene root for a lock that
    // sits at the top.
    Transform* parent = transform().parent();
    handle.transform().SetParent(parent ? parent->parent() : nullptr, true);
    if (PhysicsObject* button = doorButton.get()) button->canBeInteractedWithByPlayer = true;

    // Nothing more to drag: the release the forced end raises finds the handle gone.
    canBeInteractedWith = false;
    handle.canBeInteractedWithByPlayer = false;
    handle.SetHeldByPlayer(false);
    handle.ForceEndInteraction();

    Rigidbody* body = handle.GetRigidbody();
    if (!body) {
        body = handle.sceneObject()->AddComponent<Rigidbody>();
        handle.myRigidbody = body;
    }
    body->isKinematic = false;
    body->useGravity = true;
    const Camera* camera = Camera::main();
    if (camera) body->SetVelocity(-camera->transform().forward() * kFallSpeed);
    handle.StartRoutine(VanishLater(Ref<PhysicsObject>(&handle)));
}

void DoorPuzzleHandleFallsOff::ButtonPressed(GestureRecognizer*)
{
    // The button hides behind the handle until it is off, whatever the scene data says.
    if (!handleRemoved || buttonPressed_) return;
    buttonPressed_ = true;
    StartRoutine(PressAndUnlock());
}

Routine DoorPuzzleHandleFallsOff::PressAndUnlock()
{
    StartComplete(doorButton.get());
    PlayLockSound(sound_ButtonPressed);
    co_await PressButton(buttonTransform, buttonAnimationDuration, buttonAnimationCurve, -kButtonTravel);
    for (doorOpeningTimer = 0.0f; doorOpeningTimer <= timeAfterPressToDoorOpening;) {
        doorOpeningTimer += Time::deltaTime;
        co_await NextFrame();
    }
    puzzleSolved = true;
}

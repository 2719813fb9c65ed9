#include "game/physics/PhysicsObject.h"

#include <string_view>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/data/TypeRegistry.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"

using namespace engine;

ENGINE_ENUM(PhysicsObject::RotationType, KeepLocalRotation, RotateAroundAxis)
ENGINE_FIELDS(PhysicsObject, engine::Component, rotationType, rotateAroundAxis, rotationSpeed, boundingSize, movementSpeed,
              scalingSpeed, highlightObject, highlightFromStart, myRigidbody, convertToTriggerWhenSleeping, canBeHeldByPlayer,
              canBeInteractedWithByPlayer, cannotBeManuallyDropped, canTapToPush, supportIndirectPress, supportScaling,
              scalingMin, scalingMax, throwForceMultiplier, tapForceMultiplier, maxInteractionAngle, interactionCheckFlipZ,
              amountFingers)
ENGINE_STATE(PhysicsObject, targetGlobalPosition, targetLocalScale, myCollider, objectHeldByPlayer, inactive,
             collidersInsideThisTrigger, triggersThisObjectIsInside, rotationOnPickup, rotationAmount, defaultHighlightColor)

namespace {

const Color kSuccessColor{3.0f, 3.0f, 3.0f, 1.0f};

// The highlight shader's colour, or the main colour of a highlight drawn with another shader.
std::string_view HighlightProperty(Material& m)
{
    return m.HasProperty(PhysicsObject::kHighlightColorProperty) ? PhysicsObject::kHighlightColorProperty : "_Color";
}

// Sets the highlight colour if the object and its highlight renderer are still there.
void SetHighlightColor(const Ref<PhysicsObject>& object, Color color)
{
    if (PhysicsObject* o = object.get())
        if (Material* m = o->HighlightMaterial()) m->SetColor(HighlightProperty(*m), color);
}

// One timed colour step: each frame the timer advances by the frame time, then the colour is set.
// Reads the object afresh every frame, so a destroyed object only ends the step.
Routine FadeHighlight(Ref<PhysicsObject> object, Color from, Color to, float seconds)
{
    for (float t = 0.0f; t < seconds && object;) {
        t += Time::deltaTime;
        SetHighlightColor(object, Color::Lerp(from, to, t / seconds));
        co_await NextFrame();
    }
}

// A coroutine of its own rather than a member: the routine belongs to the caller's component and
// may outlive this object, so it holds a Ref and never `this`.
Routine CompleteInteraction(Ref<PhysicsObject> object, bool canBeFurtherInteractedWith, bool canBeFurtherTapped)
{
    PhysicsObject* o = object.get();
    if (!o) co_return;
    if (o->HighlightMaterial()) {
        co_await FadeHighlight(object, o->defaultHighlightColor, kSuccessColor, 0.1f);
        co_await Seconds(0.3f);
        co_await FadeHighlight(object, kSuccessColor, Color::clear, 0.5f);
    }
    o = object.get();
    if (!o) co_return;
    o->canBeInteractedWithByPlayer = canBeFurtherInteractedWith;
    o->canTapToPush = canBeFurtherTapped;
}

} // namespace

void PhysicsObject::Awake()
{
    if (!myRigidbody) myRigidbody = GetComponent<Rigidbody>();
    if (Material* m = HighlightMaterial()) defaultHighlightColor = m->GetColor(HighlightProperty(*m));
}

Material* PhysicsObject::HighlightMaterial() const
{
    SceneObject* highlight = highlightObject.get();
    Renderer* renderer = highlight ? highlight->GetComponent<Renderer>() : nullptr;
    return renderer ? renderer->material() : nullptr;
}

Routine PhysicsObject::CompletePuzzleInteraction(bool canBeFurtherInteractedWith, bool canBeFurtherTapped)
{
    return CompleteInteraction(Ref<PhysicsObject>(this), canBeFurtherInteractedWith, canBeFurtherTapped);
}

Rigidbody* PhysicsObject::GetRigidbody() const { return myRigidbody.get(); }

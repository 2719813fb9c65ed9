#include "game/physics/PhysicsObject.h"

#include <algorithm>
#include <string_view>

#include "engine/core/Lifecycle.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/data/TypeRegistry.h"
#include "engine/gestures/GestureRecognizer.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"
#include "game/player/PhysicsObjectInteraction.h"
#include "game/player/PlayerAvatar.h"

using namespace engine;

ENGINE_ENUM(PhysicsObject::RotationType, KeepLocalRotation, RotateAroundAxis)
ENGINE_FIELDS(PhysicsObject, engine::Component, rotationType, rotateAroundAxis, rotationSpeed, boundingSize, movementSpeed,
              scalingSpeed, highlightObject, highlightFromStart, myRigidbody, convertToTriggerWhenSleeping, canBeHeldByPlayer,
              canBeInteractedWithByPlayer, cannotBeManuallyDropped, canTapToPush, supportIndirectPress, supportScaling,
              scalingMin, scalingMax, throwForceMultiplier, tapForceMultiplier, maxInteractionAngle, interactionCheckFlipZ,
              amountFingers)
ENGINE_STATE(PhysicsObject, targetGlobalPosition, targetLocalScale, myCollider, objectHeldByPlayer, inactive,
             collidersInsideThisTrigger, triggersThisObjectIsInside, physicsObjectInteraction, rotationOnPickup,
             rotationAmount, defaultHighlightColor)

namespace {

const Color kSuccessColor{3.0f, 3.0f, 3.0f, 1.0f};
const Color kFailColor{0.2f, 0.2f, 0.2f, 1.0f};

// The highlight shader's colour, or the main colour of a highlight drawn with another shader.
std::string_view HighlightProperty(Material& m)
{
    return m.HasProperty(PhysicsObject::kHighlightColorProperty) ? PhysicsObject::kHighlightColorProperty : "_Color";
}

Color GetHighlightColor(PhysicsObject& o)
{
    Material* m = o.HighlightMaterial();
    return m ? m->GetColor(HighlightProperty(*m)) : Color::clear;
}

// Sets the highlight colour if the object and its highlight renderer are still there.
void SetHighlightColor(const Ref<PhysicsObject>& object, Color color)
{
    if (PhysicsObject* o = object.get())
        if (Material* m = o->HighlightMaterial()) m->SetColor(HighlightProperty(*m), color);
}

// One timed colour step: each frame the timer advances by the frame time, then the colour is
// set, the factor reaching 1 after `fadeSeconds`; the step lasts `seconds`. Reads the object
// afresh every frame, so a destroyed object only ends the step.
Routine FadeHighlight(Ref<PhysicsObject> object, Color from, Color to, float fadeSeconds, float seconds)
{
    for (float t = 0.0f; t < seconds && object;) {
        t += Time::deltaTime;
        SetHighlightColor(object, Color::Lerp(from, to, Mathf::Clamp01(t / fadeSeconds)));
        co_await NextFrame();
    }
}
Routine FadeHighlight(Ref<PhysicsObject> object, Color from, Color to, float seconds)
{
    return FadeHighlight(std::move(object), from, to, seconds, seconds);
}

// The routines are coroutines of their own rather than members: they belong to the caller's
// component and may outlive this object, so they hold a Ref and never `this`.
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

Routine FailedInteraction(Ref<PhysicsObject> object, bool canBeFurtherInteractedWith)
{
    PhysicsObject* o = object.get();
    if (!o) co_return;
    if (o->HighlightMaterial()) co_await FadeHighlight(object, o->defaultHighlightColor, kFailColor, 0.1f, 0.5f);
    if (PhysicsObject* still = object.get()) still->canBeInteractedWithByPlayer = canBeFurtherInteractedWith;
}

Routine ResetInteraction(Ref<PhysicsObject> object, bool canBeFurtherInteractedWith)
{
    PhysicsObject* o = object.get();
    if (!o) co_return;
    o->canBeInteractedWithByPlayer = canBeFurtherInteractedWith;
    if (o->HighlightMaterial()) co_await FadeHighlight(object, GetHighlightColor(*o), o->defaultHighlightColor, 0.5f);
}

// Each frame while the timer, before that frame's advance, is at most the duration.
Routine DissolveOver(Ref<PhysicsObject> object, float from, float to)
{
    for (float t = 0.0f; t <= PhysicsObject::kDissolveSeconds;) {
        t += Time::deltaTime;
        PhysicsObject* o = object.get();
        if (!o) co_return;
        o->SetDissolveAmount(Mathf::Lerp(from, to, t / PhysicsObject::kDissolveSeconds));
        co_await NextFrame();
    }
}

Routine DissolveInRoutine(Ref<PhysicsObject> object, Shader* shader, Ref<Texture> texture)
{
    PhysicsObject* o = object.get();
    if (!o) co_return;
    o->BeginDissolveIn(shader, texture.get());
    co_await DissolveOver(object, 1.0f, 0.0f);
    if (PhysicsObject* still = object.get()) still->EndDissolveIn();
}

Routine DissolveAndDestroy(Ref<PhysicsObject> object)
{
    PhysicsObject* o = object.get();
    if (!o) co_return;
    if (!o->dissolveShader || !o->dissolveTexture) {
        o->DestroyPhysicsObject();
        co_return;
    }
    for (Renderer* r : o->DissolvingRenderers()) {
        for (Material* m : r->materials()) {
            m->SetShader(o->dissolveShader);
            m->SetTexture(PhysicsObject::kDissolveTextureProperty, o->dissolveTexture.get());
            m->SetFloat(PhysicsObject::kDissolveAmountProperty, 1.0f);
        }
    }
    co_await DissolveOver(object, 0.0f, 1.0f);
    if (PhysicsObject* still = object.get()) still->DestroyPhysicsObject();
}

bool IsInHighlight(const Transform& t, const SceneObject* highlight)
{
    return highlight && t.IsChildOf(&highlight->transform());
}

} // namespace

PhysicsObject::PhysicsObject() = default;
PhysicsObject::~PhysicsObject() = default;

// ---- lifecycle ---------------------------------------------------------------------------

void PhysicsObject::Awake()
{
    if (!myRigidbody) myRigidbody = GetComponent<Rigidbody>();
    if (Material* m = HighlightMaterial()) defaultHighlightColor = m->GetColor(HighlightProperty(*m));
    SetHighlightEnabled(highlightFromStart);
}

void PhysicsObject::Start()
{
    targetGlobalPosition = transform().position();
    targetLocalScale = transform().localScale();
    Collider* own = GetComponent<Collider>();
    myCollider = own ? own : GetComponentInChildren<Collider>(true);
    if (convertToTriggerWhenSleeping) {
        if (Rigidbody* body = myRigidbody.get()) body->isKinematic = true;
        if (Collider* c = myCollider.get()) c->isTrigger = true;
    }
}

void PhysicsObject::FixedUpdate()
{
    // A held object is kinematic and never asleep in the sense that matters: it stays solid
    // until it is let go and comes to rest.
    if (!convertToTriggerWhenSleeping || objectHeldByPlayer) return;
    Collider* c = myCollider.get();
    if (!c || c->isTrigger) return;
    Rigidbody* body = myRigidbody.get();
    if (body && !body->IsSleeping()) return;
    if (body) body->isKinematic = true;
    c->isTrigger = true;
}

void PhysicsObject::LateUpdate()
{
    if (!objectHeldByPlayer) return;
    Transform& t = transform();
    const float dt = Time::deltaTime;
    t.SetPosition(Vector3::MoveTowards(t.position(), targetGlobalPosition, movementSpeed * dt));
    t.SetLocalScale(Vector3::MoveTowards(t.localScale(), targetLocalScale, scalingSpeed * dt));
    if (rotationType == RotationType::RotateAroundAxis) {
        rotationAmount += rotationSpeed * dt;
        const Vector3 axis = rotateAroundAxis.sqrMagnitude() > 0.0f ? rotateAroundAxis.normalized() : Vector3::up;
        t.SetRotation(Quaternion::Euler(rotationOnPickup.eulerAngles() + GetCameraYAngle() + axis * rotationAmount));
    }
}

void PhysicsObject::OnDestroy()
{
    ForceEndInteraction();
    onPhysicsObjectDestroy.Invoke();
}

// ---- triggers ------------------------------------------------------------------------------

void PhysicsObject::OnTriggerEnter(Collider& other)
{
    // Only a trigger counts what stands in it; a solid object hears its partner's volume too.
    Collider* own = myCollider.get();
    if (!own || !own->isTrigger) return;
    SceneObject* o = other.sceneObject();
    if (PlayerAvatar* avatar = o->GetComponent<PlayerAvatar>()) {
        collidersInsideThisTrigger.emplace_back(&other);
        onPlayerTriggerEnter.Invoke(avatar);
    } else if (PhysicsObject* object = o->GetComponent<PhysicsObject>()) {
        collidersInsideThisTrigger.emplace_back(&other);
        object->triggersThisObjectIsInside.emplace_back(this);
        onObjectTriggerEnter.Invoke(object);
    }
}

void PhysicsObject::OnTriggerExit(Collider& other) { TriggerLeave(other); }

void PhysicsObject::TriggerLeave(Collider& other)
{
    std::erase_if(collidersInsideThisTrigger, [](const Ref<Collider>& c) { return c.IsNone(); });
    const auto inside = std::find(collidersInsideThisTrigger.begin(), collidersInsideThisTrigger.end(), &other);
    // Already left (by a pick-up, whose engine exit follows at the next step): nothing to say.
    if (inside == collidersInsideThisTrigger.end()) return;
    collidersInsideThisTrigger.erase(inside);
    SceneObject* o = other.sceneObject();
    if (PlayerAvatar* avatar = o->GetComponent<PlayerAvatar>()) {
        onPlayerTriggerExit.Invoke(avatar);
    } else if (PhysicsObject* object = o->GetComponent<PhysicsObject>()) {
        auto& list = object->triggersThisObjectIsInside;
        if (auto it = std::find(list.begin(), list.end(), this); it != list.end()) list.erase(it);
        onObjectTriggerExit.Invoke(object);
    }
}

int PhysicsObject::GetAmountCollidersInsideTrigger()
{
    std::erase_if(collidersInsideThisTrigger, [](const Ref<Collider>& c) { return c.IsNone(); });
    return static_cast<int>(collidersInsideThisTrigger.size());
}

// ---- holding and touching --------------------------------------------------------------------

void PhysicsObject::SetHeldByPlayer(bool isHeldByPlayer)
{
    objectHeldByPlayer = isHeldByPlayer;
    const Vector3 euler = transform().eulerAngles();
    rotationOnPickup = Quaternion::Euler(euler.x, euler.y - GetCameraYAngle().y, euler.z);
    if (Rigidbody* body = myRigidbody.get()) body->isKinematic = isHeldByPlayer;
    if (Collider* c = myCollider.get()) {
        c->isTrigger = false;
        if (isHeldByPlayer) {
            // A snapshot: each leave edits the list, and a trigger that has gone since is dropped.
            const std::vector<Ref<PhysicsObject>> inside = triggersThisObjectIsInside;
            triggersThisObjectIsInside.clear();
            for (const Ref<PhysicsObject>& trigger : inside)
                if (PhysicsObject* t = trigger.get()) t->TriggerLeave(*c);
        }
    }
    if (isHeldByPlayer) onPlayerPickUpBegin.Invoke();
    else onPlayerPickUpEnd.Invoke();
}

void PhysicsObject::SetInteractedWithByPlayer(GestureRecognizer* gesture)
{
    if (gesture && gesture->trackedTouchCount() > 1) return;
    const GestureRecognizerState state = gesture ? gesture->state() : GestureRecognizerState::Ended;
    if (gesture && state == GestureRecognizerState::Executing) onPlayerInteractionExecute.Invoke(gesture);
    else if (gesture && state == GestureRecognizerState::Began) onPlayerInteractionBegin.Invoke(gesture);
    else onPlayerInteractionEnd.Invoke(gesture);
}

void PhysicsObject::BeginInteraction(PhysicsObjectInteraction* interaction) { physicsObjectInteraction = interaction; }

void PhysicsObject::EndInteraction()
{
    physicsObjectInteraction = nullptr;
    rotationAmount = 0.0f;
}

bool PhysicsObject::IsBeingInteractedWithByPlayer() const { return static_cast<bool>(physicsObjectInteraction); }

void PhysicsObject::ForceEndInteraction()
{
    if (PhysicsObjectInteraction* interaction = physicsObjectInteraction.get()) interaction->ForceEndInteraction();
}

void PhysicsObject::SetHighlightEnabled(bool isEnabled)
{
    if (SceneObject* highlight = highlightObject.get()) highlight->SetActive(isEnabled);
    if (isEnabled) onPlayerHighlightBegin.Invoke();
    else onPlayerHighlightEnd.Invoke();
}

void PhysicsObject::SetTargetLocalScale(Vector3 localScale, bool forceOverride)
{
    if (localScale.x >= scalingMin && localScale.x <= scalingMax) targetLocalScale = localScale;
    if (forceOverride) transform().SetLocalScale(localScale);
}

void PhysicsObject::AddForce(Vector3 force, ForceMode mode)
{
    if (Rigidbody* body = myRigidbody.get()) body->AddForce(force, mode);
}

void PhysicsObject::AddTorque(Vector3 torque, ForceMode mode)
{
    if (Rigidbody* body = myRigidbody.get()) body->AddTorque(torque, mode);
}

bool PhysicsObject::IsFacingObject() const
{
    const Camera* camera = Camera::main();
    if (!camera) return true; // no view to face
    const Vector3 facing = interactionCheckFlipZ ? -transform().forward() : transform().forward();
    return Vector3::Angle(camera->transform().forward(), facing) <= maxInteractionAngle;
}

Vector3 PhysicsObject::GetCameraYAngle()
{
    const Camera* camera = Camera::main();
    return {0.0f, camera ? camera->transform().eulerAngles().y : 0.0f, 0.0f};
}

void PhysicsObject::DestroyPhysicsObject() { Destroy(sceneObject()); }

// ---- dissolve ------------------------------------------------------------------------------

std::vector<Renderer*> PhysicsObject::DissolvingRenderers() const
{
    std::vector<Renderer*> out;
    const SceneObject* highlight = highlightObject.get();
    for (Renderer* r : GetComponentsInChildren<Renderer>(true))
        if (!IsInHighlight(r->transform(), highlight)) out.push_back(r);
    return out;
}

void PhysicsObject::BeginDissolveIn(Shader* shader, Texture* texture)
{
    dissolveShader = shader;
    dissolveTexture = texture;
    inactive = true;
    if (Rigidbody* body = myRigidbody.get()) body->isKinematic = true;
    remembered_.clear();
    dissolveMaterials_.clear();
    for (Renderer* r : DissolvingRenderers()) {
        remembered_.push_back({r, r->sharedMaterials});
        std::vector<Material*> copies;
        for (const Ref<Material>& original : r->sharedMaterials) {
            std::unique_ptr<Material> copy = original ? original->Clone() : std::make_unique<Material>(Shader::Find("Lit"));
            if (shader) copy->SetShader(shader);
            copy->SetTexture(kDissolveTextureProperty, texture);
            copy->SetFloat(kDissolveAmountProperty, 1.0f);
            copies.push_back(copy.get());
            dissolveMaterials_.push_back(std::move(copy));
        }
        r->SetSharedMaterials(copies);
    }
}

void PhysicsObject::SetDissolveAmount(float amount)
{
    for (const auto& m : dissolveMaterials_) m->SetFloat(kDissolveAmountProperty, amount);
    if (!dissolveMaterials_.empty()) return;
    // The dissolve-away works on the renderers' own copies.
    for (Renderer* r : DissolvingRenderers())
        for (Material* m : r->materials())
            if (m->HasProperty(kDissolveAmountProperty)) m->SetFloat(kDissolveAmountProperty, amount);
}

void PhysicsObject::EndDissolveIn()
{
    inactive = false;
    // An object picked up meanwhile stays kinematic in the hand, and one resting as a trigger
    // would fall through the world without its kinematic body.
    const Collider* c = myCollider.get();
    if (Rigidbody* body = myRigidbody.get())
        if (!objectHeldByPlayer && !(c && c->isTrigger)) body->isKinematic = false;
    for (RememberedMaterials& entry : remembered_)
        if (Renderer* r = entry.renderer.get()) r->sharedMaterials = entry.materials;
    remembered_.clear();
    dissolveMaterials_.clear();
}

// ---- routines ------------------------------------------------------------------------------

Routine PhysicsObject::DissolveIn(Shader* shader, Texture* texture)
{
    return DissolveInRoutine(Ref<PhysicsObject>(this), shader, Ref<Texture>(texture));
}

Routine PhysicsObject::DissolveAndDestroyPhysicsObject() { return DissolveAndDestroy(Ref<PhysicsObject>(this)); }

Routine PhysicsObject::CompletePuzzleInteraction(bool canBeFurtherInteractedWith, bool canBeFurtherTapped)
{
    return CompleteInteraction(Ref<PhysicsObject>(this), canBeFurtherInteractedWith, canBeFurtherTapped);
}

Routine PhysicsObject::FailedPuzzleInteraction(bool canBeFurtherInteractedWith)
{
    return FailedInteraction(Ref<PhysicsObject>(this), canBeFurtherInteractedWith);
}

Routine PhysicsObject::ResetPuzzleInteraction(bool canBeFurtherInteractedWith)
{
    return ResetInteraction(Ref<PhysicsObject>(this), canBeFurtherInteractedWith);
}

Material* PhysicsObject::HighlightMaterial() const
{
    SceneObject* highlight = highlightObject.get();
    Renderer* renderer = highlight ? highlight->GetComponent<Renderer>() : nullptr;
    return renderer ? renderer->material() : nullptr;
}

Rigidbody* PhysicsObject::GetRigidbody() const { return myRigidbody.get(); }

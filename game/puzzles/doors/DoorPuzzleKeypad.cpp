#include "game/puzzles/doors/DoorPuzzleKeypad.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/data/ContentRules.h"
#include "engine/data/TypeRegistry.h"
#include "engine/gestures/GestureRecognizer.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "game/core/Constants.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextMesh.h"
#include "game/physics/PhysicsObject.h"

using namespace engine;

ENGINE_FIELDS(DoorPuzzleKeypad, PuzzleSolverDoor, keyCodeBox, keyCodeButtons, keyCodeHingeJoint, code,
              buttonPressedCurve, buttonPressedAnimationDuration, timeAfterCodeInputToDoorOpening, sound_buttonPressed,
              sound_wrongCodeInserted, sound_correctCodeInserted, sound_clearCode)
ENGINE_STATE(DoorPuzzleKeypad, correctCodeInput, stopActivating, isLookedAt, timeUntilDoorOpensTimer)

namespace {

// The label renderer of a key: the one that draws its text, else the first renderer below one
// of its children (the key's own renderer, or a sibling's, may be its cap).
Renderer* LabelOf(const SceneObject* key)
{
    if (!key) return nullptr;
    const Transform& t = key->transform();
    for (size_t i = 0; i < t.childCount(); ++i)
        if (const TextMesh* text = t.GetChild(i)->sceneObject()->GetComponentInChildren<TextMesh>(true))
            if (Renderer* r = text->GetComponent<Renderer>()) return r;
    for (size_t i = 0; i < t.childCount(); ++i)
        if (Renderer* r = t.GetChild(i)->sceneObject()->GetComponentInChildren<Renderer>(true)) return r;
    return nullptr;
}

// Whether object `index` of the plan has a renderer on a child or deeper.
bool PlanHasLabel(const PreparedScene& plan, size_t index)
{
    const TypeInfo* renderer = TypeRegistry::FindByName("Renderer");
    for (size_t o = index + 1; o < plan.objects.size(); ++o) {
        // Pre-order: the key's subtree ends at the first object whose ancestors miss the key.
        int32_t up = plan.objects[o].parent;
        while (up >= 0 && static_cast<size_t>(up) != index) up = plan.objects[static_cast<size_t>(up)].parent;
        if (up < 0) return false;
        const PlanObject& object = plan.objects[o];
        for (uint32_t c = object.firstComponent; c < object.firstComponent + object.componentCount; ++c)
            if (renderer && plan.components[c].type && plan.components[c].type->IsA(*renderer)) return true;
    }
    return false;
}

// The keys are found by their place in the list: a short list or a key without a label
// leaves keys that can never be pressed or never show a press.
const bool kRules = [] {
    ContentRules::RegisterInPlan("DoorPuzzleKeypad", [](const PreparedScene& plan, size_t component,
                                                        std::vector<ContentRules::Finding>& out) {
        const PlanComponent& c = plan.components[component];
        const nlohmann::json* keys = ContentRules::Field(c, "keyCodeButtons");
        const size_t count = keys && keys->is_array() ? keys->size() : 0;
        if (count != DoorPuzzleKeypad::kKeyCount) {
            out.push_back({true, "keyCodeButtons",
                           "lists " + std::to_string(count) + " keys; a keypad needs 12: the digits 0 to 9, confirm, clear"});
            return;
        }
        for (size_t k = 0; k < count; ++k) {
            const nlohmann::json& ref = (*keys)[k];
            const std::string at = "entry " + std::to_string(k);
            if (!ref.is_array() || ref.size() != 2 || !ref[0].is_number_integer()) {
                out.push_back({true, "keyCodeButtons", at + " names no key in this file"});
                continue;
            }
            const int64_t object = ref[0].get<int64_t>() + c.refBase;
            if (object < 0 || object >= static_cast<int64_t>(plan.objects.size()))
                out.push_back({true, "keyCodeButtons", at + " names no key in this file"});
            else if (!PlanHasLabel(plan, static_cast<size_t>(object)))
                out.push_back({true, "keyCodeButtons",
                               at + " (\"" + plan.objects[static_cast<size_t>(object)].name +
                                   "\") has no child with a renderer to show its label"});
        }
    });
    return true;
}();

} // namespace

void DoorPuzzleKeypad::SubscribeParts()
{
    PhysicsObject* box = keyCodeBox.get();
    Listen(box, &PhysicsObject::onPlayerInteractionBegin, &DoorPuzzleKeypad::BoxTouched);
    Listen(box, &PhysicsObject::onPlayerHighlightBegin, &DoorPuzzleKeypad::BoxHighlightBegin);
    Listen(box, &PhysicsObject::onPlayerHighlightEnd, &DoorPuzzleKeypad::BoxHighlightEnd);
}

void DoorPuzzleKeypad::Start()
{
    PuzzleSolverDoor::Start();
    // One material per label for the lock's life: the renderer's own copy, which every press
    // then recolours.
    for (int k = 0; k < kKeyCount; ++k) {
        Renderer* label = k < static_cast<int>(keyCodeButtons.size()) ? LabelOf(keyCodeButtons[k].get()) : nullptr;
        labels_[k] = label;
        if (label) label->material();
    }
}

int DoorPuzzleKeypad::KeyIndex(const SceneObject* object) const
{
    if (!object) return -1;
    const int n = std::min(static_cast<int>(keyCodeButtons.size()), kKeyCount);
    for (int k = 0; k < n; ++k)
        if (keyCodeButtons[k].get() == object) return k;
    return -1;
}

Material* DoorPuzzleKeypad::LabelMaterial(int key) const
{
    if (key < 0 || key >= kKeyCount) return nullptr;
    Renderer* label = labels_[key].get();
    return label ? label->material() : nullptr;
}

void DoorPuzzleKeypad::BoxTouched(GestureRecognizer* gesture)
{
    const Camera* camera = Camera::main();
    if (!gesture || !camera || correctCodeInput) return;
    const Vector2 touch = gesture->FirstTouchPosition();
    RaycastHit hit;
    // The camera's zoom zones and the door's portal stand in front of every lock and would take
    // the ray: they are volumes for the camera and the player, never keys.
    const int32_t mask = Physics::DefaultRaycastLayers & ~Constants::LAYERMASK_CAMERA_ZOOM_ZONE;
    if (!Physics::Raycast(camera->ScreenPointToRay({touch.x, touch.y, 0.0f}), hit, Physics::kInfinity, mask,
                          QueryTriggerInteraction::Ignore))
        return;
    if (const Collider* collider = hit.collider.get()) PressKey(KeyIndex(collider->sceneObject()));
}

void DoorPuzzleKeypad::PressKey(int key)
{
    if (correctCodeInput || key < 0 || key >= static_cast<int>(keyCodeButtons.size()) || key >= kKeyCount) return;
    if (!keyCodeButtons[key].get()) return;
    KeyPressed(key);
    // A new press of a key takes over from its earlier one.
    StopRoutine(travels_[key]);
    travels_[key] = StartRoutine(PressButton(&keyCodeButtons[key]->transform(), buttonPressedAnimationDuration,
                                             buttonPressedCurve, kButtonTravel));
    if (!LabelFollowsTravel() || !LabelMaterial(key)) return;
    // The label goes dark while the key is in.
    StopRoutine(fades_[key]);
    fades_[key] = StartRoutine(Animate(buttonPressedAnimationDuration, buttonPressedCurve, [this, key](float c) {
        const float v = Mathf::Clamp01((1.0f - c) * 5.0f);
        if (Material* m = LabelMaterial(key)) m->SetColor(kLabelColorProperty, Color(v, v, v, 1.0f));
    }));
}

void DoorPuzzleKeypad::FadeLabel(int key, Color from, Color to)
{
    if (key < 0 || key >= kKeyCount) return;
    StopRoutine(fades_[key]);
    if (!LabelMaterial(key)) return;
    fades_[key] = StartRoutine(Animate(buttonPressedAnimationDuration, AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 1.0f),
                                       [this, key, from, to](float s) {
                                           const float u = Mathf::Clamp01(s);
                                           if (Material* m = LabelMaterial(key))
                                               m->SetColor(kLabelColorProperty,
                                                           Color(from.r + (to.r - from.r) * u, from.g + (to.g - from.g) * u,
                                                                 from.b + (to.b - from.b) * u, from.a + (to.a - from.a) * u));
                                       }));
}

void DoorPuzzleKeypad::AcceptCode()
{
    StartComplete(keyCodeBox.get());
    PlayLockSound(sound_correctCodeInserted);
    correctCodeInput = true;
}

void DoorPuzzleKeypad::Update()
{
    PuzzleSolverDoor::Update();
    if (!stopActivating) StepHinge();
}

void DoorPuzzleKeypad::StepHinge()
{
    Transform* hinge = keyCodeHingeJoint.get();
    if (correctCodeInput) {
        // The swing away runs on a timer; the lock counts as solved from its first frame.
        timeUntilDoorOpensTimer += Time::deltaTime;
        const float share = timeAfterCodeInputToDoorOpening > 0.0f
                                ? timeUntilDoorOpensTimer / timeAfterCodeInputToDoorOpening
                                : 1.0f;
        if (hinge)
            hinge->SetLocalRotation(
                Quaternion::Lerp(hinge->localRotation(), Quaternion::Euler(kHingeX, kHingeY, kHingeUpright), share));
        puzzleSolved = true;
        if (share >= 1.0f) stopActivating = true;
        return;
    }
    if (hinge)
        hinge->SetLocalRotation(Quaternion::RotateTowards(hinge->localRotation(), Quaternion::Euler(kHingeX, kHingeY, HingeTilt()),
                                                          kHingeDegreesPerSecond * Time::deltaTime));
}

float DoorPuzzleKeypad::HingeTilt() const
{
    const PhysicsObject* box = keyCodeBox.get();
    const Camera* camera = Camera::main();
    if (!isLookedAt || !box || !camera) return kHingeUpright;
    const Transform& t = box->transform();
    const Vector3 toCamera = (camera->transform().position() - t.position()).normalized();
    return Mathf::Clamp(-Vector3::SignedAngle(toCamera, t.up(), t.right()), 0.0f, kHingeUpright);
}

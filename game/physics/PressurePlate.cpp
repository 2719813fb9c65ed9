#include "game/physics/PressurePlate.h"

#include <cmath>

#include "engine/audio/AudioService.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/data/TypeRegistry.h"
#include "engine/math/Mathf.h"
#include "engine/platform/Application.h"
#include "engine/query/WalkQueries.h"
#include "engine/scene/Instantiate.h"
#include "engine/scene/SceneManager.h"
#include "game/physics/PhysicsObject.h"

using namespace engine;

ENGINE_FIELDS(PressurePlate, engine::Component, timerDuration, successParticlesTemplate, pressureButtonIndicator,
              pressureButtonIndicatorVolume, _startPosition, _endPosition, pressurePlateButton, activateSound,
              deactivateSound)
ENGINE_STATE(PressurePlate, progressBarPercentage, puzzleSolved, isActive, deactivations, physicsObject)

namespace {

const bool kQueries = [] {
    // "plate.<name>.active": whether the plate of that name is pressed now.
    WalkQueries::Register("plate.", [](std::string_view rest, std::string_view) {
        constexpr std::string_view kActive = ".active";
        if (rest.size() <= kActive.size() || rest.substr(rest.size() - kActive.size()) != kActive)
            return QueryResult::Fail("plate." + std::string(rest) + " needs plate.<name>.active");
        const std::string_view name = rest.substr(0, rest.size() - kActive.size());
        for (PressurePlate* p : FindObjectsOfType<PressurePlate>(true))
            if (p->sceneObject()->name == name) return QueryResult::Of(WalkValue::Bool(p->GetIsActive()));
        return QueryResult::Fail("no pressure plate named \"" + std::string(name) + "\"");
    });
    return true;
}();

// The plate's routines run on the plate itself, so they end with it.
Routine ProgressAnimation(PressurePlate* plate, float target)
{
    for (float t = 0.0f; t <= 1.0f;) {
        t += Time::deltaTime;
        plate->SetProgress(Mathf::SmoothStep(plate->progressBarPercentage, target, std::min(t, 1.0f)));
        co_await NextFrame();
    }
}

Routine PlateTimer(PressurePlate* plate, float duration)
{
    // A plate with no time to wait lets go at once, rather than dividing by a zero duration.
    if (duration <= 0.0f) {
        plate->DeactivatePlate();
        co_return;
    }
    for (float remaining = duration;;) {
        if (remaining < 0.0f) {
            plate->DeactivatePlate();
            co_return;
        }
        remaining -= Time::deltaTime;
        plate->SetProgress(Mathf::Clamp01(remaining / duration));
        co_await NextFrame();
    }
}

} // namespace

void PressurePlate::Start()
{
    if (Renderer* r = pressureButtonIndicator.get()) material = r->material();
    if (Renderer* r = pressureButtonIndicatorVolume.get()) materialVolume = r->material();
    physicsObject = GetComponent<PhysicsObject>();
    PhysicsObject* o = physicsObject.get();
    if (!o) {
        Log::Warning("PressurePlate on \"", sceneObject()->name, "\": no PhysicsObject on the plate; nothing can press it");
        return;
    }
    o->onPlayerTriggerEnter.Add(this, &PressurePlate::PlayerEnter);
    o->onPlayerTriggerExit.Add(this, &PressurePlate::PlayerExit);
    o->onObjectTriggerEnter.Add(this, &PressurePlate::ObjectEnter);
    o->onObjectTriggerExit.Add(this, &PressurePlate::ObjectExit);
    subscribed_ = true;
    SetProgress(progressBarPercentage);
}

void PressurePlate::OnDestroy()
{
    PhysicsObject* o = physicsObject.get();
    if (!subscribed_ || !o) return;
    o->onPlayerTriggerEnter.Remove(this, &PressurePlate::PlayerEnter);
    o->onPlayerTriggerExit.Remove(this, &PressurePlate::PlayerExit);
    o->onObjectTriggerEnter.Remove(this, &PressurePlate::ObjectEnter);
    o->onObjectTriggerExit.Remove(this, &PressurePlate::ObjectExit);
}

void PressurePlate::Update()
{
    Transform* button = pressurePlateButton.get();
    const Transform* rest = (isActive ? _endPosition : _startPosition).get();
    if (!button || !rest) return;
    button->SetLocalPosition(Vector3::MoveTowards(button->localPosition(), rest->localPosition(), kButtonSpeed * Time::deltaTime));
}

void PressurePlate::PlaySoundGroup(const std::string& group)
{
    if (group.empty() || group == kNoSound) return;
    AudioService::PlaySound3DAtPosition(group, transform().position(), 1.0f);
}

void PressurePlate::ActivatePlate()
{
    PlaySoundGroup(activateSound);
    StopTimer();
    isActive = true;
    StartProgressBarAnimation(1.0f);
    if (successParticlesTemplate)
        if (SceneObject* burst = Instantiate(successParticlesTemplate, transform().position(), transform().rotation()))
            Destroy(burst, particlesTime);
}

void PressurePlate::DeactivatePlate()
{
    PlaySoundGroup(deactivateSound);
    StartProgressBarAnimation(0.0f);
    isActive = false;
    ++deactivations;
}

void PressurePlate::SetPuzzleSolved(bool solved)
{
    puzzleSolved = solved;
    if (Renderer* volume = pressureButtonIndicatorVolume.get()) volume->SetEnabled(false);
    StartProgressBarAnimation(1.0f);
}

void PressurePlate::StartPlateTimer()
{
    StopTimer();
    if (timerDuration < 0.0f) return; // stays active
    // The drain owns the bar from here; a fill still running would fight it.
    StopRoutine(progressBarAnimationRoutine);
    progressBarAnimationRoutine = {};
    const float duration = timerDuration * (Application::testsRunning ? 2.0f : 1.0f);
    timerRoutine = StartRoutine(PlateTimer(this, duration));
}

void PressurePlate::StopTimer()
{
    StopRoutine(timerRoutine);
    timerRoutine = {};
}

void PressurePlate::StartProgressBarAnimation(float targetProgress)
{
    StopRoutine(progressBarAnimationRoutine);
    progressBarAnimationRoutine = StartRoutine(ProgressAnimation(this, targetProgress));
}

int PressurePlate::GetAmountCollidersInsideTrigger()
{
    PhysicsObject* o = physicsObject ? physicsObject.get() : GetComponent<PhysicsObject>();
    return o ? o->GetAmountCollidersInsideTrigger() : 0;
}

void PressurePlate::SetProgress(float value)
{
    progressBarPercentage = value;
    for (const Ref<Material>& m : {material, materialVolume})
        if (Material* mat = m.get()) mat->SetFloat(kPressureProperty, value);
}

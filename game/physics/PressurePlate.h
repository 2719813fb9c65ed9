#pragma once
// A floor plate the player's avatar or a physics object presses by standing on it: a trigger
// volume (its physics object) with a button that sinks while active, two indicators that glow
// with a progress value, sounds and a burst of particles. Its puzzle solver decides what a
// contact does; the plate only re-raises the contacts and carries out the solver's calls.

#include <string>

#include "engine/core/Callbacks.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/Transform.h"
#include "engine/data/ObjectTemplate.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"

class PhysicsObject;
class PlayerAvatar;

class PressurePlate : public engine::Component {
public:
    static constexpr float particlesTime = 3.0f;     // seconds the success burst lives
    static constexpr float kButtonSpeed = 0.1f;      // metres per second
    static constexpr const char* kPressureProperty = "_pressure";
    static constexpr const char* kNoSound = "[None]";

    // ---- Settings, from the scene data ----
    // Seconds an active plate stays active after the player steps off, in the timed mode; a
    // negative value keeps it active.
    float timerDuration = 0.0f;
    engine::Ref<engine::ObjectTemplate> successParticlesTemplate;
    engine::Ref<engine::Renderer> pressureButtonIndicator;
    engine::Ref<engine::Renderer> pressureButtonIndicatorVolume;
    engine::Ref<engine::Transform> _startPosition;
    engine::Ref<engine::Transform> _endPosition;
    engine::Ref<engine::Transform> pressurePlateButton;
    std::string activateSound = kNoSound;
    std::string deactivateSound = kNoSound;

    // ---- Run-time state ----
    float progressBarPercentage = 0.0f;
    bool puzzleSolved = false;
    bool isActive = false;
    // How often the plate has let go, for walkthroughs that check a contact ends it only once.
    int deactivations = 0;
    // The indicators' own copies (plates never share a material).
    engine::Ref<engine::Material> material;
    engine::Ref<engine::Material> materialVolume;
    engine::Ref<PhysicsObject> physicsObject;
    engine::RoutineHandle timerRoutine;
    engine::RoutineHandle progressBarAnimationRoutine;

    // ---- Events, each a contact of the plate's physics object with the plate in front ----
    engine::Callbacks<PressurePlate*, PlayerAvatar*> onPlayerTriggerEnter;
    engine::Callbacks<PressurePlate*, PlayerAvatar*> onPlayerTriggerExit;
    engine::Callbacks<PressurePlate*, PhysicsObject*> onObjectTriggerEnter;
    engine::Callbacks<PressurePlate*, PhysicsObject*> onObjectTriggerExit;

    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void ActivatePlate();
    void DeactivatePlate();
    void SetPuzzleSolved(bool solved);
    void StartPlateTimer();
    void StopTimer();
    void StartProgressBarAnimation(float targetProgress);
    bool GetIsActive() const { return isActive; }
    int GetAmountCollidersInsideTrigger();

    // Writes the value to both indicators.
    void SetProgress(float value);

private:
    void PlaySoundGroup(const std::string& group);
    void PlayerEnter(PlayerAvatar* avatar) { onPlayerTriggerEnter.Invoke(this, avatar); }
    void PlayerExit(PlayerAvatar* avatar) { onPlayerTriggerExit.Invoke(this, avatar); }
    void ObjectEnter(PhysicsObject* object) { onObjectTriggerEnter.Invoke(this, object); }
    void ObjectExit(PhysicsObject* object) { onObjectTriggerExit.Invoke(this, object); }
    bool subscribed_ = false;
};

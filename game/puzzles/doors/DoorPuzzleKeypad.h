#pragma once
// What both twelve-key keypads share: the box that takes the touches, the keys found under the
// touch, each key's travel and its label's own material, and the hinge that tilts the box
// towards a player who looks at it and swings it away once the code is in.

#include <array>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/math/AnimationCurve.h"
#include "engine/math/Color.h"
#include "game/puzzles/PuzzleSolverDoor.h"

namespace engine {
class Material;
class Renderer;
class SceneObject;
class Transform;
} // namespace engine

class DoorPuzzleKeypad : public PuzzleSolverDoor {
public:
    // Keys 0 to 9 are the digits, then confirm and clear.
    static constexpr int kDigitKeys = 10;
    static constexpr int kConfirmKey = 10;
    static constexpr int kClearKey = 11;
    static constexpr int kKeyCount = 12;
    // Where the hinge aims the box; its last angle is the tilt, 90° being upright.
    static constexpr float kHingeX = 0.0f, kHingeY = 90.0f, kHingeUpright = 90.0f;
    static constexpr float kHingeDegreesPerSecond = 50.0f;
    // The label colour property of the key labels' material.
    static constexpr const char* kLabelColorProperty = "_BaseColor";

    // ---- From the scene data ----
    engine::Ref<PhysicsObject> keyCodeBox;
    std::vector<engine::Ref<engine::SceneObject>> keyCodeButtons;
    engine::Ref<engine::Transform> keyCodeHingeJoint;
    std::string code = "5809";
    // In quickly, back slowly.
    engine::AnimationCurve buttonPressedCurve{{0.0f, 0.0f, 0.0f, 0.0f}, {0.3f, 1.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f, 0.0f}};
    float buttonPressedAnimationDuration = 0.5f;
    float timeAfterCodeInputToDoorOpening = 2.0f;
    std::string sound_buttonPressed = kNoSound;
    std::string sound_wrongCodeInserted = kNoSound;
    std::string sound_correctCodeInserted = kNoSound;
    std::string sound_clearCode = kNoSound;

    // ---- Run-time state ----
    bool correctCodeInput = false;
    bool stopActivating = false;
    bool isLookedAt = false;
    float timeUntilDoorOpensTimer = 0.0f;

    void Start() override;
    void Update() override;

    // The touch handlers of the box.
    void BoxTouched(engine::GestureRecognizer* gesture);
    void BoxHighlightBegin() { isLookedAt = true; }
    void BoxHighlightEnd() { isLookedAt = false; }

    // A press of key `key` (see the key numbers above); nothing for a key the keypad lacks,
    // and nothing once the code is in.
    void PressKey(int key);
    // The key that `object` is, or -1.
    int KeyIndex(const engine::SceneObject* object) const;
    // The material a key's label shows, the label renderer's own copy made at the first frame;
    // null for a key without a label.
    engine::Material* LabelMaterial(int key) const;

protected:
    void SubscribeParts() override;
    // What a key does to the entry; called for a present key before its travel starts.
    virtual void KeyPressed(int key) = 0;
    // Whether a press also darkens the key's label while the key is in.
    virtual bool LabelFollowsTravel() const = 0;
    // The accepted code: the box's success feedback and sound; the hinge swings away from now on.
    void AcceptCode();
    // Fades a key's label from one colour to the other over the press time, stopping its
    // earlier fade.
    void FadeLabel(int key, engine::Color from, engine::Color to);

private:
    void StepHinge();
    // The tilt the hinge aims at before the code is in: upright, or towards the player who
    // looks at the box.
    float HingeTilt() const;

    std::array<engine::Ref<engine::Renderer>, kKeyCount> labels_{};
    std::array<engine::RoutineHandle, kKeyCount> travels_{};
    std::array<engine::RoutineHandle, kKeyCount> fades_{};
};

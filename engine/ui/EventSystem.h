#pragma once
// Routes touches and the mouse to the UI each frame, right after Input: hit-tests the raycast
// targets top-down, then sends enter/exit, down/up, click and drag events to the widgets. It
// also answers PointerRouting::isOverUi for the gesture recognisers, and carries out scripted
// clicks on a named object exactly as a pointer press and release there would.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/math/Vector2.h"
#include "engine/ui/PointerEvents.h"

namespace engine {

class SceneObject;
class Component;

class EventSystem {
public:
    static constexpr int kMousePointer = -1;
    static constexpr int kScriptPointer = -2;

    // Pixels a pressed pointer must move before it counts as a drag.
    static inline float dragThreshold = 10.0f;

    // Frame step 1: this frame's touches, mouse and queued clicks.
    static void Process();

    // For the walkthrough's `click <path>`: checks that the object exists, is active, carries a
    // Button, Toggle, Dropdown or Slider that is interactable and that a pointer at its centre
    // would reach it; then clicks it in the next frame. False with the reason otherwise.
    static bool QueueClick(std::string_view objectPath, std::string& why);
    static bool CanClick(SceneObject& object, std::string& why);

    // Pointer events sent directly (tests, scripted clicks): press and release at a point.
    static void PointerDown(int pointerId, Vector2 position);
    static void PointerMove(int pointerId, Vector2 position);
    static void PointerUp(int pointerId, Vector2 position);

    // The first component at or above `object` that wants `kind`, and its object.
    static IPointerHandler* FindHandler(SceneObject* object, uint32_t kind, SceneObject** handlerObject = nullptr);

    static bool IsPointerOverUi(Vector2 screenPosition);
    static void Reset();

private:
    struct Pointer {
        PointerEventData data;
        Ref<SceneObject> hovered; // the object that got the enter event
        Ref<SceneObject> clickTarget;
        bool pressed = false;
        bool eligibleForClick = false;
    };
    static void Hover(Pointer& p, SceneObject* hit);
    // A pressed pointer moved to `position` and what it is over now; null when not pressed.
    static Pointer* MovePressed(int id, Vector2 position);
    static inline std::map<int, Pointer> pointers_;
    static inline std::vector<Ref<SceneObject>> queuedClicks_;
};

} // namespace engine

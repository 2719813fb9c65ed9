#pragma once
// What the UI's event system tells widgets about a pointer (a touch, the mouse or a scripted
// click), and the interface a component implements to hear it. Events bubble from the object
// that was hit up through its parents to the first component that wants that kind of event.

#include <cstdint>

#include "engine/core/Ref.h"
#include "engine/math/Vector2.h"

namespace engine {

class SceneObject;

enum PointerEventKind : uint32_t {
    kPointerEnter = 1u << 0,
    kPointerExit = 1u << 1,
    kPointerDown = 1u << 2,
    kPointerUp = 1u << 3,
    kPointerClick = 1u << 4,
    kPointerBeginDrag = 1u << 5,
    kPointerDrag = 1u << 6,
    kPointerEndDrag = 1u << 7,
};

struct PointerEventData {
    int pointerId = 0;             // touch finger id; -1 the mouse; -2 scripted clicks
    Vector2 position;              // screen pixels, origin bottom left
    Vector2 delta;                 // since the last event of this pointer
    Vector2 pressPosition;         // where the pointer went down
    bool dragging = false;
    Ref<SceneObject> pointerCurrentRaycast; // what the pointer is over now (none when nothing)
    Ref<SceneObject> pointerPress;          // the object that took the press
    Ref<SceneObject> pointerDrag;           // the object that takes drags
};

// Implemented by widgets beside Component. `pointerEvents()` says which kinds it wants, so a
// label inside a button lets the press bubble on to the button.
class IPointerHandler {
public:
    virtual ~IPointerHandler() = default;
    virtual uint32_t pointerEvents() const = 0;
    virtual void OnPointerEnter(PointerEventData&) {}
    virtual void OnPointerExit(PointerEventData&) {}
    virtual void OnPointerDown(PointerEventData&) {}
    virtual void OnPointerUp(PointerEventData&) {}
    virtual void OnPointerClick(PointerEventData&) {}
    virtual void OnBeginDrag(PointerEventData&) {}
    virtual void OnDrag(PointerEventData&) {}
    virtual void OnEndDrag(PointerEventData&) {}
};

} // namespace engine

#include "engine/ui/EventSystem.h"

#include <sstream>

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/data/FieldAccess.h"
#include "engine/input/Input.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiTree.h"

namespace engine {

namespace {

std::string Quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

// Calls one handler method on the first component at or above `object` that wants it.
template <class F>
void Send(SceneObject* object, uint32_t kind, F&& call)
{
    if (IPointerHandler* h = EventSystem::FindHandler(object, kind)) call(*h);
}

} // namespace

IPointerHandler* EventSystem::FindHandler(SceneObject* object, uint32_t kind, SceneObject** handlerObject)
{
    for (SceneObject* o = object; o;) {
        for (size_t i = 0; i < o->componentCount(); ++i) {
            Component* c = o->componentAt(i);
            if (!c->isActiveAndEnabled()) continue;
            if (auto* h = dynamic_cast<IPointerHandler*>(c); h && (h->pointerEvents() & kind)) {
                if (handlerObject) *handlerObject = o;
                return h;
            }
        }
        Transform* parent = o->transform().parent();
        o = parent ? parent->sceneObject() : nullptr;
    }
    if (handlerObject) *handlerObject = nullptr;
    return nullptr;
}

void EventSystem::Hover(Pointer& p, SceneObject* hit)
{
    SceneObject* target = nullptr;
    FindHandler(hit, kPointerEnter, &target);
    if (p.hovered.get() == target) return;
    if (SceneObject* old = p.hovered.get()) Send(old, kPointerExit, [&](IPointerHandler& h) { h.OnPointerExit(p.data); });
    p.hovered = target;
    if (target) Send(target, kPointerEnter, [&](IPointerHandler& h) { h.OnPointerEnter(p.data); });
}

void EventSystem::PointerDown(int id, Vector2 position)
{
    Pointer& p = pointers_[id];
    if (p.pressed) PointerUp(id, p.data.position); // a lost release: finish the old press first
    SceneObject* hit = UiTree::Raycast(position);
    p.data.pointerId = id;
    p.data.position = p.data.pressPosition = position;
    p.data.delta = {0.0f, 0.0f};
    p.data.dragging = false;
    p.data.pointerCurrentRaycast = hit;
    Hover(p, hit);

    SceneObject* downObject = nullptr;
    SceneObject* clickObject = nullptr;
    SceneObject* dragObject = nullptr;
    IPointerHandler* down = FindHandler(hit, kPointerDown, &downObject);
    FindHandler(hit, kPointerClick, &clickObject);
    FindHandler(hit, kPointerDrag, &dragObject);
    p.data.pointerPress = downObject ? downObject : clickObject;
    p.data.pointerDrag = dragObject;
    p.clickTarget = clickObject;
    p.pressed = true;
    p.eligibleForClick = true;
    if (down) down->OnPointerDown(p.data);
}

EventSystem::Pointer* EventSystem::MovePressed(int id, Vector2 position)
{
    auto it = pointers_.find(id);
    if (it == pointers_.end() || !it->second.pressed) return nullptr;
    Pointer& p = it->second;
    p.data.delta = position - p.data.position;
    p.data.position = position;
    p.data.pointerCurrentRaycast = UiTree::Raycast(position);
    return &p;
}

void EventSystem::PointerMove(int id, Vector2 position)
{
    Pointer* pressed = MovePressed(id, position);
    if (!pressed) return;
    Pointer& p = *pressed;
    Hover(p, p.data.pointerCurrentRaycast.get());
    SceneObject* drag = p.data.pointerDrag.get();
    if (!drag) return;
    if (!p.data.dragging && Vector2::Distance(position, p.data.pressPosition) >= dragThreshold) {
        p.data.dragging = true;
        if (drag != p.data.pointerPress.get()) p.eligibleForClick = false; // the drag took the press over
        Send(drag, kPointerBeginDrag, [&](IPointerHandler& h) { h.OnBeginDrag(p.data); });
    }
    if (p.data.dragging && p.data.delta != Vector2{0.0f, 0.0f})
        Send(drag, kPointerDrag, [&](IPointerHandler& h) { h.OnDrag(p.data); });
}

void EventSystem::PointerUp(int id, Vector2 position)
{
    Pointer* pressed = MovePressed(id, position);
    if (!pressed) return;
    Pointer& p = *pressed;
    SceneObject* hit = p.data.pointerCurrentRaycast.get();
    p.pressed = false;

    Send(p.data.pointerPress.get(), kPointerUp, [&](IPointerHandler& h) { h.OnPointerUp(p.data); });
    SceneObject* clickNow = nullptr;
    FindHandler(hit, kPointerClick, &clickNow);
    if (p.eligibleForClick && clickNow && clickNow == p.clickTarget.get())
        Send(clickNow, kPointerClick, [&](IPointerHandler& h) { h.OnPointerClick(p.data); });
    if (p.data.dragging)
        Send(p.data.pointerDrag.get(), kPointerEndDrag, [&](IPointerHandler& h) { h.OnEndDrag(p.data); });
    p.data.dragging = false;
    p.data.pointerPress.Reset();
    p.data.pointerDrag.Reset();
    p.clickTarget.Reset();
    if (id != kMousePointer) { // a finger leaves the screen; the mouse stays where it is
        Hover(p, nullptr);
        pointers_.erase(id);
    }
}

void EventSystem::Process()
{
    bool touchBegan = false;
    for (const Touch& t : Input::touches()) {
        switch (t.phase) {
        case TouchPhase::Began:
            touchBegan = true;
            PointerDown(t.fingerId, t.position);
            break;
        case TouchPhase::Moved:
        case TouchPhase::Stationary: PointerMove(t.fingerId, t.position); break;
        case TouchPhase::Ended:
        case TouchPhase::Canceled: PointerUp(t.fingerId, t.position); break;
        }
    }

    const Vector3 m = Input::mousePosition();
    const Vector2 mouse{m.x, m.y};
    // Touch screens often echo a touch as a mouse press in the same frame; one press is one click.
    if (Input::GetMouseButtonDown(0) && !touchBegan) PointerDown(kMousePointer, mouse);
    else if (Input::GetMouseButton(0)) PointerMove(kMousePointer, mouse);
    if (Input::GetMouseButtonUp(0)) PointerUp(kMousePointer, mouse);
    if (!Input::GetMouseButton(0)) {
        Pointer& p = pointers_[kMousePointer];
        p.data.pointerId = kMousePointer;
        p.data.position = mouse;
        Hover(p, UiTree::Raycast(mouse));
    }

    const std::vector<Ref<SceneObject>> clicks = std::move(queuedClicks_);
    queuedClicks_.clear();
    for (const Ref<SceneObject>& r : clicks) {
        SceneObject* o = r.get();
        std::string why;
        if (!o) {
            Log::Error("click: the object went away before its click");
            continue;
        }
        if (!CanClick(*o, why)) {
            Log::Error("click ", Quoted(ObjectPath(*o)), ": ", why);
            continue;
        }
        const Vector2 centre = o->GetComponent<RectTransform>()->screenRect().center();
        PointerDown(kScriptPointer, centre);
        PointerUp(kScriptPointer, centre);
    }
}

bool EventSystem::CanClick(SceneObject& object, std::string& why)
{
    const std::string path = Quoted(ObjectPath(object));
    if (!object.activeInHierarchy()) {
        why = "object " + path + " is inactive";
        return false;
    }
    Selectable* s = object.GetComponent<Selectable>();
    if (!s) {
        why = "object " + path + " has no Button, Toggle, Dropdown or Slider";
        return false;
    }
    if (!s->enabled()) {
        why = "the " + s->typeName() + " on " + path + " is disabled";
        return false;
    }
    if (!s->IsInteractable()) {
        why = "the " + s->typeName() + " on " + path + " is not interactable";
        return false;
    }
    auto* rt = object.GetComponent<RectTransform>();
    const Vector2 centre = rt ? rt->screenRect().center() : Vector2{};
    SceneObject* hit = UiTree::Raycast(centre);
    SceneObject* reached = nullptr;
    FindHandler(hit, kPointerDown | kPointerClick, &reached);
    if (reached != &object) {
        std::ostringstream at;
        at << "(" << centre.x << ", " << centre.y << ")";
        why = !hit ? "a pointer at the centre of " + path + " " + at.str() + " hits no raycast target"
                   : path + " is covered at its centre " + at.str() + " by " + Quoted(ObjectPath(*hit));
        return false;
    }
    return true;
}

bool EventSystem::QueueClick(std::string_view objectPath, std::string& why)
{
    SceneObject* o = FindIncludingInactive(objectPath);
    if (!o) {
        why = "no object " + Quoted(objectPath);
        return false;
    }
    if (!CanClick(*o, why)) return false;
    queuedClicks_.push_back(o);
    return true;
}

bool EventSystem::IsPointerOverUi(Vector2 screenPosition) { return UiTree::Raycast(screenPosition) != nullptr; }

void EventSystem::Reset()
{
    pointers_.clear();
    queuedClicks_.clear();
}
ENGINE_PROCESS_STATE("EventSystem", Systems, &EventSystem::Reset)

} // namespace engine

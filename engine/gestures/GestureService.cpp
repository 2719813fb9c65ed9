#include "engine/gestures/GestureService.h"

#include <algorithm>

#include "engine/core/EngineSystem.h"
#include "engine/core/ProcessState.h"
#include "engine/core/Time.h"
#include "engine/gestures/ScaleGestureRecognizer.h"
#include "engine/input/Input.h"
#include "engine/input/PointerRouting.h"

namespace engine {

namespace {

class GestureSystem : public EngineSystem {
public:
    Slot slot() const override { return Slot::Gestures; }
    void AfterInput() override { GestureService::Update(); }
    void Shutdown() override { GestureService::Clear(); }
};

GestureSystem& System()
{
    static GestureSystem s;
    return s;
}

bool Contains(const std::vector<int>& v, int id) { return std::find(v.begin(), v.end(), id) != v.end(); }

} // namespace

void GestureService::AddRecognizer(std::shared_ptr<GestureRecognizer> recognizer)
{
    if (!recognizer) return;
    EngineSystem::Add(&System());
    if (std::any_of(recognizers_.begin(), recognizers_.end(), [&](const auto& r) { return r == recognizer; })) return;
    recognizers_.push_back(std::move(recognizer));
}

void GestureService::RemoveRecognizer(const GestureRecognizer* recognizer)
{
    auto it = std::find_if(recognizers_.begin(), recognizers_.end(), [&](const auto& r) { return r.get() == recognizer; });
    if (it == recognizers_.end()) return;
    (*it)->Reset();
    recognizers_.erase(it);
}

bool GestureService::CanStart(const GestureRecognizer* recognizer)
{
    if (!recognizer || recognizer->allowSimultaneousExecutionWithAllGestures) return true;
    return std::none_of(recognizers_.begin(), recognizers_.end(), [&](const auto& r) {
        return r.get() != recognizer && r->isRunning() && !r->allowSimultaneousExecutionWithAllGestures;
    });
}

void GestureService::Update()
{
    clock_ += Time::unscaledDeltaTime;

    std::vector<GestureFrameTouch> frame;
    for (const Touch& t : Input::touches()) {
        const bool began = t.phase == TouchPhase::Began;
        const bool lifted = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
        if (began && PointerRouting::IsOverUi(t.position) && !Contains(uiTouches_, t.fingerId)) uiTouches_.push_back(t.fingerId);
        if (Contains(uiTouches_, t.fingerId)) {
            if (lifted) std::erase(uiTouches_, t.fingerId);
            continue;
        }
        frame.push_back(GestureFrameTouch{t.fingerId, t.position, began, lifted});
    }
    // A touch Input no longer has (a reset) cannot lift later: forget it.
    std::erase_if(uiTouches_, [](int id) {
        return std::none_of(Input::touches().begin(), Input::touches().end(), [&](const Touch& t) { return t.fingerId == id; });
    });

    // The wheel pinches only where the mouse plays the finger, and not over the UI.
    const Vector2 pointer{Input::mousePosition().x, Input::mousePosition().y};
    const float notches = Input::mouseAsTouch && !PointerRouting::IsOverUi(pointer) ? Input::mouseScrollDelta().y : 0.0f;

    // Taps first, so a tap's end reaches its listeners before a long press on the same touch
    // ends; otherwise in the order of registration.
    std::vector<std::shared_ptr<GestureRecognizer>> order(recognizers_);
    std::stable_partition(order.begin(), order.end(), [](const auto& r) { return r->evaluatesFirst(); });
    auto registered = [](const std::shared_ptr<GestureRecognizer>& r) {
        return std::find(recognizers_.begin(), recognizers_.end(), r) != recognizers_.end();
    };
    for (const auto& r : order) {
        if (!registered(r)) continue; // removed by an earlier listener this frame
        auto* scale = dynamic_cast<ScaleGestureRecognizer*>(r.get());
        if (scale && scale->scrollDriven()) scale->ProcessScroll(notches, pointer, clock_);
        if (scale && scale->scrollDriven()) continue;
        r->Process(frame, clock_);
        if (scale && notches != 0.0f && registered(r)) scale->ProcessScroll(notches, pointer, clock_);
    }
}

void GestureService::Clear()
{
    for (const auto& r : recognizers_) r->Reset();
    recognizers_.clear();
    uiTouches_.clear();
    clock_ = 0.0;
}
ENGINE_PROCESS_STATE("GestureService", Systems, &GestureService::Clear)

} // namespace engine

#include "engine/core/Routine.h"

#include <exception>

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {

namespace {
enum Phase : int { kFrame = 0, kFixed = 1, kEnd = 2 };

int PhaseOf(WaitKind k)
{
    switch (k) {
    case WaitKind::FixedStep: return kFixed;
    case WaitKind::EndOfFrame: return kEnd;
    default: return kFrame;
    }
}
} // namespace

bool RoutineHandle::IsRunning() const { return RoutineScheduler::Instance().IsRunning(*this); }

RoutineScheduler& RoutineScheduler::Instance()
{
    static RoutineScheduler scheduler;
    return scheduler;
}

bool Routine::WaitAwaiter::await_ready()
{
    if (state && state->stopped) return false; // suspend, so the scheduler can end it here
    switch (kind) {
    case WaitKind::Until: return !predicate || predicate();
    case WaitKind::While: return !predicate || !predicate();
    case WaitKind::Routine: return !awaited.IsRunning();
    default: return false;
    }
}

void Routine::WaitAwaiter::await_suspend(std::coroutine_handle<>)
{
    RoutineScheduler& sched = RoutineScheduler::Instance();
    state->kind = kind;
    state->waitFrame = Time::frameCount;
    state->waitSeq = sched.NextSeq();
    state->wakeTime = Time::time + seconds;
    state->predicate = std::move(predicate);
    state->awaited = awaited;
    state->awaitedNested = nested;
    if (kind == WaitKind::Routine)
        if (RoutineState* target = sched.Find(awaited)) target->waiters.push_back(sched.HandleOf(*state));
}

void Routine::promise_type::unhandled_exception() noexcept
{
    std::string what = "unknown exception";
    try {
        throw;
    } catch (const std::exception& e) {
        what = e.what();
    } catch (...) {
    }
    std::string owner = "no owner";
    if (state && state->owner) owner = state->owner->typeName() + " on \"" + state->owner->name() + "\"";
    Log::Error("routine of ", owner, " ended by an exception: ", what);
}

Routine::WaitAwaiter Routine::promise_type::await_transform(Routine&& nested)
{
    Component* owner = state && state->owner ? state->owner.get() : nullptr;
    RoutineHandle h = RoutineScheduler::Instance().Start(std::move(nested), owner);
    return {state, WaitKind::Routine, 0.0f, {}, h, true};
}

RoutineState* RoutineScheduler::Find(RoutineHandle h) const
{
    if (h.generation == 0 || h.slot >= slots_.size()) return nullptr;
    const Slot& slot = slots_[h.slot];
    if (slot.generation != h.generation || !slot.state) return nullptr;
    return slot.state.get();
}

bool RoutineScheduler::IsRunning(RoutineHandle h) const
{
    const RoutineState* s = Find(h);
    return s && !s->stopped && !s->finished;
}

RoutineHandle RoutineScheduler::Start(Routine routine, Component* owner)
{
    Routine::Handle h = routine.Release();
    if (!h) return {};
    uint32_t slot;
    if (!freeSlots_.empty()) {
        slot = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        slot = static_cast<uint32_t>(slots_.size());
        slots_.push_back({});
    }
    auto state = std::make_unique<RoutineState>();
    state->handle = h;
    state->slot = slot;
    if (owner) {
        state->owner = Ref<Component>(owner);
        state->hasOwner = true;
    }
    h.promise().state = state.get();
    RoutineState& s = *state;
    slots_[slot].state = std::move(state);
    const RoutineHandle handle{slot, slots_[slot].generation};
    order_.push_back(handle);
    ++running_;
    Resume(s);
    return handle;
}

void RoutineScheduler::Resume(RoutineState& s)
{
    if (s.hasOwner && !s.owner) {
        s.stopped = true;
        Release(s);
        return;
    }
    s.kind = WaitKind::None;
    s.predicate = nullptr;
    s.running = true;
    s.handle.resume();
    s.running = false;
    if (s.handle.done()) {
        s.finished = true;
        std::vector<RoutineHandle> waiters = std::move(s.waiters);
        Release(s);
        // A routine that awaited this one goes on in the same frame, as soon as it ends.
        for (RoutineHandle w : waiters) {
            RoutineState* ws = Find(w);
            if (ws && !ws->running && !ws->stopped && ws->kind == WaitKind::Routine) Resume(*ws);
        }
    } else if (s.stopped) {
        Release(s);
    }
}

void RoutineScheduler::Release(RoutineState& s)
{
    const uint32_t slot = s.slot;
    Routine::Handle h = std::exchange(s.handle, {});
    if (h) h.destroy(); // runs the frame's destructors; may stop or start other routines
    Slot& entry = slots_[slot];
    entry.state.reset();
    if (++entry.generation == 0) entry.generation = 1;
    freeSlots_.push_back(slot);
    --running_;
}

void RoutineScheduler::Stop(RoutineHandle handle)
{
    RoutineState* s = Find(handle);
    if (!s || s->stopped || s->finished) return;
    s->stopped = true;
    // A routine awaited as part of this one (`co_await Child()`) is this one's work: it ends too.
    if (s->kind == WaitKind::Routine && s->awaitedNested) Stop(s->awaited);
    // A routine that stops itself (or the one that started it) is ended at its next wait,
    // never freed while its own code is still on the stack.
    if (!s->running) Release(*s);
}

bool RoutineScheduler::Eligible(RoutineState& s, int phase, uint64_t passSeq) const
{
    if (s.running || s.stopped || s.finished || s.kind == WaitKind::None) return false;
    if (PhaseOf(s.kind) != phase) return false;
    switch (s.kind) {
    case WaitKind::NextFrame: return s.waitFrame < Time::frameCount;
    case WaitKind::Seconds: return s.waitFrame < Time::frameCount && Time::time >= s.wakeTime;
    case WaitKind::Until: return s.waitFrame < Time::frameCount && (!s.predicate || s.predicate());
    case WaitKind::While: return s.waitFrame < Time::frameCount && (!s.predicate || !s.predicate());
    case WaitKind::Routine: return !IsRunning(s.awaited);
    case WaitKind::EndOfFrame:
    case WaitKind::FixedStep: return s.waitSeq < passSeq;
    default: return false;
    }
}

void RoutineScheduler::Pass(int phase)
{
    const uint64_t passSeq = NextSeq();
    ++passDepth_;
    const size_t n = order_.size(); // routines started during the pass wait for the next one
    for (size_t i = 0; i < n; ++i) {
        RoutineState* s = Find(order_[i]);
        if (!s) continue;
        if (s->hasOwner && !s->owner) {
            Stop(order_[i]);
            continue;
        }
        if (Eligible(*s, phase, passSeq)) Resume(*s);
    }
    --passDepth_;
    if (passDepth_ == 0) Compact();
}

void RoutineScheduler::Compact()
{
    if (order_.size() < 64 || running_ * 2 > order_.size()) return;
    std::erase_if(order_, [this](RoutineHandle h) { return Find(h) == nullptr; });
}

void RoutineScheduler::ResumeFrame() { Pass(kFrame); }
void RoutineScheduler::ResumeFixedStep() { Pass(kFixed); }
void RoutineScheduler::ResumeEndOfFrame() { Pass(kEnd); }

void RoutineScheduler::StopAll()
{
    for (RoutineHandle h : std::vector<RoutineHandle>(order_)) Stop(h);
    order_.clear();
}

} // namespace engine

#pragma once
// Resumable routines on C++20 coroutines. A routine is started by a component, runs at once
// up to its first wait, and is then resumed by the frame loop at the phase its wait names.

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/Ref.h"

namespace engine {

class Component;
class RoutineScheduler;
struct RoutineState;

// Names one started routine; reads as not running once it has finished or been stopped.
struct RoutineHandle {
    uint32_t slot = 0;
    uint32_t generation = 0;
    bool IsRunning() const;
    explicit operator bool() const { return IsRunning(); }
    bool operator==(const RoutineHandle&) const = default;
};

// The waits a routine can co_await.
struct NextFrame {};
struct EndOfFrame {};
struct NextFixedStep {};
struct Seconds {
    float seconds;
    explicit Seconds(float s) : seconds(s) {}
};
struct WaitUntil {
    std::function<bool()> predicate;
    explicit WaitUntil(std::function<bool()> p) : predicate(std::move(p)) {}
};
struct WaitWhile {
    std::function<bool()> predicate;
    explicit WaitWhile(std::function<bool()> p) : predicate(std::move(p)) {}
};

enum class WaitKind : int32_t { None, NextFrame, Seconds, EndOfFrame, FixedStep, Until, While, Routine };

class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept
    {
        if (this != &other) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine()
    {
        if (handle_) handle_.destroy();
    }

    Handle Release() { return std::exchange(handle_, {}); }
    bool valid() const { return static_cast<bool>(handle_); }

    struct WaitAwaiter {
        RoutineState* state;
        WaitKind kind;
        float seconds = 0.0f;
        std::function<bool()> predicate;
        RoutineHandle awaited{};
        bool nested = false; // `awaited` was started by this wait and ends with its awaiter
        bool await_ready();
        void await_suspend(std::coroutine_handle<>);
        void await_resume() const noexcept {}
    };

    struct promise_type {
        RoutineState* state = nullptr;

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept;

        WaitAwaiter await_transform(NextFrame) { return {state, WaitKind::NextFrame, 0.0f, {}, {}}; }
        WaitAwaiter await_transform(EndOfFrame) { return {state, WaitKind::EndOfFrame, 0.0f, {}, {}}; }
        WaitAwaiter await_transform(NextFixedStep) { return {state, WaitKind::FixedStep, 0.0f, {}, {}}; }
        WaitAwaiter await_transform(Seconds s) { return {state, WaitKind::Seconds, s.seconds, {}, {}}; }
        WaitAwaiter await_transform(WaitUntil w) { return {state, WaitKind::Until, 0.0f, std::move(w.predicate), {}}; }
        WaitAwaiter await_transform(WaitWhile w) { return {state, WaitKind::While, 0.0f, std::move(w.predicate), {}}; }
        WaitAwaiter await_transform(RoutineHandle h) { return {state, WaitKind::Routine, 0.0f, {}, h}; }
        // Awaiting a routine object starts it for the same owner and waits for its end.
        WaitAwaiter await_transform(Routine&& nested);
    };

private:
    Handle handle_{};
};

struct RoutineState {
    Routine::Handle handle{};
    Ref<Component> owner;
    bool hasOwner = false;
    WaitKind kind = WaitKind::None;
    int waitFrame = 0;
    uint64_t waitSeq = 0;
    float wakeTime = 0.0f;
    std::function<bool()> predicate;
    RoutineHandle awaited{};
    bool awaitedNested = false; // stopping this routine stops `awaited` too
    std::vector<RoutineHandle> waiters; // routines that co_await this one
    bool running = false;
    bool stopped = false;
    bool finished = false;
    uint32_t slot = 0;
};

// Owns every running routine and resumes them at the frame's phases, in start order.
class RoutineScheduler {
public:
    static RoutineScheduler& Instance();

    RoutineHandle Start(Routine routine, Component* owner);
    void Stop(RoutineHandle handle);
    bool IsRunning(RoutineHandle handle) const;

    void ResumeFrame();     // NextFrame, Seconds, WaitUntil, WaitWhile
    void ResumeFixedStep(); // NextFixedStep
    void ResumeEndOfFrame();

    size_t runningCount() const { return running_; }
    void StopAll(); // application shutdown and test isolation

    uint64_t NextSeq() { return ++seq_; }

private:
    struct Slot {
        std::unique_ptr<RoutineState> state;
        uint32_t generation = 1;
    };
    friend struct Routine::WaitAwaiter;
    RoutineState* Find(RoutineHandle h) const;
    RoutineHandle HandleOf(const RoutineState& s) const { return {s.slot, slots_[s.slot].generation}; }
    void Resume(RoutineState& s);
    void Release(RoutineState& s);
    bool Eligible(RoutineState& s, int phase, uint64_t passSeq) const;
    void Pass(int phase);
    void Compact();

    std::vector<Slot> slots_;
    std::vector<uint32_t> freeSlots_;
    std::vector<RoutineHandle> order_; // start order; entries of ended routines go stale
    size_t running_ = 0;
    uint64_t seq_ = 0;
    int passDepth_ = 0;
};

} // namespace engine

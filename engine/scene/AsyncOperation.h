#pragma once
// The progress of a background scene load or unload. `isDone` turns true in the frame phase
// where the operation completes; a routine waiting on it sees that in the next frame.

#include <memory>

namespace engine {

struct AsyncOperationState {
    bool isDone = false;
    float progress = 0.0f;
    bool failed = false;
};

class AsyncOperation {
public:
    AsyncOperation() : state_(std::make_shared<AsyncOperationState>()) {}
    explicit AsyncOperation(std::shared_ptr<AsyncOperationState> s) : state_(std::move(s)) {}
    bool isDone() const { return state_->isDone; }
    float progress() const { return state_->progress; }
    bool failed() const { return state_->failed; }
    const std::shared_ptr<AsyncOperationState>& state() const { return state_; }

private:
    std::shared_ptr<AsyncOperationState> state_;
};

} // namespace engine

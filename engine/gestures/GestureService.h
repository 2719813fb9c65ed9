#pragma once
// The touch-gesture recogniser service: recognisers registered here are fed the frame's
// touches in frame step 1, right after Input, and their state callbacks run there. Touches
// that begin over the UI belong to the UI and are never shown to a recogniser.

#include <memory>
#include <vector>

#include "engine/gestures/GestureRecognizer.h"

namespace engine {

class GestureService {
public:
    // Registering twice is ignored. A recogniser added during an update joins in the next.
    static void AddRecognizer(std::shared_ptr<GestureRecognizer> recognizer);
    // Forgets it silently (no callback), whatever it was doing.
    static void RemoveRecognizer(const GestureRecognizer* recognizer);
    static const std::vector<std::shared_ptr<GestureRecognizer>>& recognizers() { return recognizers_; }

    // Whether a recogniser may start now: yes unless it and a running one both refuse to run
    // alongside others.
    static bool CanStart(const GestureRecognizer* recognizer);

    // Frame step 1 (the engine calls it after Input::BeginFrame).
    static void Update();
    // Drops every recogniser and forgets every touch (Application::Shutdown does it).
    static void Clear();

private:
    static inline std::vector<std::shared_ptr<GestureRecognizer>> recognizers_;
    static inline std::vector<int> uiTouches_; // touches that began over the UI, until they lift
    static inline double clock_ = 0.0;
};

} // namespace engine

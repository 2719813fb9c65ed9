#pragma once
// What the player is doing this frame: touches, mouse, scroll and keys, plus the smoothed
// movement axes. Platform events and virtual (scripted) events feed it the same way, so a
// walkthrough drives the game exactly as a person would. Positions are pixels, origin bottom left.

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace engine {

enum class TouchPhase : int32_t { Began = 0, Moved = 1, Stationary = 2, Ended = 3, Canceled = 4 };

struct Touch {
    int fingerId = 0;
    Vector2 position;
    Vector2 rawPosition;
    Vector2 deltaPosition;
    float deltaTime = 0.0f;
    TouchPhase phase = TouchPhase::Began;
    int tapCount = 1;
};

enum class KeyCode : int32_t {
    None = 0,
    Escape, Space, Return, Backspace, Tab,
    UpArrow, DownArrow, LeftArrow, RightArrow,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Count
};

// "escape", "space", "e", "up", "w", "1", "f1" ... -> KeyCode; None when unknown.
KeyCode KeyCodeFromName(std::string_view name);
std::string_view KeyCodeName(KeyCode key);

class Input {
public:
    // Touches.
    static int touchCount() { return static_cast<int>(touches_.size()); }
    static Touch GetTouch(int index);
    static const std::vector<Touch>& touches() { return touches_; }

    // Mouse. Button 0 left, 1 right, 2 middle.
    static Vector3 mousePosition() { return Vector3{mouse_.x, mouse_.y, 0.0f}; }
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    static Vector2 mouseScrollDelta() { return scroll_; }

    // Keys. GetKeyDown is true in exactly one frame per press.
    static bool GetKey(KeyCode key);
    static bool GetKeyDown(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    static bool anyKey();

    // "Vertical" and "Horizontal" (keys, smoothed), "Mouse X", "Mouse Y", "Mouse ScrollWheel".
    static float GetAxis(std::string_view name);
    static float GetAxisRaw(std::string_view name);

    // While set, the left mouse button is also a single touch (finger kMouseFingerId) that
    // follows the pointer. The game sets it in its single-finger control modes, where a desktop
    // player drives the touch controls with the mouse.
    static inline bool mouseAsTouch = false;
    static constexpr int kMouseFingerId = -1;

    // Feeding: platform and virtual sources queue events; BeginFrame applies them.
    static void QueueTouch(int fingerId, TouchPhase phase, Vector2 position);
    static void QueueKey(KeyCode key, bool down);
    static void QueueMouseMove(Vector2 position);
    static void QueueMouseButton(int button, bool down);
    static void QueueScroll(Vector2 delta);

    // Frame step 1: this frame's state from the queued events. A touch or key changes phase
    // at most once a frame; a later change waits for the next frame, so a tap that began and
    // ended between two frames is still seen as Began, then Ended.
    static void BeginFrame(float deltaTime);
    static void Reset();

private:
    struct Event {
        enum Kind { TouchEv, KeyEv, MouseMove, MouseButton, Scroll } kind;
        int id = 0;
        TouchPhase phase = TouchPhase::Began;
        bool down = false;
        Vector2 position;
    };
    static inline std::vector<Event> queue_;
    static inline std::vector<Touch> touches_;
    static inline Vector2 mouse_;
    static inline Vector2 queuedMouse_;      // the pointer as of the last queued event
    static inline bool mouseTouchDown_ = false; // a mouse touch is down as of the queue
    static inline Vector2 mouseDelta_;
    static inline Vector2 scroll_;
    static inline bool buttons_[3] = {false, false, false};
    static inline bool buttonsDown_[3] = {false, false, false};
    static inline bool buttonsUp_[3] = {false, false, false};
    static inline bool keys_[static_cast<int>(KeyCode::Count)] = {};
    static inline bool keysDown_[static_cast<int>(KeyCode::Count)] = {};
    static inline bool keysUp_[static_cast<int>(KeyCode::Count)] = {};
    static inline float vertical_ = 0.0f;
    static inline float horizontal_ = 0.0f;
};

} // namespace engine

#include "engine/input/Input.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

#include "engine/math/Mathf.h"

namespace engine {

namespace {
// Keyboard axes move toward their target at this rate and snap through zero on reversal.
constexpr float kAxisSensitivity = 3.0f;
constexpr float kAxisGravity = 3.0f;

struct KeyName {
    KeyCode key;
    const char* name;
};
constexpr KeyName kNames[] = {
    {KeyCode::Escape, "escape"}, {KeyCode::Space, "space"}, {KeyCode::Return, "return"},
    {KeyCode::Backspace, "backspace"}, {KeyCode::Tab, "tab"}, {KeyCode::UpArrow, "up"},
    {KeyCode::DownArrow, "down"}, {KeyCode::LeftArrow, "left"}, {KeyCode::RightArrow, "right"},
    {KeyCode::LeftShift, "left shift"}, {KeyCode::RightShift, "right shift"},
    {KeyCode::LeftControl, "left ctrl"}, {KeyCode::RightControl, "right ctrl"},
    {KeyCode::LeftAlt, "left alt"}, {KeyCode::RightAlt, "right alt"},
};

float Step(float value, float target, float dt)
{
    if (target != 0.0f) {
        if (value * target < 0.0f) value = 0.0f; // snap on reversal
        return Mathf::MoveTowards(value, target, kAxisSensitivity * dt);
    }
    return Mathf::MoveTowards(value, 0.0f, kAxisGravity * dt);
}

constexpr int Idx(KeyCode k) { return static_cast<int>(k); }
} // namespace

KeyCode KeyCodeFromName(std::string_view raw)
{
    std::string name(raw);
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const auto& k : kNames)
        if (name == k.name) return k.key;
    if (name == "esc") return KeyCode::Escape;
    if (name == "enter") return KeyCode::Return;
    if (name.size() == 1 && name[0] >= 'a' && name[0] <= 'z')
        return static_cast<KeyCode>(Idx(KeyCode::A) + (name[0] - 'a'));
    if (name.size() == 1 && name[0] >= '0' && name[0] <= '9')
        return static_cast<KeyCode>(Idx(KeyCode::Alpha0) + (name[0] - '0'));
    if (name.size() >= 2 && name[0] == 'f') {
        const int n = std::atoi(name.c_str() + 1);
        if (n >= 1 && n <= 12) return static_cast<KeyCode>(Idx(KeyCode::F1) + n - 1);
    }
    return KeyCode::None;
}

std::string_view KeyCodeName(KeyCode key)
{
    static const std::array<std::string, Idx(KeyCode::Count)> names = [] {
        std::array<std::string, Idx(KeyCode::Count)> n{};
        for (const auto& k : kNames) n[Idx(k.key)] = k.name;
        for (int i = 0; i < 26; ++i) n[Idx(KeyCode::A) + i] = std::string(1, char('a' + i));
        for (int i = 0; i < 10; ++i) n[Idx(KeyCode::Alpha0) + i] = std::string(1, char('0' + i));
        for (int i = 0; i < 12; ++i) n[Idx(KeyCode::F1) + i] = "f" + std::to_string(i + 1);
        return n;
    }();
    const int i = Idx(key);
    return i > 0 && i < Idx(KeyCode::Count) ? std::string_view(names[i]) : std::string_view("none");
}

Touch Input::GetTouch(int index)
{
    if (index < 0 || index >= touchCount()) return Touch{};
    return touches_[index];
}

bool Input::GetMouseButton(int b) { return b >= 0 && b < 3 && buttons_[b]; }
bool Input::GetMouseButtonDown(int b) { return b >= 0 && b < 3 && buttonsDown_[b]; }
bool Input::GetMouseButtonUp(int b) { return b >= 0 && b < 3 && buttonsUp_[b]; }

bool Input::GetKey(KeyCode k) { return k > KeyCode::None && k < KeyCode::Count && keys_[Idx(k)]; }
bool Input::GetKeyDown(KeyCode k) { return k > KeyCode::None && k < KeyCode::Count && keysDown_[Idx(k)]; }
bool Input::GetKeyUp(KeyCode k) { return k > KeyCode::None && k < KeyCode::Count && keysUp_[Idx(k)]; }
bool Input::anyKey()
{
    return std::any_of(std::begin(keys_), std::end(keys_), [](bool b) { return b; }) || buttons_[0] ||
           buttons_[1] || buttons_[2];
}

float Input::GetAxisRaw(std::string_view name)
{
    if (name == "Vertical")
        return float(GetKey(KeyCode::W) || GetKey(KeyCode::UpArrow)) -
               float(GetKey(KeyCode::S) || GetKey(KeyCode::DownArrow));
    if (name == "Horizontal")
        return float(GetKey(KeyCode::D) || GetKey(KeyCode::RightArrow)) -
               float(GetKey(KeyCode::A) || GetKey(KeyCode::LeftArrow));
    if (name == "Mouse X") return mouseDelta_.x * 0.1f;
    if (name == "Mouse Y") return mouseDelta_.y * 0.1f;
    if (name == "Mouse ScrollWheel") return scroll_.y * 0.1f;
    return 0.0f;
}

float Input::GetAxis(std::string_view name)
{
    if (name == "Vertical") return vertical_;
    if (name == "Horizontal") return horizontal_;
    return GetAxisRaw(name);
}

void Input::QueueTouch(int id, TouchPhase phase, Vector2 pos)
{
    queue_.push_back({Event::TouchEv, id, phase, false, pos});
}
void Input::QueueKey(KeyCode key, bool down) { queue_.push_back({Event::KeyEv, Idx(key), {}, down, {}}); }
void Input::QueueMouseMove(Vector2 pos)
{
    queue_.push_back({Event::MouseMove, 0, {}, false, pos});
    if (mouseTouchDown_ && pos != queuedMouse_) QueueTouch(kMouseFingerId, TouchPhase::Moved, pos);
    queuedMouse_ = pos;
}

void Input::QueueMouseButton(int b, bool down)
{
    queue_.push_back({Event::MouseButton, b, {}, down, {}});
    if (b != 0) return;
    // The touch follows the button as queued, so a press and release between two frames is
    // still a whole tap; a release after the switch went off still lifts the finger.
    if (down && mouseAsTouch && !mouseTouchDown_) {
        mouseTouchDown_ = true;
        QueueTouch(kMouseFingerId, TouchPhase::Began, queuedMouse_);
    } else if (!down && mouseTouchDown_) {
        mouseTouchDown_ = false;
        QueueTouch(kMouseFingerId, TouchPhase::Ended, queuedMouse_);
    }
}
void Input::QueueScroll(Vector2 d) { queue_.push_back({Event::Scroll, 0, {}, false, d}); }

void Input::BeginFrame(float dt)
{
    // Ended and cancelled touches were seen for one frame; drop them.
    std::erase_if(touches_, [](const Touch& t) {
        return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    });
    for (Touch& t : touches_) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = Vector2::zero;
        t.deltaTime = dt;
    }
    std::fill(std::begin(keysDown_), std::end(keysDown_), false);
    std::fill(std::begin(keysUp_), std::end(keysUp_), false);
    std::fill(std::begin(buttonsDown_), std::end(buttonsDown_), false);
    std::fill(std::begin(buttonsUp_), std::end(buttonsUp_), false);
    const Vector2 mouseBefore = mouse_;
    scroll_ = Vector2::zero;

    std::vector<int> touchChanged, keyChanged, buttonChanged;
    auto seen = [](std::vector<int>& v, int id) { return std::find(v.begin(), v.end(), id) != v.end(); };
    size_t i = 0;
    for (; i < queue_.size(); ++i) {
        const Event& e = queue_[i];
        if (e.kind == Event::TouchEv) {
            auto it = std::find_if(touches_.begin(), touches_.end(), [&](const Touch& t) { return t.fingerId == e.id; });
            if (e.phase == TouchPhase::Began) {
                if (it != touches_.end() || seen(touchChanged, e.id)) break; // next frame
                Touch t;
                t.fingerId = e.id;
                t.position = t.rawPosition = e.position;
                t.deltaTime = dt;
                t.phase = TouchPhase::Began;
                touches_.push_back(t);
                touchChanged.push_back(e.id);
            } else if (it != touches_.end()) {
                if (e.phase == TouchPhase::Moved) {
                    it->deltaPosition += e.position - it->position;
                    it->position = e.position;
                    if (it->phase == TouchPhase::Stationary) it->phase = TouchPhase::Moved;
                } else { // Ended / Canceled
                    if (seen(touchChanged, e.id)) break; // began this frame: end it in the next
                    it->deltaPosition += e.position - it->position;
                    it->position = e.position;
                    it->phase = e.phase;
                    touchChanged.push_back(e.id);
                }
            }
        } else if (e.kind == Event::KeyEv) {
            if (e.id <= 0 || e.id >= Idx(KeyCode::Count)) continue;
            if (keys_[e.id] == e.down) continue;
            if (seen(keyChanged, e.id)) break;
            keys_[e.id] = e.down;
            (e.down ? keysDown_ : keysUp_)[e.id] = true;
            keyChanged.push_back(e.id);
        } else if (e.kind == Event::MouseButton) {
            if (e.id < 0 || e.id >= 3 || buttons_[e.id] == e.down) continue;
            if (seen(buttonChanged, e.id)) break;
            buttons_[e.id] = e.down;
            (e.down ? buttonsDown_ : buttonsUp_)[e.id] = true;
            buttonChanged.push_back(e.id);
        } else if (e.kind == Event::MouseMove) {
            mouse_ = e.position;
        } else if (e.kind == Event::Scroll) {
            scroll_ += e.position;
        }
    }
    queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(i));
    mouseDelta_ = mouse_ - mouseBefore;

    vertical_ = Step(vertical_, GetAxisRaw("Vertical"), dt);
    horizontal_ = Step(horizontal_, GetAxisRaw("Horizontal"), dt);
}

void Input::Reset()
{
    queue_.clear();
    touches_.clear();
    mouse_ = mouseDelta_ = scroll_ = queuedMouse_ = Vector2::zero;
    mouseTouchDown_ = false;
    mouseAsTouch = false;
    std::fill(std::begin(buttons_), std::end(buttons_), false);
    std::fill(std::begin(buttonsDown_), std::end(buttonsDown_), false);
    std::fill(std::begin(buttonsUp_), std::end(buttonsUp_), false);
    std::fill(std::begin(keys_), std::end(keys_), false);
    std::fill(std::begin(keysDown_), std::end(keysDown_), false);
    std::fill(std::begin(keysUp_), std::end(keysUp_), false);
    vertical_ = horizontal_ = 0.0f;
}

} // namespace engine

#pragma once
// The authored side of an animator: parameters, layers of states with keyframe clips, and the
// transitions between them. Read from JSON (content/animations/*.json, or text given in code);
// shared by every Animator that uses it.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimationEvents.h"
#include "engine/data/FieldCodec.h"
#include "engine/math/AnimationCurve.h"

namespace engine {

enum class AnimatorParameterType : int32_t { Float, Int, Bool, Trigger };

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Float;
    float defaultValue = 0.0f; // ints, bools and triggers as 0/1
};

enum class AnimatedProperty : int32_t { LocalPosition, LocalRotation, LocalScale, Bound };

// One animated value of a clip: curves for one of the controller's bindings.
struct AnimationTrack {
    int binding = -1;       // index into AnimatorController::bindings
    bool eulerKeys = false; // rotation keyed as Euler angles (x, y, z) instead of a quaternion
    std::vector<AnimationCurve> curves;
};

struct AnimationClip {
    std::string name;
    float length = 0.0f; // seconds; the last key when not given
    bool loop = false;
    std::vector<AnimationTrack> tracks;
    std::vector<AnimationEvent> events; // sorted by time
};

// One distinct animated target across all clips, shared by every track that animates it: a
// transform property of a child (by relative path) or a property reached through an
// AnimatedPropertyBinder. Its value is what layers blend.
struct AnimationBinding {
    std::string path; // "" = the animator's own object
    AnimatedProperty property = AnimatedProperty::LocalPosition;
    std::string binder;        // Bound: binder kind ("material")
    std::string boundProperty; // Bound: the property name ("_glowColor")
    int slot = 0;              // Bound: material slot
    int count = 3; // floats in the value: 3, or 4 for a rotation (quaternion), 1..4 when bound
};

struct AnimatorCondition {
    enum class Mode : int32_t { If, IfNot, Greater, Less, Equals, NotEqual };
    int parameter = -1;
    Mode mode = Mode::If;
    float threshold = 0.0f;
};

struct AnimatorTransition {
    int from = -1; // state index; -1 = from any state
    int to = 0;
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 1.0f; // normalised time of the source state
    float duration = 0.0f; // seconds of blending into the target
    bool canTransitionToSelf = false;
};

struct AnimatorState {
    std::string name;
    int clip = -1; // index into clips; -1 = an empty state that holds the pose
    float speed = 1.0f;
    int speedParameter = -1; // a float parameter that multiplies speed
};

struct AnimatorLayer {
    std::string name;
    float defaultWeight = 1.0f;
    int defaultState = 0;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;
};

class AnimatorController {
public:
    // Parses a controller; errors name `label`, the entry and the field. Null only when nothing
    // usable is left (not JSON, no layers); bad entries are skipped with their error.
    static std::shared_ptr<AnimatorController> Parse(const std::string& text, const std::string& label);
    // A content file, cached by path. Null (after an error) when unusable.
    static std::shared_ptr<AnimatorController> Load(std::string_view contentPath);
    // Parse, shared by text: a template instantiated many times builds its inline controller
    // (and reports its errors) once. Thread-safe, so scene preparation can check it off the
    // main thread.
    static std::shared_ptr<AnimatorController> ParseShared(const std::string& text, const std::string& label);
    static void ClearCache();

    int FindParameter(std::string_view name) const;
    int FindLayer(std::string_view name) const;
    int FindState(int layer, std::string_view name) const;

    std::string label;
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorLayer> layers;
    std::vector<AnimationClip> clips;
    std::vector<AnimationBinding> bindings;
};

// An Animator's "controller" in scene data: a content path ("animations/Cell44.json") or the
// controller written inline as an object.
struct AnimatorControllerRef {
    std::string path;
    std::shared_ptr<AnimatorController> inlineController;
};

template <>
const FieldCodec* CodecFor<AnimatorControllerRef>();

} // namespace engine

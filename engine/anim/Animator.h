#pragma once
// Plays an AnimatorController on a scene object: parameters drive transitions between states,
// layers blend their poses (overriding by weight), and the pose is written to child transforms
// and bound properties. Animation events call named methods on the object's components.
// It runs as a component in the Update phase: parameters set by components updated before it
// take effect this frame, the rest the next; LateUpdate always sees this frame's pose.

#include <array>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/core/Callbacks.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {

class AnimatedPropertyBinder;
class Transform;

class Animator : public Component {
public:
    AnimatorControllerRef controller; // from scene data: a content path or an inline controller
    float speed = 1.0f;

    // Replaces the controller (built in code or parsed from text); states restart at their defaults.
    void SetController(std::shared_ptr<AnimatorController> newController);
    const AnimatorController* runtimeController() const { return controller_.get(); }

    // Parameters by name; an unknown name is a warning (once) and otherwise ignored.
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    void SetFloat(std::string_view name, float value);
    float GetFloat(std::string_view name) const;
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;
    void SetInteger(std::string_view name, int value);
    int GetInteger(std::string_view name) const;

    // Layer 0 always plays at full weight, as the base every other layer overrides.
    void SetLayerWeight(int layer, float weight);
    float GetLayerWeight(int layer) const;
    int GetLayerIndex(std::string_view layerName) const;
    int layerCount() const { return static_cast<int>(layers_.size()); }

    // Jumps to a state at once (no blend).
    void Play(std::string_view stateName, int layer = 0, float normalizedTime = 0.0f);
    std::string GetCurrentStateName(int layer = 0) const;
    float GetCurrentStateNormalizedTime(int layer = 0) const;
    bool IsInTransition(int layer = 0) const;

    // Raised as a state is entered (layer, state name); scene behaviours that react to a state
    // (drawing a random parameter value) listen here.
    Callbacks<int, const std::string&> stateEntered;

    // Advances every layer by `deltaSeconds` (times speed) and writes the pose. Update calls it
    // with the frame time.
    void Evaluate(float deltaSeconds);

    void Awake() override;
    void Update() override;

private:
    struct LayerState {
        int state = -1;
        double time = 0.0;   // seconds into the state, unwrapped (double: long loops stay frame-exact)
        bool fresh = true;   // events at time 0 fire on the first advance
        int next = -1;       // target of the running transition
        double nextTime = 0.0;
        bool nextFresh = true;
        float blendElapsed = 0.0f;
        float blendDuration = 0.0f;
        float weight = 1.0f;
    };
    struct Bound {
        Ref<Transform> transform;
        AnimatedPropertyBinder* binder = nullptr;
        bool ok = false;
        std::array<float, 4> rest{};
    };
    using Value = std::array<float, 4>;

    int Parameter(std::string_view name) const;
    void Bind();
    void Reset();
    void Enter(int layer, int state);
    float StateLength(int layer, int state) const;
    float StateSpeed(int layer, int state) const;
    void Advance(int layer, int state, double& time, bool& fresh, float dt);
    bool ConditionsHold(const AnimatorTransition& t) const;
    bool ExitTimeReached(const AnimatorTransition& t, int layer, double previousTime) const;
    void CheckTransitions(int layer, double previousTime);
    void Sample(int layer, int state, double time, std::vector<Value>& out, std::vector<char>& mask) const;
    Value Mix(int binding, const Value& a, const Value& b, float t) const;
    void WarnOnce(const std::string& text) const;

    std::shared_ptr<AnimatorController> controller_;
    std::vector<float> params_;
    std::vector<LayerState> layers_;
    std::vector<Bound> bound_;
    bool bound_done_ = false;
    std::vector<Value> pose_, sampleA_, sampleB_;
    std::vector<char> animated_, maskA_, maskB_;
    mutable std::set<std::string, std::less<>> warned_;
};

} // namespace engine

#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/AnimatedPropertyBinder.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/data/TypeRegistry.h"
#include "engine/math/Quaternion.h"

namespace engine {

ENGINE_FIELDS(Animator, Component, controller, speed)

namespace {
// Events of a looping clip fire at most this many rounds per advance (a long hitch must not
// turn into thousands of calls).
constexpr int kMaxLoopsPerAdvance = 4;
} // namespace

void Animator::Awake()
{
    if (controller_) return;
    if (controller.inlineController) SetController(controller.inlineController);
    else if (!controller.path.empty()) SetController(AnimatorController::Load(controller.path));
}

void Animator::Update() { Evaluate(Time::deltaTime); }

void Animator::SetController(std::shared_ptr<AnimatorController> newController)
{
    controller_ = std::move(newController);
    Reset();
}

void Animator::Reset()
{
    params_.clear();
    layers_.clear();
    bound_.clear();
    bound_done_ = false;
    if (!controller_) return;
    for (const AnimatorParameter& p : controller_->parameters) params_.push_back(p.defaultValue);
    layers_.resize(controller_->layers.size());
    for (size_t i = 0; i < layers_.size(); ++i) {
        layers_[i].weight = i == 0 ? 1.0f : controller_->layers[i].defaultWeight;
        Enter(static_cast<int>(i), controller_->layers[i].defaultState);
    }
    const size_t n = controller_->bindings.size();
    pose_.assign(n, {});
    sampleA_.assign(n, {});
    sampleB_.assign(n, {});
    animated_.assign(n, 0);
    maskA_.assign(n, 0);
    maskB_.assign(n, 0);
}

void Animator::WarnOnce(const std::string& text) const
{
    if (warned_.insert(text).second) Log::Warning("Animator on \"", name(), "\": ", text);
}

int Animator::Parameter(std::string_view name) const
{
    const int i = controller_ ? controller_->FindParameter(name) : -1;
    if (i < 0) WarnOnce("no parameter \"" + std::string(name) + "\"");
    return i;
}

void Animator::SetTrigger(std::string_view name)
{
    if (const int i = Parameter(name); i >= 0) params_[static_cast<size_t>(i)] = 1.0f;
}
void Animator::ResetTrigger(std::string_view name)
{
    if (const int i = Parameter(name); i >= 0) params_[static_cast<size_t>(i)] = 0.0f;
}
void Animator::SetFloat(std::string_view name, float value)
{
    if (const int i = Parameter(name); i >= 0 && std::isfinite(value)) params_[static_cast<size_t>(i)] = value;
}
float Animator::GetFloat(std::string_view name) const
{
    const int i = Parameter(name);
    return i >= 0 ? params_[static_cast<size_t>(i)] : 0.0f;
}
void Animator::SetBool(std::string_view name, bool value)
{
    if (const int i = Parameter(name); i >= 0) params_[static_cast<size_t>(i)] = value ? 1.0f : 0.0f;
}
bool Animator::GetBool(std::string_view name) const { return GetFloat(name) != 0.0f; }
void Animator::SetInteger(std::string_view name, int value)
{
    if (const int i = Parameter(name); i >= 0) params_[static_cast<size_t>(i)] = static_cast<float>(value);
}
int Animator::GetInteger(std::string_view name) const { return static_cast<int>(std::lround(GetFloat(name))); }

void Animator::SetLayerWeight(int layer, float weight)
{
    if (layer > 0 && layer < layerCount() && std::isfinite(weight)) layers_[static_cast<size_t>(layer)].weight = std::clamp(weight, 0.0f, 1.0f);
}

float Animator::GetLayerWeight(int layer) const
{
    return layer >= 0 && layer < layerCount() ? layers_[static_cast<size_t>(layer)].weight : 0.0f;
}

int Animator::GetLayerIndex(std::string_view layerName) const { return controller_ ? controller_->FindLayer(layerName) : -1; }

void Animator::Play(std::string_view stateName, int layer, float normalizedTime)
{
    const int s = controller_ ? controller_->FindState(layer, stateName) : -1;
    if (s < 0) return WarnOnce("no state \"" + std::string(stateName) + "\" in layer " + std::to_string(layer));
    Enter(layer, s);
    layers_[static_cast<size_t>(layer)].time = std::max(0.0f, normalizedTime) * static_cast<double>(StateLength(layer, s));
}

std::string Animator::GetCurrentStateName(int layer) const
{
    if (layer < 0 || layer >= layerCount()) return {};
    const int s = layers_[static_cast<size_t>(layer)].state;
    return s >= 0 ? controller_->layers[static_cast<size_t>(layer)].states[static_cast<size_t>(s)].name : std::string();
}

float Animator::GetCurrentStateNormalizedTime(int layer) const
{
    if (layer < 0 || layer >= layerCount()) return 0.0f;
    const LayerState& l = layers_[static_cast<size_t>(layer)];
    return static_cast<float>(l.time / StateLength(layer, l.state));
}

bool Animator::IsInTransition(int layer) const
{
    return layer >= 0 && layer < layerCount() && layers_[static_cast<size_t>(layer)].next >= 0;
}

void Animator::Enter(int layer, int state)
{
    LayerState& l = layers_[static_cast<size_t>(layer)];
    l.state = state;
    l.time = 0.0f;
    l.fresh = true;
    l.next = -1;
    stateEntered.Invoke(layer, controller_->layers[static_cast<size_t>(layer)].states[static_cast<size_t>(state)].name);
}

float Animator::StateLength(int layer, int state) const
{
    if (state < 0) return 1.0f;
    const int clip = controller_->layers[static_cast<size_t>(layer)].states[static_cast<size_t>(state)].clip;
    // An empty state counts as one second long, so exit times on it still mean something.
    if (clip < 0) return 1.0f;
    const float len = controller_->clips[static_cast<size_t>(clip)].length;
    return len > 0.0f ? len : 1e-6f;
}

float Animator::StateSpeed(int layer, int state) const
{
    const AnimatorState& s = controller_->layers[static_cast<size_t>(layer)].states[static_cast<size_t>(state)];
    float v = s.speed;
    if (s.speedParameter >= 0) v *= params_[static_cast<size_t>(s.speedParameter)];
    return v;
}

void Animator::Advance(int layer, int state, double& time, bool& fresh, float dt)
{
    const double before = time;
    time = std::max(0.0, time + static_cast<double>(dt) * StateSpeed(layer, state));
    const AnimatorState& s = controller_->layers[static_cast<size_t>(layer)].states[static_cast<size_t>(state)];
    const bool inclusive = fresh;
    fresh = false;
    if (s.clip < 0 || time <= before) return;
    const AnimationClip& clip = controller_->clips[static_cast<size_t>(s.clip)];
    if (clip.events.empty()) return;
    const double len = clip.length;
    auto fire = [&](const AnimationEvent& e) {
        if (!AnimationEvents::Send(*this, e)) WarnOnce("no component takes the animation event \"" + e.functionName + "\"");
    };
    auto inWindow = [&](double t) { return (inclusive ? t >= before : t > before) && t <= time; };
    if (!clip.loop || len <= 0.0) {
        for (const AnimationEvent& e : clip.events)
            if (e.time <= std::max(len, 0.0) && inWindow(e.time)) fire(e);
        return;
    }
    const int firstLoop = static_cast<int>(std::floor(before / len));
    const int lastLoop = std::min(static_cast<int>(std::floor(time / len)), firstLoop + kMaxLoopsPerAdvance);
    for (int k = firstLoop; k <= lastLoop; ++k)
        for (const AnimationEvent& e : clip.events)
            if (e.time < len || (e.time == len && k == lastLoop))
                if (inWindow(e.time + k * len)) fire(e);
}

bool Animator::ConditionsHold(const AnimatorTransition& t) const
{
    for (const AnimatorCondition& c : t.conditions) {
        const float v = params_[static_cast<size_t>(c.parameter)];
        bool ok = false;
        switch (c.mode) {
        case AnimatorCondition::Mode::If: ok = v != 0.0f; break;
        case AnimatorCondition::Mode::IfNot: ok = v == 0.0f; break;
        case AnimatorCondition::Mode::Greater: ok = v > c.threshold; break;
        case AnimatorCondition::Mode::Less: ok = v < c.threshold; break;
        case AnimatorCondition::Mode::Equals: ok = v == c.threshold; break;
        case AnimatorCondition::Mode::NotEqual: ok = v != c.threshold; break;
        }
        if (!ok) return false;
    }
    return true;
}

bool Animator::ExitTimeReached(const AnimatorTransition& t, int layer, double previousTime) const
{
    if (!t.hasExitTime) return true;
    const LayerState& l = layers_[static_cast<size_t>(layer)];
    const double len = StateLength(layer, l.state);
    const double norm = l.time / len;
    const AnimatorState& s = controller_->layers[static_cast<size_t>(layer)].states[static_cast<size_t>(l.state)];
    const bool loops = s.clip >= 0 && controller_->clips[static_cast<size_t>(s.clip)].loop;
    if (!loops || t.exitTime >= 1.0f) return norm >= t.exitTime;
    // A looping state offers its exit once per round, from the exit time to the end of that round.
    const double before = previousTime / len;
    return norm - std::floor(norm) >= t.exitTime || std::floor(norm - t.exitTime) > std::floor(before - t.exitTime);
}

void Animator::CheckTransitions(int layer, double previousTime)
{
    LayerState& l = layers_[static_cast<size_t>(layer)];
    const AnimatorLayer& data = controller_->layers[static_cast<size_t>(layer)];
    // Any-state transitions come first, then the current state's, each in authored order.
    for (int pass = 0; pass < 2; ++pass)
        for (const AnimatorTransition& t : data.transitions) {
            if (pass == 0 ? t.from != -1 : t.from != l.state) continue;
            if (t.from == -1 && t.to == l.state && !t.canTransitionToSelf) continue;
            if (!ConditionsHold(t) || !ExitTimeReached(t, layer, previousTime)) continue;
            // A trigger is spent by the transition it fires, so it fires one transition once.
            for (const AnimatorCondition& c : t.conditions)
                if (controller_->parameters[static_cast<size_t>(c.parameter)].type == AnimatorParameterType::Trigger)
                    params_[static_cast<size_t>(c.parameter)] = 0.0f;
            if (t.duration <= 0.0f) {
                Enter(layer, t.to);
            } else {
                const int from = l.state;
                const double time = l.time;
                Enter(layer, t.to); // raises the entry now, as the blend begins
                l.state = from;
                l.time = time;
                l.fresh = false;
                l.next = t.to;
                l.nextTime = 0.0f;
                l.nextFresh = true;
                l.blendElapsed = 0.0f;
                l.blendDuration = t.duration;
            }
            return;
        }
}

void Animator::Sample(int layer, int state, double time, std::vector<Value>& out, std::vector<char>& mask) const
{
    std::fill(mask.begin(), mask.end(), 0);
    const int clipIndex = controller_->layers[static_cast<size_t>(layer)].states[static_cast<size_t>(state)].clip;
    if (clipIndex < 0) return;
    const AnimationClip& clip = controller_->clips[static_cast<size_t>(clipIndex)];
    double wrapped = time;
    if (clip.length > 0.0f) wrapped = clip.loop ? std::fmod(time, static_cast<double>(clip.length)) : std::min(time, static_cast<double>(clip.length));
    const float t = static_cast<float>(wrapped);
    for (const AnimationTrack& track : clip.tracks) {
        const size_t b = static_cast<size_t>(track.binding);
        if (!bound_[b].ok) continue;
        Value v{};
        for (size_t k = 0; k < track.curves.size() && k < 4; ++k) v[k] = track.curves[k].Evaluate(t);
        if (controller_->bindings[b].property == AnimatedProperty::LocalRotation) {
            const Quaternion q = track.eulerKeys ? Quaternion::Euler(v[0], v[1], v[2])
                                                 : Quaternion::Normalize(Quaternion(v[0], v[1], v[2], v[3]));
            v = {q.x, q.y, q.z, q.w};
        }
        out[b] = v;
        mask[b] = 1;
    }
}

Animator::Value Animator::Mix(int binding, const Value& a, const Value& b, float t) const
{
    if (t <= 0.0f) return a;
    if (t >= 1.0f) return b;
    if (controller_->bindings[static_cast<size_t>(binding)].property == AnimatedProperty::LocalRotation) {
        const Quaternion q = Quaternion::Slerp(Quaternion(a[0], a[1], a[2], a[3]), Quaternion(b[0], b[1], b[2], b[3]), t);
        return {q.x, q.y, q.z, q.w};
    }
    Value v;
    for (size_t k = 0; k < 4; ++k) v[k] = a[k] + (b[k] - a[k]) * t;
    return v;
}

void Animator::Bind()
{
    bound_done_ = true;
    bound_.assign(controller_->bindings.size(), {});
    for (size_t i = 0; i < bound_.size(); ++i) {
        const AnimationBinding& b = controller_->bindings[i];
        Bound& out = bound_[i];
        Transform* t = b.path.empty() ? &transform() : transform().Find(b.path);
        if (!t) {
            WarnOnce(controller_->label + ": no child \"" + b.path + "\" to animate");
            continue;
        }
        out.transform = t;
        switch (b.property) {
        case AnimatedProperty::LocalPosition: {
            const Vector3 p = t->localPosition();
            out.rest = {p.x, p.y, p.z, 0};
            break;
        }
        case AnimatedProperty::LocalScale: {
            const Vector3 s = t->localScale();
            out.rest = {s.x, s.y, s.z, 0};
            break;
        }
        case AnimatedProperty::LocalRotation: {
            const Quaternion q = t->localRotation();
            out.rest = {q.x, q.y, q.z, q.w};
            break;
        }
        case AnimatedProperty::Bound:
            out.binder = AnimatedPropertyBinder::Find(b.binder);
            if (!out.binder) {
                WarnOnce(controller_->label + ": nothing animates \"" + b.binder + ":" + b.boundProperty + "\" (no \"" + b.binder + "\" binder)");
                continue;
            }
            if (!out.binder->Read(*t->sceneObject(), b.slot, b.boundProperty, out.rest.data(), b.count)) {
                WarnOnce(controller_->label + ": \"" + b.path + "\" has no " + b.binder + " property \"" + b.boundProperty +
                         "\" in slot " + std::to_string(b.slot));
                continue;
            }
            break;
        }
        out.ok = true;
    }
}

void Animator::Evaluate(float deltaSeconds)
{
    if (!controller_) return;
    if (!bound_done_) Bind();
    const float dt = std::max(0.0f, deltaSeconds) * speed;

    for (int li = 0; li < layerCount(); ++li) {
        LayerState& l = layers_[static_cast<size_t>(li)];
        const double previous = l.time;
        Advance(li, l.state, l.time, l.fresh, dt);
        if (l.next >= 0) {
            Advance(li, l.next, l.nextTime, l.nextFresh, dt);
            l.blendElapsed += dt;
            if (l.blendElapsed >= l.blendDuration) {
                l.state = l.next;
                l.time = l.nextTime;
                l.fresh = l.nextFresh;
                l.next = -1;
            }
        } else {
            CheckTransitions(li, previous);
        }
    }

    for (size_t b = 0; b < pose_.size(); ++b) pose_[b] = bound_[b].rest;
    std::fill(animated_.begin(), animated_.end(), 0);
    for (int li = 0; li < layerCount(); ++li) {
        const LayerState& l = layers_[static_cast<size_t>(li)];
        const float w = li == 0 ? 1.0f : l.weight;
        if (w <= 0.0f) continue;
        Sample(li, l.state, l.time, sampleA_, maskA_);
        const float blend = l.next >= 0 ? std::clamp(l.blendElapsed / l.blendDuration, 0.0f, 1.0f) : 0.0f;
        if (l.next >= 0) Sample(li, l.next, l.nextTime, sampleB_, maskB_);
        for (size_t b = 0; b < pose_.size(); ++b) {
            const bool inA = maskA_[b] != 0, inB = l.next >= 0 && maskB_[b] != 0;
            if (!inA && !inB) continue;
            // What a state does not animate, it leaves as the layers below put it.
            const Value& a = inA ? sampleA_[b] : pose_[b];
            const Value& bb = inB ? sampleB_[b] : pose_[b];
            const Value layerValue = l.next >= 0 ? Mix(static_cast<int>(b), a, bb, blend) : a;
            pose_[b] = Mix(static_cast<int>(b), pose_[b], layerValue, w);
            animated_[b] = 1;
        }
    }

    for (size_t b = 0; b < pose_.size(); ++b) {
        if (!animated_[b] || !bound_[b].ok) continue;
        Transform* t = bound_[b].transform.get();
        if (!t) continue;
        const Value& v = pose_[b];
        const AnimationBinding& binding = controller_->bindings[b];
        switch (binding.property) {
        case AnimatedProperty::LocalPosition: t->SetLocalPosition({v[0], v[1], v[2]}); break;
        case AnimatedProperty::LocalScale: t->SetLocalScale({v[0], v[1], v[2]}); break;
        case AnimatedProperty::LocalRotation: t->SetLocalRotation(Quaternion(v[0], v[1], v[2], v[3])); break;
        case AnimatedProperty::Bound: bound_[b].binder->Write(*t->sceneObject(), binding.slot, binding.boundProperty, v.data(), binding.count); break;
        }
    }
}

} // namespace engine

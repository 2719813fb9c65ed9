#include "engine/anim/AnimatorController.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"
#include "engine/data/Content.h"
#include "engine/data/DataFile.h"
#include "engine/data/FieldCodec.h"

namespace engine {

namespace {

// ---- the controller as written ------------------------------------------------------------------

// A parameter's "default": a number, or true/false (1/0) for bools and triggers.
struct AnimatorValue {
    float value = 0.0f;
};

class AnimatorValueCodec final : public FieldCodec {
public:
    std::string typeName() const override { return "number or bool"; }
    bool Prepare(const Json& in, Json& out, PrepareContext& ctx) const override
    {
        if (in.is_boolean()) {
            out = in.get<bool>() ? 1.0 : 0.0;
            return true;
        }
        if (in.is_number()) return CodecFor<float>()->Prepare(in, out, ctx);
        ctx.Error("expected a number or true/false, got " + DescribeJson(in));
        return false;
    }
    void Apply(const Json& v, void* field, ApplyContext&) const override { static_cast<AnimatorValue*>(field)->value = v.get<float>(); }
    void Write(const void* field, Json& out, WriteContext& ctx) const override
    {
        CodecFor<float>()->Write(&static_cast<const AnimatorValue*>(field)->value, out, ctx);
    }
};

struct AnimatorParameterData {
    std::string name;
    std::string type = "float";
    AnimatorValue default_;
};

// A track: a property of the animator's object or a child, and one curve per value.
struct AnimationTrackData {
    std::string path;
    std::string property; // localPosition, localRotation, localEulerAngles, localScale or "<binder>:<property>"
    int slot = 0;         // a bound property's material slot
    std::vector<AnimationCurve> curves;
};

struct AnimationEventData {
    float time = 0.0f;
    std::string function;
    float float_ = 0.0f;
    int32_t int_ = 0;
    std::string string;
};

struct AnimationClipData {
    float length = 0.0f; // the last key when not given
    bool loop = false;
    std::vector<AnimationTrackData> tracks;
    std::vector<AnimationEventData> events;
};

// A state's "clip": the name of a clip in "clips", or a clip written in place.
struct AnimatorStateClip {
    std::string name;
    std::optional<AnimationClipData> written;
};

class AnimatorStateClipCodec final : public FieldCodec {
public:
    std::string typeName() const override { return "clip name or clip"; }
    bool Prepare(const Json& in, Json& out, PrepareContext& ctx) const override
    {
        if (in.is_object()) return CodecFor<AnimationClipData>()->Prepare(in, out, ctx);
        if (in.is_string()) return CodecFor<std::string>()->Prepare(in, out, ctx);
        ctx.Error("expected the name of a clip in \"clips\" or a clip object, got " + DescribeJson(in));
        return false;
    }
    void Apply(const Json& v, void* field, ApplyContext& ctx) const override
    {
        auto& clip = *static_cast<AnimatorStateClip*>(field);
        clip = {};
        if (v.is_string()) CodecFor<std::string>()->Apply(v, &clip.name, ctx);
        else CodecFor<AnimationClipData>()->Apply(v, &clip.written.emplace(), ctx);
    }
    void Write(const void* field, Json& out, WriteContext& ctx) const override
    {
        const auto& clip = *static_cast<const AnimatorStateClip*>(field);
        if (clip.written) CodecFor<AnimationClipData>()->Write(&*clip.written, out, ctx);
        else out = clip.name;
    }
};

struct AnimatorStateData {
    std::string name;
    AnimatorStateClip clip; // none: a state that holds the pose
    float speed = 1.0f;
    std::string speedParameter;
};

struct AnimatorConditionData {
    std::string parameter;
    std::string mode; // by the parameter's type when not given
    float threshold = 0.0f;
};

struct AnimatorTransitionData {
    std::string from; // a state, or "Any"
    std::string to;
    float exitTime = 1.0f;
    float duration = 0.0f;
    bool canTransitionToSelf = false;
    std::vector<AnimatorConditionData> conditions;
};

struct AnimatorLayerData {
    std::string name;
    float weight = 1.0f;
    std::string defaultState;
    std::vector<AnimatorStateData> states;
    std::vector<AnimatorTransitionData> transitions;
};

} // namespace

template <>
const FieldCodec* CodecFor<AnimatorValue>()
{
    static const AnimatorValueCodec codec;
    return &codec;
}

template <>
const FieldCodec* CodecFor<AnimatorStateClip>()
{
    static const AnimatorStateClipCodec codec;
    return &codec;
}

namespace {

ENGINE_RECORD(AnimatorParameterData, name, type, default_)
ENGINE_RECORD(AnimationTrackData, path, property, slot, curves)
ENGINE_RECORD(AnimationEventData, time, function, float_, int_, string)
ENGINE_RECORD(AnimationClipData, length, loop, tracks, events)
ENGINE_RECORD(AnimatorStateData, name, clip, speed, speedParameter)
ENGINE_RECORD(AnimatorConditionData, parameter, mode, threshold)
ENGINE_RECORD(AnimatorTransitionData, from, to, exitTime, duration, canTransitionToSelf, conditions)
ENGINE_RECORD(AnimatorLayerData, name, weight, defaultState, states, transitions)

// ---- from records to a controller ---------------------------------------------------------------

// "states[2]" + ".name": field paths of list elements inside a record.
std::string At(std::string_view list, size_t index) { return std::string(list) + "[" + std::to_string(index) + "]"; }

// The index of the binding for `target` (added when new), or -2 when that target is already
// animated with another number of values.
int BindingFor(AnimatorController& c, const AnimationBinding& target)
{
    for (size_t i = 0; i < c.bindings.size(); ++i) {
        const AnimationBinding& b = c.bindings[i];
        if (b.path == target.path && b.property == target.property && b.binder == target.binder &&
            b.boundProperty == target.boundProperty && b.slot == target.slot)
            return b.count == target.count ? static_cast<int>(i) : -2;
    }
    c.bindings.push_back(target);
    return static_cast<int>(c.bindings.size()) - 1;
}

// Parameters, layers and states are looked up by name: the first with it, or -1.
template <class T>
int IndexByName(const std::vector<T>& items, std::string_view name)
{
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].name == name) return static_cast<int>(i);
    return -1;
}

// A track's target and value count from its "property"; false (reported) when unknown.
bool ReadTarget(AnimationTrackData& t, const RecordSource& source, const std::string& at, AnimationBinding& target,
                AnimationTrack& track, int& count)
{
    const std::string& property = t.property;
    target.path = t.path;
    count = 3;
    if (property == "localPosition") target.property = AnimatedProperty::LocalPosition;
    else if (property == "localScale") target.property = AnimatedProperty::LocalScale;
    else if (property == "localRotation") target.property = AnimatedProperty::LocalRotation, count = 4;
    else if (property == "localEulerAngles") target.property = AnimatedProperty::LocalRotation, track.eulerKeys = true;
    else if (const size_t colon = property.find(':'); colon != std::string::npos && colon > 0 && colon + 1 < property.size()) {
        target.property = AnimatedProperty::Bound;
        target.binder = property.substr(0, colon);
        target.boundProperty = property.substr(colon + 1);
        count = 0; // from the curves
        source.CheckRange(at + ".slot", t.slot, 0, 255, 0);
        target.slot = t.slot;
        return true;
    } else {
        source.Error(at + ".property", "expected localPosition, localRotation, localEulerAngles, localScale or "
                                       "\"<binder>:<property>\" (\"material:_glowColor\"), got \"" + property + "\"");
        return false;
    }
    if (source.Given(at + ".slot")) source.Error(at + ".slot", "only a \"<binder>:<property>\" track has a slot");
    return true;
}

// `at` leads every field path of the clip inside `source` ("" or "states[0].clip.").
AnimationClip BuildClip(AnimatorController& c, AnimationClipData& data, const std::string& name, const RecordSource& source,
                        const std::string& at)
{
    AnimationClip clip;
    clip.name = name;
    clip.loop = data.loop;
    const bool lengthGiven = source.Has(at + "length") && source.CheckRange(at + "length", data.length, 0.0f, 3600.0f, 0.0f);
    float lastKey = 0.0f;
    for (size_t i = 0; i < data.tracks.size(); ++i) {
        AnimationTrackData& t = data.tracks[i];
        const std::string tp = at + At("tracks", i);
        if (!source.RequireText(tp + ".property", t.property, "the track is skipped")) continue;
        AnimationTrack track;
        AnimationBinding target;
        int count = 3;
        if (!ReadTarget(t, source, tp, target, track, count)) continue;
        const size_t wanted = static_cast<size_t>(count);
        if (t.curves.empty() || (wanted && t.curves.size() != wanted) || t.curves.size() > 4) {
            source.Error(tp + ".curves", wanted ? "expected " + std::to_string(wanted) + " curves for " + t.property
                                                : std::string("expected 1 to 4 curves"));
            continue;
        }
        for (const AnimationCurve& curve : t.curves)
            if (!curve.keys.empty()) lastKey = std::max(lastKey, curve.keys.back().time);
        track.curves = std::move(t.curves);
        if (track.eulerKeys) count = 4; // evaluated to a quaternion
        target.count = count ? count : static_cast<int>(track.curves.size());
        track.binding = BindingFor(c, target);
        if (track.binding == -2) {
            source.Error(tp + ".curves", "the same property is animated elsewhere with a different number of curves");
            continue;
        }
        clip.tracks.push_back(std::move(track));
    }
    for (size_t i = 0; i < data.events.size(); ++i) {
        AnimationEventData& e = data.events[i];
        const std::string ep = at + At("events", i);
        const bool timed = source.Require(ep + ".time", "the event is skipped");
        if (!source.RequireText(ep + ".function", e.function, "the event is skipped") || !timed) continue;
        if (!source.CheckRange(ep + ".time", e.time, 0.0f, 3600.0f, 0.0f)) continue;
        clip.events.push_back(AnimationEvent{e.time, std::move(e.function), e.float_, e.int_, std::move(e.string)});
    }
    std::stable_sort(clip.events.begin(), clip.events.end(), [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
    clip.length = lengthGiven ? data.length : lastKey;
    return clip;
}

AnimatorCondition::Mode DefaultMode(AnimatorParameterType t)
{
    return t == AnimatorParameterType::Float ? AnimatorCondition::Mode::Greater : AnimatorCondition::Mode::If;
}

void ReadParameters(DataFile& file, AnimatorController& c)
{
    for (auto& [p, source] : file.ReadList<AnimatorParameterData>("parameters")) {
        if (!source.RequireText("name", p.name, "the parameter is skipped")) continue;
        AnimatorParameter param;
        param.name = p.name;
        source.CheckChoice("type", p.type, {"float", "int", "bool", "trigger"}, "float");
        param.type = p.type == "int"       ? AnimatorParameterType::Int
                     : p.type == "bool"    ? AnimatorParameterType::Bool
                     : p.type == "trigger" ? AnimatorParameterType::Trigger
                                           : AnimatorParameterType::Float;
        param.defaultValue = p.default_.value;
        if (c.FindParameter(param.name) >= 0) source.Error("name", "a parameter \"" + param.name + "\" already exists; skipped");
        else c.parameters.push_back(std::move(param));
    }
}

// False (reported) when the transition cannot be used.
bool ReadTransition(const AnimatorController& c, const AnimatorLayer& layer, AnimatorTransitionData& td,
                    const RecordSource& source, const std::string& at, AnimatorTransition& t)
{
    t.from = td.from == "Any" ? -1 : IndexByName(layer.states, td.from);
    t.to = IndexByName(layer.states, td.to);
    if ((td.from != "Any" && t.from < 0) || t.to < 0) {
        source.Error(at + (t.to < 0 ? ".to" : ".from"), "no state \"" + (t.to < 0 ? td.to : td.from) + "\"; the transition is skipped");
        return false;
    }
    t.hasExitTime = source.Has(at + ".exitTime") && source.CheckRange(at + ".exitTime", td.exitTime, 0.0f, 1000.0f, 1.0f);
    t.exitTime = td.exitTime;
    source.CheckRange(at + ".duration", td.duration, 0.0f, 3600.0f, 0.0f);
    t.duration = td.duration;
    t.canTransitionToSelf = td.canTransitionToSelf;
    bool ok = true;
    for (size_t ci = 0; ci < td.conditions.size(); ++ci) {
        const AnimatorConditionData& cd = td.conditions[ci];
        const std::string cp = at + "." + At("conditions", ci);
        AnimatorCondition cond;
        cond.parameter = c.FindParameter(cd.parameter);
        if (cond.parameter < 0) {
            source.Error(cp + ".parameter", "no parameter \"" + cd.parameter + "\"; the transition is skipped");
            ok = false;
            continue;
        }
        cond.mode = DefaultMode(c.parameters[static_cast<size_t>(cond.parameter)].type);
        if (source.Has(cp + ".mode")) {
            static const std::pair<std::string_view, AnimatorCondition::Mode> kModes[] = {
                {"if", AnimatorCondition::Mode::If},           {"ifNot", AnimatorCondition::Mode::IfNot},
                {"greater", AnimatorCondition::Mode::Greater}, {"less", AnimatorCondition::Mode::Less},
                {"equals", AnimatorCondition::Mode::Equals},   {"notEqual", AnimatorCondition::Mode::NotEqual}};
            std::string mode = cd.mode;
            if (!source.CheckChoice(cp + ".mode", mode, {"if", "ifNot", "greater", "less", "equals", "notEqual"}, {})) ok = false;
            for (const auto& [name, value] : kModes)
                if (mode == name) cond.mode = value;
        }
        cond.threshold = cd.threshold;
        t.conditions.push_back(cond);
    }
    if (ok && t.conditions.empty() && !t.hasExitTime) {
        source.Error(at + ".conditions", "a transition with no conditions needs an exitTime; skipped");
        ok = false;
    }
    return ok;
}

void ReadLayers(DataFile& file, AnimatorController& c, const std::map<std::string, int, std::less<>>& clipIndex)
{
    for (auto& [l, source] : file.ReadList<AnimatorLayerData>("layers")) {
        AnimatorLayer layer;
        layer.name = !l.name.empty() ? l.name : source.index() == 0 ? "Base Layer" : "Layer " + std::to_string(source.index());
        source.CheckRange("weight", l.weight, 0.0f, 1.0f, 1.0f);
        layer.defaultWeight = l.weight;
        for (size_t si = 0; si < l.states.size(); ++si) {
            AnimatorStateData& sd = l.states[si];
            const std::string sp = At("states", si);
            if (!source.RequireText(sp + ".name", sd.name, "the state is skipped")) continue;
            if (sd.name == "Any") {
                source.Error(sp + ".name", "\"Any\" stands for every state in transitions; the state is skipped");
                continue;
            }
            AnimatorState s;
            s.name = sd.name;
            if (sd.clip.written) {
                s.clip = static_cast<int>(c.clips.size());
                c.clips.push_back(BuildClip(c, *sd.clip.written, s.name, source, sp + ".clip."));
            } else if (!sd.clip.name.empty()) {
                const auto found = clipIndex.find(sd.clip.name);
                if (found == clipIndex.end()) source.Error(sp + ".clip", "no clip \"" + sd.clip.name + "\" in \"clips\"");
                else s.clip = found->second;
            }
            source.CheckRange(sp + ".speed", sd.speed, -100.0f, 100.0f, 1.0f);
            s.speed = sd.speed;
            if (!sd.speedParameter.empty()) {
                s.speedParameter = c.FindParameter(sd.speedParameter);
                if (s.speedParameter < 0 || c.parameters[static_cast<size_t>(s.speedParameter)].type != AnimatorParameterType::Float) {
                    source.Error(sp + ".speedParameter", "no float parameter \"" + sd.speedParameter + "\"");
                    s.speedParameter = -1;
                }
            }
            layer.states.push_back(std::move(s));
        }
        if (layer.states.empty()) {
            source.Error("states", "a layer needs at least one state; the layer is skipped");
            continue;
        }
        if (!l.defaultState.empty()) {
            layer.defaultState = IndexByName(layer.states, l.defaultState);
            if (layer.defaultState < 0) {
                source.Error("defaultState", "no state \"" + l.defaultState + "\"; the first state is the default");
                layer.defaultState = 0;
            }
        }
        for (size_t ti = 0; ti < l.transitions.size(); ++ti) {
            AnimatorTransition t;
            if (ReadTransition(c, layer, l.transitions[ti], source, At("transitions", ti), t)) layer.transitions.push_back(std::move(t));
        }
        c.layers.push_back(std::move(layer));
    }
}

// The controller a parsed file describes; null (reported) when no layer is usable.
std::shared_ptr<AnimatorController> FromFile(DataFile& file)
{
    if (!file.ExpectMembers({"parameters", "clips", "layers"})) return nullptr;
    auto c = std::make_shared<AnimatorController>();
    c->label = file.file();
    ReadParameters(file, *c);
    std::map<std::string, int, std::less<>> clipIndex;
    for (auto& [data, source] : file.ReadTable<AnimationClipData>("clips", "clip")) {
        clipIndex[source.key()] = static_cast<int>(c->clips.size());
        c->clips.push_back(BuildClip(*c, data, source.key(), source, ""));
    }
    ReadLayers(file, *c, clipIndex);
    if (c->layers.empty()) {
        Log::Error(file.file(), ": no usable layers; the animator stays still");
        return nullptr;
    }
    return c;
}

constexpr const char* kStill = "the animator stays still";

} // namespace

int AnimatorController::FindParameter(std::string_view name) const { return IndexByName(parameters, name); }

int AnimatorController::FindLayer(std::string_view name) const { return IndexByName(layers, name); }

int AnimatorController::FindState(int layer, std::string_view name) const
{
    if (layer < 0 || layer >= static_cast<int>(layers.size())) return -1;
    return IndexByName(layers[static_cast<size_t>(layer)].states, name);
}

std::shared_ptr<AnimatorController> AnimatorController::Parse(const std::string& text, const std::string& label)
{
    DataFile file("controller");
    return file.Parse(label, text, kStill) ? FromFile(file) : nullptr;
}

namespace {
std::map<std::string, std::shared_ptr<AnimatorController>, std::less<>>& ControllerCache()
{
    static std::map<std::string, std::shared_ptr<AnimatorController>, std::less<>> cache;
    return cache;
}
} // namespace

std::shared_ptr<AnimatorController> AnimatorController::Load(std::string_view contentPath)
{
    auto& cache = ControllerCache();
    if (auto it = cache.find(contentPath); it != cache.end()) return it->second;
    DataFile file("controller");
    std::shared_ptr<AnimatorController> c = file.LoadContent(contentPath, kStill) ? FromFile(file) : nullptr;
    cache.emplace(std::string(contentPath), c); // failures too: one error per file, not per animator
    return c;
}

namespace {
std::mutex& SharedMutex()
{
    static std::mutex m;
    return m;
}
std::map<std::string, std::shared_ptr<AnimatorController>, std::less<>>& SharedByText()
{
    static std::map<std::string, std::shared_ptr<AnimatorController>, std::less<>> cache;
    return cache;
}
} // namespace

std::shared_ptr<AnimatorController> AnimatorController::ParseShared(const std::string& text, const std::string& label)
{
    std::lock_guard lock(SharedMutex());
    auto& cache = SharedByText();
    if (auto it = cache.find(text); it != cache.end()) return it->second;
    auto c = Parse(text, label);
    cache.emplace(text, c);
    return c;
}

void AnimatorController::ClearCache()
{
    ControllerCache().clear();
    std::lock_guard lock(SharedMutex());
    SharedByText().clear();
}
ENGINE_PROCESS_STATE("AnimatorController", Caches, &AnimatorController::ClearCache)

// ---- scene data ---------------------------------------------------------------------------

namespace {

class ControllerRefCodec final : public FieldCodec {
public:
    std::string typeName() const override { return "AnimatorController"; }
    bool Prepare(const Json& in, Json& out, PrepareContext& ctx) const override
    {
        if (in.is_null()) {
            out = nullptr;
            return true;
        }
        if (in.is_string()) {
            std::string file, reason;
            const std::string path = in.get<std::string>();
            if (!Content::Resolve(path, file, &reason)) return ctx.Error("controller \"" + path + "\": " + reason), false;
            std::error_code ec;
            if (!std::filesystem::is_regular_file(file, ec)) return ctx.Error("controller \"" + path + "\": file not found"), false;
            out = in;
            return true;
        }
        if (in.is_object()) {
            const std::string text = in.dump();
            const std::string label = ctx.file + ": " + ctx.where + " field \"" + ctx.fieldPath() + "\"";
            if (!AnimatorController::ParseShared(text, label)) {
                ctx.Error("the inline controller is unusable (see above)");
                return false;
            }
            out = Json{{"inline", text}};
            return true;
        }
        ctx.Error("expected a controller path such as \"animations/Door.json\" or an inline controller object, got " + DescribeJson(in));
        return false;
    }
    void Apply(const Json& v, void* field, ApplyContext&) const override
    {
        auto& ref = *static_cast<AnimatorControllerRef*>(field);
        ref = {};
        if (v.is_string()) ref.path = v.get<std::string>();
        else if (v.is_object()) ref.inlineController = AnimatorController::ParseShared(v["inline"].get<std::string>(), "inline controller");
    }
    void Write(const void* field, Json& out, WriteContext& ctx) const override
    {
        const auto& ref = *static_cast<const AnimatorControllerRef*>(field);
        if (ref.inlineController) {
            // Canonical copies must rebuild the same controller; readable output names it.
            if (ctx.mode == WriteContext::Mode::Canonical) {
                for (const auto& [text, c] : SharedByTextSnapshot())
                    if (c == ref.inlineController) return void(out = Json{{"inline", text}});
            }
            out = ref.inlineController->label;
        } else if (!ref.path.empty()) {
            out = ref.path;
        } else {
            out = nullptr;
        }
    }

private:
    static std::vector<std::pair<std::string, std::shared_ptr<AnimatorController>>> SharedByTextSnapshot()
    {
        std::lock_guard lock(SharedMutex());
        return {SharedByText().begin(), SharedByText().end()};
    }
};

} // namespace

template <>
const FieldCodec* CodecFor<AnimatorControllerRef>()
{
    static const ControllerRefCodec codec;
    return &codec;
}

} // namespace engine

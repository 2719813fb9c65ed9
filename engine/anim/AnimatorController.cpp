#include "engine/anim/AnimatorController.h"

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <map>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/data/Content.h"
#include "engine/data/FieldCodec.h"
#include "engine/data/JsonFieldReader.h"

namespace engine {

namespace {

using Json = nlohmann::json;

// Curves use the one curve format of all scene data.
bool ReadCurve(const std::string& label, const std::string& where, const std::string& field, const Json& in, AnimationCurve& out)
{
    PrepareContext ctx;
    ctx.file = label;
    ctx.where = where;
    ctx.ResetField(field);
    Json canonical;
    const FieldCodec* codec = CodecFor<AnimationCurve>();
    if (!codec->Prepare(in, canonical, ctx)) return false;
    ApplyContext apply;
    codec->Apply(canonical, &out, apply);
    return true;
}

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

bool ParseClip(AnimatorController& c, const std::string& name, const Json& j, AnimationClip& clip)
{
    JsonFieldReader r(c.label, "clip \"" + name + "\"", j);
    if (!j.is_object()) return r.Error("", "expected an object, got " + DescribeJson(j)), false;
    clip.name = name;
    const bool lengthGiven = r.Number("length", clip.length, 0.0f, 3600.0f);
    r.Bool("loop", clip.loop);
    float lastKey = 0.0f;
    if (const Json* tracks = r.List("tracks"))
        for (size_t i = 0; i < tracks->size(); ++i) {
            const Json& tj = (*tracks)[i];
            JsonFieldReader tr(c.label, r.where() + " tracks[" + std::to_string(i) + "]", tj);
            if (!tj.is_object()) {
                tr.Error("", "expected an object, got " + DescribeJson(tj));
                continue;
            }
            AnimationTrack t;
            AnimationBinding target;
            std::string property;
            tr.String("path", target.path);
            if (!tr.String("property", property)) {
                tr.Error("property", "missing; the track is skipped");
                continue;
            }
            int count = 3;
            if (property == "localPosition") target.property = AnimatedProperty::LocalPosition;
            else if (property == "localScale") target.property = AnimatedProperty::LocalScale;
            else if (property == "localRotation") target.property = AnimatedProperty::LocalRotation, count = 4;
            else if (property == "localEulerAngles") target.property = AnimatedProperty::LocalRotation, t.eulerKeys = true;
            else if (const size_t colon = property.find(':'); colon != std::string::npos && colon > 0 && colon + 1 < property.size()) {
                target.property = AnimatedProperty::Bound;
                target.binder = property.substr(0, colon);
                target.boundProperty = property.substr(colon + 1);
                count = 0; // from the curves
                float slot = 0;
                if (tr.Number("slot", slot, 0, 255)) target.slot = static_cast<int>(slot);
            } else {
                tr.Error("property", "expected localPosition, localRotation, localEulerAngles, localScale or "
                                     "\"<binder>:<property>\" (\"material:_glowColor\"), got \"" + property + "\"");
                continue;
            }
            const Json* curves = tr.List("curves");
            const size_t wanted = count ? static_cast<size_t>(count) : 0;
            if (!curves || curves->empty() || (wanted && curves->size() != wanted) || curves->size() > 4) {
                tr.Error("curves", wanted ? "expected " + std::to_string(wanted) + " curves for " + property
                                          : std::string("expected 1 to 4 curves"));
                tr.RejectUnknown();
                continue;
            }
            bool ok = true;
            for (size_t k = 0; k < curves->size(); ++k) {
                AnimationCurve curve;
                ok = ReadCurve(c.label, tr.where(), "curves[" + std::to_string(k) + "]", (*curves)[k], curve) && ok;
                if (!curve.keys.empty()) lastKey = std::max(lastKey, curve.keys.back().time);
                t.curves.push_back(std::move(curve));
            }
            tr.RejectUnknown();
            if (!ok) continue;
            if (t.eulerKeys) count = 4; // evaluated to a quaternion
            target.count = count ? count : static_cast<int>(t.curves.size());
            t.binding = BindingFor(c, target);
            if (t.binding == -2) {
                tr.Error("curves", "the same property is animated elsewhere with a different number of curves");
                continue;
            }
            clip.tracks.push_back(std::move(t));
        }
    if (const Json* events = r.List("events"))
        for (size_t i = 0; i < events->size(); ++i) {
            JsonFieldReader er(c.label, r.where() + " events[" + std::to_string(i) + "]", (*events)[i]);
            AnimationEvent e;
            if (!er.Number("time", e.time, 0.0f, 3600.0f) || !er.String("function", e.functionName) || e.functionName.empty()) {
                er.Error("", "an event needs a \"time\" and a \"function\"; skipped");
                continue;
            }
            er.Number("float", e.floatParameter);
            float iv = 0;
            if (er.Number("int", iv, -2147483648.0f, 2147483520.0f)) e.intParameter = static_cast<int>(iv);
            er.String("string", e.stringParameter);
            er.RejectUnknown();
            clip.events.push_back(std::move(e));
        }
    std::stable_sort(clip.events.begin(), clip.events.end(), [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
    if (!lengthGiven) clip.length = lastKey;
    r.RejectUnknown();
    return true;
}

AnimatorCondition::Mode DefaultMode(AnimatorParameterType t)
{
    return t == AnimatorParameterType::Float ? AnimatorCondition::Mode::Greater : AnimatorCondition::Mode::If;
}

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
    const Json root = Json::parse(text, nullptr, false);
    if (root.is_discarded()) {
        Log::Error(label, ": not valid JSON; the animator stays still");
        return nullptr;
    }
    auto c = std::make_shared<AnimatorController>();
    c->label = label;
    JsonFieldReader r(label, "controller", root);
    if (!root.is_object()) return r.Error("", "expected an object, got " + DescribeJson(root)), nullptr;

    if (const Json* params = r.List("parameters"))
        for (size_t i = 0; i < params->size(); ++i) {
            JsonFieldReader pr(label, "parameters[" + std::to_string(i) + "]", (*params)[i]);
            AnimatorParameter p;
            std::string type = "float";
            if (!pr.String("name", p.name) || p.name.empty()) {
                pr.Error("name", "missing; the parameter is skipped");
                continue;
            }
            pr.String("type", type);
            if (type == "float") p.type = AnimatorParameterType::Float;
            else if (type == "int") p.type = AnimatorParameterType::Int;
            else if (type == "bool") p.type = AnimatorParameterType::Bool;
            else if (type == "trigger") p.type = AnimatorParameterType::Trigger;
            else pr.Error("type", "expected float, int, bool or trigger, got \"" + type + "\"");
            if (const Json* d = pr.Get("default")) {
                if (d->is_boolean()) p.defaultValue = d->get<bool>() ? 1.0f : 0.0f;
                else if (d->is_number()) p.defaultValue = d->get<float>();
                else pr.Error("default", "expected a number or true/false, got " + DescribeJson(*d));
            }
            pr.RejectUnknown();
            if (c->FindParameter(p.name) >= 0) pr.Error("name", "a parameter \"" + p.name + "\" already exists; skipped");
            else c->parameters.push_back(std::move(p));
        }

    std::map<std::string, int> clipIndex;
    if (const Json* clips = r.Get("clips")) {
        if (!clips->is_object()) r.Error("clips", "expected an object of named clips, got " + DescribeJson(*clips));
        else
            for (auto it = clips->begin(); it != clips->end(); ++it) {
                AnimationClip clip;
                if (ParseClip(*c, it.key(), it.value(), clip)) {
                    clipIndex[it.key()] = static_cast<int>(c->clips.size());
                    c->clips.push_back(std::move(clip));
                }
            }
    }

    if (const Json* layers = r.List("layers"))
        for (size_t li = 0; li < layers->size(); ++li) {
            const Json& lj = (*layers)[li];
            JsonFieldReader lr(label, "layers[" + std::to_string(li) + "]", lj);
            AnimatorLayer layer;
            lr.String("name", layer.name);
            if (layer.name.empty()) layer.name = li == 0 ? "Base Layer" : "Layer " + std::to_string(li);
            lr.Number("weight", layer.defaultWeight, 0.0f, 1.0f);
            if (const Json* states = lr.List("states"))
                for (size_t si = 0; si < states->size(); ++si) {
                    const Json& sj = (*states)[si];
                    JsonFieldReader sr(label, lr.where() + " states[" + std::to_string(si) + "]", sj);
                    AnimatorState s;
                    if (!sr.String("name", s.name) || s.name.empty() || s.name == "Any") {
                        sr.Error("name", "missing (or the reserved \"Any\"); the state is skipped");
                        continue;
                    }
                    if (const Json* cj = sr.Get("clip")) {
                        if (cj->is_string()) {
                            auto found = clipIndex.find(cj->get<std::string>());
                            if (found == clipIndex.end()) sr.Error("clip", "no clip \"" + cj->get<std::string>() + "\" in \"clips\"");
                            else s.clip = found->second;
                        } else {
                            AnimationClip inlineClip;
                            if (ParseClip(*c, s.name, *cj, inlineClip)) {
                                s.clip = static_cast<int>(c->clips.size());
                                c->clips.push_back(std::move(inlineClip));
                            }
                        }
                    }
                    sr.Number("speed", s.speed, -100.0f, 100.0f);
                    std::string speedParameter;
                    if (sr.String("speedParameter", speedParameter)) {
                        s.speedParameter = c->FindParameter(speedParameter);
                        if (s.speedParameter < 0 || c->parameters[static_cast<size_t>(s.speedParameter)].type != AnimatorParameterType::Float) {
                            sr.Error("speedParameter", "no float parameter \"" + speedParameter + "\"");
                            s.speedParameter = -1;
                        }
                    }
                    sr.RejectUnknown();
                    layer.states.push_back(std::move(s));
                }
            if (layer.states.empty()) {
                lr.Error("states", "a layer needs at least one state; the layer is skipped");
                lr.RejectUnknown();
                continue;
            }
            auto stateIndex = [&](std::string_view n) { return IndexByName(layer.states, n); };
            std::string def;
            if (lr.String("defaultState", def)) {
                layer.defaultState = stateIndex(def);
                if (layer.defaultState < 0) {
                    lr.Error("defaultState", "no state \"" + def + "\"; the first state is the default");
                    layer.defaultState = 0;
                }
            }
            if (const Json* transitions = lr.List("transitions"))
                for (size_t ti = 0; ti < transitions->size(); ++ti) {
                    const Json& tj = (*transitions)[ti];
                    JsonFieldReader tr(label, lr.where() + " transitions[" + std::to_string(ti) + "]", tj);
                    AnimatorTransition t;
                    std::string from, to;
                    tr.String("from", from);
                    tr.String("to", to);
                    t.from = from == "Any" ? -1 : stateIndex(from);
                    t.to = stateIndex(to);
                    if ((from != "Any" && t.from < 0) || t.to < 0) {
                        tr.Error(t.to < 0 ? "to" : "from", "no state \"" + (t.to < 0 ? to : from) + "\"; the transition is skipped");
                        continue;
                    }
                    t.hasExitTime = tr.Number("exitTime", t.exitTime, 0.0f, 1000.0f);
                    tr.Number("duration", t.duration, 0.0f, 3600.0f);
                    tr.Bool("canTransitionToSelf", t.canTransitionToSelf);
                    bool ok = true;
                    if (const Json* conds = tr.List("conditions"))
                        for (size_t ci = 0; ci < conds->size(); ++ci) {
                            JsonFieldReader cr(label, tr.where() + " conditions[" + std::to_string(ci) + "]", (*conds)[ci]);
                            AnimatorCondition cond;
                            std::string param, mode;
                            cr.String("parameter", param);
                            cond.parameter = c->FindParameter(param);
                            if (cond.parameter < 0) {
                                cr.Error("parameter", "no parameter \"" + param + "\"; the transition is skipped");
                                ok = false;
                                continue;
                            }
                            cond.mode = DefaultMode(c->parameters[static_cast<size_t>(cond.parameter)].type);
                            if (cr.String("mode", mode)) {
                                static const std::pair<const char*, AnimatorCondition::Mode> kModes[] = {
                                    {"if", AnimatorCondition::Mode::If},           {"ifNot", AnimatorCondition::Mode::IfNot},
                                    {"greater", AnimatorCondition::Mode::Greater}, {"less", AnimatorCondition::Mode::Less},
                                    {"equals", AnimatorCondition::Mode::Equals},   {"notEqual", AnimatorCondition::Mode::NotEqual}};
                                auto m = std::find_if(std::begin(kModes), std::end(kModes), [&](auto& p) { return mode == p.first; });
                                if (m == std::end(kModes)) {
                                    cr.Error("mode", "expected if, ifNot, greater, less, equals or notEqual, got \"" + mode + "\"");
                                    ok = false;
                                } else {
                                    cond.mode = m->second;
                                }
                            }
                            cr.Number("threshold", cond.threshold);
                            cr.RejectUnknown();
                            t.conditions.push_back(cond);
                        }
                    tr.RejectUnknown();
                    if (ok && t.conditions.empty() && !t.hasExitTime) {
                        tr.Error("conditions", "a transition with no conditions needs an exitTime; skipped");
                        ok = false;
                    }
                    if (ok) layer.transitions.push_back(std::move(t));
                }
            lr.RejectUnknown();
            c->layers.push_back(std::move(layer));
        }
    r.RejectUnknown();
    if (c->layers.empty()) {
        Log::Error(label, ": no usable layers; the animator stays still");
        return nullptr;
    }
    return c;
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
    std::string text, reason;
    std::shared_ptr<AnimatorController> c;
    if (!Content::ReadText(contentPath, text, &reason)) Log::Error(contentPath, ": ", reason, "; the animator stays still");
    else c = Parse(text, std::string(contentPath));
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

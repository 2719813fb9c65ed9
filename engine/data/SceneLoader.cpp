#include "engine/data/SceneLoader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <unordered_set>

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/data/ContentCache.h"
#include "engine/data/Content.h"
#include "engine/data/FieldCodec.h"
#include "engine/data/JsonDocument.h"
#include "engine/data/LayerMask.h"
#include "engine/data/ProjectSettings.h"
#include "engine/data/TypeRegistry.h"

namespace engine {

namespace {

constexpr int kMaxObjectDepth = 128;   // children inside children
constexpr size_t kMaxTemplateChain = 32; // templates inside templates

std::string FileStem(const std::string& path)
{
    size_t slash = path.rfind('/');
    std::string s = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t dot = s.rfind('.');
    return dot == std::string::npos || dot == 0 ? s : s.substr(0, dot);
}

std::string Chain(const std::vector<std::string>& chain, const std::string& last)
{
    std::string s;
    for (const auto& c : chain) s += c + " -> ";
    return s + last;
}

std::shared_ptr<const PreparedScene> PrepareTemplateChain(const std::string& path, const std::vector<std::string>& chain,
                                                          std::string& reason, bool& fresh);
void PrepareDeferred(const std::vector<std::string>& paths);

// Placement read from an object's "transform"; unset parts keep what was there.
struct Placement {
    Vector3 position = Vector3::zero;
    Quaternion rotation = Quaternion::identity;
    Vector3 scale = Vector3::one;
};

// Reads one scene or template file into a plan. Refs are collected while reading and resolved
// once every id of the file is known, so a ref may name an object further down.
class FileReader final : public PrepareContext {
public:
    using Node = JsonDocument::Node;

    FileReader(std::string path, const JsonDocument& doc, const std::vector<std::string>& chain) : doc_(doc), chain_(chain)
    {
        file = std::move(path);
        plan.path = file;
    }

    PreparedScene plan;

    // A list of object entries under `parent` (-1: roots).
    void ReadObjects(const Node& list, int32_t parent, const std::string& parentPath, int depth)
    {
        size_t i = 0;
        doc_.ForEach(list, [&](const Node& e) { ReadEntry(e, parent, parentPath, depth, i++); });
    }

    // The whole file is one object description (a template file).
    void ReadRoot(const Node& entry)
    {
        isTemplate_ = true;
        defaultRootName_ = FileStem(file);
        ReadEntry(entry, -1, "", 0, 0);
    }

    void Finish()
    {
        ResolveRefs();
        for (size_t i = 0; i < ownFields_.size(); ++i)
            if (ownFields_[i]) plan.components[i].fields = std::move(ownFields_[i]);
        plan.errorCount = static_cast<size_t>(errorCount());
    }

    void AddObjectRef(const RefTarget& target, std::string_view text, Json& out) override
    {
        out = nullptr;
        refs_.push_back({currentComponent_, currentField_, jsonPointer(), &target, std::string(text), where, fieldPath(),
                         readingOverride_});
    }

private:
    struct PendingRef {
        uint32_t component;
        uint32_t field;
        std::string pointer;
        const RefTarget* target;
        std::string text;
        std::string where;
        std::string fieldPath;
        bool inOverride; // set on a template's component: names an object of this file
    };

    void SetWhere(const std::string& objectPath, const std::string& rest = {})
    {
        where = "object \"" + objectPath + "\"" + (rest.empty() ? "" : " " + rest);
        ResetField({});
    }

    std::string Label(int32_t parent, size_t index) const
    {
        return parent < 0 ? "objects[" + std::to_string(index) + "]" : "children[" + std::to_string(index) + "]";
    }

    void ReadEntry(const Node& e, int32_t parent, const std::string& parentPath, int depth, size_t index)
    {
        const std::string prefix = parentPath.empty() ? "" : parentPath + "/";
        if (!e.is_object()) {
            where = parentPath.empty() ? Label(parent, index) : "object \"" + parentPath + "\" " + Label(parent, index);
            ResetField({});
            Error("expected an object description, got " + Describe(e));
            return;
        }
        if (depth > kMaxObjectDepth) {
            SetWhere(parentPath);
            Error("objects are nested too deeply");
            return;
        }
        std::string name = parent < 0 && !defaultRootName_.empty() ? defaultRootName_ : "SceneObject";
        bool hasName = false;
        if (const Node* n = doc_.Find(e, "name")) {
            if (n->is_string()) name = std::string(n->text), hasName = true;
            else {
                SetWhere(prefix + name);
                ResetField("name");
                Error("expected a string, got " + Describe(*n));
            }
        }
        if (doc_.Find(e, "template")) ReadInstance(e, parent, prefix, hasName ? &name : nullptr);
        else {
            const std::string path = prefix + name;
            ReadObject(e, parent, path, std::move(name), depth);
        }
    }

    void ReadObject(const Node& e, int32_t parent, const std::string& path, std::string name, int depth)
    {
        const int32_t index = static_cast<int32_t>(plan.objects.size());
        PlanObject po;
        po.name = std::move(name);
        po.parent = parent;
        SetWhere(path);
        doc_.ForEach(e, [&](const Node& value) {
            const std::string_view key = value.key;
            if (key == "name" || key == "children" || key == "components") return;
            ResetField(key);
            if (key == "id") ReadId(value, index);
            else if (key == "tag") ReadTag(value, po.tag);
            else if (key == "layer") ReadLayer(value, po.layer);
            else if (key == "active") ReadBool(value, po.active);
            else if (key == "transform") ReadTransform(value, po);
            else Error("unknown key (an object has id, name, tag, layer, active, transform, components, children)");
        });
        po.firstComponent = static_cast<uint32_t>(plan.components.size());
        plan.objects.push_back(std::move(po));
        if (const Node* list = doc_.Find(e, "components")) {
            if (!list->is_array()) {
                SetWhere(path);
                ResetField("components");
                Error("expected a list of components, got " + Describe(*list));
            } else {
                size_t i = 0;
                doc_.ForEach(*list, [&](const Node& c) { ReadComponent(c, path, i++); });
            }
        }
        plan.objects[index].componentCount =
            static_cast<uint32_t>(plan.components.size()) - plan.objects[index].firstComponent;
        if (const Node* list = doc_.Find(e, "children")) {
            if (!list->is_array()) {
                SetWhere(path);
                ResetField("children");
                Error("expected a list of objects, got " + Describe(*list));
            } else {
                ReadObjects(*list, index, path, depth + 1);
            }
        }
    }

    // {"template": path, ...overrides}: the template's own plan, copied in with its indices shifted.
    void ReadInstance(const Node& e, int32_t parent, const std::string& prefix, const std::string* nameOverride)
    {
        const Node& t = *doc_.Find(e, "template");
        std::string label = prefix + (nameOverride ? *nameOverride : t.is_string() ? FileStem(std::string(t.text)) : "?");
        SetWhere(label);
        ResetField("template");
        if (!t.is_string()) {
            Error("expected a template path, got " + Describe(t));
            return;
        }
        std::string norm, reason;
        if (!Content::Normalise(t.text, norm, reason)) {
            Error("template \"" + std::string(t.text) + "\": " + reason);
            return;
        }
        std::vector<std::string> links = chain_;
        if (isTemplate_) links.push_back(file);
        if (std::find(links.begin(), links.end(), norm) != links.end()) {
            Error("nested templates form a cycle: " + Chain(links, norm));
            return;
        }
        if (links.size() >= kMaxTemplateChain) {
            Error("templates are nested too deeply: " + Chain(links, norm));
            return;
        }
        bool fresh = false;
        const auto nested = PrepareTemplateChain(norm, links, reason, fresh);
        if (!nested || nested->objects.empty()) {
            SetWhere(label);
            ResetField("template");
            Error("template \"" + norm + "\" cannot be used: " + (nested ? "it has no objects" : reason));
            return;
        }

        const int32_t base = static_cast<int32_t>(plan.objects.size());
        const uint32_t compBase = static_cast<uint32_t>(plan.components.size());
        for (const PlanObject& o : nested->objects) {
            PlanObject copy = o;
            copy.parent = o.parent < 0 ? parent : o.parent + base;
            copy.firstComponent += compBase;
            plan.objects.push_back(std::move(copy));
        }
        for (const PlanComponent& c : nested->components) {
            PlanComponent copy = c;
            copy.refBase += base;
            plan.components.push_back(std::move(copy));
        }
        ownFields_.resize(plan.components.size());

        PlanObject& root = plan.objects[base];
        if (nameOverride) root.name = *nameOverride;
        label = prefix + root.name;
        SetWhere(label);
        doc_.ForEach(e, [&](const Node& value) {
            const std::string key(value.key);
            if (key == "template" || key == "name") return;
            ResetField(key);
            if (key == "id") ReadId(value, base);
            else if (key == "tag") ReadTag(value, root.tag);
            else if (key == "layer") ReadLayer(value, root.layer);
            else if (key == "active") ReadBool(value, root.active);
            else if (key == "transform") ReadTransform(value, root);
            else if (key == "set") {
                ReadOverrides(value, base, nested->objects.size(), label, nested->objects.front().name);
                SetWhere(label);
            } else if (key == "components" || key == "children")
                Error("a template instance cannot add " + key + "; change the template or make a variant of it");
            else Error("unknown key (a template instance has template, id, name, tag, layer, active, transform, set)");
        });
    }

    // "set": {"Keypad/DoorPuzzleKeyCode": {"code": "4711"}, ...} on the instance's own copy of
    // the template's plan (see SceneLoader.h for the rules).
    void ReadOverrides(const Node& set, int32_t base, size_t count, const std::string& label, const std::string& rootName)
    {
        ResetField("set");
        if (!set.is_object())
            return Error("expected {\"<object path>/<Type>\": {field values}, ...}, got " + Describe(set));
        doc_.ForEach(set, [&](const Node& entry) {
            const std::string key(entry.key);
            SetWhere(label, "override \"" + key + "\"");
            readingOverride_ = true;
            ReadOverride(key, entry, base, count, rootName);
            readingOverride_ = false;
        });
    }

    void ReadOverride(const std::string& key, const Node& values, int32_t base, size_t count, const std::string& rootName)
    {
        const size_t slash = key.rfind('/');
        const std::string objectPath = slash == std::string::npos ? std::string() : key.substr(0, slash);
        std::string typeName = slash == std::string::npos ? key : key.substr(slash + 1);
        size_t nth = 0;
        if (const size_t hash = typeName.find('#'); hash != std::string::npos) {
            const char* first = typeName.data() + hash + 1;
            const char* last = typeName.data() + typeName.size();
            const auto [end, ec] = std::from_chars(first, last, nth);
            if (first == last || ec != std::errc() || end != last)
                return Error("after \"#\" comes the component's place among those of its type (\"Collider#1\" is the second)");
            typeName.resize(hash);
        }
        if (typeName.empty()) return Error("an override is named \"<object path>/<Type>\", or \"<Type>\" for the template's root");
        int32_t object = base;
        if (!FindInInstance(objectPath, base, count, rootName, object)) return;
        const std::string objectName = objectPath.empty() ? "the template's root" : "\"" + objectPath + "\"";
        const TypeInfo* named = TypeRegistry::FindByName(typeName);
        if (!named || named->kind != TypeKind::Component) return Error("unknown component type \"" + typeName + "\"");
        if (!values.is_object()) return Error("expected an object of field values, got " + Describe(values));
        if (named->name == "Transform") {
            if (nth > 0) return Error("an object has one Transform");
            return ReadTransform(values, plan.objects[object]);
        }
        const PlanObject& po = plan.objects[object];
        uint32_t component = std::numeric_limits<uint32_t>::max();
        size_t seen = 0;
        for (uint32_t k = 0; k < po.componentCount; ++k)
            if (plan.components[po.firstComponent + k].type->IsA(*named) && seen++ == nth) component = po.firstComponent + k;
        if (component == std::numeric_limits<uint32_t>::max()) {
            if (seen == 0) {
                std::string has = "Transform";
                for (uint32_t k = 0; k < po.componentCount; ++k) has += ", " + plan.components[po.firstComponent + k].type->name;
                return Error(objectName + " has no " + typeName + " (it has " + has + ")");
            }
            return Error(objectName + " has " + std::to_string(seen) + " " + typeName + (seen == 1 ? "" : "s") +
                         ", so there is no " + typeName + "#" + std::to_string(nth) + " (the first is #0)");
        }
        // Copy on write: instances that set nothing share the template's field values.
        auto& own = ownFields_[component];
        if (!own) {
            const auto& shared = plan.components[component].fields;
            own = shared ? std::make_shared<std::vector<PlanField>>(*shared) : std::make_shared<std::vector<PlanField>>();
        }
        currentComponent_ = component;
        PlanComponent& target = plan.components[component];
        doc_.ForEach(values, [&](const Node& value) {
            ResetField(value.key);
            if (value.key == "enabled") ReadBool(value, target.enabled);
            else ReadField(*target.type, value, *own);
        });
    }

    // The object at `path` ("Frame/Keypad") below the instance's root at `base`; an error when
    // no object, or more than one, answers to it.
    bool FindInInstance(const std::string& path, int32_t base, size_t count, const std::string& rootName, int32_t& out)
    {
        out = base;
        const int32_t end = base + static_cast<int32_t>(count);
        for (size_t start = 0; !path.empty() && start <= path.size();) {
            size_t stop = path.find('/', start);
            if (stop == std::string::npos) stop = path.size();
            const std::string_view part(path.data() + start, stop - start);
            int32_t match = -1;
            size_t matches = 0;
            // Pre-order: the children of `out` lie after it, inside the instance.
            for (int32_t j = out + 1; j < end; ++j)
                if (plan.objects[j].parent == out && plan.objects[j].name == part && matches++ == 0) match = j;
            const std::string sofar = path.substr(0, stop);
            if (matches == 0) {
                std::string children;
                for (int32_t j = out + 1; j < end; ++j)
                    if (plan.objects[j].parent == out) children += (children.empty() ? "" : ", ") + plan.objects[j].name;
                const std::string parent = start == 0 ? "the template's root" : "\"" + path.substr(0, start - 1) + "\"";
                std::string why = "the template has no object \"" + sofar + "\" (" +
                                  (children.empty() ? parent + " has no children" : "the children of " + parent + " are " + children) + ")";
                if (start == 0 && part == rootName) why += "; a path starts below the root, so leave out \"" + rootName + "/\"";
                Error(why);
                return false;
            }
            if (matches > 1) {
                Error("\"" + sofar + "\" names " + std::to_string(matches) + " objects in the template; an override needs a path to one");
                return false;
            }
            out = match;
            start = stop + 1;
        }
        return true;
    }

    void ReadComponent(const Node& c, const std::string& path, size_t index)
    {
        SetWhere(path, "components[" + std::to_string(index) + "]");
        if (!c.is_object()) {
            Error("expected a component description, got " + Describe(c));
            return;
        }
        const Node* typeNode = doc_.Find(c, "type");
        if (!typeNode || !typeNode->is_string()) {
            ResetField("type");
            Error("expected the component's type name");
            return;
        }
        const std::string typeName(typeNode->text);
        const TypeInfo* type = TypeRegistry::FindByName(typeName);
        if (!type || type->kind != TypeKind::Component) {
            Error("unknown component type \"" + typeName + "\"");
            return;
        }
        if (!type->create) {
            Error(type->name == "Transform" ? "every object has its Transform; set it with \"transform\""
                                            : "component type " + type->name + " is abstract and cannot be added");
            return;
        }
        SetWhere(path, "component " + type->name);
        PlanComponent pc;
        pc.type = type;
        currentComponent_ = static_cast<uint32_t>(plan.components.size());
        auto fields = std::make_shared<std::vector<PlanField>>();
        fields->reserve(c.size);
        doc_.ForEach(c, [&](const Node& value) {
            const std::string_view key = value.key;
            if (key == "type") return;
            ResetField(key);
            if (key == "enabled") {
                ReadBool(value, pc.enabled);
                return;
            }
            ReadField(*type, value, *fields);
        });
        plan.components.push_back(std::move(pc));
        ownFields_.resize(plan.components.size());
        ownFields_.back() = std::move(fields);
    }

    // One authored field of a component on `currentComponent_`, into `fields`: a later value of
    // the same field replaces the earlier one (an override replaces the template's). Refs in it
    // are resolved once the file's ids are all known.
    void ReadField(const TypeInfo& type, const Node& value, std::vector<PlanField>& fields)
    {
        const FieldInfo* f = AuthoredField(type, value.key);
        if (!f) return; // reported: unknown, or run-time state
        size_t slot = 0;
        while (slot < fields.size() && fields[slot].field != f) ++slot;
        currentField_ = static_cast<uint32_t>(slot);
        const size_t mark = refs_.size();
        Json canon;
        if (!f->codec->Prepare(doc_.ToJson(value), canon, *this)) {
            refs_.erase(refs_.begin() + static_cast<std::ptrdiff_t>(mark), refs_.end());
            return;
        }
        // Refs queued for a value this file wrote before would land in the new one. A value
        // copied from a template has none (they were resolved in the template's file), so an
        // override only looks when it sets the same field twice.
        const bool again = readingOverride_ ? !overridden_.insert(uint64_t(currentComponent_) << 32 | slot).second
                                            : slot < fields.size();
        if (slot == fields.size()) {
            fields.push_back({f, std::move(canon)});
            return;
        }
        if (again) {
            auto stale = [&](const PendingRef& r) { return r.component == currentComponent_ && r.field == slot; };
            refs_.erase(std::remove_if(refs_.begin(), refs_.begin() + static_cast<std::ptrdiff_t>(mark), stale),
                        refs_.begin() + static_cast<std::ptrdiff_t>(mark));
        }
        fields[slot].value = std::move(canon);
    }

    void ReadId(const Node& v, int32_t index)
    {
        if (!v.is_string() || v.text.empty()) {
            Error("expected a non-empty string, got " + Describe(v));
            return;
        }
        auto [it, added] = ids_.emplace(std::string(v.text), index);
        if (!added) Error("duplicate id \"" + std::string(v.text) + "\" (already used by \"" + PathOf(it->second) + "\")");
    }

    void ReadTag(const Node& v, std::string& out)
    {
        if (!v.is_string()) return Error("expected a string, got " + Describe(v));
        if (!ProjectSettings::IsKnownTag(v.text))
            return Error("unknown tag \"" + std::string(v.text) + "\" (not in the project's tags)");
        out = v.text;
    }

    void ReadLayer(const Node& v, int32_t& out)
    {
        if (v.is_string()) {
            const int layer = LayerMask::NameToLayer(v.text);
            if (layer < 0) return Error("unknown layer \"" + std::string(v.text) + "\"");
            out = layer;
        } else if (v.type == Json::value_t::number_unsigned && v.unsignedInteger < uint64_t(ProjectSettings::kLayerCount)) {
            out = static_cast<int32_t>(v.unsignedInteger);
        } else {
            Error("expected a layer name, got " + Describe(v));
        }
    }

    void ReadBool(const Node& v, bool& out)
    {
        if (v.type != Json::value_t::boolean) return Error("expected true or false, got " + Describe(v));
        out = v.boolean;
    }

    void ReadTransform(const Node& v, PlanObject& po)
    {
        if (!v.is_object()) return Error("expected {\"position\", \"euler\" or \"rotation\", \"scale\"}, got " + Describe(v));
        const bool hasRotation = doc_.Find(v, "rotation") != nullptr;
        if (doc_.Find(v, "euler") && hasRotation) Error("give \"euler\" or \"rotation\", not both; \"rotation\" is used");
        ApplyContext none;
        doc_.ForEach(v, [&](const Node& value) {
            const std::string_view key = value.key;
            if (!Push(key)) return;
            Json canon;
            if (key == "position") {
                ReadVector(value, po.position);
            } else if (key == "scale") {
                ReadVector(value, po.scale);
            } else if (key == "rotation") {
                if (detail::QuaternionCodec()->Prepare(doc_.ToJson(value), canon, *this))
                    detail::QuaternionCodec()->Apply(canon, &po.rotation, none);
            } else if (key == "euler") {
                Vector3 e;
                if (!hasRotation && ReadVector(value, e)) po.rotation = Quaternion::Euler(e);
            } else {
                Error("unknown key (a transform has position, euler, rotation, scale)");
            }
            Pop();
        });
    }

    std::string Describe(const Node& n) const
    {
        if (n.is_array()) return "a list";
        if (n.is_object()) return "an object";
        return DescribeJson(doc_.ToJson(n));
    }

    // "Root/Child" of an object already in the plan.
    std::string PathOf(int32_t index) const
    {
        std::string path = plan.objects[static_cast<size_t>(index)].name;
        for (int32_t p = plan.objects[static_cast<size_t>(index)].parent; p >= 0; p = plan.objects[static_cast<size_t>(p)].parent)
            path = plan.objects[static_cast<size_t>(p)].name + "/" + path;
        return path;
    }

    // Transforms are on every object, so they skip the codec's canonical step.
    static bool Number(const Node& n, double& out)
    {
        switch (n.type) {
        case Json::value_t::number_integer: out = static_cast<double>(n.integer); return true;
        case Json::value_t::number_unsigned: out = static_cast<double>(n.unsignedInteger); return true;
        case Json::value_t::number_float: out = n.real; return true;
        default: return false;
        }
    }

    bool ReadVector(const Node& value, Vector3& out)
    {
        double v[3];
        size_t count = 0;
        bool numbers = value.is_array() && value.size == 3;
        if (numbers)
            doc_.ForEach(value, [&](const Node& c) { numbers = numbers && Number(c, v[count++]); });
        constexpr double kMax = std::numeric_limits<float>::max();
        if (numbers && std::fabs(v[0]) <= kMax && std::fabs(v[1]) <= kMax && std::fabs(v[2]) <= kMax) {
            out = Vector3(static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2]));
            return true;
        }
        Json canon; // the codec says what is wrong
        ApplyContext none;
        if (!detail::Vector3Codec()->Prepare(doc_.ToJson(value), canon, *this)) return false;
        detail::Vector3Codec()->Apply(canon, &out, none);
        return true;
    }

    // Component slot of `object` that a ref lands on: -1 the object, 0 its Transform, then 1...
    void ResolveRefs()
    {
        const TypeInfo* transformType = TypeRegistry::FindByName("Transform");
        for (const PendingRef& r : refs_) {
            where = r.where;
            ResetField(r.fieldPath);
            const size_t slash = r.text.find('/');
            const std::string id = r.text.substr(0, slash);
            const std::string typeName = slash == std::string::npos ? "" : r.text.substr(slash + 1);
            auto it = ids_.find(id);
            if (it == ids_.end()) {
                Error("{\"ref\": \"" + r.text + "\"}: no object in this file has the id \"" + id + "\"" +
                      (r.inOverride ? " (an override names objects of this file; ids inside a template are its own)" : ""));
                continue;
            }
            const int32_t objectIndex = it->second;
            const PlanObject& target = plan.objects[objectIndex];
            int64_t slot = -2;
            if (r.target->refKind() == RefKind::Object) {
                if (!typeName.empty()) {
                    Error("{\"ref\": \"" + r.text + "\"} names a component, but the field holds an object; use {\"ref\": \"" + id + "\"}");
                    continue;
                }
                slot = -1;
            } else if (!typeName.empty()) {
                const TypeInfo* named = TypeRegistry::FindByName(typeName);
                if (!named || named->kind != TypeKind::Component) {
                    Error("{\"ref\": \"" + r.text + "\"}: unknown component type \"" + typeName + "\"");
                    continue;
                }
                const TypeInfo* found = nullptr;
                if (transformType && transformType->IsA(*named)) slot = 0, found = transformType;
                for (uint32_t k = 0; slot < 0 && k < target.componentCount; ++k)
                    if (plan.components[target.firstComponent + k].type->IsA(*named))
                        slot = k + 1, found = plan.components[target.firstComponent + k].type;
                if (!found) {
                    Error("{\"ref\": \"" + r.text + "\"}: object \"" + PathOf(it->second) + "\" has no " + typeName);
                    continue;
                }
                if (!r.target->Accepts(*found)) {
                    Error("{\"ref\": \"" + r.text + "\"} is a " + found->name + ", but the field holds a " +
                          r.target->targetName());
                    continue;
                }
            } else {
                if (transformType && r.target->Accepts(*transformType)) slot = 0;
                for (uint32_t k = 0; slot < 0 && k < target.componentCount; ++k)
                    if (r.target->Accepts(*plan.components[target.firstComponent + k].type)) slot = k + 1;
                if (slot < 0) {
                    Error("{\"ref\": \"" + r.text + "\"}: object \"" + PathOf(it->second) + "\" has no " + r.target->targetName());
                    continue;
                }
            }
            Json& root = (*ownFields_[r.component])[r.field].value;
            Json& spot = r.pointer.empty() ? root : root[Json::json_pointer(r.pointer)];
            // Stored against the component's base like its other refs, so copies shift it alike.
            spot = Json::array({objectIndex - plan.components[r.component].refBase, slot});
        }
    }

    const JsonDocument& doc_;
    const std::vector<std::string>& chain_; // the templates this file is nested in
    bool isTemplate_ = false;
    std::string defaultRootName_;
    std::unordered_map<std::string, int32_t> ids_; // id -> object index
    std::vector<PendingRef> refs_;
    std::vector<std::shared_ptr<std::vector<PlanField>>> ownFields_; // null for copied-in components
    uint32_t currentComponent_ = 0;
    uint32_t currentField_ = 0;
    bool readingOverride_ = false;
    std::unordered_set<uint64_t> overridden_; // component << 32 | field slot set by an override
};

std::shared_ptr<const PreparedScene> PrepareTemplateChain(const std::string& path, const std::vector<std::string>& chain,
                                                          std::string& reason, bool& fresh)
{
    std::lock_guard lock(ContentCache::Mutex());
    auto& cache = ContentCache::Templates();
    fresh = false;
    if (auto it = cache.find(path); it != cache.end()) {
        if (it->second.inProgress) {
            reason = "it is still being read (nested templates form a cycle)";
            return nullptr;
        }
        reason = it->second.reason;
        return it->second.plan;
    }
    fresh = true;
    cache[path].inProgress = true;
    auto finish = [&](std::shared_ptr<const PreparedScene> plan, std::string why) {
        auto& entry = cache[path];
        entry.inProgress = false;
        entry.plan = plan;
        entry.reason = why;
        reason = std::move(why);
        return plan;
    };

    std::string text;
    JsonDocument doc;
    if (!Content::ReadText(path, text, &reason)) return finish(nullptr, reason);
    if (!doc.Parse(text, reason)) return finish(nullptr, reason);
    if (!doc.root().is_object()) return finish(nullptr, "a template file holds one object description");

    FileReader reader(path, doc, chain);
    reader.ReadRoot(doc.root());
    reader.Finish();
    reader.plan.name = reader.plan.objects.empty() ? FileStem(path) : reader.plan.objects.front().name;
    auto plan = finish(std::make_shared<const PreparedScene>(std::move(reader.plan)), {});
    PrepareDeferred(reader.deferredTemplates);
    return plan;
}

// Templates named by fields are checked once the file naming them is complete, each with a
// chain of its own: naming is not nesting.
void PrepareDeferred(const std::vector<std::string>& paths)
{
    for (const std::string& p : paths) {
        {
            std::lock_guard lock(ContentCache::Mutex());
            if (ContentCache::Templates().count(p)) continue;
        }
        std::vector<std::string> chain;
        std::string reason;
        bool fresh = false;
        if (!PrepareTemplateChain(p, chain, reason, fresh) && fresh) Log::Error(p, ": ", reason);
    }
}

// Resolves the plan's canonical refs to the objects of one build.
class BuildContext final : public ApplyContext {
public:
    BuildContext(const PreparedScene& p, const std::vector<SceneObject*>& o, const std::vector<Component*>& c)
        : plan(p), objects(o), components(c)
    {
    }
    Object* Local(int64_t object, int64_t component) override
    {
        const int64_t index = object + refBase;
        if (index < 0 || index >= static_cast<int64_t>(objects.size())) return nullptr;
        SceneObject* o = objects[static_cast<size_t>(index)];
        if (component < 0) return o;
        if (component == 0) return &o->transform();
        const PlanObject& po = plan.objects[static_cast<size_t>(index)];
        if (component > po.componentCount) return nullptr;
        return components[po.firstComponent + static_cast<size_t>(component) - 1];
    }
    const PreparedScene& plan;
    const std::vector<SceneObject*>& objects;
    const std::vector<Component*>& components;
    int32_t refBase = 0;
};

} // namespace

std::shared_ptr<const PreparedScene> SceneLoader::Prepare(const std::string& path)
{
    std::string norm, reason, text;
    if (!Content::Normalise(path, norm, reason)) {
        Log::Error(path, ": ", reason, "; the scene is refused");
        return nullptr;
    }
    JsonDocument doc;
    if (!Content::ReadText(norm, text, &reason) || !doc.Parse(text, reason)) {
        Log::Error(norm, ": ", reason, "; the scene is refused");
        return nullptr;
    }
    const JsonDocument::Node* objects = doc.root().is_object() ? doc.Find(doc.root(), "objects") : nullptr;
    if (!objects || !objects->is_array()) {
        Log::Error(norm, ": a scene needs an \"objects\" list; the scene is refused");
        return nullptr;
    }
    std::vector<std::string> chain;
    FileReader reader(norm, doc, chain);
    reader.plan.name = FileStem(norm);
    doc.ForEach(doc.root(), [&](const JsonDocument::Node& value) {
        if (value.key == "objects") return;
        reader.where = "scene";
        reader.ResetField(value.key);
        if (value.key == "name" && value.is_string()) reader.plan.name = value.text;
        else if (value.key == "name") reader.Error("expected a string, got " + DescribeJson(doc.ToJson(value)));
        else reader.Error("unknown key (a scene has name, objects)");
    });
    reader.ReadObjects(*objects, -1, "", 0);
    reader.Finish();
    PrepareDeferred(reader.deferredTemplates);
    return std::make_shared<const PreparedScene>(std::move(reader.plan));
}

std::shared_ptr<const PreparedScene> SceneLoader::PrepareTemplate(const std::string& path)
{
    std::string norm, reason;
    if (!Content::Normalise(path, norm, reason)) {
        Log::Error(path, ": ", reason);
        return nullptr;
    }
    std::vector<std::string> chain;
    bool fresh = false;
    auto plan = PrepareTemplateChain(norm, chain, reason, fresh);
    if (!plan && fresh) Log::Error(norm, ": ", reason);
    return plan;
}

const std::string& SceneLoader::NameOf(const PreparedScene& scene) { return scene.name; }

void SceneLoader::Build(const PreparedScene& scene, int sceneHandle) { BuildRoots(scene, sceneHandle, {}); }

std::vector<SceneObject*> SceneLoader::BuildRoots(const PreparedScene& plan, int sceneHandle, const BuildOptions& options)
{
    std::vector<SceneObject*> objects(plan.objects.size(), nullptr);
    std::vector<Component*> components(plan.components.size(), nullptr);
    std::vector<SceneObject*> roots;
    for (size_t i = 0; i < plan.objects.size(); ++i) {
        const PlanObject& po = plan.objects[i];
        Transform* parent = po.parent >= 0 ? &objects[static_cast<size_t>(po.parent)]->transform() : options.parent;
        SceneObject* o = SceneObject::CreateUnderConstruction(
            roots.empty() && po.parent < 0 && options.rootName ? *options.rootName : po.name, sceneHandle, parent);
        objects[i] = o;
        o->tag = po.tag;
        o->layer = po.layer;
        Transform& t = o->transform();
        t.SetLocalPositionAndRotation(po.position, po.rotation);
        t.SetLocalScale(po.scale);
        if (po.parent < 0) {
            if (roots.empty() && options.position) t.SetPosition(*options.position);
            if (roots.empty() && options.rotation) t.SetRotation(*options.rotation);
            roots.push_back(o);
        }
        if (!po.active) o->SetActive(false);
        for (uint32_t k = 0; k < po.componentCount; ++k) {
            const PlanComponent& pc = plan.components[po.firstComponent + k];
            Component* c = pc.type->create ? o->AddComponent(pc.type->create()) : nullptr;
            components[po.firstComponent + k] = c;
            if (c && !pc.enabled) c->SetEnabled(false);
        }
    }
    BuildContext ctx(plan, objects, components);
    for (size_t i = 0; i < plan.components.size(); ++i) {
        Component* c = components[i];
        const PlanComponent& pc = plan.components[i];
        if (!c || !pc.fields) continue;
        ctx.refBase = pc.refBase;
        for (const PlanField& f : *pc.fields)
            if (void* addr = pc.type->FieldAddress(*f.field, *c)) f.field->codec->Apply(f.value, addr, ctx);
    }
    // Lifecycle may destroy or reparent things; hold handles, not pointers, across it.
    std::vector<Ref<SceneObject>> handles(roots.begin(), roots.end());
    for (const Ref<SceneObject>& r : handles)
        if (SceneObject* root = r.get()) SceneObject::FinishConstruction(*root);
    roots.clear();
    for (const Ref<SceneObject>& r : handles)
        if (SceneObject* root = r.get()) roots.push_back(root);
    return roots;
}

} // namespace engine

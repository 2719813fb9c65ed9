#include "engine/data/FieldAccess.h"

#include <charconv>

#include <nlohmann/json.hpp>

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/data/FieldCodec.h"
#include "engine/data/TypeRegistry.h"

namespace engine {

namespace {

// The registered type of a live object; an unregistered subclass reads as its deepest registered base.
const TypeInfo* TypeOf(Object& target)
{
    if (const TypeInfo* t = TypeRegistry::Find(typeid(target))) return t;
    const TypeInfo* best = nullptr;
    for (const TypeInfo* t : TypeRegistry::All())
        if (t->IsInstance(&target) && (!best || t->IsA(*best))) best = t;
    return best;
}

bool Fail(std::string* reason, std::string why)
{
    if (reason) *reason = std::move(why);
    return false;
}

// Walks ".key" and "[index]" steps into a value already written out.
bool Navigate(nlohmann::json& value, std::string_view rest, std::string* reason)
{
    while (!rest.empty()) {
        if (rest.front() == '.') {
            rest.remove_prefix(1);
            const size_t end = rest.find_first_of(".[");
            const std::string key(rest.substr(0, end));
            if (!value.is_object() || !value.contains(key)) return Fail(reason, "no field \"" + key + "\"");
            nlohmann::json next = value[key];
            value = std::move(next);
            rest = end == std::string_view::npos ? std::string_view() : rest.substr(end);
        } else if (rest.front() == '[') {
            const size_t close = rest.find(']');
            size_t index = 0;
            if (close == std::string_view::npos ||
                std::from_chars(rest.data() + 1, rest.data() + close, index).ec != std::errc())
                return Fail(reason, "bad index in \"" + std::string(rest) + "\"");
            if (!value.is_array() || index >= value.size()) return Fail(reason, "index " + std::to_string(index) + " is out of range");
            nlohmann::json next = value[index];
            value = std::move(next);
            rest.remove_prefix(close + 1);
        } else {
            return Fail(reason, "cannot read \"" + std::string(rest) + "\"");
        }
    }
    return true;
}

bool ReadTransform(const Transform& t, std::string_view field, nlohmann::json& out)
{
    auto v3 = [&](Vector3 v) { out = nlohmann::json::array({v.x, v.y, v.z}); };
    auto q = [&](Quaternion r) { out = nlohmann::json::array({r.x, r.y, r.z, r.w}); };
    if (field == "position") v3(t.position());
    else if (field == "localPosition") v3(t.localPosition());
    else if (field == "eulerAngles") v3(t.eulerAngles());
    else if (field == "localEulerAngles") v3(t.localEulerAngles());
    else if (field == "localScale") v3(t.localScale());
    else if (field == "lossyScale") v3(t.lossyScale());
    else if (field == "rotation") q(t.rotation());
    else if (field == "localRotation") q(t.localRotation());
    else return false;
    return true;
}

} // namespace

bool ReadField(Object& target, std::string_view field, nlohmann::json& out, std::string* reason)
{
    const TypeInfo* type = TypeOf(target);
    if (!type) return Fail(reason, "the object's type is not registered");
    const size_t end = field.find_first_of(".[");
    const std::string_view head = field.substr(0, end);
    const FieldInfo* f = type->FindField(head);
    if (!f) return Fail(reason, type->name + " has no field \"" + std::string(head) + "\"");
    void* addr = type->FieldAddress(*f, target);
    if (!addr) return Fail(reason, "field \"" + std::string(head) + "\" is not reachable");
    WriteContext ctx(WriteContext::Mode::Readable);
    f->codec->Write(addr, out, ctx);
    return end == std::string_view::npos || Navigate(out, field.substr(end), reason);
}

bool WriteField(Object& target, std::string_view field, const nlohmann::json& value, std::string* reason)
{
    const TypeInfo* type = TypeOf(target);
    if (!type) return Fail(reason, "the object's type is not registered");
    const FieldInfo* f = type->FindField(field);
    if (!f) return Fail(reason, type->name + " has no field \"" + std::string(field) + "\"");
    void* addr = type->FieldAddress(*f, target);
    if (!addr) return Fail(reason, "field \"" + std::string(field) + "\" is not reachable");
    PrepareContext ctx;
    ctx.file = "WriteField";
    ctx.where = type->name;
    ctx.ResetField(f->name);
    nlohmann::json canon;
    if (!f->codec->Prepare(value, canon, ctx) || ctx.errorCount() > 0)
        return Fail(reason, "the value does not fit field \"" + f->name + "\" (" + f->codec->typeName() + ")");
    ApplyContext apply;
    f->codec->Apply(canon, addr, apply);
    return true;
}

Component* FindComponentByTypeName(SceneObject& object, std::string_view typeName)
{
    const TypeInfo* type = TypeRegistry::FindByName(typeName);
    if (!type || type->kind != TypeKind::Component) return nullptr;
    for (size_t i = 0; i < object.componentCount(); ++i)
        if (type->IsInstance(object.componentAt(i))) return object.componentAt(i);
    return nullptr;
}

bool ReadObjectField(SceneObject& object, std::string_view typeAndField, nlohmann::json& out, std::string* reason)
{
    const size_t dot = typeAndField.find('.');
    if (dot == std::string_view::npos) {
        // The object's own values.
        if (typeAndField == "name") out = object.name;
        else if (typeAndField == "tag") out = object.tag;
        else if (typeAndField == "layer") out = object.layer;
        else if (typeAndField == "activeSelf") out = object.activeSelf();
        else if (typeAndField == "activeInHierarchy") out = object.activeInHierarchy();
        else return Fail(reason, "expected <Type>.<field>, name, tag, layer, activeSelf or activeInHierarchy");
        return true;
    }
    const std::string_view typeName = typeAndField.substr(0, dot);
    const std::string_view field = typeAndField.substr(dot + 1);
    if (typeName == "Transform") {
        const size_t end = field.find_first_of(".[");
        if (ReadTransform(object.transform(), field.substr(0, end), out))
            return end == std::string_view::npos || Navigate(out, field.substr(end), reason);
        return Fail(reason, "Transform has no value \"" + std::string(field) + "\"");
    }
    Component* c = FindComponentByTypeName(object, typeName);
    if (!c) return Fail(reason, "object \"" + ObjectPath(object) + "\" has no " + std::string(typeName));
    return ReadField(*c, field, out, reason);
}

std::string ObjectPath(const SceneObject& object)
{
    std::string path = object.name;
    for (const Transform* p = object.transform().parent(); p; p = p->parent()) path = p->sceneObject()->name + "/" + path;
    return path;
}

} // namespace engine

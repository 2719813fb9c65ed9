#include "engine/query/WalkQueries.h"

#include <map>
#include <optional>

#include <nlohmann/json.hpp>

#include "engine/audio/AudioService.h"
#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/data/FieldAccess.h"
#include "engine/platform/Application.h"
#include "engine/scene/SceneManager.h"
#include "engine/storage/KeyValueStore.h"

namespace engine {

namespace {

struct Entry {
    QueryFn fn;
    bool takesArgument = false;
};

bool IsPrefixKey(std::string_view key) { return !key.empty() && (key.back() == ':' || key.back() == '.'); }

std::string Quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

// Every field read goes through the registry's accessors here, so a change in their API
// touches this function and FindComponent only.
bool ReadComponentField(Component& component, std::string_view field, nlohmann::json& out,
                        std::string& reason)
{
    return ReadField(component, field, out, &reason);
}

// The first component of the registered type or of a type derived from it.
Component* FindComponent(SceneObject& object, std::string_view typeName)
{
    return FindComponentByTypeName(object, typeName);
}

// Walkthroughs check where things are and how far they turned; the transform keeps these
// behind accessors rather than registered fields.
std::optional<Vector3> TransformValue(const Transform& t, std::string_view field)
{
    if (field == "position") return t.position();
    if (field == "localPosition") return t.localPosition();
    if (field == "eulerAngles") return t.eulerAngles();
    if (field == "localEulerAngles") return t.localEulerAngles();
    if (field == "localScale") return t.localScale();
    if (field == "lossyScale") return t.lossyScale();
    return std::nullopt;
}

// "Root/Child.active" or "Root/Child.Component.field" (the field may go into lists and
// records: "lines[1].text"). Object names may hold dots, so the longest leading part that
// names an existing object is the path.
QueryResult ObjectQuery(std::string_view rest)
{
    SceneObject* object = nullptr;
    std::string_view path, member;
    for (size_t dot = rest.rfind('.'); dot != std::string_view::npos && dot > 0; dot = rest.rfind('.', dot - 1)) {
        if ((object = FindIncludingInactive(rest.substr(0, dot)))) {
            path = rest.substr(0, dot);
            member = rest.substr(dot + 1);
            break;
        }
    }
    if (!object) {
        const size_t slash = rest.rfind('/');
        const size_t dot = rest.find('.', slash == std::string_view::npos ? 0 : slash);
        return QueryResult::Fail("no object " + Quoted(rest.substr(0, dot)));
    }
    if (member == "active") return QueryResult::Of(WalkValue::Bool(object->activeInHierarchy()));

    const size_t dot = member.find('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == member.size())
        return QueryResult::Fail("object:" + std::string(rest) + " needs <path>.active or <path>.<Component>.<field>");
    const std::string_view typeName = member.substr(0, dot), field = member.substr(dot + 1);
    Component* component = FindComponent(*object, typeName);
    if (!component) return QueryResult::Fail("no component " + Quoted(typeName) + " on " + Quoted(path));
    nlohmann::json value;
    std::string reason;
    if (ReadComponentField(*component, field, value, reason)) return QueryResult::Of(WalkValue::FromJson(value));
    if (field == "enabled") return QueryResult::Of(WalkValue::Bool(component->enabled()));
    if (auto* t = dynamic_cast<Transform*>(component)) {
        if (std::optional<Vector3> v = TransformValue(*t, field)) return QueryResult::Of(WalkValue::Vector({v->x, v->y, v->z}));
    }
    return QueryResult::Fail(reason.empty() ? "no field " + Quoted(field) + " on " + std::string(typeName) : reason);
}

std::map<std::string, Entry, std::less<>> BuiltIns()
{
    std::map<std::string, Entry, std::less<>> t;
    t["scene.active.name"] = {[](auto, auto) { return QueryResult::Of(WalkValue::String(SceneManager::GetActiveScene().name())); }};
    t["scene.active.buildIndex"] = {[](auto, auto) { return QueryResult::Of(WalkValue::Number(SceneManager::GetActiveScene().buildIndex())); }};
    t["scene.count"] = {[](auto, auto) { return QueryResult::Of(WalkValue::Number(SceneManager::sceneCount())); }};
    t["frame"] = {[](auto, auto) { return QueryResult::Of(WalkValue::Number(Time::frameCount)); }};
    t["time"] = {[](auto, auto) { return QueryResult::Of(WalkValue::Number(Time::time)); }};
    t["log.contains"] = {[](auto, std::string_view text) { return QueryResult::Of(WalkValue::Bool(Log::Contains(text))); }, true};
    t["object:"] = {[](std::string_view rest, auto) { return ObjectQuery(rest); }};
    t["app.quitRequested"] = {[](auto, auto) { return QueryResult::Of(WalkValue::Bool(Application::quitRequested())); }};
    t["audio.masterVolume"] = {[](auto, auto) { return QueryResult::Of(WalkValue::Number(AudioService::masterVolume())); }};
    t["audio.playlistMasterVolume"] = {
        [](auto, auto) { return QueryResult::Of(WalkValue::Number(AudioService::playlistMasterVolume())); }};
    // Stored progress as the game saved it; a key of the other type reads as absent.
    t["store.int:"] = {[](std::string_view key, auto) {
        int value = 0;
        if (KeyValueStore::TryGetInt(key, value)) return QueryResult::Of(WalkValue::Number(value));
        return QueryResult::Fail("no integer " + Quoted(key) + " in the store");
    }};
    t["store.float:"] = {[](std::string_view key, auto) {
        float value = 0.0f;
        if (KeyValueStore::TryGetFloat(key, value)) return QueryResult::Of(WalkValue::Number(value));
        return QueryResult::Fail("no float " + Quoted(key) + " in the store");
    }};
    return t;
}

std::map<std::string, Entry, std::less<>>& Table()
{
    static std::map<std::string, Entry, std::less<>> table = BuiltIns();
    return table;
}

// The exact key, or else the longest prefix key the query starts with.
const Entry* Lookup(std::string_view query, std::string_view& rest)
{
    auto& table = Table();
    if (auto it = table.find(query); it != table.end() && !IsPrefixKey(it->first)) {
        rest = {};
        return &it->second;
    }
    const Entry* best = nullptr;
    size_t bestLength = 0;
    for (const auto& [key, entry] : table) {
        if (!IsPrefixKey(key) || key.size() <= bestLength || !query.starts_with(key)) continue;
        best = &entry;
        bestLength = key.size();
    }
    rest = query.substr(bestLength);
    return best;
}

} // namespace

void WalkQueries::Register(std::string key, QueryFn fn, bool takesArgument)
{
    Table()[std::move(key)] = Entry{std::move(fn), takesArgument};
}

bool WalkQueries::Knows(std::string_view query, bool& takesArgument)
{
    std::string_view rest;
    const Entry* e = Lookup(query, rest);
    if (!e) return false;
    takesArgument = e->takesArgument;
    return true;
}

QueryResult WalkQueries::Evaluate(std::string_view query, std::string_view argument)
{
    std::string_view rest;
    const Entry* e = Lookup(query, rest);
    if (!e || !e->fn) return QueryResult::Fail("unknown query \"" + std::string(query) + "\"");
    return e->fn(rest, argument);
}

} // namespace engine

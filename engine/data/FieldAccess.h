#pragma once
// Reading and writing registered fields by name, for walkthrough queries, tools and tests.

#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace engine {

class Object;
class SceneObject;
class Component;

// The field's value as JSON: numbers, strings, enum names, arrays, refs as the target
// object's path (or null). `field` may go into lists and records: "lines[1].text".
bool ReadField(Object& target, std::string_view field, nlohmann::json& out, std::string* reason = nullptr);
// Sets a field from JSON in the same form a data file uses (refs to scene objects excepted).
bool WriteField(Object& target, std::string_view field, const nlohmann::json& value, std::string* reason = nullptr);
// "PlaySpace.linkMode" on an object: the first component of that type (or a derived one).
bool ReadObjectField(SceneObject& object, std::string_view typeAndField, nlohmann::json& out,
                     std::string* reason = nullptr);
// The first component of the object that is of the registered type or derives from it.
Component* FindComponentByTypeName(SceneObject& object, std::string_view typeName);
// "Root/Child/Leaf", from the root of the object's scene.
std::string ObjectPath(const SceneObject& object);

} // namespace engine

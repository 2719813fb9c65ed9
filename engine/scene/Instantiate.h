#pragma once
// Copies of stored templates and of live hierarchies. Awake and OnEnable run during the call
// for active objects; Start comes before their first Update.

#include "engine/core/Ref.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace engine {

class SceneObject;
class Transform;
class ObjectTemplate;

// New roots go into the active scene; under a parent, into the parent's scene, with the
// template's transform values taken as local to the parent. The copy keeps the template's name.
SceneObject* Instantiate(const ObjectTemplate& original, Transform* parent = nullptr);
SceneObject* Instantiate(const Ref<ObjectTemplate>& original, Transform* parent = nullptr);
// Placed at a world position and rotation.
SceneObject* Instantiate(const ObjectTemplate& original, Vector3 position, Quaternion rotation,
                         Transform* parent = nullptr);
SceneObject* Instantiate(const Ref<ObjectTemplate>& original, Vector3 position, Quaternion rotation,
                         Transform* parent = nullptr);
// A copy of a live hierarchy, named "<name>(Clone)", made through the registered fields:
// references inside the copied hierarchy point at the copies, others stay as they are.
// Without a parent the copy takes the original's world placement; with one, its local values.
SceneObject* Instantiate(SceneObject* original, Transform* parent = nullptr);
SceneObject* Instantiate(SceneObject* original, Vector3 position, Quaternion rotation, Transform* parent = nullptr);

} // namespace engine

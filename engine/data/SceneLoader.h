#pragma once
// Turns scene files into live objects in two steps: Prepare reads and checks a file without
// creating anything (safe on a loader thread); Build creates the objects on the main thread.
//
// Template instances and their overrides. An entry {"template": "templates/doors/KeyCode.json"}
// copies the template's objects in; beside "id", "name", "tag", "layer", "active" and
// "transform" (all for the instance's root) it may carry "set", which changes fields of any
// component inside this instance only:
//   {"template": "templates/doors/KeyCode.json", "name": "Door1",
//    "set": {"DoorPuzzleKeyCode": {"code": "4711"},                 // a component of the root
//            "Keypad/DoorPuzzleKeyCode": {"target": {"ref": "door2"}}, // of the child "Keypad"
//            "Keypad/Collider#1": {"enabled": false},               // its second Collider
//            "Frame/Keypad/Transform": {"position": [0, 1, 0]}}}
// - A key is "<object path>/<Type>". The path starts below the template's root and names
//   children by name ("Frame/Keypad"); a bare "<Type>" is the root itself, so renaming the
//   instance never breaks its overrides. Objects of templates nested in the template are
//   reached the same way, through the names they have in it. A path must name one object:
//   two siblings of the same name cannot be told apart, and that is an error.
// - <Type> finds the first component of that type or derived from it; "<Type>#n" the n-th
//   from 0 ("Collider#1" is the second). "Transform" takes position, euler, rotation and
//   scale, as "transform" does; "enabled" switches any other component on or off. Fields are
//   read exactly as in a component entry, so what an entry may not set, an override may not.
// - A value replaces the template's value of that field whole: a list or record is not merged
//   with the template's. A field the template left out is simply set.
// - {"ref": "id"} in an override names an object of the file being read (the scene, or the
//   template holding the instance), never an id inside the template: those are the template's
//   own, and a ref to one the file lacks is an error that says so. An instance's own "id"
//   names its root, so an override may point back at the instance.
// - Overrides apply in file order: a template's overrides of its nested instances come first,
//   then those of each enclosing file, so the outermost file has the last word.
// - A bad key, path, type, field or value is one error naming the file, the instance's path in
//   that file, the override key and the field. What it would have set keeps the template's
//   value; the instance's other overrides and fields still apply.
// Instances that set nothing share the template's field values; an override copies the field
// values of the components it changes, once per instance.

#include <memory>
#include <string>
#include <vector>

#include "engine/data/PreparedScene.h"

namespace engine {

class SceneObject;
class Transform;

class SceneLoader {
public:
    // `path` is relative to the content folder ("scenes/Boot.json"). Errors are logged, each
    // naming file, object path and field; a scene that cannot work gives nullptr.
    static std::shared_ptr<const PreparedScene> Prepare(const std::string& path);
    // Creates the objects into the scene; active objects are woken and enabled.
    static void Build(const PreparedScene& scene, int sceneHandle);
    // The scene's own name as written in the file.
    static const std::string& NameOf(const PreparedScene& scene);

    // A template file: one object description at top level. Cached for the whole run (see
    // AssetDatabase); nullptr when it cannot be used. Thread-safe.
    static std::shared_ptr<const PreparedScene> PrepareTemplate(const std::string& path);

    // Where the roots of a build go and how the first root is placed.
    struct BuildOptions {
        Transform* parent = nullptr;       // roots become its children, in its scene
        const Vector3* position = nullptr; // world position of the first root
        const Quaternion* rotation = nullptr;
        const std::string* rootName = nullptr;
    };
    // Creates every object of the plan and returns the roots, after Awake/OnEnable have run.
    static std::vector<SceneObject*> BuildRoots(const PreparedScene& plan, int sceneHandle, const BuildOptions& options);
};

} // namespace engine

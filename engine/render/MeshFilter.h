#pragma once
// Holds the mesh a MeshRenderer on the same object draws. Scenes name it as a primitive
// ("Cube", "Sphere", "Plane", ...); code may hand it any mesh.

#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/render/Mesh.h"

namespace engine {

class MeshFilter : public Component {
public:
    std::string meshName; // a primitive name; read on Awake

    void Awake() override;
    Mesh* sharedMesh() const { return mesh_.get(); }
    std::shared_ptr<Mesh> sharedMeshPtr() const { return mesh_; }
    void SetSharedMesh(std::shared_ptr<Mesh> mesh) { mesh_ = std::move(mesh); }
    // Resolves a primitive name; false (after one error line naming the object) when unknown.
    bool SetMeshByName(const std::string& name);

private:
    std::shared_ptr<Mesh> mesh_;
};

} // namespace engine

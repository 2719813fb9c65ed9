#pragma once
// Draws the mesh of the MeshFilter on the same object (or the primitive named by its own
// `meshName` when there is none) with one material per submesh.

#include <memory>
#include <string>

#include "engine/core/Ref.h"
#include "engine/render/Renderer.h"

namespace engine {

class MeshFilter;

class MeshRenderer : public Renderer {
public:
    std::string meshName; // optional: a primitive, for objects without a MeshFilter

    void Awake() override;
    Bounds bounds() const override;
    Mesh* PrepareMesh(const Camera& camera) override;
    // The mesh this renderer draws: the filter's, else its own.
    Mesh* mesh() const;
    void SetMesh(std::shared_ptr<Mesh> mesh) { ownMesh_ = std::move(mesh); }

private:
    mutable Ref<MeshFilter> filter_;
    std::shared_ptr<Mesh> ownMesh_;
};

// A world-space box around a mesh-space box under a transform.
Bounds TransformBounds(const Bounds& local, const Matrix4x4& localToWorld);

} // namespace engine

#pragma once
// Base of everything the cameras draw: the material list (shared, or copied per renderer on
// first write), enabled state, world bounds, and the mesh to draw for a given camera.

#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Bounds.h"
#include "engine/math/Matrix4x4.h"
#include "engine/render/Material.h"

namespace engine {

class Camera;
class Mesh;

class Renderer : public Component {
public:
    // One material per submesh, from scene data ({ "asset": "materials/X.json" }) or code.
    std::vector<Ref<Material>> sharedMaterials;
    // Materials written in the scene itself; they take the slots after `sharedMaterials` when
    // the renderer is first enabled, and belong to the renderer.
    std::vector<MaterialData> inlineMaterials;

    ~Renderer() override;
    void OnEnable() override;
    void OnDisable() override;

    Material* sharedMaterial() const;
    void SetSharedMaterial(Material* material);
    void SetSharedMaterials(const std::vector<Material*>& materials);

    // The renderer's own copy of its first material, made on first use (later calls return
    // the same copy). The copies belong to the renderer and go when it is destroyed.
    Material* material();
    // Every slot copied the same way.
    std::vector<Material*> materials();
    // Gives the renderer these materials as they are (no copies are made).
    void SetMaterials(const std::vector<Material*>& materials) { SetSharedMaterials(materials); }
    // True when `m` is one of this renderer's own copies.
    bool OwnsMaterial(const Material* m) const;

    // World-space box around what the renderer draws.
    virtual Bounds bounds() const = 0;

    // ---- For the renderer ----
    // The mesh to draw for `camera` (dynamic renderers rebuild theirs here); null draws nothing.
    virtual Mesh* PrepareMesh(const Camera& camera) = 0;
    // Dynamic renderers build their vertices in world space already.
    virtual bool meshInWorldSpace() const { return false; }
    // Every enabled renderer in an active object, in the order they were enabled.
    static const std::vector<Renderer*>& enabledRenderers();

protected:
    Material* InstanceFor(size_t slot);

private:
    std::vector<std::unique_ptr<Material>> instances_;
    bool inlineBuilt_ = false;
};

} // namespace engine

#include "engine/render/MeshRenderer.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/data/TypeRegistry.h"
#include "engine/render/MeshFilter.h"

namespace engine {

ENGINE_FIELDS(MeshRenderer, Renderer, meshName)

void MeshRenderer::Awake()
{
    if (meshName.empty() || GetComponent<MeshFilter>()) return;
    PrimitiveType type;
    if (Mesh::ParsePrimitive(meshName, type)) ownMesh_ = Mesh::GetPrimitive(type);
    else
        Log::Error("object \"", sceneObject()->name, "\" MeshRenderer: field \"meshName\": no mesh \"", meshName,
                   "\" (", Mesh::primitiveNames(), ")");
}

Mesh* MeshRenderer::mesh() const
{
    if (!filter_) filter_ = Ref<MeshFilter>(GetComponent<MeshFilter>());
    if (filter_ && filter_->sharedMesh()) return filter_->sharedMesh();
    return ownMesh_.get();
}

Mesh* MeshRenderer::PrepareMesh(const Camera&) { return mesh(); }

Bounds TransformBounds(const Bounds& local, const Matrix4x4& m)
{
    const Vector3 c = m.MultiplyPoint3x4(local.center);
    const Vector3 e = local.extents;
    // Each world extent is the sum of the absolute matrix row times the local extents.
    Vector3 we;
    we.x = std::fabs(m(0, 0)) * e.x + std::fabs(m(0, 1)) * e.y + std::fabs(m(0, 2)) * e.z;
    we.y = std::fabs(m(1, 0)) * e.x + std::fabs(m(1, 1)) * e.y + std::fabs(m(1, 2)) * e.z;
    we.z = std::fabs(m(2, 0)) * e.x + std::fabs(m(2, 1)) * e.y + std::fabs(m(2, 2)) * e.z;
    Bounds b;
    b.center = c;
    b.extents = we;
    return b;
}

Bounds MeshRenderer::bounds() const
{
    const Mesh* m = mesh();
    if (!m) return Bounds(transform().position(), Vector3::zero);
    return TransformBounds(m->bounds, transform().localToWorldMatrix());
}

} // namespace engine

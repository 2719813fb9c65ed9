#include "engine/render/MeshFilter.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/data/TypeRegistry.h"

namespace engine {

ENGINE_FIELDS(MeshFilter, Component, meshName)

void MeshFilter::Awake()
{
    if (!mesh_ && !meshName.empty()) SetMeshByName(meshName);
}

bool MeshFilter::SetMeshByName(const std::string& n)
{
    PrimitiveType type;
    if (!Mesh::ParsePrimitive(n, type)) {
        Log::Error("object \"", sceneObject() ? sceneObject()->name : std::string(), "\" ", typeName(),
                   ": field \"meshName\": no mesh \"", n, "\" (", Mesh::primitiveNames(), ")");
        return false;
    }
    meshName = n;
    mesh_ = Mesh::GetPrimitive(type);
    return true;
}

} // namespace engine

#pragma once
// Triangle geometry kept on the CPU (positions, normals, texture coordinates, colours and one
// index list per submesh) for picking and effects, and uploaded to GL buffers on first draw.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Bounds.h"
#include "engine/math/Color.h"
#include "engine/math/Ray.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/render/RenderMemory.h"

namespace engine {

enum class PrimitiveType : int32_t { Cube = 0, Sphere, Cylinder, Capsule, Cone, Torus, Plane, Quad, Icosahedron };

// A ray hit on a mesh, in the mesh's own space.
struct MeshHit {
    float distance = 0.0f;
    Vector3 point;
    Vector3 normal;             // the triangle's face normal
    Vector3 barycentric;        // weights of the triangle's three corners
    Vector2 textureCoord;
    int triangleIndex = -1;     // into triangles() of all submeshes, in order
    int subMesh = -1;
};

class Mesh {
public:
    Mesh() = default;
    ~Mesh();
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    std::string name;
    std::vector<Vector3> vertices;
    std::vector<Vector3> normals;
    std::vector<Vector2> uv;
    std::vector<Color> colors; // empty: white

    int subMeshCount() const { return static_cast<int>(subMeshes_.size()); }
    void SetSubMeshCount(int count);
    // Indices into `vertices`, three per triangle. Out-of-range indices are refused (logged).
    bool SetTriangles(const std::vector<uint32_t>& triangles, int subMesh = 0);
    const std::vector<uint32_t>& GetTriangles(int subMesh) const;
    // Every submesh's triangles, in submesh order.
    std::vector<uint32_t> triangles() const;

    Bounds bounds;
    void RecalculateBounds();
    void RecalculateNormals();
    // Marks the CPU data changed, so the next draw uploads it again.
    void UploadMeshData() { dirty_ = true; }

    // Closest hit of a ray given in mesh space (both faces count).
    bool Raycast(const Ray& ray, float maxDistance, MeshHit& hit) const;

    // Shared primitive meshes, built once: a 1 m cube, a sphere of radius 0.5, a cylinder and a
    // capsule 2 m tall and 1 m across, a 1 m cone, a torus 1 m across, a 10 x 10 m plane
    // facing up, a 1 m quad facing -Z and an icosahedron of radius 0.5.
    static std::shared_ptr<Mesh> GetPrimitive(PrimitiveType type);
    // "Cube" (or "Box"), "Sphere", ... case-insensitive.
    static bool ParsePrimitive(std::string_view name, PrimitiveType& out);
    // Every primitive's name, comma-separated, for error lines.
    static const std::string& primitiveNames();
    static std::shared_ptr<Mesh> CreatePrimitive(PrimitiveType type);

    // GL: binds the vertex array, uploading first when the data changed; false without GL.
    bool Bind();
    // Byte offset and count of a submesh's indices in the bound index buffer.
    void SubMeshRange(int subMesh, size_t& offsetBytes, int& count) const;
    void ReleaseGL();

    // Makes every triangle face the way its vertex normals point (clockwise seen from the
    // front, the engine's winding), so generators need not care about index order.
    void OrientTrianglesToNormals();

private:
    std::vector<std::vector<uint32_t>> subMeshes_{1};
    uint32_t vao_ = 0, vbo_ = 0, ebo_ = 0;
    uint32_t glGeneration_ = 0;
    RenderMemory::Share share_{RenderMemory::Kind::Buffers};
    std::vector<size_t> subOffsets_;
    bool dirty_ = true;
};

} // namespace engine

#include "engine/render/LineRenderer.h"

#include <algorithm>

#include "engine/core/Transform.h"
#include "engine/data/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "engine/render/Shader.h"

namespace engine {

ENGINE_FIELDS(LineRenderer, Renderer, positions, useWorldSpace, loop, startWidth, endWidth, startColor, endColor)

namespace {
Material* DefaultLineMaterial()
{
    static Material* m = [] {
        auto* mat = new Material(Shader::Find("Lines")); // shared for the run
        mat->name = "Default-Line";
        return mat;
    }();
    return m;
}
} // namespace

void LineRenderer::Awake()
{
    if (sharedMaterials.empty() && inlineMaterials.empty()) SetSharedMaterial(DefaultLineMaterial());
}

void LineRenderer::SetPosition(int index, Vector3 p)
{
    if (index >= 0 && index < positionCount()) positions[static_cast<size_t>(index)] = p;
}

Vector3 LineRenderer::GetPosition(int index) const
{
    return index >= 0 && index < positionCount() ? positions[static_cast<size_t>(index)] : Vector3::zero;
}

Vector3 LineRenderer::WorldPoint(int i) const
{
    const Vector3 p = positions[static_cast<size_t>(i)];
    return useWorldSpace ? p : transform().TransformPoint(p);
}

Bounds LineRenderer::bounds() const
{
    if (positions.empty()) return Bounds(transform().position(), Vector3::zero);
    Vector3 lo = WorldPoint(0), hi = lo;
    for (int i = 1; i < positionCount(); ++i) {
        lo = Vector3::Min(lo, WorldPoint(i));
        hi = Vector3::Max(hi, WorldPoint(i));
    }
    Bounds b;
    b.SetMinMax(lo, hi);
    b.Expand(std::max(startWidth, endWidth));
    return b;
}

Mesh* LineRenderer::PrepareMesh(const Camera& camera)
{
    const int n = positionCount();
    if (n < 2) return nullptr;
    if (!mesh_) {
        mesh_ = std::make_unique<Mesh>();
        mesh_->name = "line";
    }
    Mesh& m = *mesh_;
    m.vertices.clear();
    m.normals.clear();
    m.uv.clear();
    m.colors.clear();
    const Vector3 camPos = camera.transform().position();
    const int count = loop ? n + 1 : n;
    for (int k = 0; k < count; ++k) {
        const int i = k % n;
        const Vector3 p = WorldPoint(i);
        const int prev = loop ? (i - 1 + n) % n : std::max(0, i - 1);
        const int next = loop ? (i + 1) % n : std::min(n - 1, i + 1);
        Vector3 tangent = WorldPoint(next) - WorldPoint(prev);
        if (tangent.sqrMagnitude() < 1e-12f) tangent = Vector3::right;
        Vector3 side = Vector3::Cross(tangent, camPos - p);
        side = side.sqrMagnitude() < 1e-12f ? camera.transform().up() : side.normalized();
        const float t = static_cast<float>(k) / (count - 1);
        const float half = 0.5f * (startWidth + (endWidth - startWidth) * t);
        const Color c = Color::Lerp(startColor, endColor, t);
        m.vertices.insert(m.vertices.end(), {p - side * half, p + side * half});
        const Vector3 toCam = (camPos - p).normalized();
        m.normals.insert(m.normals.end(), 2, toCam);
        m.uv.insert(m.uv.end(), {{t, 0}, {t, 1}});
        m.colors.insert(m.colors.end(), 2, c);
    }
    std::vector<uint32_t> tris;
    for (int k = 0; k + 1 < count; ++k) {
        const uint32_t a = static_cast<uint32_t>(2 * k);
        tris.insert(tris.end(), {a, a + 1, a + 3, a, a + 3, a + 2});
    }
    m.SetTriangles(tris, 0);
    m.RecalculateBounds();
    return &m;
}

} // namespace engine

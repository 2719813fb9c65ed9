#include "engine/render/Mesh.h"

#include <epoxy/gl.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <iterator>

#include "engine/core/Log.h"
#include "engine/data/TypeRegistry.h"
#include "engine/render/GLContext.h"
#include "engine/math/Mathf.h"

namespace engine {

ENGINE_ENUM(PrimitiveType, Cube, Sphere, Cylinder, Capsule, Cone, Torus, Plane, Quad, Icosahedron)

namespace {
bool HasContext() { return SDL_GL_GetCurrentContext() != nullptr; }
constexpr int kFloatsPerVertex = 12; // position 3, normal 3, uv 2, colour 4
} // namespace

Mesh::~Mesh() { ReleaseGL(); }

void Mesh::SetSubMeshCount(int count)
{
    subMeshes_.resize(static_cast<size_t>(std::max(1, count)));
    dirty_ = true;
}

bool Mesh::SetTriangles(const std::vector<uint32_t>& tris, int subMesh)
{
    if (subMesh < 0) return false;
    if (tris.size() % 3 != 0) {
        Log::Error("mesh \"", name, "\": ", tris.size(), " indices is not a whole number of triangles; ignored");
        return false;
    }
    for (uint32_t i : tris)
        if (i >= vertices.size()) {
            Log::Error("mesh \"", name, "\": index ", i, " is past the ", vertices.size(), " vertices; ignored");
            return false;
        }
    if (subMesh >= subMeshCount()) SetSubMeshCount(subMesh + 1);
    subMeshes_[static_cast<size_t>(subMesh)] = tris;
    dirty_ = true;
    return true;
}

const std::vector<uint32_t>& Mesh::GetTriangles(int subMesh) const
{
    static const std::vector<uint32_t> none;
    return subMesh >= 0 && subMesh < subMeshCount() ? subMeshes_[static_cast<size_t>(subMesh)] : none;
}

std::vector<uint32_t> Mesh::triangles() const
{
    std::vector<uint32_t> all;
    for (const auto& s : subMeshes_) all.insert(all.end(), s.begin(), s.end());
    return all;
}

void Mesh::RecalculateBounds()
{
    if (vertices.empty()) {
        bounds = Bounds();
        return;
    }
    Vector3 lo = vertices[0], hi = vertices[0];
    for (const Vector3& v : vertices) {
        lo = Vector3::Min(lo, v);
        hi = Vector3::Max(hi, v);
    }
    bounds.SetMinMax(lo, hi);
}

void Mesh::RecalculateNormals()
{
    normals.assign(vertices.size(), Vector3::zero);
    for (const auto& s : subMeshes_)
        for (size_t t = 0; t + 2 < s.size(); t += 3) {
            const Vector3 a = vertices[s[t]], b = vertices[s[t + 1]], c = vertices[s[t + 2]];
            const Vector3 n = Vector3::Cross(b - a, c - a); // area-weighted; clockwise front faces
            normals[s[t]] += n;
            normals[s[t + 1]] += n;
            normals[s[t + 2]] += n;
        }
    for (Vector3& n : normals) n = n.sqrMagnitude() > 0 ? n.normalized() : Vector3::up;
    dirty_ = true;
}

void Mesh::OrientTrianglesToNormals()
{
    if (normals.size() != vertices.size()) return;
    for (auto& s : subMeshes_)
        for (size_t t = 0; t + 2 < s.size(); t += 3) {
            const Vector3 a = vertices[s[t]], b = vertices[s[t + 1]], c = vertices[s[t + 2]];
            const Vector3 face = Vector3::Cross(b - a, c - a);
            if (Vector3::Dot(face, normals[s[t]] + normals[s[t + 1]] + normals[s[t + 2]]) < 0) std::swap(s[t + 1], s[t + 2]);
        }
    dirty_ = true;
}

bool Mesh::Raycast(const Ray& ray, float maxDistance, MeshHit& hit) const
{
    bool found = false;
    float best = maxDistance;
    int triBase = 0;
    for (int sm = 0; sm < subMeshCount(); ++sm) {
        const auto& s = subMeshes_[static_cast<size_t>(sm)];
        for (size_t t = 0; t + 2 < s.size(); t += 3) {
            const Vector3 a = vertices[s[t]], b = vertices[s[t + 1]], c = vertices[s[t + 2]];
            const Vector3 e1 = b - a, e2 = c - a;
            const Vector3 p = Vector3::Cross(ray.direction, e2);
            const float det = Vector3::Dot(e1, p);
            if (std::fabs(det) < 1e-9f) continue;
            const float inv = 1.0f / det;
            const Vector3 tv = ray.origin - a;
            const float u = Vector3::Dot(tv, p) * inv;
            if (u < 0 || u > 1) continue;
            const Vector3 q = Vector3::Cross(tv, e1);
            const float v = Vector3::Dot(ray.direction, q) * inv;
            if (v < 0 || u + v > 1) continue;
            const float d = Vector3::Dot(e2, q) * inv;
            if (d < 0 || d > best) continue;
            best = d;
            found = true;
            hit.distance = d;
            hit.point = ray.GetPoint(d);
            hit.normal = Vector3::Cross(e1, e2).normalized();
            hit.barycentric = {1 - u - v, u, v};
            hit.triangleIndex = triBase + static_cast<int>(t / 3);
            hit.subMesh = sm;
            if (uv.size() == vertices.size())
                hit.textureCoord = uv[s[t]] * (1 - u - v) + uv[s[t + 1]] * u + uv[s[t + 2]] * v;
            else
                hit.textureCoord = {};
        }
        triBase += static_cast<int>(s.size() / 3);
    }
    return found;
}

// ---- Primitives ----------------------------------------------------------------------------

namespace {

struct ProfilePoint {
    float r, y;   // distance from the Y axis and height
    float nr, ny; // outward normal in the (r, y) plane
    float v;      // texture v
    bool hardEdge = false; // starts a new ring set (no faces joining it to the previous point)
    // Above 0: a point of a flat cap of this radius, which takes its texture coordinates from
    // above (or below) so the cap shows the whole texture rather than one row smeared round.
    float capRadius = 0;
    float capFacing = 1; // +1 a cap seen from above, -1 from below (not mirrored either way)
};

std::shared_ptr<Mesh> Finish(std::shared_ptr<Mesh> m, std::vector<uint32_t> tris)
{
    m->SetTriangles(tris, 0);
    m->OrientTrianglesToNormals();
    m->RecalculateBounds();
    return m;
}

// Sweeps a profile around the Y axis; every surface of revolution is one of these.
std::shared_ptr<Mesh> Lathe(const std::vector<ProfilePoint>& profile, int segments = 32)
{
    auto m = std::make_shared<Mesh>();
    const int ringSize = segments + 1;
    for (const ProfilePoint& p : profile)
        for (int j = 0; j <= segments; ++j) {
            const float a = 2.0f * Mathf::PI * j / segments;
            const float cx = std::sin(a), cz = std::cos(a);
            m->vertices.push_back({p.r * cx, p.y, p.r * cz});
            m->normals.push_back(Vector3{p.nr * cx, p.ny, p.nr * cz}.normalized());
            if (p.capRadius > 0) {
                const float k = 0.5f * p.r / p.capRadius;
                m->uv.push_back({0.5f + k * cx, 0.5f + k * cz * p.capFacing});
            } else {
                m->uv.push_back({static_cast<float>(j) / segments, p.v});
            }
        }
    std::vector<uint32_t> tris;
    for (size_t i = 0; i + 1 < profile.size(); ++i) {
        if (profile[i + 1].hardEdge) continue;
        for (int j = 0; j < segments; ++j) {
            const uint32_t a = static_cast<uint32_t>(i * ringSize + j), b = a + 1;
            const uint32_t c = a + ringSize, d = c + 1;
            // A ring on the axis is one point: only one triangle of the quad beside it has area.
            if (profile[i].r > 1e-6f) tris.insert(tris.end(), {a, b, d});
            if (profile[i + 1].r > 1e-6f) tris.insert(tris.end(), {a, d, c});
        }
    }
    return Finish(m, tris);
}

// Profile points on a circle of `radius` around (r, y), from angle a0 to a1 (radians up from
// outwards), with texture v running from v0 to v1.
void AddArc(std::vector<ProfilePoint>& p, float r, float y, float radius, float a0, float a1, float v0, float v1,
            int steps)
{
    for (int i = 0; i <= steps; ++i) {
        const float a = a0 + (a1 - a0) * i / steps;
        const float v = v0 + (v1 - v0) * i / steps;
        p.push_back({r + radius * std::cos(a), y + radius * std::sin(a), std::cos(a), std::sin(a), v});
    }
}

void AddCap(std::vector<ProfilePoint>& p, float r, float y, float ny)
{
    // Centre first for the bottom, rim first for the top, so the profile runs bottom to top.
    if (ny < 0) {
        p.push_back({0, y, 0, -1, 0, true, r, -1});
        p.push_back({r, y, 0, -1, 0, false, r, -1});
    } else {
        p.push_back({r, y, 0, 1, 1, true, r, 1});
        p.push_back({0, y, 0, 1, 1, false, r, 1});
    }
}

std::shared_ptr<Mesh> MakeCube()
{
    auto m = std::make_shared<Mesh>();
    std::vector<uint32_t> tris;
    const std::array<std::array<Vector3, 3>, 6> faces{{
        {Vector3::right, Vector3::forward, Vector3::up}, {Vector3::left, Vector3::back, Vector3::up},
        {Vector3::up, Vector3::right, Vector3::forward}, {Vector3::down, Vector3::right, Vector3::back},
        {Vector3::forward, Vector3::left, Vector3::up}, {Vector3::back, Vector3::right, Vector3::up},
    }};
    for (const auto& f : faces) {
        const uint32_t b = static_cast<uint32_t>(m->vertices.size());
        for (int k = 0; k < 4; ++k) {
            const float su = (k == 1 || k == 2) ? 1.0f : 0.0f, sv = (k >= 2) ? 1.0f : 0.0f;
            m->vertices.push_back(f[0] * 0.5f + f[1] * (su - 0.5f) + f[2] * (sv - 0.5f));
            m->normals.push_back(f[0]);
            m->uv.push_back({su, sv});
        }
        tris.insert(tris.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
    }
    return Finish(m, tris);
}

std::shared_ptr<Mesh> MakeSphere()
{
    std::vector<ProfilePoint> p;
    AddArc(p, 0, 0, 0.5f, -Mathf::PI / 2, Mathf::PI / 2, 0, 1, 16);
    return Lathe(p);
}

std::shared_ptr<Mesh> MakeCylinder()
{
    std::vector<ProfilePoint> p;
    AddCap(p, 0.5f, -1, -1);
    p.push_back({0.5f, -1, 1, 0, 0, true});
    p.push_back({0.5f, 1, 1, 0, 1});
    AddCap(p, 0.5f, 1, 1);
    return Lathe(p);
}

std::shared_ptr<Mesh> MakeCapsule()
{
    std::vector<ProfilePoint> p;
    AddArc(p, 0, -0.5f, 0.5f, -Mathf::PI / 2, 0, 0, 0.25f, 8); // bottom hemisphere
    AddArc(p, 0, 0.5f, 0.5f, 0, Mathf::PI / 2, 0.75f, 1, 8);   // top hemisphere
    return Lathe(p);
}

std::shared_ptr<Mesh> MakeCone()
{
    std::vector<ProfilePoint> p;
    AddCap(p, 0.5f, -0.5f, -1);
    // Side normal: perpendicular to the slant (0.5 out, 1 up).
    const float len = std::sqrt(1.0f + 0.25f);
    p.push_back({0.5f, -0.5f, 1.0f / len, 0.5f / len, 0, true});
    p.push_back({0.0f, 0.5f, 1.0f / len, 0.5f / len, 1});
    return Lathe(p);
}

std::shared_ptr<Mesh> MakeTorus()
{
    std::vector<ProfilePoint> p;
    AddArc(p, 0.35f, 0, 0.15f, 0, 2 * Mathf::PI, 0, 1, 16);
    return Lathe(p);
}

std::shared_ptr<Mesh> MakePlane()
{
    auto m = std::make_shared<Mesh>();
    const int n = 10;
    for (int z = 0; z <= n; ++z)
        for (int x = 0; x <= n; ++x) {
            m->vertices.push_back({x - 5.0f, 0, z - 5.0f});
            m->normals.push_back(Vector3::up);
            m->uv.push_back({static_cast<float>(x) / n, static_cast<float>(z) / n});
        }
    std::vector<uint32_t> tris;
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x) {
            const uint32_t a = static_cast<uint32_t>(z * (n + 1) + x), b = a + 1, c = a + n + 1, d = c + 1;
            tris.insert(tris.end(), {a, c, d, a, d, b});
        }
    return Finish(m, tris);
}

std::shared_ptr<Mesh> MakeQuad()
{
    auto m = std::make_shared<Mesh>();
    m->vertices = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
    m->normals.assign(4, Vector3::back);
    m->uv = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    return Finish(m, {0, 1, 2, 0, 2, 3});
}

std::shared_ptr<Mesh> MakeIcosahedron()
{
    auto m = std::make_shared<Mesh>();
    const float t = (1.0f + std::sqrt(5.0f)) / 2.0f;
    std::vector<Vector3> c = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0}, {0, -1, t}, {0, 1, t},
                              {0, -1, -t}, {0, 1, -t}, {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
    for (Vector3& v : c) v = v.normalized() * 0.5f;
    const int f[20][3] = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
                          {11, 10, 2}, {10, 7, 6}, {7, 1, 8},   {3, 9, 4},  {3, 4, 2},   {3, 2, 6}, {3, 6, 8},
                          {3, 8, 9},  {4, 9, 5},  {2, 4, 11},  {6, 2, 10}, {8, 6, 7},   {9, 8, 1}};
    std::vector<uint32_t> tris;
    for (const auto& face : f) {
        const Vector3 centre = (c[face[0]] + c[face[1]] + c[face[2]]) / 3.0f;
        const Vector3 n = centre.normalized(); // flat shading: the facets are the point
        for (int k = 0; k < 3; ++k) {
            const Vector3 v = c[face[k]];
            tris.push_back(static_cast<uint32_t>(m->vertices.size()));
            m->vertices.push_back(v);
            m->normals.push_back(n);
            const Vector3 d = v.normalized();
            m->uv.push_back({0.5f + std::atan2(d.x, d.z) / (2 * Mathf::PI), 0.5f + std::asin(d.y) / Mathf::PI});
        }
    }
    return Finish(m, tris);
}

const char* const kPrimitiveNames[] = {"Cube", "Sphere", "Cylinder", "Capsule", "Cone", "Torus", "Plane", "Quad", "Icosahedron"};
constexpr int kPrimitiveCount = static_cast<int>(std::size(kPrimitiveNames));

} // namespace

bool Mesh::ParsePrimitive(std::string_view name, PrimitiveType& out)
{
    auto same = [](std::string_view a, std::string_view b) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
                   return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
               });
    };
    if (same(name, "Box")) {
        out = PrimitiveType::Cube;
        return true;
    }
    for (int i = 0; i < kPrimitiveCount; ++i)
        if (same(name, kPrimitiveNames[i])) {
            out = static_cast<PrimitiveType>(i);
            return true;
        }
    return false;
}

const std::string& Mesh::primitiveNames()
{
    static const std::string list = [] {
        std::string s;
        for (const char* n : kPrimitiveNames) s += (s.empty() ? "" : ", ") + std::string(n);
        return s;
    }();
    return list;
}

std::shared_ptr<Mesh> Mesh::CreatePrimitive(PrimitiveType type)
{
    std::shared_ptr<Mesh> m;
    switch (type) {
    case PrimitiveType::Cube: m = MakeCube(); break;
    case PrimitiveType::Sphere: m = MakeSphere(); break;
    case PrimitiveType::Cylinder: m = MakeCylinder(); break;
    case PrimitiveType::Capsule: m = MakeCapsule(); break;
    case PrimitiveType::Cone: m = MakeCone(); break;
    case PrimitiveType::Torus: m = MakeTorus(); break;
    case PrimitiveType::Plane: m = MakePlane(); break;
    case PrimitiveType::Quad: m = MakeQuad(); break;
    case PrimitiveType::Icosahedron: m = MakeIcosahedron(); break;
    }
    if (m) m->name = kPrimitiveNames[static_cast<int>(type)];
    return m;
}

std::shared_ptr<Mesh> Mesh::GetPrimitive(PrimitiveType type)
{
    static std::shared_ptr<Mesh> cache[kPrimitiveCount];
    const int i = static_cast<int>(type);
    if (i < 0 || i >= kPrimitiveCount) return nullptr;
    if (!cache[i]) cache[i] = CreatePrimitive(type);
    return cache[i];
}

// ---- GL ------------------------------------------------------------------------------------

bool Mesh::Bind()
{
    if (!HasContext() || vertices.empty()) return false;
    if (vao_ && glGeneration_ != GLContext::generation) { // a dead context's, storage and all
        vao_ = vbo_ = ebo_ = 0;
        share_.Set(0);
    }
    if (!vao_) {
        glGeneration_ = GLContext::generation;
        GLuint n[3];
        glGenVertexArrays(1, n);
        glGenBuffers(2, n + 1);
        vao_ = n[0];
        vbo_ = n[1];
        ebo_ = n[2];
        glBindVertexArray(vao_);
        glBindBuffer(GL_ARRAY_BUFFER, vbo_);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo_);
        const GLsizei stride = kFloatsPerVertex * sizeof(float);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(8 * sizeof(float)));
        dirty_ = true;
    } else {
        glBindVertexArray(vao_);
    }
    if (dirty_) {
        std::vector<float> data(vertices.size() * kFloatsPerVertex);
        for (size_t i = 0; i < vertices.size(); ++i) {
            float* d = &data[i * kFloatsPerVertex];
            const Vector3 p = vertices[i];
            const Vector3 n = i < normals.size() ? normals[i] : Vector3::up;
            const Vector2 t = i < uv.size() ? uv[i] : Vector2{};
            const Color c = i < colors.size() ? colors[i] : Color::white;
            const float v[kFloatsPerVertex] = {p.x, p.y, p.z, n.x, n.y, n.z, t.x, t.y, c.r, c.g, c.b, c.a};
            std::copy(v, v + kFloatsPerVertex, d);
        }
        glBindBuffer(GL_ARRAY_BUFFER, vbo_);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(), GL_STATIC_DRAW);
        std::vector<uint32_t> all;
        subOffsets_.clear();
        for (const auto& s : subMeshes_) {
            subOffsets_.push_back(all.size() * sizeof(uint32_t));
            all.insert(all.end(), s.begin(), s.end());
        }
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(all.size() * sizeof(uint32_t)), all.data(),
                     GL_STATIC_DRAW);
        share_.Set(static_cast<int64_t>(data.size() * sizeof(float) + all.size() * sizeof(uint32_t)));
        dirty_ = false;
    }
    return true;
}

void Mesh::SubMeshRange(int subMesh, size_t& offsetBytes, int& count) const
{
    if (subMesh < 0 || subMesh >= subMeshCount() || static_cast<size_t>(subMesh) >= subOffsets_.size()) {
        offsetBytes = 0;
        count = 0;
        return;
    }
    offsetBytes = subOffsets_[static_cast<size_t>(subMesh)];
    count = static_cast<int>(subMeshes_[static_cast<size_t>(subMesh)].size());
}

void Mesh::ReleaseGL()
{
    if (vao_ && HasContext() && glGeneration_ == GLContext::generation) {
        GLuint b[2] = {vbo_, ebo_};
        GLuint a = vao_;
        glDeleteBuffers(2, b);
        glDeleteVertexArrays(1, &a);
    }
    vao_ = vbo_ = ebo_ = 0;
    share_.Set(0);
    dirty_ = true;
}

} // namespace engine

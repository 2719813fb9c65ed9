// Primitive meshes and mesh picking without GL: sizes, vertex data, winding and the texture
// coordinates a ray hit reports.

#include <cmath>

#include "engine/core/Log.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "tests/engine/EngineFixture.h"

using namespace engine;

namespace {

class MeshTest : public enginetest::EngineTest {};

TEST_F(MeshTest, PrimitivesHaveTheirSizesAndConsistentVertexData)
{
    struct Case {
        const char* name;
        Vector3 size;
        size_t vertices; // 0: not checked
        size_t triangles;
        bool closed;     // every face points away from the centre
    };
    const Case cases[] = {
        {"Cube", {1, 1, 1}, 24, 12, true},
        {"Box", {1, 1, 1}, 24, 12, true},
        {"Sphere", {1, 1, 1}, 0, 0, true},
        {"Cylinder", {1, 2, 1}, 0, 0, true},
        {"Capsule", {1, 2, 1}, 0, 0, true},
        {"Cone", {1, 1, 1}, 0, 0, true},
        {"Torus", {1, 0.3f, 1}, 0, 0, false},
        {"Plane", {10, 0, 10}, 121, 200, false},
        {"Quad", {1, 1, 0}, 4, 2, false},
        {"Icosahedron", {0, 0, 0}, 60, 20, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrimitiveType type;
        ASSERT_TRUE(Mesh::ParsePrimitive(c.name, type));
        const std::shared_ptr<Mesh> m = Mesh::GetPrimitive(type);
        ASSERT_TRUE(m);
        EXPECT_EQ(Mesh::GetPrimitive(type), m); // shared
        if (c.size != Vector3::zero) {
            EXPECT_NEAR(m->bounds.size().x, c.size.x, 1e-3f);
            EXPECT_NEAR(m->bounds.size().y, c.size.y, 1e-3f);
            EXPECT_NEAR(m->bounds.size().z, c.size.z, 1e-3f);
        }
        EXPECT_NEAR(m->bounds.center.magnitude(), 0.0f, 1e-3f);
        if (c.vertices) EXPECT_EQ(m->vertices.size(), c.vertices);
        const std::vector<uint32_t> tris = m->triangles();
        if (c.triangles) EXPECT_EQ(tris.size(), c.triangles * 3);
        ASSERT_EQ(m->normals.size(), m->vertices.size());
        ASSERT_EQ(m->uv.size(), m->vertices.size());
        for (size_t i = 0; i < m->vertices.size(); ++i) {
            EXPECT_NEAR(m->normals[i].magnitude(), 1.0f, 1e-3f);
            EXPECT_TRUE(m->uv[i].x >= -1e-4f && m->uv[i].x <= 1.0001f && m->uv[i].y >= -1e-4f && m->uv[i].y <= 1.0001f);
        }
        // Clockwise from the front: the face normal by the usual formula matches the vertex
        // normals; on closed shapes it also points outwards.
        int against = 0, inwards = 0;
        for (size_t t = 0; t < tris.size(); t += 3) {
            const Vector3 a = m->vertices[tris[t]], b = m->vertices[tris[t + 1]], cc = m->vertices[tris[t + 2]];
            const Vector3 face = Vector3::Cross(b - a, cc - a);
            if (face.sqrMagnitude() < 1e-12f) continue;
            if (Vector3::Dot(face, m->normals[tris[t]]) < 0) ++against;
            if (c.closed && Vector3::Dot(face, (a + b + cc) / 3.0f) < 0) ++inwards;
        }
        EXPECT_EQ(against, 0);
        EXPECT_EQ(inwards, 0);
    }
    PrimitiveType t;
    EXPECT_FALSE(Mesh::ParsePrimitive("Teapot", t));
}

TEST_F(MeshTest, ThePlaneFacesUpAndTheQuadFacesTheCameraBehindIt)
{
    const auto plane = Mesh::GetPrimitive(PrimitiveType::Plane);
    const auto quad = Mesh::GetPrimitive(PrimitiveType::Quad);
    EXPECT_EQ(plane->normals[0], Vector3::up);
    EXPECT_EQ(quad->normals[0], Vector3::back); // seen by a camera looking along +Z
}

TEST_F(MeshTest, ARayHitReportsTheTextureCoordinateTheTriangleHasThere)
{
    const auto quad = Mesh::GetPrimitive(PrimitiveType::Quad);
    const auto plane = Mesh::GetPrimitive(PrimitiveType::Plane);
    const auto cylinder = Mesh::GetPrimitive(PrimitiveType::Cylinder);
    const auto cone = Mesh::GetPrimitive(PrimitiveType::Cone);
    struct Case {
        const Mesh* mesh;
        Ray ray;
        bool hit;
        Vector2 uv;
        float distance;
    };
    const Case cases[] = {
        {quad.get(), Ray({0, 0, -2}, {0, 0, 1}), true, {0.5f, 0.5f}, 2},
        {quad.get(), Ray({0.25f, -0.4f, -1}, {0, 0, 1}), true, {0.75f, 0.1f}, 1},
        {quad.get(), Ray({0.25f, -0.4f, 1}, {0, 0, -1}), true, {0.75f, 0.1f}, 1}, // from behind too
        {quad.get(), Ray({0.6f, 0, -1}, {0, 0, 1}), false, {}, 0},
        {quad.get(), Ray({0, 0, -1}, {0, 1, 0}), false, {}, 0},
        {plane.get(), Ray({-4, 3, 2.5f}, {0, -1, 0}), true, {0.1f, 0.75f}, 3},
        // Flat caps are mapped from above (below), the whole texture across the disc.
        {cylinder.get(), Ray({0.25f, 3, 0.1f}, {0, -1, 0}), true, {0.75f, 0.6f}, 2},
        {cylinder.get(), Ray({-0.2f, -3, -0.3f}, {0, 1, 0}), true, {0.3f, 0.8f}, 2},
        {cone.get(), Ray({0.2f, -2, 0.1f}, {0, 1, 0}), true, {0.7f, 0.4f}, 1.5f},
    };
    for (const Case& c : cases) {
        MeshHit hit;
        ASSERT_EQ(c.mesh->Raycast(c.ray, 100.0f, hit), c.hit) << c.mesh->name << " " << c.ray.origin.x;
        if (!c.hit) continue;
        EXPECT_NEAR(hit.textureCoord.x, c.uv.x, 1e-4f);
        EXPECT_NEAR(hit.textureCoord.y, c.uv.y, 1e-4f);
        EXPECT_NEAR(hit.distance, c.distance, 1e-4f);
        EXPECT_GE(hit.triangleIndex, 0);
    }
    MeshHit hit;
    EXPECT_FALSE(quad->Raycast(Ray({0, 0, -5}, {0, 0, 1}), 4.0f, hit)); // beyond the distance given
}

TEST_F(MeshTest, BadTrianglesAreRefusedAndSubmeshesKeepTheirOwnLists)
{
    Mesh m;
    m.name = "test";
    m.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    Log::ClearRecord();
    EXPECT_FALSE(m.SetTriangles({0, 1, 7}));
    EXPECT_FALSE(m.SetTriangles({0, 1}));
    EXPECT_EQ(Log::CountContaining("mesh \"test\""), 2);
    EXPECT_TRUE(m.SetTriangles({0, 2, 1}, 0));
    EXPECT_TRUE(m.SetTriangles({1, 2, 3}, 1));
    EXPECT_EQ(m.subMeshCount(), 2);
    EXPECT_EQ(m.GetTriangles(1).size(), 3u);
    EXPECT_EQ(m.triangles().size(), 6u);
    m.RecalculateNormals();
    m.RecalculateBounds();
    EXPECT_EQ(m.normals[0], Vector3::back); // clockwise seen from -Z
    EXPECT_EQ(m.bounds.size(), Vector3(1, 1, 0));
}

TEST_F(MeshTest, RendererBoundsFollowTheTransform)
{
    SceneObject* o = Make("Box");
    o->transform().SetPosition({1, 2, 3});
    o->transform().SetLocalScale({2, 1, 4});
    o->transform().SetRotation(Quaternion::Euler(0, 90, 0));
    auto* r = o->AddComponent<MeshRenderer>();
    r->SetMesh(Mesh::GetPrimitive(PrimitiveType::Cube));
    const Bounds b = r->bounds();
    EXPECT_NEAR((b.center - Vector3(1, 2, 3)).magnitude(), 0, 1e-4f);
    EXPECT_NEAR(b.size().x, 4, 1e-4f); // turned a quarter: the 4 m side lies along x
    EXPECT_NEAR(b.size().y, 1, 1e-4f);
    EXPECT_NEAR(b.size().z, 2, 1e-4f);
}

} // namespace

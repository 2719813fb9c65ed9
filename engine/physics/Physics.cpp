#include "engine/physics/Physics.h"

#include <algorithm>
#include <array>

#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"
#include "engine/core/SceneObject.h"
#include "engine/data/ProjectSettings.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

namespace {

struct Matrix {
    std::array<uint32_t, 32> rows{};
    bool loaded = false;
};

Matrix& M()
{
    static Matrix m;
    return m;
}

void SetPair(int a, int b, bool ignore)
{
    auto& rows = M().rows;
    if (ignore) {
        rows[size_t(a)] &= ~(1u << b);
        rows[size_t(b)] &= ~(1u << a);
    } else {
        rows[size_t(a)] |= 1u << b;
        rows[size_t(b)] |= 1u << a;
    }
}

// The project settings' gravity and layer pairs; their faults were reported when the file loaded.
void EnsureLoaded()
{
    Matrix& m = M();
    if (m.loaded) return;
    m.loaded = true;
    m.rows.fill(0xFFFFFFFFu);
    const ProjectPhysics& physics = ProjectSettings::physics();
    if (physics.hasGravity) Physics::gravity = physics.gravity;
    for (const auto& [a, b] : physics.ignoredLayerPairs) SetPair(a, b, true);
}

bool HitTriggers(QueryTriggerInteraction q)
{
    return q == QueryTriggerInteraction::Collide || (q == QueryTriggerInteraction::UseGlobal && Physics::queriesHitTriggers);
}

PhysicsWorld* QueryWorld()
{
    PhysicsWorld* w = PhysicsWorld::Existing();
    if (w) w->SyncIfNeeded();
    return w;
}

bool Nearer(const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; }

void SortByDistance(std::vector<RaycastHit>& hits) { std::stable_sort(hits.begin(), hits.end(), Nearer); }

bool TakeNearest(const std::vector<RaycastHit>& hits, RaycastHit& hit)
{
    if (hits.empty()) return false;
    hit = *std::min_element(hits.begin(), hits.end(), Nearer);
    return true;
}

// The Overlap and Check forms: every collider in the volume, or (stopAtFirst) whether there is one.
std::vector<Collider*> SphereOverlap(Vector3 position, float radius, int32_t layerMask, QueryTriggerInteraction q,
                                     bool stopAtFirst)
{
    std::vector<Collider*> out;
    PhysicsWorld* w = QueryWorld();
    if (!w || !(radius > 0)) return out;
    ColliderGeometry ball;
    ball.kind = ColliderGeometry::Kind::Sphere;
    ball.radius = radius;
    w->Overlap(ball, position, Quaternion::identity, layerMask, HitTriggers(q), stopAtFirst, out);
    return out;
}

std::vector<Collider*> BoxOverlap(Vector3 center, Vector3 halfExtents, Quaternion orientation, int32_t layerMask,
                                  QueryTriggerInteraction q, bool stopAtFirst)
{
    std::vector<Collider*> out;
    PhysicsWorld* w = QueryWorld();
    if (!w || !(halfExtents.x > 0 && halfExtents.y > 0 && halfExtents.z > 0)) return out;
    ColliderGeometry box;
    box.kind = ColliderGeometry::Kind::Box;
    box.halfExtents = halfExtents;
    w->Overlap(box, center, orientation, layerMask, HitTriggers(q), stopAtFirst, out);
    return out;
}

int CopyNearest(std::vector<RaycastHit>&& hits, std::span<RaycastHit> results)
{
    const size_t n = std::min(hits.size(), results.size());
    std::copy_n(hits.begin(), n, results.begin());
    return int(n);
}

} // namespace

Rigidbody* RaycastHit::rigidbody() const
{
    Collider* c = collider.get();
    return c ? c->attachedRigidbody() : nullptr;
}

Transform* RaycastHit::transform() const
{
    Collider* c = collider.get();
    return c ? &c->transform() : nullptr;
}

void Physics::IgnoreLayerCollision(int layer1, int layer2, bool ignore)
{
    if (layer1 < 0 || layer1 > 31 || layer2 < 0 || layer2 > 31) {
        Log::Error("Physics.IgnoreLayerCollision: layers must be 0..31, got ", layer1, " and ", layer2);
        return;
    }
    // The world owns the reset of these settings at shutdown, so it must exist once they are read.
    PhysicsWorld& w = PhysicsWorld::Get();
    SetPair(layer1, layer2, ignore);
    w.MatrixChanged();
}

bool Physics::GetIgnoreLayerCollision(int layer1, int layer2)
{
    PhysicsWorld::Get();
    return !LayersCollide(layer1, layer2);
}

bool Physics::LayersCollide(int layer1, int layer2)
{
    if (layer1 < 0 || layer1 > 31 || layer2 < 0 || layer2 > 31) return false;
    EnsureLoaded();
    return (M().rows[size_t(layer1)] & (1u << layer2)) != 0;
}

uint32_t Physics::CollidingLayers(int layer)
{
    if (layer < 0 || layer > 31) return 0;
    EnsureLoaded();
    return M().rows[size_t(layer)];
}

void Physics::ResetSettings()
{
    M().loaded = false;
    gravity = {0.0f, -9.81f, 0.0f};
    queriesHitTriggers = true;
    autoSyncTransforms = false;
}
// Also when no physics world ever started this run.
ENGINE_PROCESS_STATE("Physics", Settings, &Physics::ResetSettings)

void Physics::SyncTransforms()
{
    if (PhysicsWorld* w = PhysicsWorld::Existing()) w->Sync();
}

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int32_t layerMask, QueryTriggerInteraction q)
{
    PhysicsWorld* w = QueryWorld();
    if (!w) return false;
    std::vector<RaycastHit> hits;
    w->RayAll(ray.origin, ray.direction, maxDistance, layerMask, HitTriggers(q), true, hits);
    return TakeNearest(hits, hit);
}

bool Physics::Raycast(const Ray& ray, float maxDistance, int32_t layerMask, QueryTriggerInteraction q)
{
    RaycastHit ignored;
    return Raycast(ray, ignored, maxDistance, layerMask, q);
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance, int32_t layerMask,
                      QueryTriggerInteraction q)
{
    return Raycast(Ray(origin, direction), hit, maxDistance, layerMask, q);
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, float maxDistance, int32_t layerMask, QueryTriggerInteraction q)
{
    return Raycast(Ray(origin, direction), maxDistance, layerMask, q);
}

std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance, int32_t layerMask, QueryTriggerInteraction q)
{
    std::vector<RaycastHit> hits;
    PhysicsWorld* w = QueryWorld();
    if (!w || ray.direction.sqrMagnitude() == 0 || !(maxDistance >= 0)) return hits;
    w->RayAll(ray.origin, ray.direction, maxDistance, layerMask, HitTriggers(q), false, hits);
    w->StartInside(ray.origin, layerMask, HitTriggers(q), ray.direction, hits);
    SortByDistance(hits);
    return hits;
}

std::vector<RaycastHit> Physics::RaycastAll(Vector3 origin, Vector3 direction, float maxDistance, int32_t layerMask,
                                            QueryTriggerInteraction q)
{
    return RaycastAll(Ray(origin, direction), maxDistance, layerMask, q);
}

int Physics::RaycastNonAlloc(const Ray& ray, std::span<RaycastHit> results, float maxDistance, int32_t layerMask,
                             QueryTriggerInteraction q)
{
    return CopyNearest(RaycastAll(ray, maxDistance, layerMask, q), results);
}

bool Physics::SphereCast(const Ray& ray, float radius, RaycastHit& hit, float maxDistance, int32_t layerMask,
                         QueryTriggerInteraction q)
{
    PhysicsWorld* w = QueryWorld();
    if (!w) return false;
    std::vector<RaycastHit> hits;
    w->SphereAll(ray.origin, radius, ray.direction, maxDistance, layerMask, HitTriggers(q), false, hits);
    return TakeNearest(hits, hit);
}

bool Physics::SphereCast(Vector3 origin, float radius, Vector3 direction, RaycastHit& hit, float maxDistance,
                         int32_t layerMask, QueryTriggerInteraction q)
{
    return SphereCast(Ray(origin, direction), radius, hit, maxDistance, layerMask, q);
}

std::vector<RaycastHit> Physics::SphereCastAll(const Ray& ray, float radius, float maxDistance, int32_t layerMask,
                                               QueryTriggerInteraction q)
{
    std::vector<RaycastHit> hits;
    PhysicsWorld* w = QueryWorld();
    if (!w || !(maxDistance >= 0)) return hits;
    w->SphereAll(ray.origin, radius, ray.direction, maxDistance, layerMask, HitTriggers(q), true, hits);
    SortByDistance(hits);
    return hits;
}

std::vector<RaycastHit> Physics::SphereCastAll(Vector3 origin, float radius, Vector3 direction, float maxDistance,
                                               int32_t layerMask, QueryTriggerInteraction q)
{
    return SphereCastAll(Ray(origin, direction), radius, maxDistance, layerMask, q);
}

int Physics::SphereCastNonAlloc(const Ray& ray, float radius, std::span<RaycastHit> results, float maxDistance,
                                int32_t layerMask, QueryTriggerInteraction q)
{
    return CopyNearest(SphereCastAll(ray, radius, maxDistance, layerMask, q), results);
}

std::vector<Collider*> Physics::OverlapSphere(Vector3 position, float radius, int32_t layerMask, QueryTriggerInteraction q)
{
    return SphereOverlap(position, radius, layerMask, q, false);
}

std::vector<Collider*> Physics::OverlapBox(Vector3 center, Vector3 halfExtents, Quaternion orientation,
                                           int32_t layerMask, QueryTriggerInteraction q)
{
    return BoxOverlap(center, halfExtents, orientation, layerMask, q, false);
}

bool Physics::CheckSphere(Vector3 position, float radius, int32_t layerMask, QueryTriggerInteraction q)
{
    return !SphereOverlap(position, radius, layerMask, q, true).empty();
}

bool Physics::CheckBox(Vector3 center, Vector3 halfExtents, Quaternion orientation, int32_t layerMask,
                       QueryTriggerInteraction q)
{
    return !BoxOverlap(center, halfExtents, orientation, layerMask, q, true).empty();
}

} // namespace engine

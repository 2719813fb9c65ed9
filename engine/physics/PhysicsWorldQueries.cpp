// The physics world's queries: rays, sphere sweeps and overlap tests against the colliders
// as of the last step (plus any synced since).

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/detail/PhysicsWorldImpl.h"

namespace engine {

using detail::BodyOf;
using detail::Bt;
using detail::ColliderEntry;
using detail::En;
using detail::Finite;
using detail::Pose;
using detail::StandaloneOf;

namespace {

// Rays and sweeps need finite ends.
constexpr float kMaxQueryDistance = 100000.0f;

bool Accept(const ColliderEntry* e, int32_t mask, bool triggers)
{
    if (!e || !e->collider) return false;
    const Collider& c = *e->collider;
    const int layer = c.sceneObject()->layer;
    if (layer < 0 || layer > 31 || !(uint32_t(mask) & (1u << layer))) return false;
    return triggers || !c.isTrigger;
}


// Query hits come from a shape of the object: a compound's child, or the object's own shape.
const ColliderEntry* EntryOfHit(const btCollisionObject* o, const btCollisionWorld::LocalShapeInfo* info)
{
    return detail::EntryOfChild(o, info ? info->m_triangleIndex : -1);
}

btVector3 HitNormal(const btCollisionObject* o, const btVector3& normal, bool normalInWorldSpace)
{
    const btVector3 n = normalInWorldSpace ? normal : o->getWorldTransform().getBasis() * normal;
    return n.length2() > 0 ? n.normalized() : n;
}

// A collider is reported once, at its nearest entry.
void KeepNearest(std::vector<RaycastHit>& out, const RaycastHit& hit)
{
    for (RaycastHit& old : out)
        if (old.collider == hit.collider) {
            if (hit.distance < old.distance) old = hit;
            return;
        }
    out.push_back(hit);
}

struct RayCollector final : btCollisionWorld::RayResultCallback {
    btVector3 from, to;
    float length = 0;
    int32_t mask = -1;
    bool triggers = true;
    bool nearestOnly = false;
    std::vector<RaycastHit>* out = nullptr;

    bool needsCollision(btBroadphaseProxy*) const override { return true; }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override
    {
        const auto* e = EntryOfHit(r.m_collisionObject, r.m_localShapeInfo);
        if (!Accept(e, mask, triggers)) return m_closestHitFraction;
        // Bullet may or may not report the far side of a shape the ray starts in; such a
        // collider is never a surface the ray enters (RaycastAll adds it at distance 0).
        if (e->collider->ContainsPoint(En(from))) return m_closestHitFraction;
        KeepNearest(*out, {e->collider, En(from.lerp(to, r.m_hitFraction)),
                           En(HitNormal(r.m_collisionObject, r.m_hitNormalLocal, normalInWorldSpace)),
                           r.m_hitFraction * length});
        m_collisionObject = r.m_collisionObject;
        if (nearestOnly) {
            m_closestHitFraction = r.m_hitFraction;
            return r.m_hitFraction;
        }
        return m_closestHitFraction;
    }
};

struct SweepCollector final : btCollisionWorld::ConvexResultCallback {
    float length = 0;
    int32_t mask = -1;
    bool triggers = true;
    std::vector<Collider*> skip; // already reported as overlapping at the start
    std::vector<RaycastHit>* out = nullptr;

    bool needsCollision(btBroadphaseProxy*) const override { return true; }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override
    {
        const auto* e = EntryOfHit(r.m_hitCollisionObject, r.m_localShapeInfo);
        if (!Accept(e, mask, triggers)) return m_closestHitFraction;
        if (std::find(skip.begin(), skip.end(), e->collider) != skip.end()) return m_closestHitFraction;
        KeepNearest(*out, {e->collider, En(r.m_hitPointLocal),
                           En(HitNormal(r.m_hitCollisionObject, r.m_hitNormalLocal, normalInWorldSpace)),
                           r.m_hitFraction * length});
        return m_closestHitFraction;
    }
};

struct OverlapCollector final : detail::ProbeContacts {
    int32_t mask = -1;
    bool triggers = true;
    bool stopAtFirst = false;
    std::vector<Collider*>* out = nullptr;

    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        return !(stopAtFirst && !out->empty()) && detail::ProbeContacts::needsCollision(proxy);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override
    {
        auto* e = Touched(cp, w0, index0, w1, index1);
        if (!Accept(e, mask, triggers)) return 0;
        if (std::find(out->begin(), out->end(), e->collider) == out->end()) out->push_back(e->collider);
        return 0;
    }
};

} // namespace

void PhysicsWorld::RayAll(Vector3 from, Vector3 dir, float maxDistance, int32_t mask, bool triggers,
                          bool nearestOnly, std::vector<RaycastHit>& out)
{
    const float length = std::min(maxDistance, kMaxQueryDistance);
    if (!(length > 0) || dir.sqrMagnitude() == 0 || !Finite(from) || !Finite(dir)) return;
    impl_->EnsureBounds();
    RayCollector cb;
    cb.from = Bt(from);
    cb.to = Bt(from + dir * length);
    cb.length = length;
    cb.mask = mask;
    cb.triggers = triggers;
    cb.nearestOnly = nearestOnly;
    cb.out = &out;
    impl_->world->rayTest(cb.from, cb.to, cb);
}

void PhysicsWorld::StartInside(Vector3 point, int32_t mask, bool triggers, Vector3 dir, std::vector<RaycastHit>& out)
{
    if (!Finite(point) || !Finite(dir)) return;
    impl_->EnsureBounds();
    detail::AabbCollector near;
    const btVector3 p = Bt(point), e(1e-4f, 1e-4f, 1e-4f);
    impl_->broadphase->aabbTest(p - e, p + e, near);
    for (btCollisionObject* o : near.found) {
        auto consider = [&](const ColliderEntry* entry) {
            if (Accept(entry, mask, triggers) && entry->collider->ContainsPoint(point))
                KeepNearest(out, {entry->collider, point, -dir, 0.0f});
        };
        if (auto* s = StandaloneOf(o)) consider(s);
        else if (auto* b = BodyOf(o))
            for (const ColliderEntry* child : b->children) consider(child);
    }
}

void PhysicsWorld::SphereAll(Vector3 from, float radius, Vector3 dir, float maxDistance, int32_t mask, bool triggers,
                             bool includeStartOverlaps, std::vector<RaycastHit>& out)
{
    const float length = std::min(maxDistance, kMaxQueryDistance);
    if (!(radius > 0) || !std::isfinite(radius) || dir.sqrMagnitude() == 0 || !Finite(from) || !Finite(dir)) return;
    ColliderGeometry ball;
    ball.kind = ColliderGeometry::Kind::Sphere;
    ball.radius = radius;
    std::vector<Collider*> overlapping;
    Overlap(ball, from, Quaternion::identity, mask, triggers, false, overlapping);
    if (includeStartOverlaps)
        for (Collider* c : overlapping) out.push_back({Ref<Collider>(c), from, -dir, 0.0f});
    if (!(length > 0)) return;
    SweepCollector cb;
    cb.skip = std::move(overlapping);
    cb.length = length;
    cb.mask = mask;
    cb.triggers = triggers;
    cb.out = &out;
    const btTransform start = Pose(from, Quaternion::identity);
    const btTransform end = Pose(from + dir * length, Quaternion::identity);
    const btSphereShape sphere(radius);
    impl_->world->convexSweepTest(&sphere, start, end, cb);
}

void PhysicsWorld::Overlap(const ColliderGeometry& shape, Vector3 position, Quaternion rotation, int32_t mask,
                           bool triggers, bool stopAtFirst, std::vector<Collider*>& out)
{
    if (!Finite(position)) return;
    impl_->EnsureBounds();
    const std::unique_ptr<btCollisionShape> probeShape = detail::MakeShape(shape);
    btCollisionObject probe;
    probe.setCollisionShape(probeShape.get());
    probe.setWorldTransform(Pose(position, rotation));
    OverlapCollector cb;
    cb.self = &probe;
    cb.mask = mask;
    cb.triggers = triggers;
    cb.stopAtFirst = stopAtFirst;
    cb.out = &out;
    impl_->world->contactTest(&probe, cb);
}

} // namespace engine

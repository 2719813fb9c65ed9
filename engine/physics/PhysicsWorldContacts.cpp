// The physics world's trigger and collision callbacks: which pairs touch after a step, which
// began, went on or ended, and delivery to the components that hear them.

#include "engine/core/SceneObject.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/detail/ContactHooks.h"
#include "engine/physics/detail/PhysicsWorldImpl.h"

namespace engine {

using detail::BodyOf;
using detail::ColliderEntry;
using detail::ContactEvent;
using detail::En;
using detail::PairKey;
using detail::PairRecord;
using detail::Phase;
using detail::PointRecord;

namespace detail {

size_t PairIndex::Home(const PairKey& key) const
{
    uint64_t h = key.a * 0x9E3779B97F4A7C15ull ^ key.b * 0xC2B2AE3D27D4EB4Full;
    h ^= h >> 29;
    return size_t(h) & (slots_.size() - 1);
}

void PairIndex::Grow()
{
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(std::max<size_t>(64, old.size() * 2), Slot{});
    count_ = 0;
    bool inserted = false;
    for (const Slot& s : old)
        if (s.key.a || s.key.b) FindOrInsert(s.key, s.value, inserted);
}

uint32_t PairIndex::FindOrInsert(const PairKey& key, uint32_t value, bool& inserted)
{
    if ((count_ + 1) * 2 > slots_.size()) Grow();
    const size_t mask = slots_.size() - 1;
    for (size_t i = Home(key);; i = (i + 1) & mask) {
        Slot& s = slots_[i];
        if (s.key == key) {
            inserted = false;
            return s.value;
        }
        if (!s.key.a && !s.key.b) {
            s.key = key;
            s.value = value;
            ++count_;
            inserted = true;
            return value;
        }
    }
}

void PairIndex::Erase(const PairKey& key)
{
    if (slots_.empty()) return;
    const size_t mask = slots_.size() - 1;
    size_t i = Home(key);
    while (!(slots_[i].key == key)) {
        if (!slots_[i].key.a && !slots_[i].key.b) return;
        i = (i + 1) & mask;
    }
    // Backward shift: later keys of the same run move up so that no lookup stops short.
    for (size_t j = (i + 1) & mask;; j = (j + 1) & mask) {
        Slot& next = slots_[j];
        if (!next.key.a && !next.key.b) break;
        const size_t home = Home(next.key);
        // `next` may fill the hole at i unless its home lies cyclically in (i, j].
        const bool stays = i <= j ? (home > i && home <= j) : (home > i || home <= j);
        if (stays) continue;
        slots_[i] = next;
        i = j;
    }
    slots_[i] = Slot{};
    --count_;
}

void PairIndex::Clear()
{
    slots_.clear();
    count_ = 0;
}

void PairSet::BeginStep()
{
    ++step_;
    previous_.swap(order_);
    order_.clear();
}

uint32_t PairSet::Touch(const PairKey& key, bool& first)
{
    const uint32_t next = free_.empty() ? uint32_t(records_.size()) : free_.back();
    bool inserted = false;
    const uint32_t index = index_.FindOrInsert(key, next, inserted);
    if (inserted) {
        if (free_.empty()) records_.emplace_back();
        else free_.pop_back();
        PairRecord& r = records_[index];
        r = PairRecord{};
        r.key = key;
        r.live = true;
    }
    // Every record that lives was found (or carried) last step, so only a new one begins.
    PairRecord& r = records_[index];
    first = r.seen != step_;
    if (first) {
        r.seen = step_;
        r.began = inserted;
        r.firstPoint = r.lastPoint = -1;
        order_.push_back(index);
    }
    return index;
}

void PairSet::Release(uint32_t index)
{
    index_.Erase(records_[index].key);
    records_[index] = PairRecord{};
    free_.push_back(index);
}

void PairSet::Clear()
{
    records_.clear();
    free_.clear();
    index_.Clear();
    order_.clear();
    previous_.clear();
}

} // namespace detail

namespace {

// Bullet keeps manifold points a little apart; closer than this counts as touching.
constexpr float kContactSlop = 0.01f;

uint8_t TriggerHook(Phase phase)
{
    return phase == Phase::Enter ? detail::kTriggerEnter : phase == Phase::Stay ? detail::kTriggerStay : detail::kTriggerExit;
}
uint8_t CollisionHook(Phase phase)
{
    return phase == Phase::Enter ? detail::kCollisionEnter
                                 : phase == Phase::Stay ? detail::kCollisionStay : detail::kCollisionExit;
}

struct TriggerContacts final : detail::ProbeContacts {
    const ColliderEntry* me = nullptr;
    std::vector<ColliderEntry*> found;

    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override
    {
        auto* e = Touched(cp, w0, index0, w1, index1);
        if (!e || e == me || !e->collider) return 0;
        if (me->attachedSlot >= 0 && e->attachedSlot == me->attachedSlot) return 0; // parts of one body
        if (!Physics::LayersCollide(me->layer, e->layer)) return 0;
        if (std::find(found.begin(), found.end(), e) == found.end()) found.push_back(e);
        return 0;
    }
};

ContactEvent EventOf(bool trigger, Phase phase, const PairRecord& r)
{
    ContactEvent ev;
    ev.trigger = trigger;
    ev.phase = phase;
    ev.a = r.a;
    ev.b = r.b;
    ev.bodyA = r.bodyA;
    ev.bodyB = r.bodyB;
    ev.velocityA = r.velocityA;
    ev.velocityB = r.velocityB;
    ev.firstPoint = phase == Phase::Exit ? -1 : r.firstPoint;
    return ev;
}

Collision ExitCollision(Collider* other)
{
    Collision c;
    c.collider = other;
    if (other) c.rigidbody = other->attachedRigidbody();
    return c;
}

} // namespace

bool PhysicsWorld::Impl::Hears(const Ref<Collider>& c, uint8_t hook)
{
    const Collider* collider = c.get();
    return collider && (collider->links().hooks & hook) != 0;
}

void PhysicsWorld::Impl::DetectAndDispatch()
{
    events.clear();
    points.clear();
    FindTriggerPairs();
    FindContactPairs();
    Dispatch();
}

void PhysicsWorld::Impl::FindTriggerPairs()
{
    // Every enabled trigger against everything its volume touches, whatever the bodies' motion
    // types (a kinematic camera collider entering a static portal slab).
    triggerPairs.BeginStep();
    if (!triggerSlots.empty()) EnsureBounds();
    for (uint32_t slot : triggerSlots) {
        ColliderEntry* e = slot < colliders.size() ? colliders[slot].get() : nullptr;
        if (!e || !e->standalone || !e->trigger) continue;
        TriggerContacts cb;
        cb.self = e->standalone.get();
        cb.me = e;
        world->contactTest(e->standalone.get(), cb);
        for (ColliderEntry* other : cb.found) {
            PairKey key{e->key, other->key};
            Collider* a = e->collider;
            Collider* b = other->collider;
            if (key.b < key.a) {
                std::swap(key.a, key.b);
                std::swap(a, b);
            }
            bool first = false;
            PairRecord& r = triggerPairs.at(triggerPairs.Touch(key, first));
            if (first && r.began) {
                r.a = a;
                r.b = b;
            }
        }
    }
    auto add = [this](Phase phase, const PairRecord& r) {
        if (Hears(r.a, TriggerHook(phase)) || Hears(r.b, TriggerHook(phase))) events.push_back(EventOf(true, phase, r));
    };
    for (uint32_t index : triggerPairs.order()) {
        const PairRecord& r = triggerPairs.at(index);
        add(r.began ? Phase::Enter : Phase::Stay, r);
    }
    triggerPairs.EndStep([&](const PairRecord& r) { add(Phase::Exit, r); });
}

namespace {
bool Heard(const btCollisionObject* o)
{
    if (const ColliderEntry* e = detail::StandaloneOf(o)) return e->contactHeard;
    const detail::BodyEntry* b = BodyOf(o);
    return b && b->contactHeard;
}

bool NewlyHeard(const btCollisionObject* o)
{
    if (const ColliderEntry* e = detail::StandaloneOf(o)) return e->newlyHeard;
    const detail::BodyEntry* b = BodyOf(o);
    return b && std::any_of(b->children.begin(), b->children.end(), [](const ColliderEntry* c) { return c->newlyHeard; });
}
} // namespace

void PhysicsWorld::Impl::FindContactPairs()
{
    // Solid contacts from Bullet's manifolds, grouped per collider pair, for the manifolds where
    // someone hears of them; contacts no one hears are not followed at all (CatchUpListeners).
    contactPairs.BeginStep();
    if (anyContactHeard) {
        const int manifolds = dispatcher->getNumManifolds();
        for (int i = 0; i < manifolds; ++i) {
            const btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
            if (Heard(m->getBody0()) || Heard(m->getBody1())) ReadManifold(*m, false);
        }
    }
    auto add = [this](Phase phase, const PairRecord& r) {
        if (Hears(r.a, CollisionHook(phase)) || Hears(r.b, CollisionHook(phase)))
            events.push_back(EventOf(false, phase, r));
    };
    for (uint32_t index : contactPairs.order()) {
        const PairRecord& r = contactPairs.at(index);
        add(r.began ? Phase::Enter : Phase::Stay, r);
    }
    contactPairs.EndStep([&](const PairRecord& r) { add(Phase::Exit, r); });
}

void PhysicsWorld::Impl::ReadManifold(const btPersistentManifold& m, bool catchingUp)
{
    auto velocityOf = [](const btCollisionObject* o) {
        const detail::BodyEntry* b = BodyOf(o);
        return b ? b->velocityBeforeStep : Vector3::zero;
    };
    // The body a collider belongs to, as the last sync resolved it.
    auto bodyOf = [this](const ColliderEntry& e) {
        return e.attachedSlot >= 0 ? bodies[size_t(e.attachedSlot)]->ref : Ref<Rigidbody>();
    };
    const btCollisionObject* o0 = m.getBody0();
    const btCollisionObject* o1 = m.getBody1();
    // Without a compound on either side every point is of the same two colliders.
    const bool onePair = !o0->getCollisionShape()->isCompound() && !o1->getCollisionShape()->isCompound();
    const ColliderEntry* lastA = nullptr;
    const ColliderEntry* lastB = nullptr;
    uint32_t last = 0;
    for (int j = 0; j < m.getNumContacts(); ++j) {
        const btManifoldPoint& pt = m.getContactPoint(j);
        if (pt.getDistance() > kContactSlop) continue;
        ColliderEntry* e0 = detail::EntryOfChild(o0, pt.m_index0);
        ColliderEntry* e1 = detail::EntryOfChild(o1, pt.m_index1);
        if (!e0 || !e1 || !e0->collider || !e1->collider || e0 == e1) continue;
        if (catchingUp && !e0->newlyHeard && !e1->newlyHeard) continue;
        const btCollisionObject* ob0 = o0;
        const btCollisionObject* ob1 = o1;
        btVector3 normalOnB = pt.m_normalWorldOnB; // points from o1 towards o0
        if (e1->key < e0->key) {
            std::swap(e0, e1);
            std::swap(ob0, ob1);
            normalOnB = -normalOnB;
        }
        if (e0 != lastA || e1 != lastB) {
            bool first = false;
            last = contactPairs.Touch({e0->key, e1->key}, first);
            lastA = e0;
            lastB = e1;
            if (first) {
                PairRecord& r = contactPairs.at(last);
                if (r.began) {
                    r.a = e0->collider;
                    r.b = e1->collider;
                }
                r.bodyA = bodyOf(*e0);
                r.bodyB = bodyOf(*e1);
                // As the two met, not after the solver has stopped them.
                r.velocityA = velocityOf(ob0);
                r.velocityB = velocityOf(ob1);
            }
        }
        // Catching up needs only the pairs; elsewhere the points go where someone hears them.
        if (catchingUp || (!e0->contactHeard && !e1->contactHeard)) {
            if (onePair) break;
            continue;
        }
        PairRecord& r = contactPairs.at(last);
        const int32_t index = int32_t(points.size());
        points.push_back({En((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f), En(normalOnB),
                          pt.getDistance(), pt.getAppliedImpulse(), -1});
        if (r.lastPoint >= 0) points[size_t(r.lastPoint)].next = index;
        else r.firstPoint = index;
        r.lastPoint = index;
    }
}

void PhysicsWorld::Impl::CatchUpListeners()
{
    const uint64_t version = Component::structureVersion();
    if (version == listenersVersion) return;
    listenersVersion = version;
    std::vector<ColliderEntry*> newly;
    anyContactHeard = false;
    for (auto& b : bodies)
        if (b) b->contactHeard = false;
    for (auto& e : colliders) {
        if (!e) continue;
        const bool heard = (e->collider->links().hooks & detail::kCollisionHooks) != 0;
        if (heard && !e->contactHeard) {
            e->newlyHeard = true;
            newly.push_back(e.get());
        }
        e->contactHeard = heard;
        anyContactHeard |= heard;
        if (e->ownerSlot >= 0) bodies[size_t(e->ownerSlot)]->contactHeard |= heard;
    }
    if (newly.empty()) return;
    const int manifolds = dispatcher->getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
        if (NewlyHeard(m->getBody0()) || NewlyHeard(m->getBody1())) ReadManifold(*m, true);
    }
    for (ColliderEntry* e : newly) e->newlyHeard = false;
}

Collision PhysicsWorld::Impl::CollisionOf(const ContactEvent& ev, bool sideA) const
{
    Collision c;
    c.collider = sideA ? ev.b : ev.a;
    c.rigidbody = sideA ? ev.bodyB : ev.bodyA;
    c.relativeVelocity = sideA ? ev.velocityB - ev.velocityA : ev.velocityA - ev.velocityB;
    for (int32_t i = ev.firstPoint; i >= 0; i = points[size_t(i)].next) {
        const PointRecord& p = points[size_t(i)];
        if (sideA) {
            c.contacts.push_back({p.point, p.normal, p.separation, ev.a, ev.b});
            c.impulse += p.normal * p.impulse;
        } else {
            c.contacts.push_back({p.point, -p.normal, p.separation, ev.b, ev.a});
            c.impulse -= p.normal * p.impulse;
        }
    }
    return c;
}

void PhysicsWorld::Impl::Dispatch()
{
    // Enter and stay in the order found, then exits of the pairs that ended; triggers first.
    for (size_t i = 0; i < events.size(); ++i) {
        const ContactEvent& ev = events[i];
        if (ev.trigger) {
            DeliverTrigger(ev.phase, ev.a, ev.b);
            DeliverTrigger(ev.phase, ev.b, ev.a);
        } else {
            const uint8_t hook = CollisionHook(ev.phase);
            if (Hears(ev.a, hook)) DeliverCollision(ev.phase, ev.a, CollisionOf(ev, true));
            if (Hears(ev.b, hook)) DeliverCollision(ev.phase, ev.b, CollisionOf(ev, false));
        }
    }
}

void PhysicsWorld::Impl::FlushPairsOf(Collider& c)
{
    const uint64_t key = detail::KeyOf(&c);
    struct Ended {
        bool trigger;
        Ref<Collider> partner;
    };
    std::vector<Ended> ended;
    auto involves = [key](const PairRecord& r) { return r.key.a == key || r.key.b == key; };
    triggerPairs.EndNow(involves, [&](const PairRecord& r) { ended.push_back({true, r.key.a == key ? r.b : r.a}); });
    contactPairs.EndNow(involves, [&](const PairRecord& r) { ended.push_back({false, r.key.a == key ? r.b : r.a}); });
    // Both sides hear it; components that are going away themselves are skipped.
    const Ref<Collider> self(&c);
    for (const Ended& e : ended) {
        if (e.trigger) {
            DeliverTrigger(Phase::Exit, e.partner, self);
            DeliverTrigger(Phase::Exit, self, e.partner);
        } else {
            if (Hears(e.partner, detail::kCollisionExit)) DeliverCollision(Phase::Exit, e.partner, ExitCollision(&c));
            if (Hears(self, detail::kCollisionExit)) DeliverCollision(Phase::Exit, self, ExitCollision(e.partner.get()));
        }
    }
}

namespace {
// Every component of the collider's object, and of its body's object when that is another.
void CollectReceivers(const Collider& c, std::vector<Ref<Component>>& out)
{
    SceneObject* o = c.sceneObject();
    if (!o || o->isDestroyRequested()) return;
    for (size_t i = 0; i < o->componentCount(); ++i) out.emplace_back(o->componentAt(i));
    if (Rigidbody* rb = c.attachedRigidbody()) {
        SceneObject* ro = rb->sceneObject();
        if (ro != o && !ro->isDestroyRequested())
            for (size_t i = 0; i < ro->componentCount(); ++i) out.emplace_back(ro->componentAt(i));
    }
}
} // namespace

void PhysicsWorld::Impl::DeliverTrigger(Phase phase, const Ref<Collider>& self, const Ref<Collider>& other)
{
    Collider* s = self.get();
    if (!s || !other || !Hears(self, TriggerHook(phase))) return;
    const size_t start = receivers.size();
    CollectReceivers(*s, receivers);
    const size_t end = receivers.size();
    for (size_t i = start; i < end; ++i) {
        Component* comp = receivers[i].get();
        Collider* o = other.get();
        if (!o) break;
        if (!comp || comp->isDestroyRequested()) continue;
        switch (phase) {
        case Phase::Enter: comp->OnTriggerEnter(*o); break;
        case Phase::Stay: comp->OnTriggerStay(*o); break;
        case Phase::Exit: comp->OnTriggerExit(*o); break;
        }
    }
    receivers.resize(start);
}

void PhysicsWorld::Impl::DeliverCollision(Phase phase, const Ref<Collider>& self, const Collision& collision)
{
    Collider* s = self.get();
    if (!s || !collision.collider) return;
    const size_t start = receivers.size();
    CollectReceivers(*s, receivers);
    const size_t end = receivers.size();
    for (size_t i = start; i < end; ++i) {
        Component* comp = receivers[i].get();
        if (!collision.collider) break;
        if (!comp || comp->isDestroyRequested()) continue;
        switch (phase) {
        case Phase::Enter: comp->OnCollisionEnter(collision); break;
        case Phase::Stay: comp->OnCollisionStay(collision); break;
        case Phase::Exit: comp->OnCollisionExit(collision); break;
        }
    }
    receivers.resize(start);
}

} // namespace engine

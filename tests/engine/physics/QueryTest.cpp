#include <algorithm>
#include <functional>
#include <limits>

#include "engine/data/LayerMask.h"
#include "engine/physics/CapsuleCollider.h"
#include "tests/engine/physics/PhysicsFixture.h"

using namespace engine;
using namespace enginetest;

namespace {

// A row of targets along +z from the origin:
//   Near   box at z 5, Default layer
//   Hidden box at z 10, "Ignore Raycast"
//   Volume trigger box at z 15
//   Far    sphere at z 20 on layer 9
//   Side   box at (0.8, 0, 25): a ray along z misses it, a 0.5 m sphere cast grazes it
class QueryTest : public PhysicsTest {
protected:
    void SetUp() override
    {
        PhysicsTest::SetUp();
        Box("Near", {0, 0, 5});
        Box("Hidden", {0, 0, 10})->sceneObject()->layer = 2;
        Box("Volume", {0, 0, 15}, {1, 1, 1}, true);
        SceneObject* far = Make("Far");
        far->transform().SetPosition({0, 0, 20});
        far->layer = 9;
        far->AddComponent<SphereCollider>()->radius = 0.5f;
        Box("Side", {0.8f, 0, 25}, {0.8f, 0.8f, 0.8f});
    }

    static std::string Names(const std::vector<RaycastHit>& hits)
    {
        std::string s;
        for (const auto& h : hits) s += (s.empty() ? "" : " ") + h.collider->name();
        return s;
    }
    static std::string Names(std::vector<Collider*> cs)
    {
        std::sort(cs.begin(), cs.end(), [](Collider* a, Collider* b) { return a->name() < b->name(); });
        std::string s;
        for (auto* c : cs) s += (s.empty() ? "" : " ") + c->name();
        return s;
    }
};

TEST_F(QueryTest, QueriesFilterByLayerAndTriggersAndSortByDistance)
{
    const Ray ahead({0, 0, 0}, {0, 0, 1});
    struct Case {
        const char* name;
        std::function<std::string()> run;
        const char* expected;
    } cases[] = {
        {"RaycastAll default layers skip Ignore Raycast", [&] { return Names(Physics::RaycastAll(ahead)); },
         "Near Volume Far"},
        {"RaycastAll every layer", [&] { return Names(Physics::RaycastAll(ahead, 100, Physics::AllLayers)); },
         "Near Hidden Volume Far"},
        {"RaycastAll without triggers",
         [&] { return Names(Physics::RaycastAll(ahead, 100, Physics::AllLayers, QueryTriggerInteraction::Ignore)); },
         "Near Hidden Far"},
        {"RaycastAll one layer", [&] { return Names(Physics::RaycastAll(ahead, 100, 1 << 9)); }, "Far"},
        {"RaycastAll limited reach", [&] { return Names(Physics::RaycastAll(ahead, 14.4f)); }, "Near"},
        {"RaycastAll backwards", [&] { return Names(Physics::RaycastAll(Ray({0, 0, 30}, {0, 0, -1}))); },
         "Far Volume Near"},
        {"SphereCastAll grazes what a ray misses",
         [&] { return Names(Physics::SphereCastAll(ahead, 0.5f, 100, Physics::AllLayers, QueryTriggerInteraction::Ignore)); },
         "Near Hidden Far Side"},
        {"Raycast nearest",
         [&] {
             RaycastHit h;
             return Physics::Raycast(ahead, h) ? h.collider->name() : std::string("none");
         },
         "Near"},
        {"Raycast nearest on a mask",
         [&] {
             RaycastHit h;
             return Physics::Raycast(ahead, h, 100, 1 << 9) ? h.collider->name() : std::string("none");
         },
         "Far"},
        {"Raycast that misses", [&] { return std::string(Physics::Raycast(Ray({0, 5, 0}, {0, 0, 1})) ? "hit" : "none"); },
         "none"},
        {"SphereCast nearest beyond the near box",
         [&] {
             RaycastHit h;
             return Physics::SphereCast(Ray({0, 0, 22}, {0, 0, 1}), 0.5f, h) ? h.collider->name() : std::string("none");
         },
         "Side"},
        {"OverlapSphere every layer", [&] { return Names(Physics::OverlapSphere({0, 0, 12.5f}, 3)); }, "Hidden Volume"},
        {"OverlapSphere without triggers",
         [&] { return Names(Physics::OverlapSphere({0, 0, 12.5f}, 3, Physics::AllLayers, QueryTriggerInteraction::Ignore)); },
         "Hidden"},
        {"OverlapBox rotated", [&] {
             return Names(Physics::OverlapBox({0, 0, 5}, {3, 0.1f, 0.1f}, Quaternion::Euler(0, 90, 0)));
         }, "Near"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.run(), c.expected);
    }

    // The trigger setting: UseGlobal follows queriesHitTriggers.
    Physics::queriesHitTriggers = false;
    EXPECT_EQ(Names(Physics::RaycastAll(ahead)), "Near Far");
    EXPECT_EQ(Names(Physics::RaycastAll(ahead, 100, Physics::DefaultRaycastLayers, QueryTriggerInteraction::Collide)),
              "Near Volume Far");
}

TEST_F(QueryTest, ChecksAnswerWhetherAnythingIsThere)
{
    struct Case {
        const char* name;
        bool result;
        bool expected;
    } cases[] = {
        {"sphere touching a box", Physics::CheckSphere({0, 0, 4}, 0.6f), true},
        {"sphere in the gap", Physics::CheckSphere({0, 0, 7.5f}, 1.0f), false},
        {"sphere over an ignored layer", Physics::CheckSphere({0, 0, 10}, 1.0f), false},
        {"sphere over an ignored layer, every layer", Physics::CheckSphere({0, 0, 10}, 1.0f, Physics::AllLayers), true},
        {"sphere inside a trigger", Physics::CheckSphere({0, 0, 15}, 0.1f), true},
        {"sphere inside a trigger, triggers ignored",
         Physics::CheckSphere({0, 0, 15}, 0.1f, Physics::AllLayers, QueryTriggerInteraction::Ignore), false},
        {"box overlapping", Physics::CheckBox({0, 0, 5.9f}, {0.5f, 0.5f, 0.5f}), true},
        {"box clear", Physics::CheckBox({0, 0, 7.5f}, {0.5f, 0.5f, 0.5f}), false},
        {"box turned into a box", Physics::CheckBox({1.2f, 0, 5}, {1, 0.1f, 0.1f}, Quaternion::Euler(0, 0, 0)), true},
        {"box turned away from a box", Physics::CheckBox({1.2f, 0, 5}, {1, 0.1f, 0.1f}, Quaternion::Euler(0, 90, 0)), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.result, c.expected);
    }
}

TEST_F(QueryTest, HitsCarryPointNormalDistanceAndCollider)
{
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0.2f, 0.1f, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider->name(), "Near");
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    EXPECT_NEAR(hit.point.z, 4.5f, 1e-3f);
    EXPECT_NEAR(hit.point.x, 0.2f, 1e-3f);
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);
    EXPECT_EQ(hit.transform(), &hit.collider->transform());
    EXPECT_EQ(hit.rigidbody(), nullptr);

    // A sphere cast stops where the sphere first touches: its centre half a radius short.
    ASSERT_TRUE(Physics::SphereCast({0, 0, 0}, 0.5f, {0, 0, 1}, hit));
    EXPECT_NEAR(hit.distance, 4.0f, 0.02f);
    EXPECT_NEAR(hit.point.z, 4.5f, 0.02f);
    EXPECT_NEAR(hit.normal.z, -1.0f, 0.02f);

    // The buffered form keeps the nearest that fit.
    RaycastHit buffer[2];
    EXPECT_EQ(Physics::RaycastNonAlloc(Ray({0, 0, 0}, {0, 0, 1}), buffer, 100, Physics::AllLayers), 2);
    EXPECT_EQ(buffer[0].collider->name(), "Near");
    EXPECT_EQ(buffer[1].collider->name(), "Hidden");
}

TEST_F(QueryTest, CastsStartingInsideAColliderReportItOnlyInTheirAllForms)
{
    // The camera stands inside a zoom-zone trigger and a play-space volume while it looks at
    // what lies ahead: the All forms name the enclosing colliders first (distance 0), the
    // nearest-hit forms look past them to the first surface the cast enters.
    Box("PlaySpace", {0, 0, 0}, {3, 3, 3}, true);
    Box("Shell", {0, 0, 0}, {1, 1, 1});
    const Ray ray({0, 0, 0}, {0, 0, 1});

    auto all = Physics::RaycastAll(ray, 6);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(Names({all[0], all[1]}) == "PlaySpace Shell" || Names({all[0], all[1]}) == "Shell PlaySpace", true);
    for (int i : {0, 1}) {
        EXPECT_EQ(all[i].distance, 0.0f);
        EXPECT_EQ(all[i].point, Vector3(0, 0, 0));
        EXPECT_EQ(all[i].normal, Vector3(0, 0, -1));
    }
    EXPECT_EQ(all[2].collider->name(), "Near");

    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(ray, hit, 6));
    EXPECT_EQ(hit.collider->name(), "Near");

    auto swept = Physics::SphereCastAll(ray, 0.2f, 6, Physics::DefaultRaycastLayers, QueryTriggerInteraction::Ignore);
    ASSERT_EQ(swept.size(), 2u);
    EXPECT_EQ(swept[0].collider->name(), "Shell");
    EXPECT_EQ(swept[0].distance, 0.0f);
    EXPECT_EQ(swept[1].collider->name(), "Near");
    ASSERT_TRUE(Physics::SphereCast(ray, 0.2f, hit, 6));
    EXPECT_EQ(hit.collider->name(), "Near");
}

TEST_F(QueryTest, QueriesSeeCollidersAsTheyAreSetUp)
{
    // Enabled, disabled and reshaped colliders count at once; a transform move counts after
    // the next physics step or SyncTransforms.
    Collider* near = nullptr;
    for (RaycastHit& h : Physics::RaycastAll(Ray({0, 0, 0}, {0, 0, 1}))) if (h.collider->name() == "Near") near = h.collider.get();
    ASSERT_NE(near, nullptr);
    near->SetEnabled(false);
    EXPECT_EQ(Names(Physics::RaycastAll(Ray({0, 0, 0}, {0, 0, 1}))), "Volume Far");
    near->SetEnabled(true);
    EXPECT_EQ(Names(Physics::RaycastAll(Ray({0, 0, 0}, {0, 0, 1}))), "Near Volume Far");

    near->transform().SetPosition({0, 0, 30});
    Physics::SyncTransforms();
    EXPECT_EQ(Names(Physics::RaycastAll(Ray({0, 0, 0}, {0, 0, 1}))), "Volume Far Near");

    auto* capsule = Make("Pill")->AddComponent<CapsuleCollider>();
    capsule->transform().SetPosition({0, 0, 2});
    capsule->direction = 0; // lying along x, 2 m long
    EXPECT_EQ(Physics::RaycastAll(Ray({0.9f, 0, 0}, {0, 0, 1}), 3).size(), 1u);
    EXPECT_TRUE(Physics::RaycastAll(Ray({1.2f, 0, 0}, {0, 0, 1}), 3).empty());
    EXPECT_NEAR(capsule->bounds().size().x, 2.0f, 1e-4f);
    EXPECT_NEAR(capsule->bounds().size().y, 1.0f, 1e-4f);
}

TEST_F(QueryTest, CompoundChildIsTheHitCollider)
{
    SceneObject* cart = Make("Cart");
    cart->transform().SetPosition({5, 0, 0});
    Rigidbody* rb = cart->AddComponent<Rigidbody>();
    rb->isKinematic = true;
    Box("Wheel", {5, 0, 3}, {0.5f, 0.5f, 0.5f}, false, cart);
    Box("Bed", {5, 0, 6}, {0.5f, 0.5f, 0.5f}, false, cart);
    PhysicsSteps();
    auto hits = Physics::RaycastAll(Ray({5, 0, 0}, {0, 0, 1}), 10);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].collider->name(), "Wheel");
    EXPECT_EQ(hits[1].collider->name(), "Bed");
    EXPECT_EQ(hits[1].rigidbody(), rb);
    EXPECT_EQ(Names(Physics::OverlapSphere({5, 0, 6}, 0.5f)), "Bed");
}

} // namespace

namespace {

TEST_F(QueryTest, DegenerateQueriesFindNothingAndDoNotCrash)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    RaycastHit hit;
    EXPECT_TRUE(Physics::RaycastAll(Ray({0, 0, 0}, {0, 0, 1}), -1).empty());
    EXPECT_TRUE(Physics::RaycastAll(Ray({0, 0, 0}, {0, 0, 0})).empty());
    EXPECT_FALSE(Physics::Raycast(Ray({nan, 0, 0}, {0, 0, 1}), hit));
    EXPECT_FALSE(Physics::SphereCast(Ray({0, 0, 0}, {0, 0, 1}), 0, hit));
    EXPECT_FALSE(Physics::SphereCast(Ray({0, 0, 0}, {0, 0, 1}), nan, hit));
    EXPECT_TRUE(Physics::OverlapSphere({0, 0, inf}, 1).empty());
    EXPECT_FALSE(Physics::CheckBox({0, 0, 5}, {0, 1, 1}));
    // Infinite reach is the default and still finds the far sphere.
    EXPECT_EQ(Physics::RaycastAll(Ray({0, 0, 0}, {0, 0, 1}), inf, 1 << 9).size(), 1u);
}

} // namespace

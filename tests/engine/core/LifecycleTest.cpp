#include <gtest/gtest.h>

#include "engine/core/Lifecycle.h"
#include "tests/engine/EngineFixture.h"

using namespace engine;
using namespace enginetest;

namespace {

class LifecycleTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        Journal::Clear();
    }
    static std::vector<std::string> Take()
    {
        auto l = Journal::lines();
        Journal::Clear();
        return l;
    }
    using Lines = std::vector<std::string>;
};

class Spawner : public Component {
public:
    void Update() override
    {
        if (spawned) return;
        spawned = true;
        SceneObject* o = SceneObject::Create("late");
        o->AddComponent<Recorder>();
    }
    bool spawned = false;
};

class SelfDeactivator : public Component {
public:
    void Awake() override
    {
        Journal::Add("Awake " + name());
        sceneObject()->SetActive(false);
    }
    void OnEnable() override { Journal::Add("OnEnable " + name()); }
};

class DestroysOther : public Component {
public:
    Ref<SceneObject> other;
    void OnDestroy() override
    {
        Journal::Add("OnDestroy " + name());
        Destroy(other.get());
    }
};

class Base : public Component {};
class Derived : public Base {};

TEST_F(LifecycleTest, AwakeAndOnEnableRunAtOnceStartBeforeFirstUpdate)
{
    SceneObject* a = Make("a");
    a->AddComponent<Recorder>();
    EXPECT_EQ(Take(), (Lines{"Awake a", "OnEnable a"}));
    Step();
    // 1/60 s is less than a fixed step, so no FixedUpdate yet.
    EXPECT_EQ(Take(), (Lines{"Start a", "Update a", "LateUpdate a"}));
    Step(2); // 2/60 s and 3/60 s of accumulated time: one fixed step in each frame
    EXPECT_EQ(Take(), (Lines{"FixedUpdate a", "Update a", "LateUpdate a", "FixedUpdate a", "Update a",
                             "LateUpdate a"}));
}

TEST_F(LifecycleTest, InactiveObjectsWakeWhenActivatedParentsFirst)
{
    SceneObject* root = Make("root", nullptr, false);
    SceneObject* child = Make("child", root);
    root->AddComponent<Recorder>();
    child->AddComponent<Recorder>();
    EXPECT_TRUE(Take().empty());
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_TRUE(child->activeSelf());

    root->SetActive(true);
    EXPECT_EQ(Take(), (Lines{"Awake root", "OnEnable root", "Awake child", "OnEnable child"}));

    root->SetActive(false);
    EXPECT_EQ(Take(), (Lines{"OnDisable child", "OnDisable root"}));
    root->SetActive(true);
    EXPECT_EQ(Take(), (Lines{"OnEnable root", "OnEnable child"})); // Awake only once
}

TEST_F(LifecycleTest, DisabledComponentAwakesButStartsOnlyWhenEnabled)
{
    SceneObject* a = Make("a", nullptr, false);
    auto* r = a->AddComponent<Recorder>();
    r->SetEnabled(false);
    a->SetActive(true);
    Step();
    EXPECT_EQ(Take(), (Lines{"Awake a"}));
    r->SetEnabled(true);
    Step();
    EXPECT_EQ(Take(), (Lines{"OnEnable a", "Start a", "FixedUpdate a", "Update a", "LateUpdate a"}));
}

TEST_F(LifecycleTest, AwakeThatDeactivatesItsObjectStopsTheRest)
{
    SceneObject* a = Make("a", nullptr, false);
    a->AddComponent<SelfDeactivator>();
    a->AddComponent<Recorder>();
    a->SetActive(true);
    EXPECT_EQ(Take(), (Lines{"Awake a"}));
    EXPECT_FALSE(a->activeSelf());
}

TEST_F(LifecycleTest, ComponentsCreatedDuringUpdateStartNextFrame)
{
    Make("spawner")->AddComponent<Spawner>();
    Step();
    EXPECT_EQ(Take(), (Lines{"Awake late", "OnEnable late"}));
    Step();
    EXPECT_EQ(Take(), (Lines{"Start late", "FixedUpdate late", "Update late", "LateUpdate late"}));
}

TEST_F(LifecycleTest, DestroyIsDeferredChildrenFirstAndIdempotent)
{
    SceneObject* root = Make("root");
    SceneObject* child = Make("child", root);
    root->AddComponent<Recorder>();
    child->AddComponent<Recorder>();
    Step();
    Take();
    Ref<SceneObject> rootRef(root), childRef(child);
    Ref<Recorder> rec(child->GetComponent<Recorder>());

    Destroy(root);
    Destroy(root);
    EXPECT_TRUE(rootRef); // still there until the end of the frame
    EXPECT_TRUE(root->isDestroyRequested());
    Step();
    EXPECT_FALSE(rootRef);
    EXPECT_FALSE(childRef);
    EXPECT_FALSE(rec);
    EXPECT_EQ(Take(), (Lines{"FixedUpdate root", "FixedUpdate child", "Update root", "Update child", "LateUpdate root",
                             "LateUpdate child", "OnDisable child", "OnDisable root", "OnDestroy child",
                             "OnDestroy root"}));
}

TEST_F(LifecycleTest, OnDestroyMayDestroyMoreInTheSameFrame)
{
    SceneObject* a = Make("a");
    SceneObject* b = Make("b");
    b->AddComponent<Recorder>();
    a->AddComponent<DestroysOther>()->other = b;
    Step();
    Take();
    Ref<SceneObject> bRef(b);
    Destroy(a);
    Step();
    EXPECT_FALSE(bRef);
    const Lines l = Take();
    ASSERT_GE(l.size(), 3u);
    EXPECT_EQ(l[l.size() - 3], "OnDestroy a");
    EXPECT_EQ(l[l.size() - 2], "OnDisable b");
    EXPECT_EQ(l.back(), "OnDestroy b");
}

TEST_F(LifecycleTest, DelayedDestroyWaitsForItsTime)
{
    Ref<SceneObject> a(Make("a"));
    Destroy(a.get(), 0.5f);
    Step(29); // 29/60 s < 0.5 s
    EXPECT_TRUE(a);
    Step(2);
    EXPECT_FALSE(a);
}

TEST_F(LifecycleTest, DestroyingOneComponentLeavesTheObject)
{
    SceneObject* a = Make("a");
    Ref<Recorder> r(a->AddComponent<Recorder>());
    Step();
    Take();
    Destroy(r.get());
    EXPECT_EQ(a->GetComponent<Recorder>(), r.get()); // until the end of the frame
    Step();
    EXPECT_FALSE(r);
    EXPECT_EQ(a->GetComponent<Recorder>(), nullptr);
    EXPECT_EQ(a->componentCount(), 1u); // the Transform stays
    Destroy(&a->transform()); // refused with an error, never freed on its own
    Step();
    EXPECT_EQ(a->componentCount(), 1u);
}

TEST_F(LifecycleTest, LookupsMatchDerivedTypesAndRespectInactive)
{
    SceneObject* root = Make("root");
    SceneObject* mid = Make("mid", root);
    SceneObject* leaf = Make("leaf", mid);
    SceneObject* off = Make("off", root, false);
    auto* d = leaf->AddComponent<Derived>();
    auto* offD = off->AddComponent<Derived>();
    auto* rootB = root->AddComponent<Base>();

    EXPECT_EQ(leaf->GetComponent<Base>(), d);
    EXPECT_EQ(leaf->GetComponentInParent<Base>(), d);   // self first
    EXPECT_EQ(mid->GetComponentInParent<Base>(), rootB);
    EXPECT_EQ(root->GetComponentInChildren<Derived>(), d); // pre-order, active only
    EXPECT_EQ(root->GetComponentsInChildren<Derived>().size(), 1u);
    const auto all = root->GetComponentsInChildren<Derived>(true);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0], d);
    EXPECT_EQ(all[1], offD);
    EXPECT_EQ(root->GetComponentsInChildren<Base>(true).size(), 3u);
    EXPECT_EQ(off->GetComponentInParent<Derived>(), nullptr);
    EXPECT_EQ(off->GetComponentInParent<Derived>(true), offD);
}

TEST_F(LifecycleTest, ReparentingUnderAnInactiveParentDisables)
{
    SceneObject* off = Make("off", nullptr, false);
    SceneObject* a = Make("a");
    a->AddComponent<Recorder>();
    Take();
    a->transform().SetParent(&off->transform());
    EXPECT_FALSE(a->activeInHierarchy());
    EXPECT_EQ(Take(), (Lines{"OnDisable a"}));
    a->transform().SetParent(nullptr);
    EXPECT_TRUE(a->activeInHierarchy());
    EXPECT_EQ(Take(), (Lines{"OnEnable a"}));
}

TEST_F(LifecycleTest, RefsReadNoneAfterDestroyEvenWhenTheSlotIsReused)
{
    Ref<SceneObject> a(Make("a"));
    Destroy(a.get());
    Step();
    EXPECT_FALSE(a);
    EXPECT_TRUE(a == nullptr);
    SceneObject* b = Make("b"); // may take a's slot
    EXPECT_FALSE(a);
    EXPECT_NE(a.get(), b);
    Ref<Object> asObject = Ref<SceneObject>(b);
    EXPECT_EQ(asObject.As<SceneObject>().get(), b);
    EXPECT_FALSE(asObject.As<Component>());
}

} // namespace

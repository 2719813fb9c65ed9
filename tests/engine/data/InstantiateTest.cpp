#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/Content.h"
#include "engine/data/TypeRegistry.h"
#include "engine/scene/Instantiate.h"
#include "tests/engine/EngineFixture.h"

using namespace engine;
using namespace enginetest;

namespace {

// Journals its lifecycle, and whether its references were already set when it woke.
class InstProbe : public Component {
public:
    Ref<SceneObject> target;
    Ref<InstProbe> partner;
    int value = 0;

    void Awake() override { Journal::Add("Awake " + name() + (target ? " -> " + target->name : "")); }
    void OnEnable() override { Journal::Add("OnEnable " + name()); }
    void Start() override { Journal::Add("Start " + name()); }
};

} // namespace

ENGINE_FIELDS(InstProbe, Component, target, partner, value)

namespace {

class InstantiateTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        Journal::Clear();
        Log::ClearRecord();
    }
    static SceneObject* Child(SceneObject* o, size_t i) { return o->transform().GetChild(i)->sceneObject(); }
    TestDataContent content_;
};

TEST_F(InstantiateTest, TemplateInstancesPointAtTheirOwnObjectsAndWakeDuringTheCall)
{
    Ref<ObjectTemplate> rig = AssetDatabase::LoadTemplate("templates/Rig.json");
    ASSERT_TRUE(rig);
    SceneObject* first = Instantiate(rig);
    SceneObject* second = Instantiate(rig);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->name, "Rig");
    for (SceneObject* r : {first, second}) {
        SceneObject* arm = Child(r, 0);
        EXPECT_EQ(r->GetComponent<InstProbe>()->target.get(), arm);
        EXPECT_EQ(r->GetComponent<InstProbe>()->partner.get(), arm->GetComponent<InstProbe>());
        EXPECT_EQ(arm->GetComponent<InstProbe>()->target.get(), r);
    }
    // Parents first, every reference in place before the first Awake, nothing for the
    // inactive child, and Start waits for the frame.
    const std::vector<std::string> woke = {"Awake Rig -> Arm", "OnEnable Rig", "Awake Arm -> Rig", "OnEnable Arm"};
    ASSERT_GE(Journal::lines().size(), 4u);
    EXPECT_EQ(std::vector<std::string>(Journal::lines().begin(), Journal::lines().begin() + 4), woke);
    EXPECT_EQ(Journal::lines().size(), 8u);
    Step();
    EXPECT_EQ(std::count(Journal::lines().begin(), Journal::lines().end(), "Start Rig"), 2);
    EXPECT_EQ(std::count(Journal::lines().begin(), Journal::lines().end(), "Start Off"), 0);
    EXPECT_EQ(Log::ErrorCount(), 0);
}

TEST_F(InstantiateTest, TemplateValuesAreLocalToTheParentAndPlacementIsWorld)
{
    Ref<ObjectTemplate> rig = AssetDatabase::LoadTemplate("templates/Rig.json");
    ASSERT_TRUE(rig);
    Scene other = SceneManager::CreateScene("Other");
    SceneObject* holder = SceneObject::CreateInScene("Holder", other.handle);
    holder->transform().SetPosition(Vector3(10, 0, 0));

    SceneObject* under = Instantiate(rig, &holder->transform());
    ASSERT_NE(under, nullptr);
    EXPECT_EQ(under->transform().parent(), &holder->transform());
    EXPECT_EQ(under->sceneHandle(), other.handle);
    EXPECT_EQ(under->transform().localPosition(), Vector3(0, 1, 0));
    EXPECT_EQ(under->transform().position(), Vector3(10, 1, 0));

    SceneObject* placed = Instantiate(rig, Vector3(5, 5, 5), Quaternion::Euler(0, 90, 0));
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->sceneHandle(), SceneManager::GetActiveScene().handle);
    EXPECT_EQ(placed->transform().position(), Vector3(5, 5, 5));
    EXPECT_EQ(Child(placed, 0)->transform().position(), Vector3(5, 5, 3)); // the arm turned with it
}

TEST_F(InstantiateTest, LiveCopiesRemapInsideReferencesAndKeepOutsideOnes)
{
    SceneObject* outside = Make("Outside");
    SceneObject* root = Make("Root");
    SceneObject* child = Make("Child", root);
    root->transform().SetPosition(Vector3(1, 2, 3));
    child->transform().SetLocalPosition(Vector3(0, 1, 0));
    auto* rp = root->AddComponent<InstProbe>();
    auto* cp = child->AddComponent<InstProbe>();
    rp->target = child;
    rp->partner = cp;
    rp->value = 11;
    cp->target = outside;
    cp->partner = rp;
    cp->SetEnabled(false);
    child->AddComponent<Recorder>(); // unregistered: not copied, and said so

    SceneObject* clone = Instantiate(child->transform().parent()->sceneObject());
    ASSERT_NE(clone, nullptr);
    ASSERT_EQ(clone->transform().childCount(), 1u);
    SceneObject* cloneChild = Child(clone, 0);
    EXPECT_EQ(clone->name, "Root(Clone)");
    EXPECT_EQ(cloneChild->name, "Child");
    EXPECT_EQ(clone->transform().position(), Vector3(1, 2, 3));
    EXPECT_EQ(cloneChild->transform().localPosition(), Vector3(0, 1, 0));

    auto* crp = clone->GetComponent<InstProbe>();
    auto* ccp = cloneChild->GetComponent<InstProbe>();
    ASSERT_NE(crp, nullptr);
    ASSERT_NE(ccp, nullptr);
    EXPECT_EQ(crp->value, 11);
    EXPECT_EQ(crp->target.get(), cloneChild);
    EXPECT_EQ(crp->partner.get(), ccp);
    EXPECT_EQ(ccp->target.get(), outside);
    EXPECT_EQ(ccp->partner.get(), crp);
    EXPECT_FALSE(ccp->enabled());
    EXPECT_EQ(cloneChild->GetComponent<Recorder>(), nullptr);
    EXPECT_TRUE(Log::Contains("is not copied"));
    // The original is untouched.
    EXPECT_EQ(rp->target.get(), child);
    EXPECT_EQ(cp->partner.get(), rp);
}

TEST_F(InstantiateTest, LiveCopyUnderAParentKeepsLocalValuesAndCopiesStayInactive)
{
    SceneObject* parent = Make("Parent");
    parent->transform().SetPosition(Vector3(0, 0, 10));
    SceneObject* original = Make("Thing");
    original->transform().SetPosition(Vector3(1, 0, 0));
    original->AddComponent<InstProbe>();
    original->SetActive(false);
    Journal::Clear();

    SceneObject* copy = Instantiate(original, &parent->transform());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->transform().position(), Vector3(1, 0, 10));
    EXPECT_FALSE(copy->activeSelf());
    EXPECT_TRUE(Journal::lines().empty());
    copy->SetActive(true);
    EXPECT_EQ(Journal::lines(), (std::vector<std::string>{"Awake Thing(Clone)", "OnEnable Thing(Clone)"}));
}

TEST_F(InstantiateTest, NoneGivesNullAndAnError)
{
    EXPECT_EQ(Instantiate(Ref<ObjectTemplate>()), nullptr);
    EXPECT_EQ(Instantiate(static_cast<SceneObject*>(nullptr)), nullptr);
    EXPECT_EQ(Log::ErrorCount(), 2);
}

} // namespace

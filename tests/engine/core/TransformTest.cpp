#include <gtest/gtest.h>

#include "tests/engine/EngineFixture.h"

using namespace engine;
using namespace enginetest;

namespace {

using TransformTest = EngineTest;

void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-4f)
{
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST_F(TransformTest, ChildWorldValuesFollowAYawedAndScaledParent)
{
    SceneObject* parent = Make("parent");
    SceneObject* child = Make("child", parent);
    parent->transform().SetPosition({1, 0, 0});
    parent->transform().SetRotation(Quaternion::Euler(0, 90, 0));
    parent->transform().SetLocalScale({2, 2, 2});
    child->transform().SetLocalPosition({0, 0, 1}); // one metre ahead of the parent

    // The parent faces +X, so "ahead" is +X, scaled by two.
    ExpectNear(child->transform().position(), {3, 0, 0});
    ExpectNear(child->transform().forward(), {1, 0, 0});
    ExpectNear(parent->transform().InverseTransformPoint({3, 0, 0}), {0, 0, 1});
    ExpectNear(parent->transform().TransformDirection({0, 0, 1}), {1, 0, 0});
    ExpectNear(parent->transform().InverseTransformDirection({1, 0, 0}), {0, 0, 1});
    ExpectNear(child->transform().lossyScale(), {2, 2, 2});

    // Moving the parent moves the cached child.
    parent->transform().SetPosition({0, 5, 0});
    ExpectNear(child->transform().position(), {2, 5, 0});
    child->transform().SetPosition({0, 5, 4});
    ExpectNear(child->transform().localPosition(), {-2, 0, 0});
}

TEST_F(TransformTest, SetParentKeepsWorldPoseOrLocalValues)
{
    SceneObject* parent = Make("parent");
    parent->transform().SetPositionAndRotation({0, 0, 10}, Quaternion::Euler(0, 180, 0));
    SceneObject* a = Make("a");
    a->transform().SetPosition({1, 2, 3});
    a->transform().SetParent(&parent->transform(), true);
    ExpectNear(a->transform().position(), {1, 2, 3});
    ExpectNear(a->transform().localPosition(), {-1, 2, 7});

    SceneObject* b = Make("b");
    b->transform().SetLocalPosition({1, 0, 0});
    b->transform().SetParent(&parent->transform(), false);
    ExpectNear(b->transform().localPosition(), {1, 0, 0});
    ExpectNear(b->transform().position(), {-1, 0, 10});
    EXPECT_EQ(b->transform().GetSiblingIndex(), 1);
    b->transform().SetAsFirstSibling();
    EXPECT_EQ(parent->transform().GetChild(0), &b->transform());

    // A parent cannot become its own descendant's child.
    parent->transform().SetParent(&a->transform());
    EXPECT_EQ(parent->transform().parent(), nullptr);
}

TEST_F(TransformTest, FindWalksNamePaths)
{
    SceneObject* root = Make("root");
    SceneObject* a = Make("a", root);
    SceneObject* b = Make("b", a);
    EXPECT_EQ(root->transform().Find("a/b"), &b->transform());
    EXPECT_EQ(root->transform().Find("a"), &a->transform());
    EXPECT_EQ(root->transform().Find("a/c"), nullptr);
    EXPECT_EQ(root->transform().Find("b"), nullptr); // direct children only at each step
    EXPECT_EQ(engine::Find("root/a/b"), b);
    EXPECT_EQ(engine::Find("b"), b);
    a->SetActive(false);
    EXPECT_EQ(engine::Find("root/a/b"), nullptr);
    EXPECT_EQ(engine::FindIncludingInactive("root/a/b"), b);
}

TEST_F(TransformTest, LookAtAndRotateAround)
{
    SceneObject* o = Make("o");
    o->transform().LookAt({5, 0, 0});
    ExpectNear(o->transform().forward(), {1, 0, 0});
    ExpectNear(o->transform().eulerAngles(), {0, 90, 0}, 1e-3f);

    o->transform().SetPosition({1, 0, 0});
    o->transform().RotateAround(Vector3::zero, Vector3::up, 90);
    ExpectNear(o->transform().position(), {0, 0, -1});
    ExpectNear(o->transform().forward(), {0, 0, -1});

    o->transform().Translate({0, 0, 2}); // along its own forward
    ExpectNear(o->transform().position(), {0, 0, -3});
}

} // namespace

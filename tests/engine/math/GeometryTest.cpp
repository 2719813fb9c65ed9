#include <cmath>

#include <gtest/gtest.h>

#include "engine/math/Bounds.h"
#include "engine/math/Plane.h"
#include "engine/math/Ray.h"
#include "engine/math/Rect.h"
#include "tests/engine/math/MathTestUtil.h"

using engine::Bounds;
using engine::Plane;
using engine::Ray;
using engine::Rect;
using engine::Vector2;
using engine::Vector3;
using engine::test::Near;

namespace {

TEST(RayTest, NormalisesDirection) {
    const Ray ray({1, 2, 3}, {0, 0, 5});
    EXPECT_EQ(ray.direction, Vector3::forward);
    EXPECT_EQ(ray.GetPoint(2.0f), Vector3(1, 2, 5));
}

TEST(PlaneTest, ConstructionAndSignedDistance) {
    const Plane ground(Vector3{0, 3, 0}, Vector3{7, 2, -1});
    EXPECT_EQ(ground.normal, Vector3::up);
    EXPECT_FLOAT_EQ(ground.distance, -2.0f);
    EXPECT_FLOAT_EQ(ground.GetDistanceToPoint({5, 5, 5}), 3.0f);
    EXPECT_FLOAT_EQ(ground.GetDistanceToPoint({0, 0, 0}), -2.0f);
    EXPECT_TRUE(ground.GetSide({0, 3, 0}));
    EXPECT_FALSE(ground.GetSide({0, 1, 0}));
    EXPECT_TRUE(ground.SameSide({0, 5, 0}, {9, 9, 9}));
    EXPECT_FALSE(ground.SameSide({0, 5, 0}, {0, -5, 0}));
    EXPECT_EQ(ground.ClosestPointOnPlane({1, 7, 3}), Vector3(1, 2, 3));

    const Plane flipped = ground.flipped();
    EXPECT_EQ(flipped.normal, Vector3::down);
    EXPECT_FLOAT_EQ(flipped.GetDistanceToPoint({5, 5, 5}), -3.0f);

    const Plane byDistance(Vector3{0, 0, 4}, 5.0f);
    EXPECT_EQ(byDistance.normal, Vector3::forward);
    EXPECT_FLOAT_EQ(byDistance.GetDistanceToPoint({0, 0, -5}), 0.0f);
}

TEST(PlaneTest, ThreePointsUseClockwiseWinding) {
    // Seen from -Z (camera looking along +Z): origin, up, right runs clockwise,
    // so the normal faces the viewer.
    const Plane p(Vector3{0, 0, 0}, Vector3{0, 1, 0}, Vector3{1, 0, 0});
    EXPECT_EQ(p.normal, Vector3::back);
    EXPECT_FLOAT_EQ(p.distance, 0.0f);
    const Plane raised(Vector3{0, 2, 0}, Vector3{0, 2, 1}, Vector3{1, 2, 0});
    EXPECT_EQ(raised.normal, Vector3::up);
    EXPECT_FLOAT_EQ(raised.distance, -2.0f);
}

TEST(PlaneTest, RaycastHitBehindAndParallel) {
    const Plane ground(Vector3::up, Vector3::zero);
    struct Case { Vector3 origin, direction; bool hit; float enter; };
    const Case cases[] = {
        {{0, 5, 0}, Vector3::down, true, 5.0f},
        {{0, -3, 0}, Vector3::up, true, 3.0f},
        {{0, 4, 0}, {3, -4, 0}, true, 5.0f},
        {{0, 5, 0}, Vector3::up, false, -5.0f},
        {{0, 5, 0}, Vector3::right, false, 0.0f},
    };
    for (const auto& c : cases) {
        float enter = 123.0f;
        EXPECT_EQ(ground.Raycast(Ray(c.origin, c.direction), enter), c.hit);
        EXPECT_NEAR(enter, c.enter, 1e-5f);
    }
}

TEST(BoundsTest, ShapeAndContainment) {
    const Bounds b({1, 2, 3}, {2, 4, 6});
    EXPECT_EQ(b.extents, Vector3(1, 2, 3));
    EXPECT_EQ(b.size(), Vector3(2, 4, 6));
    EXPECT_EQ(b.min(), Vector3(0, 0, 0));
    EXPECT_EQ(b.max(), Vector3(2, 4, 6));
    EXPECT_TRUE(b.Contains({1, 1, 1}));
    EXPECT_TRUE(b.Contains({2, 4, 6}));
    EXPECT_FALSE(b.Contains({2.01f, 1, 1}));

    Bounds fromCorners;
    fromCorners.SetMinMax({-1, -1, -1}, {3, 1, 1});
    EXPECT_EQ(fromCorners.center, Vector3(1, 0, 0));
    EXPECT_EQ(fromCorners.extents, Vector3(2, 1, 1));
}

TEST(BoundsTest, ClosestPointAndDistance) {
    const Bounds b({1, 1, 1}, {2, 2, 2});
    EXPECT_EQ(b.ClosestPoint({0.5f, 1.5f, 1}), Vector3(0.5f, 1.5f, 1));
    EXPECT_EQ(b.ClosestPoint({5, -1, 1}), Vector3(2, 0, 1));
    EXPECT_FLOAT_EQ(b.SqrDistance({5, -1, 1}), 10.0f);
    EXPECT_EQ(b.SqrDistance({1, 1, 1}), 0.0f);
}

TEST(BoundsTest, GrowAndIntersect) {
    Bounds b({0, 0, 0}, {2, 2, 2});
    b.Encapsulate(Vector3{3, 0, 0});
    EXPECT_EQ(b.min(), Vector3(-1, -1, -1));
    EXPECT_EQ(b.max(), Vector3(3, 1, 1));
    b.Encapsulate(Bounds({0, 5, 0}, {1, 1, 1}));
    EXPECT_EQ(b.max(), Vector3(3, 5.5f, 1));
    b.Expand(2.0f);
    EXPECT_EQ(b.min(), Vector3(-2, -2, -2));

    const Bounds unit({0, 0, 0}, {2, 2, 2});
    EXPECT_TRUE(unit.Intersects(Bounds({2, 0, 0}, {2, 2, 2})));  // touching faces
    EXPECT_TRUE(unit.Intersects(Bounds({0.5f, 0.5f, 0.5f}, {0.1f, 0.1f, 0.1f})));
    EXPECT_FALSE(unit.Intersects(Bounds({0, 3, 0}, {2, 2, 2})));
}

TEST(BoundsTest, IntersectRaySlabs) {
    const Bounds box({1, 1, 1}, {2, 2, 2});  // min (0,0,0), max (2,2,2)
    struct Case { Vector3 origin, direction; bool hit; float distance; };
    const Case cases[] = {
        {{-5, 1, 1}, Vector3::right, true, 5.0f},
        {{1, 1, 1}, Vector3::left, true, 0.0f},          // inside
        {{-5, 1, 1}, Vector3::left, false, 0.0f},        // pointing away
        {{-5, 3, 1}, Vector3::right, false, 0.0f},       // parallel, outside the y slab
        {{-5, 0, 1}, Vector3::right, true, 5.0f},        // grazing along a face
        {{-1, -1, -1}, {1, 1, 1}, true, std::sqrt(3.0f)},
        {{1, 10, 1}, {0.1f, -1, 0}, true, 8.0f * std::sqrt(1.01f)},
    };
    for (const auto& c : cases) {
        float distance = -1.0f;
        EXPECT_EQ(box.IntersectRay(Ray(c.origin, c.direction), distance), c.hit)
            << c.origin.x << ", " << c.origin.y << ", " << c.origin.z;
        EXPECT_NEAR(distance, c.distance, 1e-5f);
    }
}

TEST(RectTest, EdgesAndContainment) {
    const Rect r(1, 2, 3, 4);
    EXPECT_EQ(r.xMax(), 4.0f);
    EXPECT_EQ(r.yMax(), 6.0f);
    EXPECT_EQ(r.center(), Vector2(2.5f, 4));
    EXPECT_EQ(r.size(), Vector2(3, 4));
    EXPECT_TRUE(r.Contains({1, 2}));   // min edges inclusive
    EXPECT_FALSE(r.Contains({4, 3}));  // max edges exclusive
    EXPECT_TRUE(r.Contains({3.99f, 5.99f}));
    EXPECT_EQ(Rect::MinMaxRect(1, 2, 4, 6), r);
}

TEST(RectTest, OverlapsNeedsSharedArea) {
    const Rect r(0, 0, 2, 2);
    EXPECT_TRUE(r.Overlaps({1, 1, 2, 2}));
    EXPECT_FALSE(r.Overlaps({2, 0, 2, 2}));  // shared edge only
    EXPECT_FALSE(r.Overlaps({0, 5, 1, 1}));
    EXPECT_TRUE(r.Overlaps({0.5f, 0.5f, 0.5f, 0.5f}));
}

}  // namespace

#pragma once
// Triangles a widget hands to the UI renderer: screen-pixel positions, texture coordinates
// and a colour per vertex. Building them needs no GL context, so widget geometry is testable.

#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"

namespace engine {

struct UiVertex {
    Vector2 position; // screen pixels
    Vector2 uv;
    Color32 color;
};

struct UiMesh {
    std::vector<UiVertex> vertices; // a list of triangles

    void Clear() { vertices.clear(); }
    void AddTriangle(const UiVertex& a, const UiVertex& b, const UiVertex& c)
    {
        vertices.push_back(a);
        vertices.push_back(b);
        vertices.push_back(c);
    }
    // A quad from its corners: bottom left, top left, top right, bottom right.
    void AddQuad(const UiVertex& bl, const UiVertex& tl, const UiVertex& tr, const UiVertex& br)
    {
        AddTriangle(bl, tl, tr);
        AddTriangle(bl, tr, br);
    }
    // An axis-aligned quad with its texture rectangle.
    void AddQuad(const Rect& r, const Rect& uv, Color32 color)
    {
        AddQuad({{r.xMin(), r.yMin()}, {uv.xMin(), uv.yMin()}, color}, {{r.xMin(), r.yMax()}, {uv.xMin(), uv.yMax()}, color},
                {{r.xMax(), r.yMax()}, {uv.xMax(), uv.yMax()}, color}, {{r.xMax(), r.yMin()}, {uv.xMax(), uv.yMin()}, color});
    }
    // Area covered by the triangles, in square pixels (geometry tests).
    float Area() const
    {
        float a = 0.0f;
        for (size_t i = 0; i + 2 < vertices.size(); i += 3) {
            const Vector2 p = vertices[i].position, q = vertices[i + 1].position, r = vertices[i + 2].position;
            const float cross = (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x);
            a += cross < 0.0f ? -cross * 0.5f : cross * 0.5f;
        }
        return a;
    }
};

// Where a graphic is drawn this frame: its rectangle in screen pixels, the canvas scale and
// the alpha of the canvas groups above it.
struct UiDrawContext {
    Rect screenRect;
    float scale = 1.0f;
    float groupAlpha = 1.0f;
};

} // namespace engine

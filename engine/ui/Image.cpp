#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>

#include "engine/data/TypeRegistry.h"
#include "engine/math/Mathf.h"
#include "engine/render/Texture.h"

namespace engine {

ENGINE_ENUM(Image::Type, Simple, Filled)
ENGINE_ENUM(Image::FillMethod, Horizontal, Vertical, Radial360)
ENGINE_FIELDS(Image, Graphic, texture, spriteRect, imageType, fillMethod, fillOrigin, fillClockwise, fillAmount,
              preserveAspect)

void Image::SetSprite(Texture* sprite, Rect pixelRect)
{
    sprite_.Set(sprite, texture);
    spriteRect = {pixelRect.x, pixelRect.y, pixelRect.width, pixelRect.height};
}

Texture* Image::sprite() { return sprite_.Get(texture, this, "texture"); }

Rect Image::UvRect()
{
    Texture* tex = sprite();
    if (!tex || spriteRect.z <= 0.0f || spriteRect.w <= 0.0f) return Rect(0.0f, 0.0f, 1.0f, 1.0f);
    const float w = static_cast<float>(tex->width()), h = static_cast<float>(tex->height());
    return Rect(spriteRect.x / w, spriteRect.y / h, spriteRect.z / w, spriteRect.w / h);
}

namespace {

UiVertex At(const Rect& r, const Rect& uv, Color32 color, Vector2 p)
{
    const float u = r.width != 0.0f ? (p.x - r.x) / r.width : 0.0f;
    const float v = r.height != 0.0f ? (p.y - r.y) / r.height : 0.0f;
    return UiVertex{p, {uv.x + u * uv.width, uv.y + v * uv.height}, color};
}

// Where a ray from the centre at `degrees` (0 = right, counter-clockwise) leaves the rectangle.
Vector2 EdgePoint(const Rect& r, float degrees)
{
    const float a = degrees * Mathf::PI / 180.0f;
    const float dx = std::cos(a), dy = std::sin(a);
    const float hw = r.width * 0.5f, hh = r.height * 0.5f;
    float t = 1e30f;
    if (std::fabs(dx) > 1e-6f) t = std::min(t, hw / std::fabs(dx));
    if (std::fabs(dy) > 1e-6f) t = std::min(t, hh / std::fabs(dy));
    const Vector2 c = r.center();
    return {c.x + dx * t, c.y + dy * t};
}

} // namespace

void Image::AddFilled(UiMesh& mesh, const Rect& r, const Rect& uv, Color32 color, FillMethod method, int origin,
                      bool clockwise, float amount)
{
    amount = std::clamp(amount, 0.0f, 1.0f);
    if (amount <= 0.0f || r.width <= 0.0f || r.height <= 0.0f) return;
    if (method == FillMethod::Horizontal || method == FillMethod::Vertical) {
        Rect part = r;
        if (method == FillMethod::Horizontal) {
            part.width = r.width * amount;
            if (origin == 1) part.x = r.xMax() - part.width;
        } else {
            part.height = r.height * amount;
            if (origin == 1) part.y = r.yMax() - part.height;
        }
        mesh.AddQuad(At(r, uv, color, {part.xMin(), part.yMin()}), At(r, uv, color, {part.xMin(), part.yMax()}),
                     At(r, uv, color, {part.xMax(), part.yMax()}), At(r, uv, color, {part.xMax(), part.yMin()}));
        return;
    }

    // Radial: a fan from the centre through the sweep's start, every corner it passes and
    // its end, each on the rectangle's edge, so the cut is exact at any aspect ratio.
    static constexpr float kOriginAngle[4] = {-90.0f, 0.0f, 90.0f, 180.0f}; // bottom, right, top, left
    const float start = kOriginAngle[std::clamp(origin, 0, 3)];
    const float dir = clockwise ? -1.0f : 1.0f;
    const float sweep = amount * 360.0f;
    float along[6] = {0.0f}; // degrees travelled from the start: the start, corners passed, the end
    size_t count = 1;
    const Vector2 c = r.center();
    const Vector2 corners[4] = {{r.xMin(), r.yMin()}, {r.xMax(), r.yMin()}, {r.xMax(), r.yMax()}, {r.xMin(), r.yMax()}};
    for (const Vector2& k : corners) {
        const float angle = std::atan2(k.y - c.y, k.x - c.x) * 180.0f / Mathf::PI;
        float rel = std::fmod(dir * (angle - start), 360.0f);
        if (rel < 0.0f) rel += 360.0f;
        if (rel > 0.0f && rel < sweep) along[count++] = rel;
    }
    std::sort(along, along + count);
    along[count++] = sweep;
    const UiVertex centre = At(r, uv, color, c);
    for (size_t i = 0; i + 1 < count; ++i) {
        const Vector2 a = EdgePoint(r, start + dir * along[i]);
        const Vector2 b = EdgePoint(r, start + dir * along[i + 1]);
        mesh.AddTriangle(centre, At(r, uv, color, a), At(r, uv, color, b));
    }
}

void Image::PopulateMesh(UiMesh& mesh, const UiDrawContext& context)
{
    Rect r = context.screenRect;
    const Rect uv = UvRect();
    if (preserveAspect) {
        if (Texture* tex = sprite()) {
            const float w = uv.width * tex->width(), h = uv.height * tex->height();
            if (w > 0.0f && h > 0.0f && r.width > 0.0f && r.height > 0.0f) {
                const float s = std::min(r.width / w, r.height / h);
                const Vector2 c = r.center();
                r = Rect(c.x - w * s * 0.5f, c.y - h * s * 0.5f, w * s, h * s);
            }
        }
    }
    const Color32 c = VertexColor(context.groupAlpha);
    if (imageType == Type::Filled) AddFilled(mesh, r, uv, c, fillMethod, fillOrigin, fillClockwise, fillAmount);
    else mesh.AddQuad(r, uv, c);
}

} // namespace engine

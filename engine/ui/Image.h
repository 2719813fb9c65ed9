#pragma once
// A textured (or plain) rectangle: a whole texture or a sprite (a pixel rectangle of one),
// tinted by its colour, and optionally filled part way, horizontally, vertically or as a
// clock hand sweeping 360 degrees (progress bars, timers).

#include <cstdint>
#include <string>

#include "engine/math/Rect.h"
#include "engine/math/Vector4.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiTextures.h"

namespace engine {

class Image : public Graphic {
public:
    enum class Type : int32_t { Simple = 0, Filled = 1 };
    enum class FillMethod : int32_t { Horizontal = 0, Vertical = 1, Radial360 = 2 };
    // Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial360: 0 bottom, 1 right,
    // 2 top, 3 left.
    std::string texture;     // content path; empty draws the colour alone
    Vector4 spriteRect{0, 0, 0, 0}; // x, y, width, height in texture pixels; zero size = whole
    Type imageType = Type::Simple; // "type" names the component in scene data
    FillMethod fillMethod = FillMethod::Radial360;
    int fillOrigin = 0;
    bool fillClockwise = true;
    float fillAmount = 1.0f;
    bool preserveAspect = false;

    // Shows a texture made or loaded in code, which its owner keeps (the image reads none once
    // it is destroyed); `pixelRect` with zero size means the whole.
    void SetSprite(Texture* sprite, Rect pixelRect = {});
    void ClearSprite() { SetSprite(nullptr); }
    Texture* sprite();

    void PopulateMesh(UiMesh& mesh, const UiDrawContext& context) override;
    Texture* mainTexture() override { return sprite(); }

    // Geometry of a filled rectangle, uv mapped over `uv`; exposed for tests.
    static void AddFilled(UiMesh& mesh, const Rect& r, const Rect& uv, Color32 color, FillMethod method, int origin,
                          bool clockwise, float amount);

private:
    Rect UvRect();
    UiTextureSlot sprite_;
};

} // namespace engine

#pragma once
// Base of everything the UI draws (Image, RawImage, Text): a colour, whether pointers can hit
// it, and the triangles it produces for its rectangle.

#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/ui/UiMesh.h"

namespace engine {

class Texture;
class RectTransform;

class Graphic : public Component {
public:
    Color color = Color::white;
    bool raycastTarget = true;

    // Set by a Selectable's colour transition; multiplies `color` when drawing.
    Color tint = Color::white;

    // The colour the vertices get: color x tint x canvas-group alpha.
    Color32 VertexColor(float groupAlpha) const;

    // Appends this graphic's triangles for the given rectangle. Never clears the mesh: the
    // renderer hands every graphic the same batch.
    virtual void PopulateMesh(UiMesh& mesh, const UiDrawContext& context) = 0;
    // The texture the triangles sample; null draws them untextured (white).
    virtual Texture* mainTexture() { return nullptr; }

    RectTransform* rectTransform() const;

    void Awake() override;
};

} // namespace engine

#pragma once
// World-space text: the string laid out from the font atlas into the mesh of the MeshFilter on
// the same object, drawn by its MeshRenderer with the "Text" shader. The glyphs lie in the
// local x-y plane and read upright, not mirrored, from the local -z side (like the Quad).

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/render/FontAtlas.h"
#include "engine/render/TextLayout.h"

namespace engine {

class Mesh;
class MeshFilter;
class MeshRenderer;

class TextMesh : public Component {
public:
    // Longest text laid out; the rest is cut off with one warning.
    static constexpr size_t kMaxCharacters = 1024;

    std::string text;
    float characterSize = 0.1f; // metres per em (a capital is about 0.73 em tall)
    TextAnchor anchor = TextAnchor::MiddleCenter; // which point of the text's box is the origin
    TextAlignment alignment = TextAlignment::Center; // of lines against each other
    FontStyle fontStyle = FontStyle::Normal;
    int pixelSize = 64; // the atlas size the glyphs are baked at
    float lineSpacing = 1.0f;

    // Changes the text; the mesh is built again only when it differs.
    void SetText(std::string value);

    ~TextMesh() override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

    // Builds the mesh now when anything it was made from changed (the frame does this in
    // LateUpdate, so SetText shows the same frame); true when it was built. An object without
    // a MeshFilter or MeshRenderer is given them here.
    bool Rebuild();
    // Characters drawn as quads (spaces and line breaks take none).
    int quadCount() const { return quadCount_; }
    // Times the mesh was built, for tests.
    int buildCount() const { return buildCount_; }
    Mesh* mesh() const { return mesh_.get(); }

private:
    // Baking glyphs can grow the atlas, which moves the uvs of every mesh built from it.
    void RebuildOthersOn(const FontAtlas* atlas);

    std::shared_ptr<Mesh> mesh_;
    // What the present mesh was made from.
    struct Key {
        std::string text;
        float characterSize = 0.0f, lineSpacing = 0.0f;
        TextAnchor anchor = TextAnchor::MiddleCenter;
        TextAlignment alignment = TextAlignment::Center;
        FontStyle fontStyle = FontStyle::Normal;
        int pixelSize = 0, bakeCount = 0;
        FontAtlas* atlas = nullptr;
        bool operator==(const Key&) const = default;
    };
    Key built_;
    bool hasBuilt_ = false;
    int quadCount_ = 0, buildCount_ = 0;
    bool warnedNoFont_ = false, warnedLong_ = false;
};

} // namespace engine

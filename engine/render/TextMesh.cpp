#include "engine/render/TextMesh.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"
#include "engine/core/SceneObject.h"
#include "engine/data/TypeRegistry.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture2D.h"

namespace engine {

ENGINE_FIELDS(TextMesh, Component, text, characterSize, anchor, alignment, fontStyle, pixelSize, lineSpacing)

namespace {

// The byte length of the first `count` code points (a continuation byte starts none).
size_t PrefixBytes(const std::string& s, size_t count)
{
    size_t seen = 0;
    for (size_t i = 0; i < s.size(); ++i)
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80 && seen++ == count) return i;
    return s.size();
}

std::string ObjectName(const Component& c) { return c.sceneObject() ? c.sceneObject()->name : std::string(); }

std::vector<TextMesh*>& Enabled()
{
    static std::vector<TextMesh*> list;
    return list;
}

} // namespace

void TextMesh::SetText(std::string value)
{
    if (value == text) return;
    text = std::move(value);
}

TextMesh::~TextMesh() { std::erase(Enabled(), this); }

void TextMesh::OnEnable()
{
    if (std::find(Enabled().begin(), Enabled().end(), this) == Enabled().end()) Enabled().push_back(this);
}

void TextMesh::OnDisable() { std::erase(Enabled(), this); }

void TextMesh::LateUpdate() { Rebuild(); }

void TextMesh::RebuildOthersOn(const FontAtlas* atlas)
{
    // Walked on a copy: a rebuild adds components, and with them might come text meshes.
    const std::vector<TextMesh*> all = Enabled();
    for (TextMesh* other : all)
        if (other != this && other->hasBuilt_ && other->built_.atlas == atlas) other->Rebuild();
}

bool TextMesh::Rebuild()
{
    SceneObject* object = sceneObject();
    if (!object) return false;
    // A text object needs nothing else from its author: the filter and renderer come with it.
    auto* filter = GetComponent<MeshFilter>();
    if (!filter) filter = object->AddComponent<MeshFilter>();
    auto* renderer = GetComponent<MeshRenderer>();
    if (!renderer) renderer = object->AddComponent<MeshRenderer>();
    if (!mesh_) {
        mesh_ = std::make_shared<Mesh>();
        mesh_->name = "text";
    }
    if (filter->sharedMesh() != mesh_.get()) filter->SetSharedMesh(mesh_);

    FontAtlas* atlas = FontAtlas::Get(fontStyle, pixelSize);
    Key key{text, characterSize, lineSpacing, anchor, alignment, fontStyle, pixelSize, atlas ? atlas->bakeCount() : 0, atlas};
    if (hasBuilt_ && key == built_) return false;

    mesh_->vertices.clear();
    mesh_->normals.clear();
    mesh_->uv.clear();
    std::vector<uint32_t> triangles;
    quadCount_ = 0;
    bool grew = false;
    if (!atlas) {
        if (!warnedNoFont_) Log::Error("object \"", ObjectName(*this), "\" TextMesh: no font; the text is not drawn");
        warnedNoFont_ = true;
    } else {
        std::string_view shown = text;
        const size_t bytes = PrefixBytes(text, kMaxCharacters);
        if (bytes < text.size()) {
            if (!warnedLong_)
                Log::Warning("object \"", ObjectName(*this), "\" TextMesh: field \"text\": longer than ", kMaxCharacters,
                             " characters; the rest is cut off");
            warnedLong_ = true;
            shown = shown.substr(0, bytes);
        }
        TextLayoutSettings settings;
        settings.anchor = anchor;
        settings.alignment = alignment;
        settings.lineSpacing = lineSpacing;
        const int bakesBefore = atlas->bakeCount();
        const TextLayout layout = LayOutText(*atlas, shown, Rect(0, 0, 0, 0), settings);
        grew = atlas->bakeCount() != bakesBefore;
        const float scale = characterSize / static_cast<float>(atlas->pixelSize());
        mesh_->vertices.reserve(layout.quads.size() * 4);
        for (const TextLayout::Quad& q : layout.quads) {
            const auto base = static_cast<uint32_t>(mesh_->vertices.size());
            const float x0 = q.rect.xMin() * scale, x1 = q.rect.xMax() * scale;
            const float y0 = q.rect.yMin() * scale, y1 = q.rect.yMax() * scale;
            // Corners as the Quad primitive has them, so the glyph reads as its texture does.
            mesh_->vertices.insert(mesh_->vertices.end(), {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}});
            mesh_->uv.insert(mesh_->uv.end(), {{q.uv.xMin(), q.uv.yMin()}, {q.uv.xMax(), q.uv.yMin()},
                                               {q.uv.xMax(), q.uv.yMax()}, {q.uv.xMin(), q.uv.yMax()}});
            // Front faces towards -z, the engine's winding for a normal of (0, 0, -1).
            triangles.insert(triangles.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
        }
        mesh_->normals.assign(mesh_->vertices.size(), Vector3::back);
        quadCount_ = static_cast<int>(layout.quads.size());
        key.bakeCount = atlas->bakeCount();

        // The renderer's own material, so that objects sharing a template material do not
        // overwrite each other's atlas; a material left unset becomes a white "Text" one.
        const bool unset = !renderer->sharedMaterial();
        Material* material = renderer->material();
        if (unset) material->SetShader(Shader::Find("Text"));
        material->SetTexture("_MainTex", atlas->texture());
    }
    mesh_->SetTriangles(triangles, 0);
    mesh_->RecalculateBounds();
    mesh_->UploadMeshData();
    built_ = std::move(key);
    hasBuilt_ = true;
    ++buildCount_;
    if (grew) RebuildOthersOn(atlas);
    return true;
}

} // namespace engine

#include "engine/render/FontAtlas.h"

#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>

#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"
#include "engine/data/TypeRegistry.h"
#include "engine/render/Texture2D.h"

namespace engine {

ENGINE_ENUM(FontStyle, Normal, Bold)

struct FontAtlas::FontFile {
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
};

namespace {

constexpr int kAtlasWidth = 512;
constexpr int kMaxAtlasHeight = 4096;
constexpr uint32_t kReplacement = 0xFFFD;

struct State {
    std::map<FontStyle, std::string> overrides;
    std::map<FontStyle, std::shared_ptr<FontAtlas::FontFile>> files;
    std::map<FontStyle, bool> failed; // logged once; text in that style draws nothing
    std::map<std::pair<FontStyle, int>, std::unique_ptr<FontAtlas>> atlases;
};

State& S()
{
    static State s;
    return s;
}

std::shared_ptr<FontAtlas::FontFile> OpenFont(FontStyle style)
{
    State& s = S();
    if (auto it = s.files.find(style); it != s.files.end()) return it->second;
    if (s.failed[style]) return nullptr;
    const std::string path = FontAtlas::FontPath(style);
    auto file = std::make_shared<FontAtlas::FontFile>();
    // In one read: a font file is most of a megabyte, and boot waits for it.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (in) {
        const std::streamoff size = in.tellg();
        if (size > 0) {
            file->data.resize(static_cast<size_t>(size));
            in.seekg(0);
            if (!in.read(reinterpret_cast<char*>(file->data.data()), size)) file->data.clear();
        }
    }
    const int offset = file->data.empty() ? -1 : stbtt_GetFontOffsetForIndex(file->data.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&file->info, file->data.data(), offset)) {
        Log::Error("font \"", path, "\": ", file->data.empty() ? "missing or unreadable" : "not a TrueType font",
                   "; text in this style draws nothing");
        s.failed[style] = true;
        return nullptr;
    }
    s.files[style] = file;
    return file;
}

int NextPowerOfTwo(int v)
{
    int p = 32;
    while (p < v) p *= 2;
    return p;
}

} // namespace

std::string FontAtlas::FontPath(FontStyle style)
{
    if (auto it = S().overrides.find(style); it != S().overrides.end()) return it->second;
    return style == FontStyle::Bold ? "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
                                    : "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
}

void FontAtlas::OverrideFontPath(FontStyle style, std::string path)
{
    Clear();
    if (path.empty()) S().overrides.erase(style);
    else S().overrides[style] = std::move(path);
}

FontAtlas* FontAtlas::Get(FontStyle style, int pixelSize)
{
    pixelSize = std::clamp(pixelSize, 4, 256);
    State& s = S();
    const auto key = std::make_pair(style, pixelSize);
    if (auto it = s.atlases.find(key); it != s.atlases.end()) return it->second.get();
    auto file = OpenFont(style);
    if (!file) return nullptr;
    auto atlas = std::make_unique<FontAtlas>(file, pixelSize);
    FontAtlas* raw = atlas.get();
    s.atlases.emplace(key, std::move(atlas));
    return raw;
}

void FontAtlas::Clear()
{
    State& s = S();
    s.atlases.clear();
    s.files.clear();
    s.failed.clear();
}

ENGINE_PROCESS_STATE("FontAtlas", Caches, &FontAtlas::Clear)

FontAtlas::FontAtlas(std::shared_ptr<FontFile> file, int pixelSize) : file_(std::move(file)), pixelSize_(pixelSize)
{
    scale_ = stbtt_ScaleForMappingEmToPixels(&file_->info, static_cast<float>(pixelSize));
    int asc = 0, desc = 0, gap = 0;
    stbtt_GetFontVMetrics(&file_->info, &asc, &desc, &gap);
    ascent_ = std::ceil(asc * scale_);
    descent_ = std::floor(desc * scale_);
    lineGap_ = std::round(gap * scale_);

    // Room for two rows of glyphs to begin with; it doubles in height when that fills.
    const int cell = pixelSize + 2;
    texture_ = std::make_unique<Texture2D>(kAtlasWidth, std::min(kMaxAtlasHeight, NextPowerOfTwo(2 * cell)));
    texture_->name = "font atlas " + std::to_string(pixelSize) + " px";
    texture_->wrapMode = TextureWrapMode::Clamp;
    bakeCount_ = 1;
}

FontAtlas::~FontAtlas() = default;

Texture2D* FontAtlas::texture() { return texture_.get(); }

bool FontAtlas::Grow()
{
    const int oldHeight = texture_->height();
    const int height = oldHeight * 2;
    if (height > kMaxAtlasHeight) return false;
    // Glyphs keep their pixels and places (rows count from the bottom); only their uv, which
    // is relative to the height, changes.
    const std::vector<Color32> old = texture_->GetPixels32();
    texture_->Reinitialize(kAtlasWidth, height);
    texture_->SetPixels32(0, 0, kAtlasWidth, oldHeight, old.data());
    const float scale = static_cast<float>(oldHeight) / static_cast<float>(height);
    for (auto& [codepoint, g] : glyphs_) {
        g.uv.y *= scale;
        g.uv.height *= scale;
    }
    ++bakeCount_;
    return true;
}

bool FontAtlas::Bake(uint32_t codepoint)
{
    const stbtt_fontinfo* info = &file_->info;
    const int index = stbtt_FindGlyphIndex(info, static_cast<int>(codepoint));
    if (index == 0 && codepoint != ' ') return false;
    Glyph g;
    int advance = 0, lsb = 0;
    stbtt_GetGlyphHMetrics(info, index, &advance, &lsb);
    g.advance = advance * scale_;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphBitmapBox(info, index, scale_, scale_, &x0, &y0, &x1, &y1);
    const int w = x1 - x0, h = y1 - y0;
    if (w > 0 && h > 0) {
        if (w + 2 > kAtlasWidth) return false;
        if (penX_ + w + 1 > kAtlasWidth) {
            penX_ = 1;
            penY_ += rowHeight_ + 1;
            rowHeight_ = 0;
        }
        while (penY_ + h + 1 > texture_->height())
            if (!Grow()) return false;
        std::vector<unsigned char> bitmap(static_cast<size_t>(w) * h);
        stbtt_MakeGlyphBitmap(info, bitmap.data(), w, h, w, scale_, scale_, index);
        // Bitmap rows run top down; the texture runs bottom up, like the screen.
        block_.resize(bitmap.size());
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i)
                block_[static_cast<size_t>(h - 1 - j) * w + i] = Color32{255, 255, 255, bitmap[static_cast<size_t>(j) * w + i]};
        texture_->SetPixels32(penX_, penY_, w, h, block_.data());
        const float tw = static_cast<float>(kAtlasWidth), th = static_cast<float>(texture_->height());
        g.uv = Rect(penX_ / tw, penY_ / th, w / tw, h / th);
        g.quad = Rect(static_cast<float>(x0), static_cast<float>(-y1), static_cast<float>(w), static_cast<float>(h));
        g.hasBitmap = true;
        penX_ += w + 1;
        rowHeight_ = std::max(rowHeight_, h);
    }
    glyphs_[codepoint] = g;
    return true;
}

const Glyph* FontAtlas::GetGlyph(uint32_t codepoint)
{
    if (auto it = glyphs_.find(codepoint); it != glyphs_.end()) return &it->second;
    if (Bake(codepoint)) return &glyphs_[codepoint];
    for (const uint32_t stand : {kReplacement, static_cast<uint32_t>('?')}) {
        if (auto it = glyphs_.find(stand); it != glyphs_.end()) return &it->second;
        if (stand != codepoint && Bake(stand)) return &glyphs_[stand];
    }
    return nullptr;
}

float FontAtlas::Kerning(uint32_t left, uint32_t right) const
{
    return stbtt_GetCodepointKernAdvance(&file_->info, static_cast<int>(left), static_cast<int>(right)) * scale_;
}

} // namespace engine

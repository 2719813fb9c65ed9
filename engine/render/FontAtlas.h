#pragma once
// Glyphs of one font at one pixel size, rasterised with stb_truetype into a shared texture.
// Each (style, size) pair has one atlas; a glyph is baked the first time text asks for it, and
// the texture starts small and grows taller as it fills, so a title at 96 px costs its few
// letters, not a whole alphabet.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Rect.h"

namespace engine {

class Texture2D;

enum class FontStyle : int32_t { Normal = 0, Bold = 1 };

struct Glyph {
    float advance = 0.0f;  // pixels to the next pen position
    Rect quad;             // relative to the pen on the baseline, y up, pixels
    Rect uv;               // in the atlas texture
    bool hasBitmap = false;
};

class FontAtlas {
public:
    // The atlas for a style and pixel size (clamped to 4..256), or null when the font file is
    // missing or unreadable: that is logged once and text then draws nothing.
    static FontAtlas* Get(FontStyle style, int pixelSize);
    // Frees every atlas and font file (shutdown, tests).
    static void Clear();
    // The font files used for each style.
    static std::string FontPath(FontStyle style);
    // Replaces a style's font file (tests of a missing font); empty restores the default.
    static void OverrideFontPath(FontStyle style, std::string path);

    int pixelSize() const { return pixelSize_; }
    float ascent() const { return ascent_; }   // above the baseline, positive
    float descent() const { return descent_; } // below the baseline, negative
    float lineHeight() const { return ascent_ - descent_ + lineGap_; }

    // A glyph, baking it first when needed; the replacement glyph for characters the font
    // lacks, or null when even that is missing.
    const Glyph* GetGlyph(uint32_t codepoint);
    float Kerning(uint32_t left, uint32_t right) const;

    // The atlas texture; glyphs baked since the last upload go up with the next use.
    Texture2D* texture();
    // Counts the atlas's layouts: it goes up when the texture grows, which moves every glyph's
    // uv, so a layout made with an older count must be made again.
    int bakeCount() const { return bakeCount_; }
    // Glyphs baked so far.
    size_t glyphCount() const { return glyphs_.size(); }

    struct FontFile;
    FontAtlas(std::shared_ptr<FontFile> file, int pixelSize);
    ~FontAtlas();

private:
    bool Bake(uint32_t codepoint);
    bool Grow();

    std::shared_ptr<FontFile> file_;
    int pixelSize_ = 0;
    float scale_ = 1.0f;
    float ascent_ = 0.0f, descent_ = 0.0f, lineGap_ = 0.0f;
    std::unique_ptr<Texture2D> texture_;
    std::unordered_map<uint32_t, Glyph> glyphs_;
    std::vector<Color32> block_; // one glyph's pixels on their way into the texture
    int penX_ = 1, penY_ = 1, rowHeight_ = 0;
    int bakeCount_ = 0;
};

} // namespace engine

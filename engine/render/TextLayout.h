#pragma once
// Places a string's glyphs from a font atlas: lines broken at "\n" (and, when asked, wrapped at
// word boundaries), each line aligned left, centred or right, and the block put at one of nine
// anchors of a rectangle. Screen labels and world-space text share it.

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/math/Rect.h"

namespace engine {

class FontAtlas;

enum class TextAnchor : int32_t {
    UpperLeft = 0, UpperCenter = 1, UpperRight = 2,
    MiddleLeft = 3, MiddleCenter = 4, MiddleRight = 5,
    LowerLeft = 6, LowerCenter = 7, LowerRight = 8,
};
enum class TextAlignment : int32_t { Left = 0, Center = 1, Right = 2 };
enum class HorizontalWrapMode : int32_t { Wrap = 0, Overflow = 1 };
enum class VerticalWrapMode : int32_t { Truncate = 0, Overflow = 1 };

// The line alignment that goes with an anchor's column (left anchors align left, and so on).
inline TextAlignment AlignmentOf(TextAnchor anchor) { return static_cast<TextAlignment>(static_cast<int>(anchor) % 3); }

// Text laid out in atlas pixels, y up: one quad per drawn glyph.
struct TextLayout {
    struct Quad {
        Rect rect;
        Rect uv;
        int characterIndex = 0; // among the text's characters (code points), line breaks included
    };
    std::vector<Quad> quads;
    int lineCount = 0;
    int characterCount = 0; // code points in the text
    float width = 0.0f;     // widest line, pixels
    float height = 0.0f;    // lines x line height, pixels
};

struct TextLayoutSettings {
    TextAnchor anchor = TextAnchor::UpperLeft;     // where the block sits in the rectangle
    TextAlignment alignment = TextAlignment::Left; // how lines of different widths line up
    HorizontalWrapMode wrap = HorizontalWrapMode::Overflow;
    VerticalWrapMode vertical = VerticalWrapMode::Overflow;
    float lineSpacing = 1.0f;
    int maxVisibleCharacters = -1; // negative shows everything
};

// UTF-8 to code points; a malformed or overlong sequence becomes one U+FFFD and decoding goes
// on with the next byte.
std::vector<uint32_t> DecodeUtf8(std::string_view s);

// Lays `text` out in `rect` (atlas pixels, y up). Glyphs are baked as needed; when that grows
// the atlas the layout is made again, so the uvs returned are those of the atlas as it is now.
TextLayout LayOutText(FontAtlas& atlas, std::string_view text, const Rect& rect, const TextLayoutSettings& settings);

} // namespace engine

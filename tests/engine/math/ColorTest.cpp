#include <gtest/gtest.h>

#include "engine/math/Color.h"
#include "tests/engine/math/MathTestUtil.h"

using engine::Color;
using engine::Color32;

namespace {

TEST(ColorTest, LerpClampsAndUnclampedExtrapolates) {
    EXPECT_EQ(Color::Lerp(Color::black, Color::white, 0.5f), Color(0.5f, 0.5f, 0.5f, 1));
    EXPECT_EQ(Color::Lerp(Color::clear, Color::red, 0.25f), Color(0.25f, 0, 0, 0.25f));
    EXPECT_EQ(Color::Lerp(Color::black, Color::white, 3.0f), Color::white);
    EXPECT_EQ(Color::LerpUnclamped(Color::black, Color::gray, 2.0f), Color(1, 1, 1, 1));
}

TEST(ColorTest, ArithmeticAndDerivedValues) {
    EXPECT_EQ(Color(1, 2, 3) * Color(0.5f, 0.5f, 2, 0.5f), Color(0.5f, 1, 6, 0.5f));
    EXPECT_EQ(Color(0.2f, 0.4f, 0.6f, 0.8f) * 2.0f / 4.0f, Color(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_EQ(Color::white - Color::red, Color(0, 1, 1, 0));
    EXPECT_FLOAT_EQ(Color::white.grayscale(), 1.0f);
    EXPECT_FLOAT_EQ(Color::red.grayscale(), 0.299f);
    EXPECT_FLOAT_EQ(Color(0.2f, 0.7f, 0.1f, 5.0f).maxColorComponent(), 0.7f);
    EXPECT_EQ(Color(1, 1, 1).a, 1.0f);
    EXPECT_EQ(Color().a, 0.0f);
}

TEST(ColorTest, ParseHtmlStringAcceptsHexForms) {
    struct Case { const char* html; Color expected; };
    const Case cases[] = {
        {"#FF8000", {1, 128 / 255.0f, 0, 1}},
        {"#ff800080", {1, 128 / 255.0f, 0, 128 / 255.0f}},
        {"#F80", {1, 136 / 255.0f, 0, 1}},
        {"#00000000", Color::clear},
        {"#FFFFFF", Color::white},
    };
    for (const auto& c : cases) {
        Color parsed;
        EXPECT_TRUE(Color::ParseHtmlString(c.html, parsed)) << c.html;
        EXPECT_EQ(parsed, c.expected) << c.html;
    }
}

TEST(ColorTest, ParseHtmlStringRejectsMalformedInput) {
    for (const char* bad : {"", "#", "FF8000", "#GG0000", "#12345", "#123456789", "#12 456"}) {
        Color untouched = Color::magenta;
        EXPECT_FALSE(Color::ParseHtmlString(bad, untouched)) << bad;
        EXPECT_EQ(untouched, Color::magenta) << bad;
    }
}

TEST(ColorTest, Color32RoundsAndClamps) {
    const Color32 bytes(Color(1, 0.5f, -1, 2));
    EXPECT_EQ(bytes, Color32(255, 128, 0, 255));
    const Color back = Color32(51, 102, 153, 255);
    EXPECT_EQ(back, Color(0.2f, 0.4f, 0.6f, 1));
}

}  // namespace

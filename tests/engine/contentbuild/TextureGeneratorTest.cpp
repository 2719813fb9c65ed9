// Generated textures: the sizes the recipes ask for, noise that tiles and varies, gradients
// that reach their stop colours.

#include <gtest/gtest.h>

#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "engine/data/Content.h"
#include "tests/engine/contentbuild/ContentBuildFixture.h"
#include "tools/content_build/TextureGenerator.h"

namespace {

namespace fs = std::filesystem;
using contentbuild::BuildErrors;
using contentbuild::TextureGenerator;
using contentbuild::TextureRecipe;

TEST(TextureGenerator, BuiltTexturesHaveTheirRecipeSizes)
{
    BuildErrors errors;
    const std::string text = contentbuildtest::ReadText(fs::path(THRESHOLD_SOURCE_CONTENT_DIR) / "textures/recipes.json");
    const std::vector<TextureRecipe> recipes = TextureGenerator::ParseFile(text, "textures/recipes.json", errors);
    ASSERT_TRUE(errors.empty()) << errors.lines().front();
    ASSERT_FALSE(recipes.empty());
    bool sawDissolve = false;
    for (const TextureRecipe& r : recipes) {
        std::string file, reason;
        ASSERT_TRUE(engine::Content::Resolve("generated/textures/" + r.name + ".png", file, &reason)) << reason;
        int w = 0, h = 0, n = 0;
        unsigned char* px = stbi_load(file.c_str(), &w, &h, &n, 4);
        ASSERT_NE(px, nullptr) << file << ": " << stbi_failure_reason();
        stbi_image_free(px);
        EXPECT_EQ(w, r.width) << r.name;
        EXPECT_EQ(h, r.height) << r.name;
        sawDissolve = sawDissolve || r.name == "dissolve_noise";
    }
    EXPECT_TRUE(sawDissolve) << "the dissolve effect's noise texture is not built";
}

TEST(TextureGenerator, ValueNoiseTilesAndSpansMostOfTheRange)
{
    BuildErrors errors;
    const std::vector<TextureRecipe> r = TextureGenerator::ParseFile(
        R"({"textures": {"n": {"kind": "valueNoise", "width": 128, "height": 64, "cells": 4, "octaves": 3, "seed": 9}}})",
        "t.json", errors);
    ASSERT_TRUE(errors.empty() && r.size() == 1);
    const std::vector<unsigned char> px = TextureGenerator::Render(r[0]);
    ASSERT_EQ(px.size(), 128u * 64u * 4u);
    auto at = [&](int x, int y) { return static_cast<int>(px[(static_cast<size_t>(y) * 128 + static_cast<size_t>(x)) * 4]); };
    int lo = 255, hi = 0;
    double wrapX = 0, insideX = 0, wrapY = 0, insideY = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 128; ++x) {
            lo = std::min(lo, at(x, y));
            hi = std::max(hi, at(x, y));
        }
    for (int y = 0; y < 64; ++y) {
        wrapX += std::abs(at(127, y) - at(0, y));
        insideX += std::abs(at(64, y) - at(63, y));
    }
    for (int x = 0; x < 128; ++x) {
        wrapY += std::abs(at(x, 63) - at(x, 0));
        insideY += std::abs(at(x, 32) - at(x, 31));
    }
    EXPECT_GT(hi - lo, 120) << "the noise is nearly flat";
    // Across the wrap the texture changes no more than between any two neighbouring columns.
    EXPECT_LE(wrapX, 2 * insideX + 64);
    EXPECT_LE(wrapY, 2 * insideY + 128);
    EXPECT_EQ(TextureGenerator::Render(r[0]), px) << "the same recipe must make the same pixels";
}

TEST(TextureGenerator, ValueNoiseWithStopsMottlesBetweenItsColours)
{
    // The same noise twice: grey, and coloured from a dark to a light tint over its middle.
    BuildErrors errors;
    const std::vector<TextureRecipe> r = TextureGenerator::ParseFile(R"({"textures": {
        "grey": {"kind": "valueNoise", "width": 64, "height": 64, "cells": 4, "seed": 3},
        "tint": {"kind": "valueNoise", "width": 64, "height": 64, "cells": 4, "seed": 3,
                 "stops": [{"at": 0.3, "color": "#806040"}, {"at": 0.7, "color": "#C0A080"}]}}})",
        "t.json", errors);
    ASSERT_TRUE(errors.empty() && r.size() == 2) << (errors.empty() ? "" : errors.lines().front());
    const TextureRecipe& grey = r[0].name == "grey" ? r[0] : r[1];
    const TextureRecipe& tint = r[0].name == "tint" ? r[0] : r[1];
    const std::vector<unsigned char> g = TextureGenerator::Render(grey), t = TextureGenerator::Render(tint);
    ASSERT_EQ(g.size(), t.size());
    int lo = 255, hi = 0;
    for (size_t i = 0; i < t.size(); i += 4) {
        const int n = g[i];
        // Below the first stop its colour, above the last one theirs, between them a blend.
        const double w = std::clamp((n / 255.0 - 0.3) / 0.4, 0.0, 1.0);
        ASSERT_NEAR(t[i], 0x80 + w * 0x40, 1.01) << "red at " << i / 4 << " for noise " << n;
        ASSERT_NEAR(t[i + 1], 0x60 + w * 0x40, 1.01);
        ASSERT_NEAR(t[i + 2], 0x40 + w * 0x40, 1.01);
        ASSERT_EQ(t[i + 3], 255);
        lo = std::min(lo, static_cast<int>(t[i]));
        hi = std::max(hi, static_cast<int>(t[i]));
    }
    EXPECT_GT(hi - lo, 40) << "the tinted noise is nearly flat";
}

TEST(TextureGenerator, GradientsReachTheirStopColours)
{
    BuildErrors errors;
    const std::vector<TextureRecipe> r = TextureGenerator::ParseFile(R"({"textures": {
        "v": {"kind": "gradient", "direction": "vertical", "width": 2, "height": 11,
              "stops": [{"at": 0, "color": "#FF0000"}, {"at": 0.5, "color": "#00FF0080"}, {"at": 1, "color": "#0000FF"}]},
        "r": {"kind": "gradient", "direction": "radial", "width": 33, "height": 33,
              "stops": [{"at": 0, "color": "#FFFFFF"}, {"at": 1, "color": "#000000"}]}}})",
        "t.json", errors);
    ASSERT_TRUE(errors.empty() && r.size() == 2);
    const TextureRecipe& radial = r[0].name == "r" ? r[0] : r[1];
    const TextureRecipe& vertical = r[0].name == "v" ? r[0] : r[1];
    const std::vector<unsigned char> v = TextureGenerator::Render(vertical);
    auto rgba = [&](const std::vector<unsigned char>& px, int w, int x, int y) {
        const unsigned char* p = &px[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4];
        return std::vector<int>{p[0], p[1], p[2], p[3]};
    };
    EXPECT_EQ(rgba(v, 2, 1, 0), (std::vector<int>{255, 0, 0, 255})) << "top row is the first stop";
    EXPECT_EQ(rgba(v, 2, 0, 5), (std::vector<int>{0, 255, 0, 128})) << "the middle stop, alpha included";
    EXPECT_EQ(rgba(v, 2, 0, 10), (std::vector<int>{0, 0, 255, 255})) << "bottom row is the last stop";
    const std::vector<unsigned char> c = TextureGenerator::Render(radial);
    EXPECT_EQ(rgba(c, 33, 16, 16)[0], 255) << "centre";
    EXPECT_EQ(rgba(c, 33, 0, 16)[0], 0) << "edge";
    EXPECT_EQ(rgba(c, 33, 0, 0)[0], 0) << "corner, beyond the last stop";
}

} // namespace

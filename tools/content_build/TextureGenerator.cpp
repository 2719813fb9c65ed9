#include "tools/content_build/TextureGenerator.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <stb_image_write.h>

#include "engine/data/DataFile.h"
#include "engine/math/Color.h"
#include "tools/content_build/Recipes.h"

namespace contentbuild {

namespace {

// A recipe as written; the fields of the other kind of texture are checked for, not read.
struct GradientStopRecipe {
    double at = 0;
    engine::Color color = engine::Color(0.0f, 0.0f, 0.0f, 1.0f);
};

struct TextureRecipeData {
    std::string kind = "valueNoise";
    int width = 1, height = 1;
    int cells = 8, octaves = 4;
    double persistence = 0.5;
    int seed = 1;
    std::string direction = "vertical";
    std::vector<GradientStopRecipe> stops;
};

ENGINE_RECORD(GradientStopRecipe, at, color)
ENGINE_RECORD(TextureRecipeData, kind, width, height, cells, octaves, persistence, seed, direction, stops)

// A lattice value in 0..1 that depends only on the wrapped cell, the octave and the seed.
double Lattice(int x, int y, int octave, unsigned seed)
{
    std::uint32_t h = static_cast<std::uint32_t>(x) * 0x8da6b343u ^ static_cast<std::uint32_t>(y) * 0xd8163841u
                    ^ static_cast<std::uint32_t>(octave) * 0xcb1ab31fu ^ seed * 0x165667b1u;
    h ^= h >> 15;
    h *= 0x2c1b3c6du;
    h ^= h >> 12;
    h *= 0x297a2d39u;
    h ^= h >> 15;
    return (h & 0xFFFFFFu) / static_cast<double>(0xFFFFFF);
}

double Smooth(double t) { return t * t * (3 - 2 * t); }

double ValueNoise(const TextureRecipe& r, double u, double v)
{
    double sum = 0, amplitude = 1, norm = 0;
    int cells = r.cells;
    for (int o = 0; o < r.octaves; ++o) {
        const double x = u * cells, y = v * cells;
        const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
        const double fx = Smooth(x - x0), fy = Smooth(y - y0);
        // The lattice wraps at `cells`, so the texture tiles.
        auto at = [&](int cx, int cy) { return Lattice(((cx % cells) + cells) % cells, ((cy % cells) + cells) % cells, o, r.seed); };
        const double a = at(x0, y0), b = at(x0 + 1, y0), c = at(x0, y0 + 1), d = at(x0 + 1, y0 + 1);
        sum += amplitude * ((a * (1 - fx) + b * fx) * (1 - fy) + (c * (1 - fx) + d * fx) * fy);
        norm += amplitude;
        amplitude *= r.persistence;
        cells *= 2;
    }
    return norm > 0 ? sum / norm : 0;
}

void ReadStops(const engine::RecordSource& src, const std::vector<GradientStopRecipe>& in, std::vector<GradientStop>& out)
{
    if (in.size() < 2) src.Error("stops", "expected a list of at least two {\"at\", \"color\"} stops");
    for (size_t i = 0; i < in.size(); ++i) {
        const GradientStopRecipe& s = in[i];
        const std::string at = "stops[" + std::to_string(i) + "].";
        GradientStop stop;
        stop.at = s.at;
        if (src.Require(at + "at")) src.CheckRange(at + "at", stop.at, 0.0, 1.0, 0.0);
        src.Require(at + "color");
        const float rgba[4] = {s.color.r, s.color.g, s.color.b, s.color.a};
        for (int c = 0; c < 4; ++c) stop.rgba[c] = static_cast<unsigned char>(std::lround(std::clamp(rgba[c], 0.0f, 1.0f) * 255.0f));
        if (!out.empty() && stop.at < out.back().at) src.Error(at + "at", "stops must be in rising order");
        out.push_back(stop);
    }
}

// The colour at t (0..1) along the stops: the first stop's before it, the last one's after.
void StopColour(const std::vector<GradientStop>& stops, double t, unsigned char* p)
{
    const GradientStop* lo = &stops.front();
    const GradientStop* hi = &stops.back();
    for (size_t i = 0; i + 1 < stops.size(); ++i)
        if (t >= stops[i].at && t <= stops[i + 1].at) {
            lo = &stops[i];
            hi = &stops[i + 1];
            break;
        }
    double w = hi->at > lo->at ? (t - lo->at) / (hi->at - lo->at) : 0.0;
    if (t <= stops.front().at) w = 0, hi = lo;
    w = std::clamp(w, 0.0, 1.0);
    for (int c = 0; c < 4; ++c) p[c] = static_cast<unsigned char>(std::lround(lo->rgba[c] * (1 - w) + hi->rgba[c] * w));
}

} // namespace

std::vector<TextureRecipe> TextureGenerator::ParseFile(const std::string& text, const std::string& file, BuildErrors& errors)
{
    const LoggedErrors logged(errors);
    std::vector<TextureRecipe> out;
    engine::DataFile f("texture recipes");
    if (!f.Parse(file, text)) return out;
    for (auto& [in, src] : ReadRecipes<TextureRecipeData>(f, "textures", "texture")) {
        TextureRecipe r;
        r.name = src.key();
        r.fingerprint = Fingerprint(in);
        src.CheckChoice("kind", in.kind, {"valueNoise", "gradient"}, "valueNoise");
        r.kind = in.kind == "valueNoise" ? TextureRecipe::Kind::ValueNoise : TextureRecipe::Kind::Gradient;
        if (src.Require("width")) src.CheckRange("width", in.width, 1, 4096, 1);
        if (src.Require("height")) src.CheckRange("height", in.height, 1, 4096, 1);
        r.width = in.width, r.height = in.height;
        if (r.kind == TextureRecipe::Kind::ValueNoise) {
            RejectFields(src, "", {"direction"}, "a valueNoise texture");
            src.CheckRange("cells", in.cells, 1, 256, 8);
            src.CheckRange("octaves", in.octaves, 1, 8, 4);
            src.CheckRange("persistence", in.persistence, 0.0, 1.0, 0.5);
            src.CheckRange("seed", in.seed, 0, 1 << 30, 1);
            r.cells = in.cells, r.octaves = in.octaves, r.persistence = in.persistence, r.seed = static_cast<unsigned>(in.seed);
            // Without stops the noise is grey from black to white.
            if (src.Has("stops")) ReadStops(src, in.stops, r.stops);
        } else {
            RejectFields(src, "", {"cells", "octaves", "persistence", "seed"}, "a gradient texture");
            src.CheckChoice("direction", in.direction, {"vertical", "horizontal", "radial"}, "vertical");
            r.direction = in.direction == "vertical" ? TextureRecipe::Direction::Vertical
                        : in.direction == "horizontal" ? TextureRecipe::Direction::Horizontal : TextureRecipe::Direction::Radial;
            ReadStops(src, in.stops, r.stops);
        }
        out.push_back(std::move(r));
    }
    return out;
}

std::vector<unsigned char> TextureGenerator::Render(const TextureRecipe& r)
{
    std::vector<unsigned char> px(static_cast<size_t>(r.width) * static_cast<size_t>(r.height) * 4);
    for (int y = 0; y < r.height; ++y) {
        for (int x = 0; x < r.width; ++x) {
            unsigned char* p = &px[(static_cast<size_t>(y) * static_cast<size_t>(r.width) + static_cast<size_t>(x)) * 4];
            if (r.kind == TextureRecipe::Kind::ValueNoise) {
                const double n = ValueNoise(r, static_cast<double>(x) / r.width, static_cast<double>(y) / r.height);
                if (!r.stops.empty()) {
                    StopColour(r.stops, n, p);
                    continue;
                }
                const auto g = static_cast<unsigned char>(std::clamp(std::lround(n * 255.0), 0L, 255L));
                p[0] = p[1] = p[2] = g;
                p[3] = 255;
                continue;
            }
            // Pixel centres, so a two-pixel gradient still shows both ends.
            const double u = r.width > 1 ? static_cast<double>(x) / (r.width - 1) : 0.0;
            const double v = r.height > 1 ? static_cast<double>(y) / (r.height - 1) : 0.0;
            double t = 0;
            switch (r.direction) {
            case TextureRecipe::Direction::Vertical: t = v; break;
            case TextureRecipe::Direction::Horizontal: t = u; break;
            case TextureRecipe::Direction::Radial: t = std::min(1.0, 2 * std::hypot(u - 0.5, v - 0.5)); break;
            }
            StopColour(r.stops, t, p);
        }
    }
    return px;
}

bool TextureGenerator::WritePng(const std::string& path, const std::vector<unsigned char>& rgba, int width, int height, std::string& error)
{
    std::string png;
    const auto append = [](void* context, void* data, int size) { static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size)); };
    if (!stbi_write_png_to_func(append, &png, width, height, 4, rgba.data(), width * 4)) {
        error = "cannot encode " + path;
        return false;
    }
    return WriteFileAtomically(path, png, error);
}

} // namespace contentbuild

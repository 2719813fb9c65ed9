#include "engine/render/TextureLibrary.h"

#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"
#include "engine/data/Content.h"
#include "engine/render/Texture2D.h"

namespace engine {

namespace {

// Null entries remember names that failed.
std::map<std::string, std::unique_ptr<Texture2D>, std::less<>>& Cache()
{
    static std::map<std::string, std::unique_ptr<Texture2D>, std::less<>> cache;
    return cache;
}

uint32_t Hash(int x, int y, int seed)
{
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
                 static_cast<uint32_t>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

float Lattice(int x, int y, int period, int seed)
{
    x = ((x % period) + period) % period;
    y = ((y % period) + period) % period;
    return (Hash(x, y, seed) & 0xffffu) / 65535.0f;
}

float Smooth(float t) { return t * t * (3 - 2 * t); }

std::unique_ptr<Texture2D> MakeNoise(int size, int seed)
{
    auto t = std::make_unique<Texture2D>(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float sum = 0, amp = 0.5f, norm = 0;
            for (int o = 0, cells = 4; o < 4; ++o, cells *= 2, amp *= 0.5f) {
                const float fx = static_cast<float>(x) * cells / size, fy = static_cast<float>(y) * cells / size;
                const int ix = static_cast<int>(std::floor(fx)), iy = static_cast<int>(std::floor(fy));
                const float tx = Smooth(fx - ix), ty = Smooth(fy - iy);
                const float a = Lattice(ix, iy, cells, seed + o), b = Lattice(ix + 1, iy, cells, seed + o);
                const float c = Lattice(ix, iy + 1, cells, seed + o), d = Lattice(ix + 1, iy + 1, cells, seed + o);
                sum += amp * ((a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty);
                norm += amp;
            }
            const float v = sum / norm;
            t->SetPixel(x, y, Color{v, v, v, 1});
        }
    t->name = "noise";
    return t;
}

std::unique_ptr<Texture2D> MakeBuiltin(std::string_view name)
{
    if (name == "noise") {
        // Surfaces tile it many times over: mipmaps keep it from glittering in the distance.
        auto t = MakeNoise(128, 7);
        t->filterMode = FilterMode::Trilinear;
        return t;
    }
    if (name == "checker" || name == "grid") {
        const int n = 64;
        auto t = std::make_unique<Texture2D>(n, n);
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                float v;
                if (name == "checker") v = ((x / 8 + y / 8) % 2) ? 0.85f : 0.55f;
                else v = (x % 32 == 0 || y % 32 == 0) ? 0.68f : ((x % 8 == 0 || y % 8 == 0) ? 0.8f : 0.9f);
                t->SetPixel(x, y, Color{v, v, v, 1});
            }
        t->filterMode = FilterMode::Trilinear;
        t->name = std::string(name);
        return t;
    }
    if (name == "particle") {
        const int n = 64;
        auto t = std::make_unique<Texture2D>(n, n);
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                const float dx = (x + 0.5f) / n * 2 - 1, dy = (y + 0.5f) / n * 2 - 1;
                const float r = std::sqrt(dx * dx + dy * dy);
                const float a = r >= 1 ? 0.0f : std::pow(1 - r, 1.6f);
                t->SetPixel(x, y, Color{1, 1, 1, a});
            }
        t->wrapMode = TextureWrapMode::Clamp;
        t->name = "particle";
        return t;
    }
    return nullptr;
}

} // namespace

Texture2D* TextureLibrary::Get(std::string_view name, std::string_view context)
{
    if (name.empty() || name == "white") return Texture2D::whiteTexture();
    if (name == "black") return Texture2D::blackTexture();
    if (name == "gray" || name == "grey") return Texture2D::grayTexture();
    auto& cache = Cache();
    if (auto it = cache.find(name); it != cache.end()) return it->second.get();

    std::unique_ptr<Texture2D> tex = MakeBuiltin(name);
    if (!tex) {
        auto fail = [&](const auto&... why) -> Texture2D* {
            Log::Error(context.empty() ? "" : std::string(context) + ": ", why...);
            cache.emplace(std::string(name), nullptr);
            return nullptr;
        };
        if (name.find('/') == std::string_view::npos)
            return fail("unknown texture \"", name, "\" (a built-in name or a content path such as textures/X.png)");
        std::string path, reason;
        if (!Content::Resolve(name, path, &reason)) return fail("texture \"", name, "\": ", reason);
        std::error_code ec;
        if (!std::filesystem::is_regular_file(path, ec))
            return fail("texture \"", name, "\": no such file in the content folder");
        tex = Texture2D::LoadFromFile(path, &reason);
        if (!tex) return fail("texture \"", name, "\": ", reason);
        tex->name = std::string(name);
        // Images end up smaller than their size (tiled over the ground, far away, an icon):
        // mipmaps keep them from glittering.
        tex->filterMode = FilterMode::Trilinear;
    }
    Texture2D* raw = tex.get();
    cache.emplace(std::string(name), std::move(tex));
    return raw;
}

Texture2D* TextureLibrary::ValueNoise(int size, int seed)
{
    const std::string key = "noise:" + std::to_string(size) + ":" + std::to_string(seed);
    auto& cache = Cache();
    if (auto it = cache.find(key); it != cache.end()) return it->second.get();
    auto t = MakeNoise(size < 4 ? 4 : size, seed);
    Texture2D* raw = t.get();
    cache.emplace(key, std::move(t));
    return raw;
}

void TextureLibrary::Clear() { Cache().clear(); }

ENGINE_PROCESS_STATE("TextureLibrary", Caches, &TextureLibrary::Clear)

} // namespace engine

#include "engine/render/RenderMemory.h"

#include <algorithm>

#include "engine/core/ProcessState.h"

namespace engine {

namespace {
struct Totals {
    std::array<std::atomic<int64_t>, RenderMemory::kKindCount> bytes{};
    std::array<std::atomic<int64_t>, RenderMemory::kKindCount> count{};
    std::atomic<int64_t> total{0};
    std::atomic<int64_t> peak{0};
};

// Textures may be decoded off the main thread while a scene is prepared, hence atomics; constant
// initialised and never destroyed, so a share released at exit still finds them.
constinit Totals g_totals;
Totals& T() { return g_totals; }

size_t Index(RenderMemory::Kind kind) { return static_cast<size_t>(kind); }
} // namespace

const char* RenderMemory::KindName(Kind kind)
{
    switch (kind) {
    case Kind::Textures: return "textures";
    case Kind::RenderTargets: return "render targets";
    case Kind::Buffers: return "buffers";
    case Kind::TexturePixels: return "texture pixels";
    }
    return "?";
}

int64_t RenderMemory::bytes(Kind kind) { return T().bytes[Index(kind)].load(std::memory_order_relaxed); }
int64_t RenderMemory::count(Kind kind) { return T().count[Index(kind)].load(std::memory_order_relaxed); }
int64_t RenderMemory::totalBytes() { return T().total.load(std::memory_order_relaxed); }
int64_t RenderMemory::peakTotalBytes() { return T().peak.load(std::memory_order_relaxed); }
void RenderMemory::ResetPeak() { T().peak.store(totalBytes(), std::memory_order_relaxed); }
ENGINE_PROCESS_STATE("RenderMemory", Caches, &RenderMemory::ResetPeak)

void RenderMemory::Share::Set(int64_t bytes)
{
    bytes = std::max<int64_t>(0, bytes);
    if (bytes == bytes_) return;
    Totals& t = T();
    const size_t i = Index(kind_);
    t.bytes[i].fetch_add(bytes - bytes_, std::memory_order_relaxed);
    if (bytes_ == 0) t.count[i].fetch_add(1, std::memory_order_relaxed);
    else if (bytes == 0) t.count[i].fetch_sub(1, std::memory_order_relaxed);
    const int64_t total = t.total.fetch_add(bytes - bytes_, std::memory_order_relaxed) + (bytes - bytes_);
    int64_t peak = t.peak.load(std::memory_order_relaxed);
    while (total > peak && !t.peak.compare_exchange_weak(peak, total, std::memory_order_relaxed)) {
    }
    bytes_ = bytes;
}

int64_t RenderMemory::TextureBytes(int width, int height, bool mipmaps)
{
    int64_t sum = 0;
    int64_t w = std::max(1, width), h = std::max(1, height);
    for (;;) {
        sum += w * h * 4;
        if (!mipmaps || (w == 1 && h == 1)) break;
        w = std::max<int64_t>(1, w / 2);
        h = std::max<int64_t>(1, h / 2);
    }
    return sum;
}

} // namespace engine

#pragma once
// What the renderer holds in memory, by kind: the storage it has asked GL for (a software
// driver keeps all of it in the process's own memory) and the texture pixels it keeps on the
// CPU. --stats reads it to say how much of the driver's share is the game's own data.

#include <array>
#include <atomic>
#include <cstdint>

namespace engine {

class RenderMemory {
public:
    enum class Kind : int32_t {
        Textures = 0,      // GL textures, mipmaps included
        RenderTargets = 1, // render textures' colour, depth and multisampled buffers
        Buffers = 2,       // vertex and index buffers
        TexturePixels = 3, // Texture2D's copy of its pixels on the CPU
    };
    static constexpr int kKindCount = 4;
    static const char* KindName(Kind kind);

    // Bytes and objects of a kind held now.
    static int64_t bytes(Kind kind);
    static int64_t count(Kind kind);
    // The most the four kinds held together at any one time since start-up (or the last reset).
    static int64_t peakTotalBytes();
    static int64_t totalBytes();
    // Puts the peak back to what is held now: live objects keep their share.
    static void ResetPeak();

    // One object's share of a kind: each GL object owner keeps one and sets it as its storage
    // changes, so the totals always equal what live objects hold.
    class Share {
    public:
        explicit Share(Kind kind) : kind_(kind) {}
        ~Share() { Set(0); }
        Share(const Share&) = delete;
        Share& operator=(const Share&) = delete;
        void Set(int64_t bytes);
        int64_t bytes() const { return bytes_; }

    private:
        Kind kind_;
        int64_t bytes_ = 0;
    };

    // Bytes of a GL texture of RGBA8 texels, with its mipmap chain when asked.
    static int64_t TextureBytes(int width, int height, bool mipmaps);
};

} // namespace engine

#pragma once
// Hashing shared across the engine and its tools.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace engine {

// Lets a map keyed by std::string be searched with a string_view, without building a string
// for every lookup (use with std::equal_to<>).
struct StringViewHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

// 64-bit FNV-1a: the same value on every machine and run, so it can name generated files.
class Fnv1a64 {
public:
    void Append(std::string_view bytes)
    {
        for (unsigned char c : bytes) AppendByte(c);
    }
    void AppendByte(unsigned char c)
    {
        h_ ^= c;
        h_ *= 0x100000001b3ULL;
    }
    std::uint64_t value() const { return h_; }
    // Sixteen lower-case hex digits.
    std::string Hex() const
    {
        static constexpr char kHex[] = "0123456789abcdef";
        std::string out(16, '0');
        std::uint64_t h = h_;
        for (int i = 15; i >= 0; --i, h >>= 4) out[static_cast<size_t>(i)] = kHex[h & 0xF];
        return out;
    }

private:
    std::uint64_t h_ = 0xcbf29ce484222325ULL;
};

} // namespace engine

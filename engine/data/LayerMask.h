#pragma once
// A set of layers as a 32-bit mask, and the layer-name table from the project settings.

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace engine {

struct LayerMask {
    int32_t value = 0;

    constexpr LayerMask() = default;
    constexpr LayerMask(int32_t mask) : value(mask) {}
    constexpr operator int32_t() const { return value; }

    // -1 when no layer has that name.
    static int NameToLayer(std::string_view name);
    // Empty for an unnamed or out-of-range layer.
    static std::string LayerToName(int layer);
    // Unknown names add nothing.
    static int32_t GetMask(std::initializer_list<std::string_view> names);
    static int32_t GetMask(std::span<const std::string> names);
};

} // namespace engine

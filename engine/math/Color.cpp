#include "engine/math/Color.h"

namespace engine {

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

bool Color::ParseHtmlString(std::string_view html, Color& color) {
    if (html.empty() || html[0] != '#') return false;
    const std::string_view hex = html.substr(1);
    const std::size_t n = hex.size();
    if (n != 3 && n != 4 && n != 6 && n != 8) return false;

    const bool shortForm = n <= 4;
    const std::size_t channels = shortForm ? n : n / 2;
    float values[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    for (std::size_t i = 0; i < channels; ++i) {
        int byte = 0;
        if (shortForm) {
            // "#F80" means "#FF8800": each digit is repeated.
            const int d = HexDigit(hex[i]);
            if (d < 0) return false;
            byte = d * 17;
        } else {
            const int hi = HexDigit(hex[2 * i]);
            const int lo = HexDigit(hex[2 * i + 1]);
            if (hi < 0 || lo < 0) return false;
            byte = hi * 16 + lo;
        }
        values[i] = static_cast<float>(byte) / 255.0f;
    }
    color = {values[0], values[1], values[2], values[3]};
    return true;
}

}  // namespace engine

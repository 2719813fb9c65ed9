#include "engine/core/ConfinedPath.h"

#include <algorithm>
#include <filesystem>

namespace engine {

namespace fs = std::filesystem;

namespace {

std::string Reason(std::string_view what, std::string_view folder) { return std::string(what) + std::string(folder); }

// Absolute, with every existing part's links followed; empty when that cannot be done.
fs::path Real(std::string_view p)
{
    std::error_code ec;
    fs::path abs = fs::absolute(fs::path(std::string(p)), ec);
    if (ec) return {};
    fs::path real = fs::weakly_canonical(abs, ec);
    if (ec) return {};
    if (real.has_relative_path() && real.filename().empty()) real = real.parent_path(); // "a/b/" is "a/b"
    return real;
}

} // namespace

bool ConfinedPath::Normalise(std::string_view relative, std::string& out, std::string& reason, std::string_view folder)
{
    if (relative.empty()) return reason = "empty path", false;
    if (relative.front() == '/' || relative.find_first_of("\\:") != std::string_view::npos)
        return reason = Reason("path must be relative to the ", folder), false;
    if (std::any_of(relative.begin(), relative.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }))
        return reason = "path holds a control character", false;
    std::string result;
    result.reserve(relative.size());
    for (size_t start = 0; start <= relative.size();) {
        size_t end = relative.find('/', start);
        if (end == std::string_view::npos) end = relative.size();
        const std::string_view part = relative.substr(start, end - start);
        if (part == "..") return reason = Reason("path must not leave the ", folder), false;
        if (!part.empty() && part != ".") {
            if (!result.empty()) result += '/';
            result += part;
        }
        start = end + 1;
    }
    if (result.empty()) return reason = "empty path", false;
    out = std::move(result);
    return true;
}

bool ConfinedPath::Resolve(std::string_view root, std::string_view relative, std::string& out, std::string& reason,
                           std::string_view folder)
{
    std::string norm;
    if (!Normalise(relative, norm, reason, folder)) return false;
    std::string full(root);
    if (!full.empty() && full.back() != '/') full += '/';
    full += norm;
    // The parts are clean, but a symbolic link among them could still point anywhere.
    if (!Inside(root, full)) return reason = Reason("path must not leave the ", folder), false;
    out = std::move(full);
    return true;
}

bool ConfinedPath::Inside(std::string_view root, std::string_view path)
{
    const fs::path r = Real(root.empty() ? std::string_view(".") : root);
    const fs::path p = Real(path);
    if (r.empty() || p.empty()) return false;
    return std::mismatch(r.begin(), r.end(), p.begin(), p.end()).first == r.end();
}

} // namespace engine

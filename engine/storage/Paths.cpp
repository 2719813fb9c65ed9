#include "engine/storage/Paths.h"

#include <cstdlib>
#include <filesystem>

#include "engine/core/ConfinedPath.h"
#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"
#include "engine/data/Content.h"

namespace engine {

namespace {

const char* Get(const Paths::Environment& env, const char* name)
{
    const char* v = env ? env(name) : std::getenv(name);
    return v && *v ? v : nullptr;
}

std::string& UserFolder()
{
    static std::string folder;
    return folder;
}

} // namespace

std::string Paths::DefaultUserDataFolder(const Environment& env)
{
    namespace fs = std::filesystem;
    if (const char* xdg = Get(env, "XDG_DATA_HOME"); xdg && fs::path(xdg).is_absolute())
        return (fs::path(xdg) / "threshold").string();
    if (const char* home = Get(env, "HOME")) return (fs::path(home) / ".local" / "share" / "threshold").string();
    return "threshold-data";
}

const std::string& Paths::userDataFolder()
{
    std::string& folder = UserFolder();
    if (folder.empty()) folder = DefaultUserDataFolder();
    return folder;
}

void Paths::SetUserDataFolder(std::string folder) { UserFolder() = std::move(folder); }

// Back to the default folder, found again when next asked for.
ENGINE_PROCESS_STATE("Paths", Settings, [] { UserFolder().clear(); })

const std::string& Paths::assetFolder() { return Content::root(); }

std::string Paths::Join(std::string_view base, std::string_view relative)
{
    std::string out, reason;
    if (ConfinedPath::Resolve(base, relative, out, reason)) return out;
    Log::Error("path \"", Log::Printable(relative), "\" refused under \"", base, "\": ", reason);
    return std::string();
}

std::string Paths::FileUrl(std::string_view path)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path p{std::string(path)};
    if (!p.is_absolute()) {
        const fs::path abs = fs::absolute(p, ec);
        if (!ec) p = abs;
    }
    static const char* hex = "0123456789ABCDEF";
    std::string url = "file://";
    for (unsigned char c : p.lexically_normal().string()) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '/' || c == '-' || c == '_' || c == '.' || c == '~';
        if (plain) {
            url += static_cast<char>(c);
        } else {
            url += '%';
            url += hex[c >> 4];
            url += hex[c & 15];
        }
    }
    return url;
}

std::string Paths::AssetUrl(std::string_view relative)
{
    const std::string file = Join(assetFolder(), relative);
    return file.empty() ? std::string() : FileUrl(file);
}

} // namespace engine

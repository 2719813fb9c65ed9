#pragma once
// Where the game keeps its files: the per-user data folder (saves, logs, service data), the
// read-only asset folder, and safe joins and file URLs over both.

#include <functional>
#include <string>
#include <string_view>

namespace engine {

class Paths {
public:
    // Reads an environment variable; null when unset. Tests pass their own.
    using Environment = std::function<const char*(const char*)>;

    // $XDG_DATA_HOME/threshold when XDG_DATA_HOME is absolute, else ~/.local/share/threshold,
    // else "threshold-data" next to where we run (a bare container with no home).
    static std::string DefaultUserDataFolder(const Environment& environment = nullptr);

    // The folder chosen for this run (--data-dir, or the default above until set).
    static const std::string& userDataFolder();
    static void SetUserDataFolder(std::string folder);

    // The read-only content folder the game ships with.
    static const std::string& assetFolder();

    // base + "/" + relative in its normal form. Empty (and one log line) when ConfinedPath
    // refuses it (empty, absolute, "..", a link out of `base`, ...), so names from data or the
    // network cannot leave `base`.
    static std::string Join(std::string_view base, std::string_view relative);

    // "file://" + the absolute path, percent-encoded where a URL needs it.
    static std::string FileUrl(std::string_view path);
    // The URL of a file in the asset folder; empty when Join refuses the name. Fetch it with
    // UrlRequestOptions::root set to the folder, so the link check is made again at fetch time.
    static std::string AssetUrl(std::string_view relative);
};

} // namespace engine

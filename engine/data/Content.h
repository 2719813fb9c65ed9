#pragma once
// The read-only content folder and the one place that turns a content path from data into a
// file path. Paths from data are untrusted: nothing may leave the folder.
//
// Content made by the build (voice lines, synthesised sounds, generated textures) lives in a
// second folder in the build tree, never in the source tree. Data names it with the reserved
// prefix "generated/": "generated/voice/0123456789abcdef.wav" is the file
// "<generated root>/voice/0123456789abcdef.wav". The prefix is explicit rather than a fallback
// lookup so an authored file can never shadow a generated one (or the other way round).
//
// Content that differs by edition lives in one folder per edition; data names the running
// edition's copy with the prefix "edition/": "edition/worlds/Desert.json" is
// "<root>/<edition folder>/worlds/Desert.json" (the game chooses the folder at start).

#include <string>
#include <string_view>

namespace engine {

class Content {
public:
    static const std::string& root();
    static void SetRoot(std::string dir);
    // The built-in folders again, and no edition chosen.
    static void Reset();

    // The generated-content folder: THRESHOLD_GENERATED_CONTENT_DIR at build time, replaced by
    // the environment variable of the same name when set, or by SetGeneratedRoot.
    static const std::string& generatedRoot();
    static void SetGeneratedRoot(std::string dir);

    // The prefix that sends a content path to the generated root.
    static constexpr std::string_view kGeneratedPrefix = "generated/";

    // The folder, relative to the root, that "edition/" paths resolve in; empty until chosen,
    // and such paths are then refused.
    static const std::string& editionFolder();
    static void SetEditionFolder(std::string relativeFolder);
    static constexpr std::string_view kEditionPrefix = "edition/";

    // "templates/./A.json" -> "templates/A.json": the one name of a content path, the key of
    // every cache. False with a reason when the path is empty, absolute, uses backslashes,
    // colons, control characters or "..". The rules are ConfinedPath's, worded for content.
    static bool Normalise(std::string_view relative, std::string& out, std::string& reason);

    // "scenes/Boot.json" -> "<root>/scenes/Boot.json", "generated/x.wav" -> "<generated>/x.wav".
    // False with a reason when Normalise refuses the path or it names something outside its
    // folder (a symbolic link out of it included).
    static bool Resolve(std::string_view relative, std::string& out, std::string* reason = nullptr);
    static bool ReadText(std::string_view relative, std::string& out, std::string* reason = nullptr);
};

} // namespace engine

#pragma once
// The read-only content folder and the one place that turns a content path from data into a
// file path. Paths from data are untrusted: nothing may leave the folder.

#include <string>
#include <string_view>

namespace engine {

class Content {
public:
    static const std::string& root();
    static void SetRoot(std::string dir);

    // "scenes/Boot.json" -> "<root>/scenes/Boot.json". False with a reason when the path is
    // empty, absolute, uses backslashes or "..", or names something outside the folder.
    static bool Resolve(std::string_view relative, std::string& out, std::string* reason = nullptr);
    static bool ReadText(std::string_view relative, std::string& out, std::string* reason = nullptr);
};

} // namespace engine

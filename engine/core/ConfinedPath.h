#pragma once
// The one set of rules that keeps a relative path from data, the network or a command line
// inside its folder (content, generated content, the user data folder). Every place that turns
// such a name into a file goes through here, so the rules cannot drift apart.
//
// A path is refused when it is empty (or only "." parts), absolute, holds a backslash, a colon
// (drive letters, URL schemes), a control character or a ".." part. "." and empty parts are
// dropped ("./a//b/" is "a/b"), so one file has one name. Resolving also follows symbolic links
// and refuses a path whose target lies outside the folder; a link that stays inside is fine.
// Spaces, "#", "%" and non-ASCII (UTF-8) names are ordinary names.

#include <string>
#include <string_view>

namespace engine {

class ConfinedPath {
public:
    // The normal form of `relative`; false with a reason naming `folder` ("content folder")
    // when a rule refuses it. Touches no file.
    static bool Normalise(std::string_view relative, std::string& out, std::string& reason,
                          std::string_view folder = "folder");

    // `root` + "/" + the normal form, once the symbolic-link check has passed. The file need
    // not exist; links among the parts that do exist are followed.
    static bool Resolve(std::string_view root, std::string_view relative, std::string& out, std::string& reason,
                        std::string_view folder = "folder");

    // True when `path` (absolute or relative to the working folder), with its symbolic links
    // followed, lies inside `root` (or is `root`). False too when either cannot be checked.
    static bool Inside(std::string_view root, std::string_view path);
};

} // namespace engine

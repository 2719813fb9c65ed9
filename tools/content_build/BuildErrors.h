#pragma once
// The content build's list of faults in authored files. Each one names the file, the object
// inside it and the field, in the words of the engine's data reader, so a bad recipe or
// dialogue line is found without a debugger.

#include <string>
#include <string_view>
#include <vector>

namespace contentbuild {

class BuildErrors {
public:
    // "<file>: <object> field \"<field>\": <message>"; object and field may be empty.
    void Add(std::string_view file, std::string_view object, std::string_view field, std::string_view message);
    void AddLine(std::string line) { lines_.push_back(std::move(line)); }
    // The errors logged since the log's error count was `errorCountBefore`: the engine's data
    // reader reports through the log, and the build lists every fault it met.
    void AddLoggedSince(int errorCountBefore);

    bool empty() const { return lines_.empty(); }
    const std::vector<std::string>& lines() const { return lines_; }
    bool Contains(std::string_view text) const;

private:
    std::vector<std::string> lines_;
};

// Adds the errors logged while it lives to `errors`: one per file read through the engine.
class LoggedErrors {
public:
    explicit LoggedErrors(BuildErrors& errors);
    ~LoggedErrors();
    LoggedErrors(const LoggedErrors&) = delete;
    LoggedErrors& operator=(const LoggedErrors&) = delete;

private:
    BuildErrors& errors_;
    int before_;
};

// 64-bit FNV-1a over a string, as hex: names the version of a recipe that made an output.
std::string HashHex(std::string_view bytes);

// The engine's atomic writer, with the build's wording of its faults: a killed build never leaves a
// truncated output under its final name.
bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string& error);
// Renames a finished temporary file to its final name; on failure the temporary is removed.
bool MoveIntoPlace(const std::string& tmp, const std::string& path, std::string& error);

// Every .json file below `root`/`sub`, as paths relative to `root` with '/', in name order.
std::vector<std::string> JsonFilesBelow(const std::string& root, const std::string& sub);

} // namespace contentbuild

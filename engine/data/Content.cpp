#include "engine/data/Content.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#ifndef THRESHOLD_DEFAULT_CONTENT_DIR
#define THRESHOLD_DEFAULT_CONTENT_DIR "content"
#endif
#ifndef THRESHOLD_GENERATED_CONTENT_DIR
#define THRESHOLD_GENERATED_CONTENT_DIR "generated-content"
#endif

namespace engine {

namespace {
std::string& Root()
{
    static std::string root = THRESHOLD_DEFAULT_CONTENT_DIR;
    return root;
}

std::string& GeneratedRoot()
{
    static std::string root = [] {
        const char* env = std::getenv("THRESHOLD_GENERATED_CONTENT_DIR");
        return std::string(env && *env ? env : THRESHOLD_GENERATED_CONTENT_DIR);
    }();
    return root;
}
std::string& EditionFolder()
{
    static std::string folder;
    return folder;
}
} // namespace

const std::string& Content::editionFolder() { return EditionFolder(); }
void Content::SetEditionFolder(std::string relativeFolder) { EditionFolder() = std::move(relativeFolder); }

const std::string& Content::root() { return Root(); }
void Content::SetRoot(std::string dir) { Root() = std::move(dir); }
const std::string& Content::generatedRoot() { return GeneratedRoot(); }
void Content::SetGeneratedRoot(std::string dir) { GeneratedRoot() = std::move(dir); }

bool Content::Resolve(std::string_view rel, std::string& out, std::string* reason)
{
    if (rel.substr(0, kGeneratedPrefix.size()) == kGeneratedPrefix)
        return ResolveIn(GeneratedRoot(), rel.substr(kGeneratedPrefix.size()), out, reason);
    if (rel.substr(0, kEditionPrefix.size()) == kEditionPrefix) {
        if (EditionFolder().empty()) {
            if (reason) *reason = "no edition is chosen for \"edition/\" paths";
            return false;
        }
        // The folder itself is checked like any path, so a bad one cannot leave the root.
        std::string folder;
        if (!ResolveIn(Root(), EditionFolder(), folder, reason)) return false;
        return ResolveIn(folder, rel.substr(kEditionPrefix.size()), out, reason);
    }
    return ResolveIn(Root(), rel, out, reason);
}

bool Content::ResolveIn(const std::string& folder, std::string_view rel, std::string& out, std::string* reason)
{
    auto fail = [&](const char* why) {
        if (reason) *reason = why;
        return false;
    };
    if (rel.empty()) return fail("empty path");
    if (rel.front() == '/' || rel.find('\\') != std::string_view::npos || rel.find(':') != std::string_view::npos)
        return fail("path must be relative to the content folder");
    size_t start = 0;
    while (start <= rel.size()) {
        size_t end = rel.find('/', start);
        if (end == std::string_view::npos) end = rel.size();
        const std::string_view part = rel.substr(start, end - start);
        if (part == "..") return fail("path must not leave the content folder");
        start = end + 1;
    }
    // Symbolic links could still point outside; compare canonical forms when the file exists.
    namespace fs = std::filesystem;
    const fs::path full = fs::path(folder) / fs::path(std::string(rel));
    std::error_code ec;
    const fs::path canonRoot = fs::weakly_canonical(fs::path(folder), ec);
    const fs::path canon = fs::weakly_canonical(full, ec);
    if (!ec) {
        const std::string r = canonRoot.string(), c = canon.string();
        if (c.compare(0, r.size(), r) != 0 || (c.size() > r.size() && c[r.size()] != '/'))
            return fail("path must not leave the content folder");
    }
    out = full.string();
    return true;
}

bool Content::ReadText(std::string_view rel, std::string& out, std::string* reason)
{
    std::string file;
    if (!Resolve(rel, file, reason)) return false;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        if (reason) *reason = "file not found";
        return false;
    }
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return true;
}

} // namespace engine

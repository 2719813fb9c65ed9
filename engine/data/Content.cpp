#include "engine/data/Content.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/core/ConfinedPath.h"
#include "engine/core/ProcessState.h"
#include "engine/data/FieldCodec.h"

#ifndef THRESHOLD_DEFAULT_CONTENT_DIR
#define THRESHOLD_DEFAULT_CONTENT_DIR "content"
#endif
#ifndef THRESHOLD_GENERATED_CONTENT_DIR
#define THRESHOLD_GENERATED_CONTENT_DIR "generated-content"
#endif

namespace engine {

namespace {
constexpr std::string_view kFolderName = "content folder";

std::string DefaultGeneratedRoot()
{
    const char* env = std::getenv("THRESHOLD_GENERATED_CONTENT_DIR");
    return std::string(env && *env ? env : THRESHOLD_GENERATED_CONTENT_DIR);
}

std::string& Root()
{
    static std::string root = THRESHOLD_DEFAULT_CONTENT_DIR;
    return root;
}

std::string& GeneratedRoot()
{
    static std::string root = DefaultGeneratedRoot();
    return root;
}
std::string& EditionFolder()
{
    static std::string folder;
    return folder;
}
} // namespace

void Content::Reset()
{
    Root() = THRESHOLD_DEFAULT_CONTENT_DIR;
    GeneratedRoot() = DefaultGeneratedRoot();
    EditionFolder().clear();
}
ENGINE_PROCESS_STATE("Content", Settings, &Content::Reset)

const std::string& Content::editionFolder() { return EditionFolder(); }
void Content::SetEditionFolder(std::string relativeFolder) { EditionFolder() = std::move(relativeFolder); }

const std::string& Content::root() { return Root(); }
void Content::SetRoot(std::string dir) { Root() = std::move(dir); }
const std::string& Content::generatedRoot() { return GeneratedRoot(); }
void Content::SetGeneratedRoot(std::string dir) { GeneratedRoot() = std::move(dir); }

bool Content::Normalise(std::string_view rel, std::string& out, std::string& reason)
{
    return ConfinedPath::Normalise(rel, out, reason, kFolderName);
}

bool Content::Resolve(std::string_view rel, std::string& out, std::string* reason)
{
    std::string why;
    bool ok = false;
    // A prefix is the path's first part as written; what follows it obeys the rules on its own,
    // so "generated//etc/passwd" is refused rather than read as "generated/etc/passwd".
    if (rel.starts_with(kGeneratedPrefix)) {
        ok = ConfinedPath::Resolve(GeneratedRoot(), rel.substr(kGeneratedPrefix.size()), out, why, kFolderName);
    } else if (rel.starts_with(kEditionPrefix)) {
        // The folder itself is checked like any path, so a bad one cannot leave the root.
        std::string folder;
        if (EditionFolder().empty()) why = "no edition is chosen for \"edition/\" paths";
        else
            ok = ConfinedPath::Resolve(Root(), EditionFolder(), folder, why, kFolderName) &&
                 ConfinedPath::Resolve(folder, rel.substr(kEditionPrefix.size()), out, why, kFolderName);
    } else {
        ok = ConfinedPath::Resolve(Root(), rel, out, why, kFolderName);
    }
    if (!ok && reason) *reason = std::move(why);
    return ok;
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

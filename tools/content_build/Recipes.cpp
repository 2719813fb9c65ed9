#include "tools/content_build/Recipes.h"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace contentbuild {

bool ExpectRecipes(engine::DataFile& file, std::string_view member, std::string_view kind)
{
    if (!file.ExpectMembers({member})) return false;
    if (file.Has(member)) return true;
    file.Error(member, "missing (an object of " + std::string(kind) + " name -> recipe)");
    return false;
}

bool UsableName(const engine::RecordSource& source, std::string_view kind)
{
    const std::string& name = source.key();
    bool ok = !name.empty() && name.size() <= 64;
    for (char c : name) ok = ok && ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_');
    if (!ok) source.Error({}, "a " + std::string(kind) + " name is lower-case letters, digits and '_' (it names the file)");
    return ok;
}

void RejectFields(const engine::RecordSource& source, const std::string& at, std::initializer_list<std::string_view> fields,
                  std::string_view what)
{
    for (std::string_view f : fields)
        if (source.Given(at + std::string(f))) source.Error(at + std::string(f), "not a field of " + std::string(what));
}

std::string FingerprintOf(const engine::FieldCodec& codec, const void* value)
{
    nlohmann::json out;
    engine::WriteContext canonical(engine::WriteContext::Mode::Canonical);
    codec.Write(value, out, canonical);
    return out.dump();
}

bool ReadRecipeText(const std::string& path, const std::string& file, std::string& text, BuildErrors& errors)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        errors.Add(file, "", "", "cannot be read");
        return false;
    }
    std::ostringstream s;
    s << in.rdbuf();
    text = s.str();
    return true;
}

} // namespace contentbuild

#pragma once
// What the sound and texture recipe files share: a file is {"<member>": {"<name>": {recipe}}},
// each recipe a record read by the engine's data reader, and each name becomes an output file.

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "engine/data/DataFile.h"
#include "tools/content_build/BuildErrors.h"

namespace contentbuild {

// The file holds `member` and nothing else; otherwise reported, and false when it is unusable.
bool ExpectRecipes(engine::DataFile& file, std::string_view member, std::string_view kind);
// A name that cannot name a file (only lower-case letters, digits and '_' can) is a fault.
bool UsableName(const engine::RecordSource& source, std::string_view kind);

// The recipes under `member` of a recipe file, in file order; `kind` ("sound") names them in
// faults. A recipe whose name is unusable is left out.
template <class R>
std::vector<engine::DataEntry<R>> ReadRecipes(engine::DataFile& file, std::string_view member, std::string_view kind)
{
    std::vector<engine::DataEntry<R>> out;
    if (!ExpectRecipes(file, member, kind)) return out;
    for (engine::DataEntry<R>& r : file.ReadTable<R>(member, kind))
        if (UsableName(r.source, kind)) out.push_back(std::move(r));
    return out;
}

// Fields a recipe of another kind uses, given where this one has no use for them: reported
// as "not a field of <what>" (a typo or a leftover more often than not).
void RejectFields(const engine::RecordSource& source, const std::string& at, std::initializer_list<std::string_view> fields,
                  std::string_view what);

// Names what made an output: every field of the recipe, defaults included, so a change to a
// default remakes the outputs that relied on it.
std::string FingerprintOf(const engine::FieldCodec& codec, const void* value);
template <class R>
std::string Fingerprint(const R& recipe)
{
    return FingerprintOf(*engine::CodecFor<R>(), &recipe);
}

// A file's text for ParseFile; false (a fault) when it cannot be read.
bool ReadRecipeText(const std::string& path, const std::string& file, std::string& text, BuildErrors& errors);

} // namespace contentbuild

#pragma once
// Reads the fields of one object of a recipe file with range checks, recording a fault that
// names file, object and field instead of throwing, and rejecting fields nobody reads (a
// misspelt field would otherwise be silently ignored).

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/content_build/BuildErrors.h"

namespace contentbuild {

class RecipeFields {
public:
    RecipeFields(const nlohmann::json& object, std::string file, std::string objectName, BuildErrors& errors);

    // False (after one fault) when the value is not an object.
    bool IsObject() const { return isObject_; }

    double Number(const char* field, double fallback, double lo, double hi, bool required = false);
    int Integer(const char* field, int fallback, int lo, int hi, bool required = false);
    bool Bool(const char* field, bool fallback);
    // One of `choices`; the first choice is the default when the field is absent.
    std::string Choice(const char* field, std::initializer_list<const char*> choices);
    // "#RRGGBB" or "#RRGGBBAA" as 0..255 bytes.
    bool Color(const char* field, unsigned char rgba[4]);
    // The raw value of a field (nullptr when absent); marks the field as read.
    const nlohmann::json* Get(const char* field);

    // Faults for every field of the object that no reader asked for.
    void RejectUnknown();

    void Fault(std::string_view field, std::string_view message);
    const std::string& file() const { return file_; }
    const std::string& object() const { return objectName_; }
    BuildErrors& errors() { return errors_; }

private:
    const nlohmann::json& json_;
    std::string file_;
    std::string objectName_;
    BuildErrors& errors_;
    bool isObject_;
    std::vector<std::string> known_;
};

// Walks the named recipes under `listKey` of a recipe file ("sounds": {name: recipe}, ...).
// A name becomes an output file name, so only lower-case letters, digits and '_' pass; each
// recipe that passes reaches `read` with its fields, its name and its JSON text (which names
// its version). `kind` ("sound", "texture") words the faults.
void ForEachRecipe(const nlohmann::json& doc, const std::string& file, const char* listKey, const char* kind,
                   BuildErrors& errors, const std::function<void(RecipeFields&, const std::string& name, const nlohmann::json&)>& read);

} // namespace contentbuild

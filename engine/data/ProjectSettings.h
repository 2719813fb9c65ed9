#pragma once
// Project-wide tables from content/project.json: layer names and tags. Built-in defaults hold
// until Load is called, so tests and tools work without the file.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

class ProjectSettings {
public:
    static constexpr int kLayerCount = 32;

    // Reads {"layers": {"0": "Default", ...}, "tags": [...]}; other keys are kept for the
    // systems that read them (raw()). False (with a log line per problem) when unusable.
    static bool Load(const std::string& file);
    static void ResetToDefaults();

    static const std::array<std::string, kLayerCount>& layers();
    static const std::vector<std::string>& tags();
    static bool IsKnownTag(std::string_view tag);
    static const nlohmann::json& raw();
};

} // namespace engine

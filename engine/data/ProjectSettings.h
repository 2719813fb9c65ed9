#pragma once
// Project-wide tables from content/project.json: layer names, tags and the physics settings.
// Built-in defaults hold until Load is called, so tests and tools work without the file.

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/math/Vector3.h"

namespace engine {

// "physics": the world's gravity when the file sets one, and the layer pairs that never collide.
struct ProjectPhysics {
    bool hasGravity = false;
    Vector3 gravity = Vector3(0.0f, -9.81f, 0.0f);
    std::vector<std::pair<int, int>> ignoredLayerPairs;
};

class ProjectSettings {
public:
    static constexpr int kLayerCount = 32;

    // Reads {"layers": {"0": "Default", ...}, "tags": [...], "physics": {...}}. Unreadable or
    // not JSON: false and nothing changes. Otherwise each bad field is one line and keeps its
    // default, and the result is false when there was any.
    static bool Load(const std::string& file);
    static void ResetToDefaults();

    static const std::array<std::string, kLayerCount>& layers();
    static const std::vector<std::string>& tags();
    static bool IsKnownTag(std::string_view tag);
    static const ProjectPhysics& physics();

    // Called after every change of the tables (a load, a reset), so holders that copy a value
    // out of them (a layer's mask in a plain static) stay true without a getter. Installed once
    // at start-up, like any other wiring; a hook must not load the settings itself.
    using ChangedHook = void (*)();
    static void AddChangedHook(ChangedHook hook);
};

} // namespace engine

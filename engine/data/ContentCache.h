#pragma once
// The run-long caches behind SceneLoader and AssetDatabase: prepared templates and assets by
// path, and the asset objects made from them. One recursive mutex guards all of it, since a
// preparation on a loader thread can reach any of the caches.

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "engine/data/AssetDatabase.h"
#include "engine/data/PreparedScene.h"

namespace engine {

class ContentCache {
public:
    struct TemplateEntry {
        std::shared_ptr<const PreparedScene> plan;
        std::string reason; // why it cannot be used, when plan is null
        bool inProgress = false;
    };
    struct AssetEntry {
        std::shared_ptr<PreparedAsset> prepared; // the type is known before its fields are
        std::string reason;
        bool inProgress = false;
    };

    static std::recursive_mutex& Mutex();
    static std::unordered_map<std::string, TemplateEntry>& Templates();
    static std::unordered_map<std::string, AssetEntry>& Assets();
    static std::unordered_map<std::string, std::unique_ptr<ObjectTemplate>>& TemplateObjects();
    static std::unordered_map<std::string, std::unique_ptr<DataAsset>>& AssetObjects();
    static void Clear();
};

// Parses without exceptions; on failure `reason` says where ("line 3, column 7").
bool ParseJsonText(const std::string& text, nlohmann::json& out, std::string& reason);

} // namespace engine

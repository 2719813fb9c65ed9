#pragma once
// Remote configuration: a JSON document fetched through the URL loader (by default the copy
// of the shipped defaults in the user data folder), read by key once a fetch has completed.

#include <string>
#include <string_view>

#include "engine/core/Callbacks.h"

namespace engine {

struct RemoteConfigResponse {
    bool success = false;
    std::string error; // empty on success
    std::string url;
};

class RemoteConfig {
public:
    static constexpr const char* kFileName = "remote_config.json";
    // The shipped defaults, relative to the asset folder.
    static constexpr const char* kShippedDefault = "config/remote_config.json";

    // file:// to remote_config.json in the user data folder, copied there from the shipped
    // defaults first when absent.
    static std::string DefaultUrl();
    // Empty means DefaultUrl().
    static void SetUrl(std::string url);
    static std::string url();

    // Starts a fetch unless one is in flight. Completion (success or failure) raises
    // fetchCompleted from the frame. A failed fetch keeps the values fetched before.
    static void FetchConfigs();
    static bool isFetching();
    static Callbacks<const RemoteConfigResponse&>& fetchCompleted();

    static bool HasKey(std::string_view key);
    // The value as JSON text: objects, arrays, numbers and booleans serialised, a string value
    // as the string itself (documents often carry JSON inside strings). `defaultValue` when
    // the key is absent.
    static std::string GetJson(std::string_view key, std::string_view defaultValue = "{}");

    static void Tick();
    static void Shutdown();
};

} // namespace engine

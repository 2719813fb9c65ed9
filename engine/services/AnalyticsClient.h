#pragma once
// The analytics client: progression and design events appended as JSON lines to
// analytics.jsonl in the user data folder, and optionally uploaded (new lines only) to a
// configured URL through the URL loader.

#include <optional>
#include <string>
#include <string_view>

namespace engine {

class AnalyticsClient {
public:
    enum class ProgressionStatus { Start, Complete, Fail };

    static constexpr const char* kFileName = "analytics.jsonl";
    // Byte offset of the first line not yet uploaded, beside the events file.
    static constexpr const char* kUploadMarkFileName = "analytics.sent";

    // Opens (appends to) the events file in `folder` (the user data folder when empty).
    // False, with one log line, when it cannot be written; events are then dropped.
    static bool Initialize(const std::string& folder = {});
    static bool isInitialized();
    static std::string filePath();

    // Events before Initialize are dropped: the game only reports where analytics is on.
    static void ProgressionEvent(ProgressionStatus status, std::string_view part1, std::string_view part2);
    static void DesignEvent(std::string_view eventName, std::optional<float> value = std::nullopt);

    // POSTs lines not yet sent as application/x-ndjson to `url` (empty: no upload). A failed
    // upload is retried after `retrySeconds`.
    static void SetUploadUrl(std::string url, float retrySeconds = 30.0f);

    static void Tick();
    // True while an upload is on its way and not yet acknowledged.
    static bool uploadInFlight();
    static void Shutdown();
};

} // namespace engine

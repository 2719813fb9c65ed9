#include "engine/services/RemoteConfig.h"

#include <filesystem>
#include <memory>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/data/Content.h"
#include "engine/services/Services.h"
#include "engine/storage/AtomicWrite.h"
#include "engine/storage/Paths.h"
#include "engine/storage/UrlLoader.h"

namespace engine {

namespace {

// Remote documents are small; anything near this is not ours.
constexpr size_t kMaxDocumentBytes = 1024 * 1024;
// Reading a value back serialises it recursively, so a document may not nest deeper than this
// (a megabyte of brackets would overflow the stack).
constexpr int kMaxDepth = 64;
constexpr long kTimeoutMs = 15000;

struct State {
    std::string url;
    std::unique_ptr<UrlRequest> request;
    nlohmann::json values = nlohmann::json::object();
    Callbacks<const RemoteConfigResponse&> fetchCompleted;
};

State& S()
{
    static State s;
    return s;
}

// Puts the shipped defaults in the user data folder so a player (or a tester) can edit them.
void EnsureUserCopy(const std::string& file)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    if (fs::exists(file, ec)) return;
    std::string text, reason;
    if (!Content::ReadText(RemoteConfig::kShippedDefault, text, &reason)) {
        Log::Warning("remote configuration: shipped defaults \"", RemoteConfig::kShippedDefault, "\" unreadable (", reason, ")");
        return;
    }
    fs::create_directories(fs::path(file).parent_path(), ec);
    std::string why;
    if (!WriteFileAtomically(file, text, &why)) {
        if (why.empty()) Log::Warning("remote configuration: cannot write \"", file, "\"");
        else Log::Warning("remote configuration: cannot write \"", file, "\" (", why, ")");
    }
}

} // namespace

std::string RemoteConfig::DefaultUrl()
{
    const std::string file = Paths::Join(Paths::userDataFolder(), kFileName);
    EnsureUserCopy(file);
    return Paths::FileUrl(file);
}

void RemoteConfig::SetUrl(std::string url) { S().url = std::move(url); }
std::string RemoteConfig::url() { return S().url.empty() ? DefaultUrl() : S().url; }

void RemoteConfig::FetchConfigs()
{
    Services::Start();
    State& s = S();
    if (s.request) return;
    UrlRequestOptions options;
    options.maxBytes = kMaxDocumentBytes;
    options.timeoutMs = kTimeoutMs;
    s.request = UrlLoader::Get(url(), options);
}

bool RemoteConfig::isFetching() { return S().request != nullptr; }

Callbacks<const RemoteConfigResponse&>& RemoteConfig::fetchCompleted() { return S().fetchCompleted; }

bool RemoteConfig::HasKey(std::string_view key) { return S().values.contains(key); }

std::string RemoteConfig::GetJson(std::string_view key, std::string_view defaultValue)
{
    const nlohmann::json& values = S().values;
    auto it = values.find(key);
    if (it == values.end()) return std::string(defaultValue);
    if (it->is_string()) return it->get<std::string>();
    return it->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void RemoteConfig::Tick()
{
    State& s = S();
    if (!s.request || !s.request->isDone()) return;
    const std::unique_ptr<UrlRequest> request = std::move(s.request);
    RemoteConfigResponse response;
    response.url = request->url();
    if (!request->error().empty()) {
        response.error = request->error();
    } else {
        // The parse itself keeps its nesting on the heap; the callback stops a deep document
        // from being built at all.
        bool tooDeep = false;
        const auto depthLimit = [&](int depth, nlohmann::json::parse_event_t event, nlohmann::json&) {
            if ((event == nlohmann::json::parse_event_t::object_start || event == nlohmann::json::parse_event_t::array_start) &&
                depth >= kMaxDepth)
                tooDeep = true;
            return !tooDeep;
        };
        nlohmann::json parsed = nlohmann::json::parse(request->text(), depthLimit, false);
        if (tooDeep) response.error = "nested deeper than " + std::to_string(kMaxDepth) + " levels";
        else if (parsed.is_discarded()) response.error = "not valid JSON";
        else if (!parsed.is_object()) response.error = "not a JSON object";
        else s.values = std::move(parsed);
    }
    response.success = response.error.empty();
    if (!response.success)
        Log::Warning("remote configuration fetch from \"", response.url, "\" failed: ", response.error,
                     "; keeping the values fetched before");
    s.fetchCompleted.Invoke(response);
}

void RemoteConfig::Shutdown()
{
    State& s = S();
    s.request.reset();
    s.values = nlohmann::json::object();
    s.url.clear();
    s.fetchCompleted.Clear();
}

} // namespace engine

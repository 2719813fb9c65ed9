#include "engine/services/AnalyticsClient.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/services/Services.h"
#include "engine/storage/AtomicWrite.h"
#include "engine/storage/Paths.h"
#include "engine/storage/UrlLoader.h"

namespace engine {

namespace {

// One upload carries at most this much, cut at a line end.
constexpr size_t kMaxUploadBytes = 256 * 1024;

struct State {
    std::FILE* file = nullptr;
    std::string path;
    std::string markPath;
    std::string uploadUrl;
    std::chrono::steady_clock::duration retry = std::chrono::seconds(30);
    std::chrono::steady_clock::time_point nextAttempt{};
    std::unique_ptr<UrlRequest> upload;
    long long sent = 0;      // bytes of the file already uploaded
    long long inFlight = 0;  // bytes the current upload carries
    // False once a look at the file found nothing to send, until the next event: an idle
    // frame then does not open the file.
    bool mayHaveUnsent = true;
    bool uploadFailing = false;
    bool writeFailing = false;
};

State& S()
{
    static State s;
    return s;
}

const char* StatusName(AnalyticsClient::ProgressionStatus status)
{
    switch (status) {
    case AnalyticsClient::ProgressionStatus::Start: return "Start";
    case AnalyticsClient::ProgressionStatus::Complete: return "Complete";
    case AnalyticsClient::ProgressionStatus::Fail: return "Fail";
    }
    return "Start";
}

std::string Timestamp()
{
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[40];
    const size_t n = std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
    const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::snprintf(buf + n, sizeof buf - n, ".%03dZ", static_cast<int>(ms));
    return buf;
}

void Append(nlohmann::json event)
{
    State& s = S();
    if (!s.file) return;
    event["time"] = Timestamp();
    std::string line = event.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    line += '\n';
    const bool ok = std::fwrite(line.data(), 1, line.size(), s.file) == line.size() && std::fflush(s.file) == 0;
    if (!ok && !s.writeFailing) Log::Error("analytics: cannot append to \"", s.path, "\"; events are being lost");
    s.writeFailing = !ok;
    s.mayHaveUnsent = true;
}

long long ReadMark(const std::string& path)
{
    std::ifstream in(path);
    long long v = 0;
    if (in >> v && v >= 0) return v;
    return 0;
}

void StartUpload(State& s)
{
    s.mayHaveUnsent = false;
    std::ifstream in(s.path, std::ios::binary);
    if (!in) return;
    in.seekg(0, std::ios::end);
    const long long size = in.tellg();
    if (size < s.sent) s.sent = 0; // the file was replaced: start over
    if (size <= s.sent) return;
    in.seekg(s.sent);
    std::string chunk(static_cast<size_t>(std::min<long long>(size - s.sent, kMaxUploadBytes)), '\0');
    in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    chunk.resize(static_cast<size_t>(in.gcount()));
    const size_t lastLine = chunk.rfind('\n');
    if (lastLine == std::string::npos) return; // a line still being written, or one over the cap
    chunk.resize(lastLine + 1);
    s.inFlight = static_cast<long long>(chunk.size());
    s.upload = UrlLoader::Post(s.uploadUrl, std::move(chunk), "application/x-ndjson");
    s.mayHaveUnsent = true; // a retry after a failure, or the lines past this upload's cap
}

} // namespace

bool AnalyticsClient::Initialize(const std::string& folder)
{
    Shutdown();
    Services::Start();
    State& s = S();
    namespace fs = std::filesystem;
    const std::string dir = folder.empty() ? Paths::userDataFolder() : folder;
    std::error_code ec;
    fs::create_directories(dir, ec);
    s.path = Paths::Join(dir, kFileName);
    s.markPath = Paths::Join(dir, kUploadMarkFileName);
    s.file = std::fopen(s.path.c_str(), "ab");
    if (!s.file) {
        Log::Error("analytics: cannot open \"", s.path, "\" for writing; events are dropped this run");
        return false;
    }
    s.sent = ReadMark(s.markPath);
    return true;
}

bool AnalyticsClient::isInitialized() { return S().file != nullptr; }
std::string AnalyticsClient::filePath() { return S().file ? S().path : std::string(); }

void AnalyticsClient::ProgressionEvent(ProgressionStatus status, std::string_view part1, std::string_view part2)
{
    Append({{"type", "progression"}, {"status", StatusName(status)}, {"part1", part1},
            {"part2", part2}});
}

void AnalyticsClient::DesignEvent(std::string_view eventName, std::optional<float> value)
{
    nlohmann::json event = {{"type", "design"}, {"event", eventName}};
    if (value) event["value"] = *value;
    Append(std::move(event));
}

void AnalyticsClient::SetUploadUrl(std::string url, float retrySeconds)
{
    State& s = S();
    s.uploadUrl = std::move(url);
    s.retry = std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<float>(retrySeconds));
    s.nextAttempt = {};
}

bool AnalyticsClient::uploadInFlight() { return S().upload != nullptr; }

namespace {

// Books a finished upload: sent lines are marked so no later run sends them again.
void FinishUpload(State& s, std::chrono::steady_clock::time_point now)
{
    const std::string error = s.upload->error();
    s.upload.reset();
    if (error.empty()) {
        s.sent += s.inFlight;
        WriteFileAtomically(s.markPath, std::to_string(s.sent) + '\n');
        if (s.uploadFailing) Log::Info("analytics: upload works again");
        s.uploadFailing = false;
    } else {
        if (!s.uploadFailing) Log::Warning("analytics: upload failed (", error, "); retrying later");
        s.uploadFailing = true;
        s.nextAttempt = now + s.retry;
    }
    s.inFlight = 0;
}

} // namespace

void AnalyticsClient::Tick()
{
    State& s = S();
    const auto now = std::chrono::steady_clock::now();
    if (s.upload) {
        if (s.upload->isDone()) FinishUpload(s, now);
        return;
    }
    if (!s.file || s.uploadUrl.empty() || !s.mayHaveUnsent || now < s.nextAttempt) return;
    StartUpload(s);
}

void AnalyticsClient::Shutdown()
{
    State& s = S();
    // An upload the server has answered is booked even if no frame saw it finish; one still
    // on its way is abandoned and its lines go again next run (sent twice beats never sent).
    if (s.upload && s.upload->isDone()) FinishUpload(s, std::chrono::steady_clock::now());
    if (s.file) std::fclose(s.file);
    s = State{};
}

} // namespace engine

#include "engine/storage/UrlLoader.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <mutex>
#include <thread>

#include "engine/core/ConfinedPath.h"
#include "engine/core/ProcessState.h"

namespace engine {

struct UrlRequest::Shared {
    std::string url;
    UrlRequestOptions options;
    std::atomic<bool> done{false};
    std::atomic<bool> abandoned{false};
    // Written by the worker before `done` is released; read-only afterwards.
    std::string error;
    long responseCode = 0;
    std::string body;

    void Finish(std::string why, long code = 0)
    {
        error = std::move(why);
        responseCode = code;
        done.store(true, std::memory_order_release);
    }
};

namespace {

using Shared = UrlRequest::Shared;

// One transfer as the worker sees it.
struct Transfer {
    std::shared_ptr<Shared> shared;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::string received;
    bool overLimit = false;
    char errorBuffer[CURL_ERROR_SIZE] = {};
};

// False when `url` is a file:// URL (as curl itself reads it) naming something outside `root`,
// or anything curl cannot parse; other schemes pass. curl refuses file URLs on other hosts.
bool AllowedUnder(const std::string& root, const std::string& url)
{
    CURLU* u = curl_url();
    char* scheme = nullptr;
    char* path = nullptr;
    bool allowed = false;
    if (u && curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
        curl_url_get(u, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK) {
        allowed = std::string_view(scheme) != "file" ||
                  (curl_url_get(u, CURLUPART_PATH, &path, CURLU_URLDECODE) == CURLUE_OK && ConfinedPath::Inside(root, path));
    }
    curl_free(scheme);
    curl_free(path);
    curl_url_cleanup(u);
    return allowed;
}

size_t OnData(char* data, size_t size, size_t count, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    if (t->shared->abandoned.load(std::memory_order_relaxed)) return 0;
    if (t->received.size() + n > t->shared->options.maxBytes) {
        t->overLimit = true;
        return 0; // aborts the transfer
    }
    t->received.append(data, n);
    return n;
}

class Worker {
public:
    ~Worker() { Stop(); }

    void Submit(std::shared_ptr<Shared> shared)
    {
        std::lock_guard lock(mutex_);
        if (!thread_.joinable()) {
            curl_global_init(CURL_GLOBAL_DEFAULT);
            multi_ = curl_multi_init();
            stop_ = false;
            thread_ = std::thread([this] { Run(); });
        }
        incoming_.push_back(std::move(shared));
        curl_multi_wakeup(multi_);
    }

    void Wake()
    {
        std::lock_guard lock(mutex_);
        if (multi_) curl_multi_wakeup(multi_);
    }

    void Stop()
    {
        {
            std::lock_guard lock(mutex_);
            if (!thread_.joinable()) return;
            stop_ = true;
            curl_multi_wakeup(multi_);
        }
        thread_.join();
        std::lock_guard lock(mutex_);
        for (auto& s : incoming_) s->Finish("the loader was shut down");
        incoming_.clear();
        curl_multi_cleanup(multi_);
        multi_ = nullptr;
    }

private:
    void Run()
    {
        std::vector<std::unique_ptr<Transfer>> active;
        for (;;) {
            std::deque<std::shared_ptr<Shared>> fresh;
            {
                std::lock_guard lock(mutex_);
                if (stop_) break;
                fresh.swap(incoming_);
            }
            for (auto& s : fresh) {
                if (auto t = Begin(std::move(s))) active.push_back(std::move(t));
            }
            // Abandoned requests are dropped without waiting for their server.
            std::erase_if(active, [this](std::unique_ptr<Transfer>& t) {
                if (!t->shared->abandoned.load(std::memory_order_relaxed)) return false;
                End(*t);
                return true;
            });

            int running = 0;
            curl_multi_perform(multi_, &running);
            int queued = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi_, &queued)) {
                if (msg->msg != CURLMSG_DONE) continue;
                auto it = std::find_if(active.begin(), active.end(),
                                       [&](const std::unique_ptr<Transfer>& t) { return t->easy == msg->easy_handle; });
                if (it == active.end()) continue;
                Complete(**it, msg->data.result);
                End(**it);
                active.erase(it);
            }
            curl_multi_poll(multi_, nullptr, 0, 200, nullptr);
        }
        for (auto& t : active) {
            t->shared->Finish("the loader was shut down");
            End(*t);
        }
    }

    std::unique_ptr<Transfer> Begin(std::shared_ptr<Shared> shared)
    {
        auto t = std::make_unique<Transfer>();
        t->shared = std::move(shared);
        t->easy = curl_easy_init();
        if (!t->easy) {
            t->shared->Finish("could not start a transfer");
            return nullptr;
        }
        const UrlRequestOptions& o = t->shared->options;
        if (!o.root.empty() && !AllowedUnder(o.root, t->shared->url)) {
            t->shared->Finish("the file is outside \"" + o.root + "\"");
            End(*t);
            return nullptr;
        }
        CURL* e = t->easy;
        curl_easy_setopt(e, CURLOPT_URL, t->shared->url.c_str());
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "file,http,https");
        curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, o.timeoutMs > 0 ? o.timeoutMs : 1L);
        curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, o.timeoutMs > 0 ? o.timeoutMs : 1L);
        curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(o.maxBytes));
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &OnData);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorBuffer);
        curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
        curl_easy_setopt(e, CURLOPT_USERAGENT, "threshold");
        if (o.method == "POST") {
            curl_easy_setopt(e, CURLOPT_POST, 1L);
            curl_easy_setopt(e, CURLOPT_POSTFIELDS, o.body.data());
            curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(o.body.size()));
            if (!o.contentType.empty()) t->headers = curl_slist_append(t->headers, ("Content-Type: " + o.contentType).c_str());
            t->headers = curl_slist_append(t->headers, "Expect:");
            curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);
        } else if (o.method != "GET") {
            t->shared->Finish("unsupported method \"" + o.method + "\"");
            End(*t);
            return nullptr;
        }
        if (curl_multi_add_handle(multi_, e) != CURLM_OK) {
            t->shared->Finish("could not start a transfer");
            End(*t);
            return nullptr;
        }
        return t;
    }

    void Complete(Transfer& t, CURLcode result)
    {
        long code = 0;
        curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &code);
        const UrlRequestOptions& o = t.shared->options;
        std::string error;
        if (t.overLimit || result == CURLE_FILESIZE_EXCEEDED) {
            error = "response larger than the limit of " + std::to_string(o.maxBytes) + " bytes";
        } else if (result == CURLE_OPERATION_TIMEDOUT) {
            error = "timed out after " + std::to_string(o.timeoutMs) + " ms";
        } else if (result != CURLE_OK) {
            error = t.errorBuffer[0] ? t.errorBuffer : curl_easy_strerror(result);
        } else if (code >= 400) {
            error = "HTTP " + std::to_string(code);
        }
        if (t.overLimit) t.received.clear();
        t.shared->body = std::move(t.received);
        t.shared->Finish(std::move(error), code);
    }

    void End(Transfer& t)
    {
        if (t.easy) {
            curl_multi_remove_handle(multi_, t.easy);
            curl_easy_cleanup(t.easy);
            t.easy = nullptr;
        }
        curl_slist_free_all(t.headers);
        t.headers = nullptr;
    }

    std::mutex mutex_;
    std::thread thread_;
    CURLM* multi_ = nullptr;
    bool stop_ = false;
    std::deque<std::shared_ptr<Shared>> incoming_;
};

Worker& TheWorker()
{
    static Worker worker;
    return worker;
}

} // namespace

UrlRequest::UrlRequest(std::string url, std::shared_ptr<Shared> shared) : url_(std::move(url)), shared_(std::move(shared)) {}

UrlRequest::~UrlRequest()
{
    if (shared_->done.load(std::memory_order_acquire)) return;
    shared_->abandoned.store(true, std::memory_order_relaxed);
    TheWorker().Wake();
}

bool UrlRequest::isDone() const { return shared_->done.load(std::memory_order_acquire); }

const std::string& UrlRequest::error() const
{
    static const std::string pending;
    return isDone() ? shared_->error : pending;
}

long UrlRequest::responseCode() const { return isDone() ? shared_->responseCode : 0; }

const std::string& UrlRequest::text() const
{
    static const std::string pending;
    return isDone() ? shared_->body : pending;
}

std::span<const std::uint8_t> UrlRequest::bytes() const
{
    const std::string& body = text();
    return {reinterpret_cast<const std::uint8_t*>(body.data()), body.size()};
}

std::unique_ptr<UrlRequest> UrlLoader::Get(const std::string& url, UrlRequestOptions options)
{
    auto shared = std::make_shared<UrlRequest::Shared>();
    shared->url = url;
    shared->options = std::move(options);
    std::unique_ptr<UrlRequest> request(new UrlRequest(url, shared));
    TheWorker().Submit(std::move(shared));
    return request;
}

std::unique_ptr<UrlRequest> UrlLoader::Post(const std::string& url, std::string body, std::string contentType,
                                            UrlRequestOptions options)
{
    options.method = "POST";
    options.body = std::move(body);
    options.contentType = std::move(contentType);
    return Get(url, std::move(options));
}

void UrlLoader::Shutdown() { TheWorker().Stop(); }
ENGINE_PROCESS_STATE("UrlLoader", Systems, &UrlLoader::Shutdown)

} // namespace engine

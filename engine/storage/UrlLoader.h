#pragma once
// Fetches file:// and http(s):// URLs on a background thread so no frame ever waits on a disk
// or a network. A request is polled from the frame; dropping it abandons the transfer.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {

struct UrlRequestOptions {
    long timeoutMs = 10000;                  // the whole transfer, connection included
    size_t maxBytes = 16u * 1024u * 1024u;   // a larger response is aborted with an error
    std::string method = "GET";              // "GET" or "POST"
    std::string body;                        // sent with POST
    std::string contentType;                 // of the body
    // When set, a file:// URL must name something inside this folder once symbolic links are
    // followed (ConfinedPath's check, made as the transfer starts); other schemes ignore it.
    std::string root;
};

// One transfer. Results are valid once isDone() reads true and never change afterwards.
class UrlRequest {
public:
    ~UrlRequest();
    UrlRequest(const UrlRequest&) = delete;
    UrlRequest& operator=(const UrlRequest&) = delete;

    const std::string& url() const { return url_; }
    bool isDone() const;
    // Empty on success. Set for a failed transfer, a time-out, a response over the size
    // limit, and an HTTP status of 400 or more (the body is still in text()).
    const std::string& error() const;
    long responseCode() const; // HTTP status; 0 for file:// and failed connections
    const std::string& text() const;
    std::span<const std::uint8_t> bytes() const;

    struct Shared;

private:
    friend class UrlLoader;
    UrlRequest(std::string url, std::shared_ptr<Shared> shared);
    std::string url_;
    std::shared_ptr<Shared> shared_;
};

class UrlLoader {
public:
    // Starts a transfer at once. Only file, http and https URLs are fetched (redirects only
    // to http and https); anything else completes with an error.
    static std::unique_ptr<UrlRequest> Get(const std::string& url, UrlRequestOptions options = {});
    static std::unique_ptr<UrlRequest> Post(const std::string& url, std::string body, std::string contentType,
                                            UrlRequestOptions options = {});

    // Stops the worker, abandoning transfers in flight (they complete with an error). The
    // next request starts it again.
    static void Shutdown();
};

} // namespace engine

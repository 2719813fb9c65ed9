#pragma once
// Shared by the storage and services tests: the scratch folder, file helpers, and a loopback HTTP server (127.0.0.1, ephemeral port) with a few fixed routes.

#include <gtest/gtest.h>
#include <microhttpd.h>
#include <netinet/in.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/engine/TempDir.h"

namespace storagetest {

using TempDir = enginetest::TempDir;

inline void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Routes: /ok ("hello"), /missing (404 "nope"), /stall (answers only when the server stops
// or after 5 s), /big (2 MiB of 'x'), /collect (POST: keeps the body, answers "ok"),
// /down (503, also for POST).
class LoopbackServer {
public:
    LoopbackServer()
    {
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        daemon_ = MHD_start_daemon(MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_THREAD_PER_CONNECTION | MHD_USE_ERROR_LOG, 0,
                                   nullptr, nullptr, &LoopbackServer::Handle, this, MHD_OPTION_SOCK_ADDR, &addr,
                                   MHD_OPTION_NOTIFY_COMPLETED, &LoopbackServer::Completed, nullptr, MHD_OPTION_END);
        if (daemon_) port_ = MHD_get_daemon_info(daemon_, MHD_DAEMON_INFO_BIND_PORT)->port;
    }
    ~LoopbackServer()
    {
        stopping_ = true;
        if (daemon_) MHD_stop_daemon(daemon_);
    }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    bool running() const { return daemon_ != nullptr && port_ != 0; }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

    std::vector<std::string> Collected()
    {
        std::lock_guard lock(mutex_);
        return collected_;
    }

private:
    static MHD_Result Respond(MHD_Connection* connection, unsigned status, const std::string& body)
    {
        MHD_Response* response = MHD_create_response_from_buffer(body.size(), const_cast<char*>(body.data()), MHD_RESPMEM_MUST_COPY);
        const MHD_Result r = MHD_queue_response(connection, status, response);
        MHD_destroy_response(response);
        return r;
    }

    static void Completed(void*, MHD_Connection*, void** context, MHD_RequestTerminationCode)
    {
        delete static_cast<std::string*>(*context);
        *context = nullptr;
    }

    static MHD_Result Handle(void* self, MHD_Connection* connection, const char* url, const char* method, const char*,
                             const char* upload, size_t* uploadSize, void** context)
    {
        auto* server = static_cast<LoopbackServer*>(self);
        const std::string path = url;
        if (std::string(method) == "POST") {
            if (!*context) {
                *context = new std::string;
                return MHD_YES;
            }
            auto* body = static_cast<std::string*>(*context);
            if (*uploadSize) {
                body->append(upload, *uploadSize);
                *uploadSize = 0;
                return MHD_YES;
            }
            if (path == "/down") return Respond(connection, 503, "down");
            if (path != "/collect") return Respond(connection, 404, "nope");
            std::lock_guard lock(server->mutex_);
            server->collected_.push_back(*body);
            return Respond(connection, 200, "ok");
        }
        if (path == "/ok") return Respond(connection, 200, "hello");
        if (path == "/down") return Respond(connection, 503, "down");
        if (path == "/big") return Respond(connection, 200, std::string(2u << 20, 'x'));
        if (path == "/stall") {
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (!server->stopping_ && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            return Respond(connection, 200, "late");
        }
        return Respond(connection, 404, "nope");
    }

    MHD_Daemon* daemon_ = nullptr;
    uint16_t port_ = 0;
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    std::vector<std::string> collected_;
};

// Waits (without a frame) until `done` holds or `seconds` pass.
template <class F>
bool WaitFor(F&& done, double seconds = 10.0)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

} // namespace storagetest

#include <gtest/gtest.h>

#include <chrono>

#include "engine/storage/Paths.h"
#include "engine/storage/UrlLoader.h"
#include "tests/engine/storage/StorageTestSupport.h"

namespace {

using engine::UrlLoader;
using engine::UrlRequest;
using engine::UrlRequestOptions;
using storagetest::WaitFor;

class UrlLoaderTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.running()) << "the loopback server did not start"; }
    storagetest::LoopbackServer server;
    storagetest::TempDir dir;
};

TEST_F(UrlLoaderTest, ResultsOfHttpAndFileRequests)
{
    storagetest::WriteFile(dir / "build info.txt", "dev build 42\n");
    UrlRequestOptions small;
    small.maxBytes = 1u << 20;
    UrlRequestOptions hasty;
    hasty.timeoutMs = 300;

    struct Case {
        std::string url;
        UrlRequestOptions options;
        std::string error; // a part of the error; empty for success
        long code;
        std::string text;
    };
    const Case cases[] = {
        {server.Url("/ok"), {}, "", 200, "hello"},
        {server.Url("/missing"), {}, "HTTP 404", 404, "nope"},
        {server.Url("/down"), {}, "HTTP 503", 503, "down"},
        {server.Url("/stall"), hasty, "timed out after 300 ms", 0, ""},
        {server.Url("/big"), small, "larger than the limit of 1048576 bytes", 200, ""},
        {engine::Paths::FileUrl(dir / "build info.txt"), {}, "", 0, "dev build 42\n"},
        {engine::Paths::FileUrl(dir / "absent.txt"), {}, "ouldn't", 0, ""},
        {"ftp://127.0.0.1/file", {}, "ftp", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        const auto start = std::chrono::steady_clock::now();
        std::unique_ptr<UrlRequest> r = UrlLoader::Get(c.url, c.options);
        // The call never waits for the transfer: the stalling server is still sleeping.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
        ASSERT_TRUE(WaitFor([&] { return r->isDone(); }));
        if (c.error.empty()) EXPECT_EQ(r->error(), "");
        else EXPECT_NE(r->error().find(c.error), std::string::npos) << r->error();
        EXPECT_EQ(r->responseCode(), c.code);
        EXPECT_EQ(r->text(), c.text);
        EXPECT_EQ(std::string(r->bytes().begin(), r->bytes().end()), c.text);
    }
}

TEST_F(UrlLoaderTest, AnAbandonedRequestDoesNotHoldUpTheNextOne)
{
    for (int i = 0; i < 3; ++i) {
        auto stalled = UrlLoader::Get(server.Url("/stall"));
        stalled.reset(); // dropped in flight
    }
    const auto start = std::chrono::steady_clock::now();
    auto next = UrlLoader::Get(server.Url("/ok"));
    ASSERT_TRUE(WaitFor([&] { return next->isDone(); }, 3.0));
    EXPECT_EQ(next->text(), "hello");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

TEST_F(UrlLoaderTest, PostSendsItsBodyAndShutdownEndsTransfersInFlight)
{
    auto post = UrlLoader::Post(server.Url("/collect"), "{\"a\":1}\n", "application/x-ndjson");
    ASSERT_TRUE(WaitFor([&] { return post->isDone(); }));
    EXPECT_EQ(post->error(), "");
    EXPECT_EQ(server.Collected(), std::vector<std::string>{"{\"a\":1}\n"});

    auto stalled = UrlLoader::Get(server.Url("/stall"));
    UrlLoader::Shutdown();
    ASSERT_TRUE(stalled->isDone());
    EXPECT_NE(stalled->error().find("shut down"), std::string::npos);

    auto again = UrlLoader::Get(server.Url("/ok")); // the worker comes back on demand
    ASSERT_TRUE(WaitFor([&] { return again->isDone(); }));
    EXPECT_EQ(again->text(), "hello");
}

} // namespace

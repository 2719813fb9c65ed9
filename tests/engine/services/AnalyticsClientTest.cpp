#include <nlohmann/json.hpp>

#include "engine/services/AnalyticsClient.h"
#include "tests/engine/services/ServicesTestSupport.h"

namespace {

using engine::AnalyticsClient;
using Status = engine::AnalyticsClient::ProgressionStatus;

class AnalyticsClientTest : public servicestest::ServicesTest {
protected:
    std::vector<nlohmann::json> Events()
    {
        std::vector<nlohmann::json> events;
        for (const std::string& line : storagetest::Lines(storagetest::ReadFile(dir / AnalyticsClient::kFileName)))
            events.push_back(nlohmann::json::parse(line, nullptr, false));
        return events;
    }
};

TEST_F(AnalyticsClientTest, EachEventIsOneJsonLineWrittenAtOnce)
{
    AnalyticsClient::DesignEvent("before initialising"); // dropped
    ASSERT_TRUE(AnalyticsClient::Initialize());
    EXPECT_EQ(AnalyticsClient::filePath(), dir / AnalyticsClient::kFileName);
    AnalyticsClient::ProgressionEvent(Status::Start, "4_Desert", "0_DoorHandle");
    AnalyticsClient::ProgressionEvent(Status::Complete, "4_Desert", "0_DoorHandle");
    AnalyticsClient::ProgressionEvent(Status::Fail, "a", "b");
    AnalyticsClient::DesignEvent("SceneLoaded:Boot");
    AnalyticsClient::DesignEvent("menu \"quote\"\nnewline \xff", 2.5f);

    // Read while the client still holds the file open: every line is already there.
    const std::vector<nlohmann::json> events = Events();
    ASSERT_EQ(events.size(), 5u);
    struct Expected {
        const char* type;
        const char* status;
        const char* first;
        const char* second;
    };
    const Expected progression[] = {{"progression", "Start", "4_Desert", "0_DoorHandle"},
                                    {"progression", "Complete", "4_Desert", "0_DoorHandle"},
                                    {"progression", "Fail", "a", "b"}};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(events[i]["type"], progression[i].type);
        EXPECT_EQ(events[i]["status"], progression[i].status);
        EXPECT_EQ(events[i]["part1"], progression[i].first);
        EXPECT_EQ(events[i]["part2"], progression[i].second);
        EXPECT_TRUE(events[i]["time"].is_string());
    }
    EXPECT_EQ(events[3]["type"], "design");
    EXPECT_EQ(events[3]["event"], "SceneLoaded:Boot");
    EXPECT_FALSE(events[3].contains("value"));
    EXPECT_TRUE(events[4]["event"].get<std::string>().starts_with("menu \"quote\"\nnewline "));
    EXPECT_FLOAT_EQ(events[4]["value"].get<float>(), 2.5f);

    // A later run appends.
    AnalyticsClient::Shutdown();
    ASSERT_TRUE(AnalyticsClient::Initialize());
    AnalyticsClient::DesignEvent("SceneLoaded:MainMenu");
    EXPECT_EQ(Events().size(), 6u);
}

TEST_F(AnalyticsClientTest, NewLinesAreUploadedOnceAndFailuresAreRetried)
{
    storagetest::LoopbackServer server;
    ASSERT_TRUE(server.running());
    ASSERT_TRUE(AnalyticsClient::Initialize());
    AnalyticsClient::DesignEvent("first");
    AnalyticsClient::DesignEvent("second");

    // A refusing endpoint sends nothing on and keeps the lines for later.
    AnalyticsClient::SetUploadUrl(server.Url("/down"), 0.0f);
    ASSERT_TRUE(StepUntil([] { return engine::Log::Contains("analytics: upload failed (HTTP 503)"); }));

    AnalyticsClient::SetUploadUrl(server.Url("/collect"), 0.0f);
    ASSERT_TRUE(StepUntil([&] { return server.Collected().size() == 1; }));
    EXPECT_EQ(server.Collected()[0], storagetest::ReadFile(dir / AnalyticsClient::kFileName));

    AnalyticsClient::DesignEvent("third");
    ASSERT_TRUE(StepUntil([&] { return server.Collected().size() == 2; }));
    EXPECT_EQ(nlohmann::json::parse(server.Collected()[1])["event"], "third");
    // The server has the lines before the client has its answer; wait for that, as a run
    // that stops mid-upload sends the lines again.
    ASSERT_TRUE(StepUntil([] { return !AnalyticsClient::uploadInFlight(); }));

    // What was sent stays sent in the next run.
    AnalyticsClient::Shutdown();
    ASSERT_TRUE(AnalyticsClient::Initialize());
    AnalyticsClient::SetUploadUrl(server.Url("/collect"), 0.0f);
    AnalyticsClient::DesignEvent("fourth");
    ASSERT_TRUE(StepUntil([&] { return server.Collected().size() == 3; }));
    EXPECT_EQ(storagetest::Lines(server.Collected()[2]).size(), 1u);
    Step(10);
    EXPECT_EQ(server.Collected().size(), 3u);
}

TEST_F(AnalyticsClientTest, AnUnwritableFolderDropsEventsWithOneLogLine)
{
    storagetest::WriteFile(dir / "file", "x");
    EXPECT_FALSE(AnalyticsClient::Initialize(dir / "file/sub"));
    EXPECT_EQ(engine::Log::CountContaining("analytics: cannot open"), 1);
    AnalyticsClient::DesignEvent("lost");
    EXPECT_FALSE(AnalyticsClient::isInitialized());
}

} // namespace

#include <nlohmann/json.hpp>

#include "engine/services/RemoteConfig.h"
#include "engine/storage/UrlLoader.h"
#include "tests/engine/services/ServicesTestSupport.h"

namespace {

using engine::RemoteConfig;
using engine::RemoteConfigResponse;

class RemoteConfigTest : public servicestest::ServicesTest {
protected:
    // Fetches and returns what the completion reported.
    std::vector<RemoteConfigResponse> Fetch()
    {
        std::vector<RemoteConfigResponse> seen;
        const auto id = RemoteConfig::fetchCompleted().Add([&](const RemoteConfigResponse& r) { seen.push_back(r); });
        RemoteConfig::FetchConfigs();
        EXPECT_TRUE(RemoteConfig::isFetching());
        EXPECT_TRUE(StepUntil([&] { return !seen.empty(); }));
        Step(2);
        RemoteConfig::fetchCompleted().Remove(id);
        return seen;
    }
};

TEST_F(RemoteConfigTest, TheDefaultUrlReadsTheShippedNotificationsFromTheUserFolder)
{
    const std::string copy = dir / RemoteConfig::kFileName;
    EXPECT_EQ(RemoteConfig::url(), engine::Paths::FileUrl(copy));
    ASSERT_TRUE(std::filesystem::exists(copy)); // made from the shipped defaults

    const auto seen = Fetch();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].success) << seen[0].error;
    ASSERT_TRUE(RemoteConfig::HasKey("notifications"));

    // Shaped as the game reads it: {"infos":[{title, text, days, hours, minutes}, ...]}.
    const nlohmann::json notifications = nlohmann::json::parse(RemoteConfig::GetJson("notifications", "{}"), nullptr, false);
    ASSERT_TRUE(notifications.is_object());
    ASSERT_TRUE(notifications["infos"].is_array());
    ASSERT_FALSE(notifications["infos"].empty());
    for (const nlohmann::json& info : notifications["infos"]) {
        EXPECT_TRUE(info["title"].is_string() && info["text"].is_string()) << info;
        for (const char* field : {"days", "hours", "minutes"}) EXPECT_TRUE(info[field].is_number_integer()) << info;
    }
    EXPECT_EQ(RemoteConfig::GetJson("absent", "{\"d\":1}"), "{\"d\":1}");

    // The player's copy is theirs once made: an edit is what the next fetch reads.
    storagetest::WriteFile(copy, R"({"notifications": "{\"infos\":[]}", "n": 3})");
    EXPECT_TRUE(Fetch().at(0).success);
    EXPECT_EQ(RemoteConfig::GetJson("notifications"), "{\"infos\":[]}");
    EXPECT_EQ(RemoteConfig::GetJson("n"), "3");
}

TEST_F(RemoteConfigTest, ABadOrMissingDocumentIsAFailedFetchThatKeepsEarlierValues)
{
    storagetest::WriteFile(dir / "good.json", R"({"notifications": {"infos": []}})");
    RemoteConfig::SetUrl(engine::Paths::FileUrl(dir / "good.json"));
    ASSERT_TRUE(Fetch().at(0).success);

    struct Case {
        const char* name;
        std::string text; // written to bad.json unless empty (then the file is missing)
        const char* error;
    };
    // Nested deeper than any configuration needs: refused at the parse, before anything
    // could walk it recursively (the deepest of these is under the size limit).
    auto nested = [](int depth) { return "{\"a\": " + std::string(depth - 1, '[') + std::string(depth - 1, ']') + "}"; };
    const Case cases[] = {
        {"malformed", "{\"notifications\": {\"infos\": [", "not valid JSON"},
        {"not an object", "[1, 2, 3]", "not a JSON object"},
        {"missing", "", "ouldn't"},
        {"65 levels", nested(65), "nested deeper than 64 levels"},
        {"80000 levels", nested(80000), "nested deeper than 64 levels"},
        {"500000 levels", nested(500000), "nested deeper than 64 levels"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = dir / (std::string(c.name) + ".json");
        if (!c.text.empty()) storagetest::WriteFile(file, c.text);
        RemoteConfig::SetUrl(engine::Paths::FileUrl(file));
        engine::Log::ClearRecord();
        const auto seen = Fetch();
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_FALSE(seen[0].success);
        EXPECT_NE(seen[0].error.find(c.error), std::string::npos) << seen[0].error;
        EXPECT_EQ(engine::Log::CountContaining("remote configuration fetch from"), 1);
        EXPECT_EQ(RemoteConfig::GetJson("notifications"), "{\"infos\":[]}");
        EXPECT_FALSE(RemoteConfig::HasKey("a"));
    }

    // 64 levels are a document like any other.
    storagetest::WriteFile(dir / "deep.json", "{\"a\": " + std::string(63, '[') + std::string(63, ']') + "}");
    RemoteConfig::SetUrl(engine::Paths::FileUrl(dir / "deep.json"));
    ASSERT_TRUE(Fetch().at(0).success);
    EXPECT_EQ(RemoteConfig::GetJson("a"), std::string(63, '[') + std::string(63, ']'));
}

} // namespace

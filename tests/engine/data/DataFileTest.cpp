// The one reader of authored data files: records through the field codecs, entries named by
// place and name, defaults kept on a fault, what the file gave told apart from what it gave
// well, and keys that are C++ keywords.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/data/DataFile.h"

namespace enginetest {
namespace {

using engine::DataFile;
using engine::Log;

struct ProbeInner {
    double at = 0.5;
    std::string label;
};

struct ProbeEntry {
    std::string name;
    float volume = 1.0f;
    std::vector<int> counts;
    ProbeInner inner;
    std::vector<ProbeInner> stops;
};

struct ProbeKeywords {
    int32_t int_ = 3;
    std::string string;
};


ENGINE_RECORD(ProbeInner, at, label)
ENGINE_RECORD(ProbeEntry, name, volume, counts, inner, stops)
ENGINE_RECORD(ProbeKeywords, int_, string)

class DataFileTest : public ::testing::Test {
protected:
    void SetUp() override { Log::ClearRecord(); }

    // `text` parsed as "probe.json" with the top named "probe data".
    DataFile Parsed(const std::string& text)
    {
        DataFile file("probe data");
        EXPECT_TRUE(file.Parse("probe.json", text)) << text;
        return file;
    }
    static int Lines(const std::string& text) { return Log::CountContaining(text); }
};

TEST_F(DataFileTest, ListEntriesAreNamedByPlaceAndNameAndKeepDefaultsOnAFault)
{
    DataFile file = Parsed(R"({"entries": [
        {"name": "a", "volume": "loud", "counts": [1, "two", 3], "inner": {"at": 2, "labl": "x"}},
        7,
        {"volume": 0.25, "stops": [{"at": 0.1}, "x", {"label": "late"}]}]})");
    const auto entries = file.ReadList<ProbeEntry>("entries");
    ASSERT_EQ(entries.size(), 2u) << "the element that is not an object is left out";

    const ProbeEntry& a = entries[0].value;
    EXPECT_EQ(a.name, "a");
    EXPECT_FLOAT_EQ(a.volume, 1.0f) << "a bad field keeps its default";
    EXPECT_EQ(a.counts, (std::vector<int>{1, 3})) << "a bad element is left out of its list";
    EXPECT_DOUBLE_EQ(a.inner.at, 2.0);
    EXPECT_EQ(Lines("probe.json: entries[0] (\"a\") field \"volume\": expected a number, got the string \"loud\""), 1);
    EXPECT_EQ(Lines("probe.json: entries[0] (\"a\") field \"counts[1]\": expected a whole number"), 1);
    EXPECT_EQ(Lines("probe.json: entries[0] (\"a\") field \"inner.labl\": unknown field (ProbeInner has at, label)"), 1);
    EXPECT_EQ(Lines("probe.json: entries[1]: expected an object with the fields of ProbeEntry, got the number 7"), 1);
    EXPECT_EQ(entries[0].source.errorCount(), 3);

    const auto& second = entries[1];
    EXPECT_EQ(second.source.index(), 2u) << "the entry keeps its place in the file";
    EXPECT_EQ(second.source.where(), "entries[2]");
    EXPECT_FLOAT_EQ(second.value.volume, 0.25f);
    ASSERT_EQ(second.value.stops.size(), 2u);
    EXPECT_EQ(second.value.stops[1].label, "late");
    EXPECT_EQ(Lines("probe.json: entries[2] field \"stops[1]\": expected an object"), 1);
    EXPECT_EQ(Log::ErrorCount(), 5);
    EXPECT_EQ(file.errorCount(), 5);

    // Checks beyond the types speak the same words, counted with the file's own faults.
    second.source.Error("stops[0].at", "too early");
    EXPECT_EQ(Lines("probe.json: entries[2] field \"stops[0].at\": too early"), 1);
    EXPECT_EQ(file.errorCount(), 6);
    EXPECT_EQ(second.source.errorCount(), 2);
}

TEST_F(DataFileTest, GivenAndHasTellAMissingFieldFromABadOneSoEachIsReportedOnce)
{
    DataFile file = Parsed(R"({"entries": [{"name": 4, "inner": {"at": 0.2}, "stops": [{"label": "s"}]}]})");
    const auto entries = file.ReadList<ProbeEntry>("entries");
    ASSERT_EQ(entries.size(), 1u);
    const engine::RecordSource& s = entries[0].source;
    EXPECT_TRUE(s.Given("name"));
    EXPECT_FALSE(s.Has("name"));
    EXPECT_TRUE(s.Has("inner.at"));
    EXPECT_FALSE(s.Given("inner.label"));
    EXPECT_TRUE(s.Has("stops[0].label"));
    EXPECT_FALSE(s.Given("volume"));

    Log::ClearRecord();
    EXPECT_FALSE(s.Require("name")) << "given but bad: already reported";
    EXPECT_FALSE(s.Require("volume", "the entry is skipped"));
    EXPECT_FALSE(s.Require("stops[0].at"));
    EXPECT_TRUE(s.Require("inner.at"));
    EXPECT_EQ(Log::ErrorCount(), 2);
    EXPECT_EQ(Lines("probe.json: entries[0] field \"volume\": missing; the entry is skipped"), 1);
    EXPECT_EQ(Lines("probe.json: entries[0] field \"stops[0].at\": missing"), 1);

    DataFile empty = Parsed(R"({"entries": [{"name": ""}]})");
    EXPECT_FALSE(empty.ReadList<ProbeEntry>("entries")[0].source.RequireText("name", "", "skipped"));
    EXPECT_EQ(Lines("probe.json: entries[0] field \"name\": empty; skipped"), 1);
}

TEST_F(DataFileTest, RangesAndChoicesReportInOneFormAndFallBack)
{
    DataFile file = Parsed(R"({"entries": [{"name": "n"}]})");
    const engine::RecordSource source = file.ReadList<ProbeEntry>("entries")[0].source;
    float f = 3.0f;
    EXPECT_FALSE(source.CheckRange("volume", f, 0.0f, 1.0f, 0.5f));
    EXPECT_FLOAT_EQ(f, 0.5f);
    f = std::nanf("");
    EXPECT_FALSE(source.CheckRange("volume", f, 0.0f, 1.0f, 0.5f)) << "NaN is out of every range";
    int i = 9;
    EXPECT_TRUE(source.CheckRange("count", i, 1, 9, 1));
    i = 10;
    EXPECT_FALSE(source.CheckRange("count", i, 1, 9, 1));
    EXPECT_EQ(i, 1);
    std::string mode = "sideways";
    EXPECT_FALSE(source.CheckChoice("mode", mode, {"up", "down", "still"}, "still"));
    EXPECT_EQ(mode, "still");
    EXPECT_EQ(Lines("probe.json: entries[0] (\"n\") field \"volume\": expected a number from 0 to 1, got 3"), 1);
    EXPECT_EQ(Lines("probe.json: entries[0] (\"n\") field \"count\": expected a whole number from 1 to 9, got 10"), 1);
    EXPECT_EQ(Lines("probe.json: entries[0] (\"n\") field \"mode\": expected \"up\", \"down\" or \"still\", got \"sideways\""), 1);
    EXPECT_EQ(file.errorCount(), 4);
}

TEST_F(DataFileTest, TablesMembersAndTheTopOfTheFile)
{
    DataFile file = Parsed(R"({"voices": {"b": {"at": 0.7}, "a": {"label": 1}, "b": {"at": 0.9}},
                              "names": {"0": "Default", "8": 3},
                              "inner": {"at": 0.3, "label": "top"},
                              "extra": true})");
    EXPECT_TRUE(file.ExpectMembers({"voices", "names", "inner"}));
    EXPECT_EQ(Lines("probe.json: probe data field \"extra\": unknown field (probe data has voices, names, inner)"), 1);

    const auto voices = file.ReadTable<ProbeInner>("voices", "voice");
    ASSERT_EQ(voices.size(), 2u) << "file order, and a key given twice only once";
    EXPECT_EQ(voices[0].source.key(), "b");
    EXPECT_DOUBLE_EQ(voices[0].value.at, 0.7);
    EXPECT_EQ(voices[1].source.where(), "voice \"a\"");
    EXPECT_EQ(Lines("probe.json: voice \"a\" field \"label\": expected a string"), 1);
    EXPECT_EQ(Lines("probe.json: probe data field \"voices.b\": given twice; the second one is left out"), 1);

    // Plain values of a table are fields of the file.
    const auto names = file.ReadTable<std::string>("names");
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0].value, "Default");
    EXPECT_EQ(Lines("probe.json: probe data field \"names.8\": expected a string, got the number 3"), 1);

    ProbeInner inner;
    engine::RecordSource source;
    ASSERT_TRUE(file.Read("inner", inner, &source));
    EXPECT_EQ(inner.label, "top");
    source.Error("label", "too short");
    EXPECT_EQ(Lines("probe.json: probe data field \"inner.label\": too short"), 1);
    EXPECT_FALSE(file.Read("absent", inner)) << "an absent member is no fault";
    EXPECT_TRUE(file.ReadList<ProbeInner>("absent").empty());
    EXPECT_TRUE(file.ReadList<ProbeInner>("voices").empty());
    EXPECT_EQ(Lines("probe.json: probe data field \"voices\": expected a list, got an object"), 1);
    EXPECT_EQ(file.errorCount(), 6);

    DataFile list = Parsed("[1]");
    EXPECT_FALSE(list.ExpectMembers({"voices"}));
    EXPECT_EQ(Lines("probe.json: probe data: expected an object with voices, got a list"), 1);
    std::vector<int> whole;
    EXPECT_TRUE(list.Read(whole));
    EXPECT_EQ(whole, std::vector<int>{1});
}

TEST_F(DataFileTest, UnreadableFilesAreOneLineWithTheirConsequence)
{
    DataFile broken("probe data");
    EXPECT_FALSE(broken.Parse("probe.json", "{\"a\": [1,\n 2,, 3]}", "nothing is loaded"));
    EXPECT_EQ(Lines("probe.json: not valid JSON (syntax error at line 2, column 4); nothing is loaded"), 1);
    EXPECT_EQ(broken.errorCount(), 1);
    ProbeInner inner;
    EXPECT_FALSE(broken.Read(inner));
    EXPECT_TRUE(broken.ReadList<ProbeInner>("a").empty());

    // Nesting past the scene loader's limit is refused before any walk over it.
    const std::string deep = std::string(300, '[') + std::string(300, ']');
    DataFile nested("probe data");
    EXPECT_FALSE(nested.Parse("deep.json", deep));
    EXPECT_EQ(Lines("deep.json: values are nested more than 200 deep"), 1);

    DataFile missing("probe data");
    EXPECT_FALSE(missing.LoadPath("/nonexistent/probe.json", "probe.json", "the defaults stand"));
    EXPECT_EQ(Lines("probe.json: file not found; the defaults stand"), 1);
    EXPECT_FALSE(missing.LoadContent("../outside.json"));
    EXPECT_EQ(Lines("../outside.json: path must not leave the content folder"), 1);
}

TEST_F(DataFileTest, KeywordKeysAreReadWrittenAndReportedWithoutTheirUnderscore)
{
    DataFile file = Parsed(R"({"events": [{"int": 7, "string": "hi"}, {"int": "x", "int_": 2}]})");
    const auto events = file.ReadList<ProbeKeywords>("events");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].value.int_, 7);
    EXPECT_EQ(events[0].value.string, "hi");
    EXPECT_TRUE(events[0].source.Has("int"));
    EXPECT_EQ(events[1].value.int_, 3);
    EXPECT_EQ(Lines("probe.json: events[1] field \"int\": expected a whole number"), 1);
    EXPECT_EQ(Lines("probe.json: events[1] field \"int_\": unknown field (ProbeKeywords has int, string)"), 1);

    engine::Json out;
    engine::WriteContext readable;
    engine::CodecFor<ProbeKeywords>()->Write(&events[0].value, out, readable);
    EXPECT_EQ(out.dump(), R"({"int":7,"string":"hi"})");
}

} // namespace
} // namespace enginetest

// The content build end to end on a scratch copy of the content: what it makes, what it
// keeps, what it removes, and how it refuses bad input.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/data/VoiceLines.h"
#include "tests/engine/contentbuild/ContentBuildFixture.h"
#include "tools/content_build/ContentBuilder.h"

namespace {

namespace fs = std::filesystem;
using contentbuildtest::ReadText;
using contentbuildtest::ScratchContent;
using contentbuildtest::ScratchDir;
using contentbuildtest::WriteText;

size_t CountFiles(const fs::path& dir)
{
    size_t n = 0;
    for (const auto& e : fs::directory_iterator(dir)) n += e.is_regular_file();
    return n;
}

TEST(ContentBuilder, SecondRunWritesNothingAndAChangedLineRemakesOnlyItsClip)
{
    ScratchContent c;
    const contentbuild::BuildSummary first = c.Build();
    ASSERT_TRUE(first.ok);
    EXPECT_GT(first.voices.made, 10);
    EXPECT_GT(first.sounds.made, 20);
    // One texture per recipe of the copied content, whatever textures it holds.
    const auto recipes = nlohmann::json::parse(ReadText(c.content() / "textures" / "recipes.json"), nullptr, false);
    ASSERT_TRUE(recipes.is_object() && recipes.contains("textures"));
    EXPECT_EQ(first.textures.made, static_cast<int>(recipes["textures"].size()));
    EXPECT_EQ(CountFiles(c.out() / "textures"), recipes["textures"].size());
    EXPECT_EQ(CountFiles(c.out() / "voice"), static_cast<size_t>(first.voices.made));
    const auto before = c.Snapshot();

    const contentbuild::BuildSummary second = c.Build();
    ASSERT_TRUE(second.ok);
    EXPECT_EQ(second.written(), 0);
    EXPECT_EQ(second.voices.kept, first.voices.made);
    EXPECT_EQ(c.Snapshot(), before) << "an up-to-date build touched a file";

    // One subtitle changes: its old clip goes, its new clip comes, nothing else is rewritten.
    const fs::path dialogue = c.content() / "dialogue/SamplePlaySpaceDialogue.json";
    std::string text = ReadText(dialogue);
    const std::string oldLine = "Try walking around a little.";
    const std::string newLine = "Try walking around a lot.";
    ASSERT_NE(text.find(oldLine), std::string::npos);
    text.replace(text.find(oldLine), oldLine.size(), newLine);
    WriteText(dialogue, text);
    const engine::VoiceSettings robot{"en-us+robosoft", 165, 62};
    const std::string oldClip = engine::VoiceLines::ClipFileName(robot, oldLine);
    const std::string newClip = engine::VoiceLines::ClipFileName(robot, newLine);
    ASSERT_TRUE(before.count(oldClip)) << "the sample's robot voice changed; update this test";

    const contentbuild::BuildSummary third = c.Build();
    EXPECT_EQ(third.voices.made, 1);
    EXPECT_EQ(third.voices.removed, 1);
    EXPECT_EQ(third.sounds.made + third.textures.made, 0);
    const auto after = c.Snapshot();
    EXPECT_FALSE(after.count(oldClip));
    EXPECT_TRUE(after.count(newClip));
    for (const auto& [file, stamp] : before)
        if (file != oldClip && file != ".build-state.json") EXPECT_EQ(after.at(file), stamp) << file << " was rewritten";

    // A changed recipe remakes its sound; a removed one takes its sound along.
    const fs::path ui = c.content() / "audio/recipes/ui.json";
    text = ReadText(ui);
    text.replace(text.find("\"frequency\": 3000"), 17, "\"frequency\": 2900");
    WriteText(ui, text);
    fs::remove(c.content() / "audio/recipes/ambience.json");
    const contentbuild::BuildSummary fourth = c.Build();
    EXPECT_EQ(fourth.sounds.made, 1);
    EXPECT_EQ(fourth.sounds.removed, 5);
    EXPECT_EQ(fourth.voices.made + fourth.voices.removed + fourth.textures.made, 0);
    EXPECT_NE(c.Snapshot().at("sounds/ui_slider_tick.wav"), before.at("sounds/ui_slider_tick.wav"));
    EXPECT_FALSE(fs::exists(c.out() / "sounds/ambience_world1.wav"));
}

TEST(ContentBuilder, SubtitleTextIsSpokenNeverRunOrReadAsOptions)
{
    ScratchDir marker;
    ScratchContent c;
    const fs::path touched = marker.path() / "ran";
    const std::string hostile = "-w /dev/null; $(touch " + touched.string() + ") `touch " + touched.string() + "` | touch " + touched.string();
    nlohmann::json doc = {{"lines", {{{"characterName", "cell-44"}, {"subtitleEnglish", hostile}}}}};
    WriteText(c.content() / "dialogue/Hostile.json", doc.dump());

    ASSERT_TRUE(c.Build().ok);
    EXPECT_FALSE(fs::exists(touched)) << "subtitle text reached a shell";
    const fs::path clip = c.out() / engine::VoiceLines::ClipFileName({"en-us+robosoft", 165, 62}, hostile);
    ASSERT_TRUE(fs::is_regular_file(clip)) << "the text was not spoken into its own clip";
    EXPECT_GT(fs::file_size(clip), 20000u) << "a long subtitle made a near-empty clip (read as options?)";
}

TEST(ContentBuilder, BadInputFailsWithOneLineNamingFileObjectAndFieldAndWritesNothing)
{
    struct Case {
        const char* what;
        const char* file;    // content path written
        const char* json;    // its text
        const char* expected;
    };
    const Case cases[] = {
        {"dialogue not JSON", "dialogue/Broken.json", "{ \"enter\": [ ", "dialogue/Broken.json: not valid JSON"},
        {"unknown speaker", "dialogue/Bad.json", R"({"enter": [{"characterName": "cell-45", "subtitleEnglish": "Hi."}]})",
         "dialogue/Bad.json: enter[0] field \"characterName\": \"cell-45\" has no voice in dialogue/voices.json"},
        {"subtitle not text", "assets/Bad.json", R"({"custom": [{}, {"characterName": "entity-1", "subtitleEnglish": 4}]})",
         "assets/Bad.json: custom[1] field \"subtitleEnglish\": must be text"},
        {"control character", "dialogue/Bad.json", R"({"a": {"b": {"characterName": "entity-1", "subtitleEnglish": "x\u0000y"}}})",
         "dialogue/Bad.json: a.b field \"subtitleEnglish\": holds a control character"},
        {"recipe field type", "audio/recipes/bad.json", R"({"sounds": {"beep": {"duration": "long", "layers": [{"type": "tone", "frequency": 440}]}}})",
         "audio/recipes/bad.json: sound \"beep\" field \"duration\": expected a number, got the string \"long\""},
        {"recipe missing field", "audio/recipes/bad.json", R"({"sounds": {"beep": {"layers": [{"type": "tone", "frequency": 440}]}}})",
         "audio/recipes/bad.json: sound \"beep\" field \"duration\": missing"},
        {"layer kind", "audio/recipes/bad.json", R"({"sounds": {"beep": {"duration": 1, "layers": [{"type": "tone", "frequency": 440}, {"type": "buzz"}]}}})",
         "audio/recipes/bad.json: sound \"beep\" field \"layers[1].type\": expected \"tone\", \"chord\" or \"noise\", got \"buzz\""},
        {"misspelt field", "audio/recipes/bad.json", R"({"sounds": {"beep": {"duration": 1, "layers": [{"type": "tone", "frequncy": 440}]}}})",
         "sound \"beep\" field \"layers[0].frequncy\": unknown field"},
        {"field of another layer type", "audio/recipes/bad.json", R"({"sounds": {"beep": {"duration": 1, "layers": [{"type": "noise", "wave": "saw"}]}}})",
         "sound \"beep\" field \"layers[0].wave\": not a field of a noise layer"},
        {"envelope too long", "audio/recipes/bad.json",
         R"({"sounds": {"beep": {"duration": 0.1, "layers": [{"type": "tone", "frequency": 440, "envelope": {"attack": 0.05, "release": 0.08}}]}}})",
         "sound \"beep\" field \"layers[0].envelope.release\": attack + decay + release exceed the layer's length"},
        {"chord note", "audio/recipes/bad.json", R"({"sounds": {"beep": {"duration": 1, "layers": [{"type": "chord", "frequencies": [440, -3]}]}}})",
         "sound \"beep\" field \"layers[0].frequencies[1]\": expected a number from 10 to 20000, got -3"},
        {"sound name is a path", "audio/recipes/bad.json", R"({"sounds": {"../../evil": {"duration": 1, "layers": [{"type": "noise"}]}}})",
         "audio/recipes/bad.json: sound \"../../evil\": a sound name is lower-case letters"},
        {"duplicate sound", "audio/recipes/zz.json", R"({"sounds": {"ui_click": {"duration": 1, "layers": [{"type": "noise"}]}}})",
         "audio/recipes/zz.json: sound \"ui_click\": already defined in audio/recipes/ui.json"},
        {"texture size", "textures/recipes.json", R"({"textures": {"sky": {"kind": "gradient", "width": 0, "height": 8, "stops": [{"at": 0, "color": "#000000"}, {"at": 1, "color": "#FFFFFF"}]}}})",
         "textures/recipes.json: texture \"sky\" field \"width\": expected a whole number from 1 to 4096, got 0"},
        {"gradient colour", "textures/recipes.json", R"({"textures": {"sky": {"kind": "gradient", "width": 2, "height": 8, "stops": [{"at": 0, "color": "#00000"}, {"at": 1, "color": "#FFFFFF"}]}}})",
         "textures/recipes.json: texture \"sky\" field \"stops[0].color\": \"#00000\" is not a colour"},
        {"gradient order", "textures/recipes.json", R"({"textures": {"sky": {"kind": "gradient", "width": 2, "height": 8, "stops": [{"at": 0.6, "color": "#000000"}, {"at": 0.2, "color": "#FFFFFF"}]}}})",
         "texture \"sky\" field \"stops[1].at\": stops must be in rising order"},
        {"noise with one colour", "textures/recipes.json", R"({"textures": {"stone": {"kind": "valueNoise", "width": 8, "height": 8, "stops": [{"at": 0, "color": "#806040"}]}}})",
         "texture \"stone\" field \"stops\": expected a list of at least two"},
        {"voices", "dialogue/voices.json", R"({"voices": {"cell-44": {"voice": "en-us", "speed": 9999}}})",
         "dialogue/voices.json: voice \"cell-44\" field \"speed\": expected a whole number from 80 to 450, got 9999"},
        // The synthesiser would fail on an unknown voice, and quietly use its default for an
        // unknown variant: both are caught at the voices file.
        {"voice the synthesiser lacks", "dialogue/voices.json", R"({"voices": {"cell-44": {"voice": "xx-nosuch"}, "cell-44-broken": {"voice": "en-us"}, "entity-1": {"voice": "en-gb"}}})",
         "dialogue/voices.json: voice \"cell-44\" field \"voice\": espeak-ng has no voice \"xx-nosuch\""},
        {"variant the synthesiser lacks", "dialogue/voices.json", R"({"voices": {"cell-44": {"voice": "en-us"}, "cell-44-broken": {"voice": "EN-US+Robosoft"}, "entity-1": {"voice": "en-gb+nosuch"}}})",
         "dialogue/voices.json: voice \"entity-1\" field \"voice\": espeak-ng has no variant \"nosuch\""},
    };
    for (const Case& c : cases) {
        ScratchContent content;
        WriteText(content.content() / c.file, c.json);
        contentbuild::BuildOptions o;
        o.contentRoot = content.content().string();
        o.outRoot = content.out().string();
        o.synthesiser = THRESHOLD_ESPEAK_NG_PATH;
        std::ostringstream log;
        const contentbuild::BuildSummary s = contentbuild::ContentBuilder::Run(o, log);
        EXPECT_FALSE(s.ok) << c.what;
        ASSERT_FALSE(s.errors.empty()) << c.what;
        bool found = false;
        for (const std::string& e : s.errors) found = found || e.find(c.expected) != std::string::npos;
        EXPECT_TRUE(found) << c.what << ": expected \"" << c.expected << "\", got \"" << s.errors.front() << "\"";
        EXPECT_FALSE(fs::exists(content.out())) << c.what << ": a failed check still wrote output";
    }
}

TEST(ContentBuilder, MissingSynthesiserIsOneClearError)
{
    ScratchContent c;
    ScratchDir emptyPath;
    const char* path = std::getenv("PATH");
    const std::string saved = path ? path : "";
    ::setenv("PATH", emptyPath.str().c_str(), 1);
    contentbuild::BuildOptions o;
    o.contentRoot = c.content().string();
    o.outRoot = c.out().string();
    o.synthesiser = (emptyPath.path() / "espeak-ng").string();
    std::ostringstream log;
    const contentbuild::BuildSummary s = contentbuild::ContentBuilder::Run(o, log);
    ::setenv("PATH", saved.c_str(), 1);
    EXPECT_FALSE(s.ok);
    ASSERT_EQ(s.errors.size(), 1u);
    EXPECT_NE(s.errors[0].find("espeak-ng not found"), std::string::npos) << s.errors[0];
    EXPECT_FALSE(fs::exists(c.out()));
}

} // namespace

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include <stb_image.h>

#include "app/Runner.h"
#include "engine/core/Random.h"
#include "engine/data/Content.h"
#include "engine/data/TypeRegistry.h"
#include "engine/render/RenderSystem.h"
#include "tests/engine/EngineFixture.h"
#include "tests/engine/TempDir.h"

using namespace engine;
using app::Runner;

// Counts the frames a run really played, and asks the game to quit, or to load the scene
// "Second" in the background, when told to.
class RunnerProbe : public Component {
public:
    int quitAfter = 0; // 0: never
    int loadSecondAfter = 0;
    static inline int updates = 0;
    static inline uint32_t seedSeen = 0; // the random stream's seed while the run played
    void Update() override
    {
        ++updates;
        seedSeen = Random::seed();
        if (quitAfter > 0 && updates >= quitAfter) Application::Quit();
        if (loadSecondAfter > 0 && updates == loadSecondAfter) SceneManager::LoadSceneAsync("Second");
    }
};
ENGINE_FIELDS(RunnerProbe, Component, quitAfter, loadSecondAfter)

namespace {

// A content folder of three small scenes and one that is missing, written per test.
class RunnerTest : public enginetest::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        RunnerProbe::updates = 0;
        previousRoot_ = Content::root();
        std::filesystem::create_directories(dir_ / "content" / "scenes");
        Write("content/build.json", R"({"scenes": [
            {"name": "First", "path": "scenes/First.json"}, {"name": "Second", "path": "scenes/Second.json"},
            {"name": "Quits", "path": "scenes/Quits.json"}, {"name": "Broken", "path": "scenes/Missing.json"},
            {"name": "Loads", "path": "scenes/Loads.json"}]})");
        Write("content/scenes/First.json",
              R"({"name": "First", "objects": [{"name": "Probe", "components": [{"type": "RunnerProbe"}]}]})");
        Write("content/scenes/Second.json", R"({"name": "Second", "objects": [{"name": "Other"}]})");
        Write("content/scenes/Quits.json",
              R"({"name": "Quits", "objects": [{"name": "Probe", "components": [{"type": "RunnerProbe", "quitAfter": 5}]}]})");
        Write("content/scenes/Loads.json", R"({"name": "Loads", "objects": [
            {"name": "Probe", "components": [{"type": "RunnerProbe", "loadSecondAfter": 3}]}]})");
        WalkthroughPlayerQueries();
    }
    void TearDown() override
    {
        EngineTest::TearDown();
        Content::SetRoot(previousRoot_);
    }

    static void WalkthroughPlayerQueries()
    {
        engine::WalkQueries::Register("test.testsRunning", [](auto, auto) {
            return engine::QueryResult::Of(engine::WalkValue::Bool(Application::testsRunning));
        });
    }

    void Write(const std::string& rel, const std::string& text) { std::ofstream(dir_ / rel) << text; }

    // Runs the executable's code in-process with a blank environment unless one is given.
    int Run(std::vector<std::string> args, std::map<std::string, std::string> env = {})
    {
        args.insert(args.end(), {"--content", (dir_ / "content").string(), "--data-dir", (dir_ / "data").string()});
        app::RunOptions options;
        std::string error;
        EXPECT_EQ(app::CommandLine::Parse(args, options, error), app::CommandLine::Outcome::Run) << error;
        out.str({});
        err.str({});
        Runner runner(out, err, [env](const char* name) -> const char* {
            auto it = env.find(name);
            return it == env.end() ? nullptr : it->second.c_str();
        });
        return runner.Run(options);
    }

    enginetest::TempDir scratch_;
    const std::filesystem::path& dir_ = scratch_.path();
    std::string previousRoot_;
    std::ostringstream out, err;
};

TEST_F(RunnerTest, StartsInTheAskedSceneAndStopsWhereItShould)
{
    // A bad start is one clear message: nothing said about displays before it, nothing twice.
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string stdoutHas, stderrHas;
        int frames; // frames the probe saw, or -1
        std::string nowhere = {}; // in neither stream
        std::string loggedOnce = {};
    };
    const Case cases[] = {
        {{"--frames", "5"}, 0, "threshold: no display found; running the headless demo instead\n"
                               "threshold: 5 frames run, scene at the end \"First\"\n", "", 5},
        {{"--headless"}, 0, "threshold: 600 frames run", "", 600}, // the demo length
        {{"--headless", "--scene", "Quits"}, 0, "threshold: 5 frames run, scene at the end \"Quits\"", "", 5},
        {{"--headless", "--scene", "1", "--frames", "3"}, 0, "scene at the end \"Second\"", "", 0},
        {{"--headless", "--frames", "0"}, 0, "threshold: 0 frames run", "", 0},
        {{"--scene", "Nowhere"}, 1, "", "threshold: scene \"Nowhere\" is not in the build list\n", 0, "no display"},
        {{"--scene", "7"}, 1, "", "threshold: build index 7 is not in the build list (5 scenes)\n", 0, "no display"},
        {{"--scene", "Broken"}, 1, "", "threshold: scene \"Broken\" failed to load\n", 0},
        {{"--headless", "--frames", "2", "--screenshot", (dir_ / "end.png").string()}, 0,
         "threshold: screenshot written to " + (dir_ / "end.png").string() + "\n", "", 2},
        // The last frame's picture fails as the frame is drawn: that error line is the one message.
        {{"--headless", "--frames", "1", "--screenshot", (dir_ / "no" / "such" / "end.png").string()}, 1, "", "", 1,
         "screenshot", "screenshot: \"" + (dir_ / "no" / "such" / "end.png").string() + "\" cannot be written"},
    };
    for (const Case& c : cases) {
        RunnerProbe::updates = 0;
        const int loggedBefore = c.loggedOnce.empty() ? 0 : Log::CountContaining(c.loggedOnce);
        EXPECT_EQ(Run(c.args), c.code) << c.args[0] << " " << err.str();
        EXPECT_NE(out.str().find(c.stdoutHas), std::string::npos) << out.str();
        EXPECT_NE(err.str().find(c.stderrHas), std::string::npos) << err.str();
        if (!c.nowhere.empty()) EXPECT_EQ((out.str() + err.str()).find(c.nowhere), std::string::npos) << out.str() << err.str();
        if (!c.loggedOnce.empty()) EXPECT_EQ(Log::CountContaining(c.loggedOnce), loggedBefore + 1);
        if (c.frames >= 0) {
            EXPECT_EQ(RunnerProbe::updates, c.frames) << c.args[0];
        }
    }

    EXPECT_TRUE(std::filesystem::exists(dir_ / "data" / "threshold.log"));
    EXPECT_EQ(Run({"--frames", "1", "--seed", "9"}), 0);
    EXPECT_EQ(RunnerProbe::seedSeen, 9u);
    // With a display the runner tries a real window (and says so when none opens); it never
    // claims there is no display.
    out.str("");
    EXPECT_EQ(Run({"--frames", "1"}, {{"DISPLAY", ":0"}}), 0);
    EXPECT_EQ(RunnerProbe::seedSeen, 1u);
    EXPECT_EQ(out.str().find("no display found"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("threshold: 1 frames run"), std::string::npos) << out.str();
    EXPECT_EQ(Run({"--frames", "2", "--stats"}), 0);
    EXPECT_NE(out.str().find("frame time p50: "), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("peak memory: "), std::string::npos) << out.str();

    Content::SetRoot(previousRoot_);
    app::RunOptions options;
    options.contentDir = (dir_ / "nowhere").string();
    options.dataDir = (dir_ / "data").string();
    // An empty content folder says so, before any layer or setting could be missed.
    const int errorsBefore = Log::ErrorCount();
    std::filesystem::create_directories(dir_ / "nowhere");
    EXPECT_EQ(Runner(out, err, [](const char*) -> const char* { return nullptr; }).Run(options), 1);
    EXPECT_NE(err.str().find("threshold: \"" + (dir_ / "nowhere").string() + "\" is not a content folder: it has no build.json"),
              std::string::npos)
        << err.str();
    EXPECT_EQ(Log::ErrorCount(), errorsBefore);
}

TEST_F(RunnerTest, DrawingRunsReportTheRenderersShare)
{
    struct Case {
        std::vector<std::string> args;
        std::map<std::string, std::string> env;
        bool drawn;
        std::string stdoutHas;
    };
    const Case cases[] = {
        {{"--headless", "--frames", "9", "--stats"}, {}, false, "threshold: 9 frames run"},
        {{"--headless", "--draw", "--frames", "9", "--stats"}, {}, true, "render passes (1 frames timed apart): target cameras"},
        // A play run told to render offscreen draws headless instead of falling back undrawn.
        {{"--frames", "9", "--stats"}, {{"SDL_VIDEODRIVER", "offscreen"}, {"DISPLAY", ":0"}}, true,
         "threshold: SDL_VIDEODRIVER is offscreen; running headless, drawing every frame offscreen\n"},
    };
    for (const Case& c : cases) {
        RunnerProbe::updates = 0;
        EXPECT_EQ(Run(c.args, c.env), 0) << err.str();
        EXPECT_EQ(RunnerProbe::updates, 9);
        EXPECT_NE(out.str().find(c.stdoutHas), std::string::npos) << out.str();
        EXPECT_EQ(out.str().find("renderer per frame: CPU submit ") != std::string::npos, c.drawn) << out.str();
        EXPECT_EQ(out.str().find("no display"), std::string::npos) << out.str();
        EXPECT_FALSE(RenderSystem::timePasses); // a run leaves no frame timed apart behind
    }
}

// The resident megabytes a --stats line gives after `label`; -1 when the line is absent.
double MegabytesAfter(const std::string& text, const std::string& label)
{
    const size_t at = text.find(label);
    return at == std::string::npos ? -1.0 : std::stod(text.substr(at + label.size()));
}

TEST_F(RunnerTest, StatsNameEachSceneChangeAndWhereMemoryGoes)
{
    // Mesa's files count as the driver's even when an earlier run in this process mapped them.
    struct Case {
        std::vector<std::string> args;
        bool drawn;
    };
    const Case cases[] = {
        {{"--headless", "--draw", "--frames", "9", "--stats", "--scene", "Loads"}, true},
        {{"--headless", "--frames", "9", "--stats", "--scene", "Loads"}, false},
    };
    for (const Case& c : cases) {
        RunnerProbe::updates = 0;
        ASSERT_EQ(Run(c.args), 0) << err.str();
        const std::string text = out.str();
        // Asked for in the third update, finished in the fourth frame, the Second's first whole frame the fifth.
        EXPECT_NE(text.find("scene change \"Loads\" -> \"Second\": 3 frames (3-5), worst "), std::string::npos) << text;
        EXPECT_NE(text.find("memory at frame 9 (exit"), std::string::npos) << text;
        EXPECT_GT(MegabytesAfter(text, "  files: the program "), 0.0) << text;
        if (c.drawn) {
            EXPECT_GT(MegabytesAfter(text, "  GL driver: its libraries "), 1.0) << text;
            // What it grew by depends on whether an earlier run in this process opened GL already.
            EXPECT_GE(MegabytesAfter(text, "GL driver opening: +"), 0.0) << text;
        } else {
            EXPECT_EQ(text.find("GL driver opening"), std::string::npos) << text;
        }
    }
}

TEST_F(RunnerTest, AScreenshotStepWritesThePictureOfTheNextFrameMidRun)
{
    const std::string picture = (dir_ / "mid.png").string();
    Write("w.walk", "wait-frames 2\nscreenshot " + picture + "\nwait-frames 3\n");
    EXPECT_EQ(Run({"--walkthrough", (dir_ / "w.walk").string()}), 0) << err.str();
    int w = 0, h = 0, n = 0;
    unsigned char* pixels = stbi_load(picture.c_str(), &w, &h, &n, 4);
    ASSERT_NE(pixels, nullptr) << "no decodable PNG at " << picture;
    stbi_image_free(pixels);
    EXPECT_EQ(w, 1280); // headless pictures are 1280 x 720
    EXPECT_EQ(h, 720);
    EXPECT_EQ(RunnerProbe::updates, 7); // the script went on after the picture, and ends a frame later
}

TEST_F(RunnerTest, EachRunDrawsItsScreenshotInAFreshWindow)
{
    // A camera before a red quad. The second run's window is a new GL context: anything kept
    // from the first (shaders, meshes, textures) must be made again, not reused dead.
    Write("content/build.json", R"({"scenes": [{"name": "Picture", "path": "scenes/Picture.json"}]})");
    Write("content/scenes/Picture.json", R"({"name": "Picture", "objects": [
        {"name": "Camera", "tag": "MainCamera", "transform": {"position": [0, 0, -2]},
         "components": [{"type": "Camera", "clearFlags": "SolidColor", "backgroundColor": [0, 0, 1, 1]}]},
        {"name": "Quad", "components": [{"type": "MeshRenderer", "meshName": "Quad",
         "inlineMaterials": [{"shaderName": "Unlit", "color": [1, 0, 0, 1]}]}]}]})");
    for (int run = 0; run < 2; ++run) {
        const std::string picture = (dir_ / ("shot" + std::to_string(run) + ".png")).string();
        ASSERT_EQ(Run({"--headless", "--frames", "3", "--screenshot", picture}), 0) << err.str();
        int w = 0, h = 0, n = 0;
        unsigned char* px = stbi_load(picture.c_str(), &w, &h, &n, 4);
        ASSERT_NE(px, nullptr) << picture;
        const unsigned char* centre = px + (static_cast<size_t>(h / 2) * w + w / 2) * 4;
        const unsigned char* corner = px;
        EXPECT_TRUE(centre[0] > 240 && centre[1] < 15 && centre[2] < 15) << "run " << run;
        EXPECT_TRUE(corner[0] < 15 && corner[2] > 240) << "run " << run;
        stbi_image_free(px);
    }
}

TEST_F(RunnerTest, AWalkthroughDecidesTheEndAndTheExitCode)
{
    struct Case {
        std::string script;
        std::vector<std::string> args;
        int code;
        std::string stdoutHas, stderrHas;
        int frames;
    };
    const std::string walk = (dir_ / "w.walk").string();
    const Case cases[] = {
        // Ends one frame after its last step, unless --frames asks for more.
        {"expect scene.active.name == First\nexpect test.testsRunning\nwait-frames 3\n", {}, 0,
         "walkthrough: 2 passed, 0 failed\n", "", 4},
        {"wait-frames 3\n", {"--frames", "10"}, 0, "walkthrough: 0 passed, 0 failed\n", "", 10},
        {"wait-frames 3\n", {"--frames", "2"}, 1, "",
         ":1: wait-frames 3\n  expected: the walkthrough to finish within 2 frames (--frames)\n  seen: stopped at frame 2\n", 2},
        {"load-scene Second\nwait-until scene.active.name == Second timeout 1\nexpect object:Other.active\n", {}, 0,
         "walkthrough: 2 passed, 0 failed\n", "", 1},
        {"wait-frames 1\nexpect scene.active.name == Second\n", {}, 1, "",
         ":2: expect scene.active.name == Second\n  expected: \"Second\"\n  seen: \"First\"\n", 1},
        {"wait-frames 1\nexpect scene.active.name == Second\n", {}, 1, "", "walkthrough: 0 passed, 1 failed\n", 1},
        {"wait 100\n", {"--scene", "Quits"}, 1, "", ":1: wait 100\n  expected: the walkthrough to finish\n  seen: the game quit\n", 5},
        // A typo fails before any frame, and the script never counts as run.
        {"wait-frames 3\nwait-frmaes 3\n", {}, 1, "", "w.walk:2: unknown step \"wait-frmaes\"\n", 0},
    };
    for (const Case& c : cases) {
        RunnerProbe::updates = 0;
        Write("w.walk", c.script);
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--walkthrough", walk});
        EXPECT_EQ(Run(args), c.code) << c.script << err.str();
        EXPECT_NE(out.str().find(c.stdoutHas), std::string::npos) << c.script << out.str();
        EXPECT_NE(err.str().find(c.stderrHas), std::string::npos) << c.script << err.str();
        EXPECT_EQ(RunnerProbe::updates, c.frames) << c.script;
        EXPECT_EQ(out.str().find("no display"), std::string::npos); // a walkthrough is always headless
        EXPECT_FALSE(Application::testsRunning);
    }
    EXPECT_EQ(err.str().find("walkthrough:"), std::string::npos) << "no closing line for a script that never ran";
    EXPECT_EQ(Run({"--walkthrough", (dir_ / "absent.walk").string()}), 1);
    EXPECT_NE(err.str().find("absent.walk: walkthrough file cannot be read\n"), std::string::npos) << err.str();
}

TEST(RunnerEnvironmentTest, DisplayAndDataFolderFollowTheEnvironment)
{
    using Env = std::map<std::string, std::string>;
    auto reader = [](const Env& env) {
        return [env](const char* name) -> const char* {
            auto it = env.find(name);
            return it == env.end() ? nullptr : it->second.c_str();
        };
    };
    struct Case {
        Env env;
        bool display;
    };
    const Case cases[] = {
        {{}, false},
        {{{"DISPLAY", ":0"}}, true},
        {{{"WAYLAND_DISPLAY", "wayland-0"}}, true},
        {{{"DISPLAY", ""}}, false},
        {{{"DISPLAY", ":0"}, {"SDL_VIDEODRIVER", "offscreen"}}, false},
        {{{"DISPLAY", ":0"}, {"SDL_VIDEODRIVER", "dummy"}}, false},
        {{{"DISPLAY", ":0"}, {"SDL_VIDEODRIVER", "x11"}}, true},
    };
    for (const Case& c : cases) EXPECT_EQ(Runner::DisplayAvailable(reader(c.env)), c.display) << c.env.size();
    EXPECT_TRUE(Runner::OffscreenRequested(reader({{"SDL_VIDEODRIVER", "offscreen"}})));
    EXPECT_FALSE(Runner::OffscreenRequested(reader({{"SDL_VIDEODRIVER", "dummy"}})));
    EXPECT_FALSE(Runner::OffscreenRequested(reader({})));

    EXPECT_EQ(Runner::DefaultDataDir(reader({{"XDG_DATA_HOME", "/x/data"}, {"HOME", "/home/p"}})), "/x/data/threshold");
    EXPECT_EQ(Runner::DefaultDataDir(reader({{"XDG_DATA_HOME", "rel"}, {"HOME", "/home/p"}})),
              "/home/p/.local/share/threshold"); // a relative XDG_DATA_HOME is to be ignored
    EXPECT_EQ(Runner::DefaultDataDir(reader({{"HOME", "/home/p"}})), "/home/p/.local/share/threshold");
}

} // namespace

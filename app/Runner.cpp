#include "app/Runner.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string_view>

#include "app/FrameStats.h"
#include "app/ProcessMemory.h"
#include "app/WalkthroughPlayer.h"
#include "engine/audio/AudioService.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/data/Content.h"
#include "engine/data/ProjectSettings.h"
#include "engine/platform/Application.h"
#include "engine/platform/FrameLimiter.h"
#include "engine/platform/SdlEvents.h"
#include "engine/platform/Window.h"
#include "engine/render/GLContext.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/ScreenCapture.h"
#include "engine/scene/SceneManager.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/storage/Paths.h"
#include "game/core/Configuration.h"

namespace app {

namespace {

// As near the process start as this program can see: static initialisation, before main.
const std::chrono::steady_clock::time_point kProcessStart = std::chrono::steady_clock::now();

bool AllDigits(std::string_view s)
{
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

const char* Get(const Runner::Environment& env, const char* name)
{
    const char* v = env ? env(name) : std::getenv(name);
    return v && *v ? v : nullptr;
}

} // namespace

Runner::Runner(std::ostream& out, std::ostream& err, Environment environment)
    : out_(out), err_(err), environment_(std::move(environment))
{
}

bool Runner::DisplayAvailable(const Environment& env)
{
    if (const char* driver = Get(env, "SDL_VIDEODRIVER")) {
        const std::string_view d = driver;
        if (d == "offscreen" || d == "dummy") return false;
    }
    return Get(env, "DISPLAY") || Get(env, "WAYLAND_DISPLAY");
}

bool Runner::OffscreenRequested(const Environment& env)
{
    const char* driver = Get(env, "SDL_VIDEODRIVER");
    return driver && std::string_view(driver) == "offscreen";
}

std::string Runner::DefaultDataDir(const Environment& env) { return engine::Paths::DefaultUserDataFolder(env); }

int Runner::Run(const RunOptions& options)
{
    player_.reset();
    stats_ = FrameStats{};
    driverFiles_.clear();
    frames_ = 0;
    int code = Start(options);
    const bool started = code == kOk;
    if (started) code = Loop(options);
    if (options.stats && started) stats_.MemoryAtExit(ProcessMemory::Snapshot(engine::Time::frameCount, driverFiles_));
    const std::string endScene = engine::SceneManager::GetActiveScene().name();

    // The last frame's picture, unless the loop already took it (a run cut short, --frames 0).
    // A picture the loop failed to write was reported then, once.
    std::string screenshotError;
    bool screenshotFailed = false;
    if (started && !options.screenshot.empty() && !engine::ScreenCapture::Wrote(options.screenshot)) {
        screenshotFailed = engine::ScreenCapture::Tried(options.screenshot) ||
                           !engine::ScreenCapture::WriteScreenNow(options.screenshot, &screenshotError);
    }

    // Everything back as new (the store saves what the game set since its last save).
    engine::Application::Shutdown();
    if (engine::Window::isOpen()) {
        engine::Window::Close();
        engine::GLContext::Lost();
    }
    engine::Log::CloseFile();

    if (player_) {
        if (started) player_->PrintSummary(); // a script that never ran has no result to close
    } else if (code == kOk) {
        out_ << "threshold: " << frames_ << " frames run, scene at the end \"" << endScene << "\"\n";
    }
    if (options.stats && started) stats_.Print(out_);
    if (screenshotFailed) {
        if (!screenshotError.empty()) err_ << "threshold: screenshot: " << screenshotError << "\n";
        if (code == kOk) code = kFailed;
    } else if (started && !options.screenshot.empty()) {
        out_ << "threshold: screenshot written to " << options.screenshot << "\n";
    }
    player_.reset();
    return code;
}

int Runner::Start(const RunOptions& options)
{
    namespace fs = std::filesystem;
    using namespace engine;
    if (options.logLevel) Log::SetConsoleLevel(*options.logLevel);

    const std::string dataDir = options.dataDir.empty() ? DefaultDataDir(environment_) : options.dataDir;
    Paths::SetUserDataFolder(dataDir);
    std::error_code ec;
    fs::create_directories(dataDir, ec);
    if (ec) Log::Error("data folder \"", dataDir, "\" cannot be created (", ec.message(), "); saves and the log file are off");
    else Log::OpenFile((fs::path(dataDir) / "threshold.log").string());

    // The whole script is read before anything loads, so a typo fails at once.
    if (!options.walkthrough.empty()) {
        player_ = std::make_unique<WalkthroughPlayer>(out_, err_);
        player_->SetFrameTime(kHeadlessFrameTime);
        if (!player_->LoadFile(options.walkthrough)) {
            player_.reset(); // its error is printed; no closing line for a script that never ran
            return kFailed;
        }
        // Before the first scene, so Awake already sees it.
        Application::testsRunning = player_->setsTestsRunning();
    }

    // What to start is settled before anything is said about how the run plays, so a bad
    // start is one message about what is wrong.
    if (!options.contentDir.empty()) Content::SetRoot(options.contentDir);
    const fs::path buildList = fs::path(Content::root()) / "build.json";
    if (!fs::is_regular_file(buildList, ec)) {
        err_ << "threshold: \"" << Content::root() << "\" is not a content folder: it has no build.json\n";
        return kFailed;
    }
    if (!SceneManager::LoadBuildList(buildList.string())) {
        err_ << "threshold: cannot start without a build list (" << buildList.string() << ", see the errors above)\n";
        return kFailed;
    }
    int index = 0;
    if (AllDigits(options.scene)) {
        index = options.scene.size() > 6 ? -1 : std::stoi(options.scene);
    } else if (!options.scene.empty()) {
        index = SceneManager::BuildIndexOf(options.scene);
        if (index < 0) {
            err_ << "threshold: scene \"" << options.scene << "\" is not in the build list\n";
            return kFailed;
        }
    }
    if (index < 0 || index >= SceneManager::sceneCountInBuildSettings()) {
        err_ << "threshold: build index " << (options.scene.empty() ? "0" : options.scene) << " is not in the build list ("
             << SceneManager::sceneCountInBuildSettings() << " scenes)\n";
        return kFailed;
    }

    // A walkthrough is always headless; a play run without a display says why it is too, and
    // draws offscreen when SDL is told to.
    const bool wantsWindow = !options.headless && options.walkthrough.empty();
    const bool realWindow = wantsWindow && DisplayAvailable(environment_);
    const bool drawOffscreen = wantsWindow && !realWindow && OffscreenRequested(environment_);
    Application::isHeadless = !realWindow;
    SceneManager::deterministicLoads = !realWindow;
    Random::InitState(options.seed.value_or(1u));

    // Pictures need GL: a real window for play, SDL's offscreen driver for headless screenshots
    // and --draw. Headless runs that take none have no GL at all, so nothing tries to draw.
    const bool wantsPictures =
        options.draw || drawOffscreen || !options.screenshot.empty() || (player_ && player_->wantsScreenshots());
    if (realWindow || wantsPictures) {
        WindowOptions window;
        window.offscreen = !realWindow;
        window.width = options.windowWidth;
        window.height = options.windowHeight;
        window.vsync = realWindow;
        std::string why;
        // What the driver maps as it opens is its own: the breakdowns count those files as the driver's.
        const std::set<std::string> filesBefore = options.stats ? ProcessMemory::MappedFiles() : std::set<std::string>{};
        const int64_t residentBefore = options.stats ? ProcessMemory::ResidentBytes() : 0;
        if (!Window::Open(window, &why)) {
            if (!realWindow) {
                err_ << "threshold: " << (options.screenshot.empty() ? "drawing" : "screenshot") << ": no window to draw in ("
                     << why << ")\n";
                return kFailed;
            }
            out_ << "threshold: the window cannot open (" << why << "); running headless instead\n";
            Application::isHeadless = true;
            SceneManager::deterministicLoads = true;
        } else {
            RenderSystem::KeepDriverLoaded();
            RenderSystem::EnsureRegistered();
            if (options.stats) {
                for (const std::string& file : ProcessMemory::MappedFiles())
                    if (!filesBefore.count(file)) driverFiles_.insert(file);
                const int64_t libraries =
                    ProcessMemory::Snapshot(0, driverFiles_).parts[MemoryBreakdown::Part::DriverLibraries];
                stats_.DriverOpened(ProcessMemory::ResidentBytes() - residentBefore, libraries);
            }
        }
    }
    if (drawOffscreen) out_ << "threshold: SDL_VIDEODRIVER is offscreen; running headless, drawing every frame offscreen\n";
    else if (wantsWindow && !realWindow) out_ << "threshold: no display found; running the headless demo instead\n";
    // Sound starts at boot, on the device when a window plays, so the run's first line is true.
    AudioService::Initialize(!Application::isHeadless);
    Log::Info(RunLine());

    KeyValueStore::Open(dataDir); // a folder it cannot use is one log line; values then stay in memory
    // Layers and tags; the built-in tables stand when the file is absent or unusable.
    const fs::path project = fs::path(Content::root()) / "project.json";
    if (fs::exists(project, ec) && !ProjectSettings::Load(project.string()))
        Log::Warning(project.string(), ": project settings unusable; using the built-in layers and tags");

    // The edition's settings and control mode, chosen afresh each run (after testsRunning and
    // the layer table are known) and before the first scene, which reads edition content.
    Configuration::Initialize();

    if (!SceneManager::LoadSceneNow(index)) {
        err_ << "threshold: scene \"" << SceneManager::buildList()[index].name << "\" failed to load\n";
        return kFailed;
    }
    return kOk;
}

std::string Runner::RunLine()
{
    using namespace engine;
    // The build's label ("Threshold 0.1.0 (f048c702b1)") is written by the build beside the
    // generated content; a tree built without it still names the version.
    std::string label;
    if (!Content::ReadText("generated/build_info.txt", label)) label = "Threshold " + Application::version;
    while (!label.empty() && (label.back() == '\n' || label.back() == '\r' || label.back() == ' ')) label.pop_back();
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char started[32];
    std::strftime(started, sizeof started, "%Y-%m-%d %H:%M:%S", &local);
    return label + ", edition " + Configuration::EditionName(Configuration::kBuiltEdition) + ", started " + started +
           ", GL " + RenderSystem::rendererName() + ", audio " + AudioService::deviceName();
}

int Runner::Loop(const RunOptions& options)
{
    using namespace engine;
    using Clock = std::chrono::steady_clock;
    WalkthroughPlayer* player = player_.get();

    // A window plays in real time: SDL events feed Input, frames are paced to the target rate
    // and last as long as they really took; it ends when the player quits.
    const bool windowed = !Application::isHeadless;
    if (windowed) SdlEvents::Install();
    FrameLimiter limiter;
    Clock::time_point last = Clock::now();

    // Without a walkthrough the run needs an end of its own; with one, the walkthrough ends it
    // (one frame after its last step), or --frames if that is later.
    const int limit = options.frames >= 0 ? options.frames : (player || windowed ? -1 : kDemoFrames);
    int walkEndFrame = -1;
    // True when the run stops before frame `frame` (for a walkthrough, once its end is known).
    auto stopsAt = [&](int frame) {
        return player ? walkEndFrame >= 0 && frame >= std::max(walkEndFrame, limit) : limit >= 0 && frame >= limit;
    };

    for (;;) {
        if (Application::quitRequested()) {
            // The frame that quit may be the one the script waits for ("app.quitRequested"), so
            // its steps look at it once more; anything still left to do then fails.
            if (player && walkEndFrame < 0) {
                const WalkthroughPlayer::Status status = player->Advance();
                if (status == WalkthroughPlayer::Status::Failed) return kFailed;
                if (status != WalkthroughPlayer::Status::Finished) player->FailCurrent("the walkthrough to finish", "the game quit");
            }
            break;
        }
        if (player && walkEndFrame < 0) {
            const WalkthroughPlayer::Status status = player->Advance();
            if (status == WalkthroughPlayer::Status::Failed) return kFailed;
            if (status == WalkthroughPlayer::Status::Finished) walkEndFrame = frames_ + 1;
        }
        if (player && walkEndFrame < 0 && limit >= 0 && frames_ >= limit) {
            player->FailCurrent("the walkthrough to finish within " + std::to_string(limit) + " frames (--frames)",
                                "stopped at frame " + std::to_string(frames_));
            return kFailed;
        }
        if (stopsAt(frames_)) break;

        // The screenshot is of the run's last frame: ask for it before drawing that frame.
        if (!options.screenshot.empty() && stopsAt(frames_ + 1)) ScreenCapture::CaptureScreenshot(options.screenshot);

        float frameTime = kHeadlessFrameTime;
        if (windowed) {
            // Minimised, vsync no longer paces the loop: idle along instead of spinning a core.
            constexpr int kPausedFrameRate = 10;
            limiter.Wait(Application::isPaused() ? kPausedFrameRate : Application::targetFrameRate);
            const Clock::time_point now = Clock::now();
            frameTime = std::chrono::duration<float>(now - last).count();
            last = now;
        }
        // Now and then a frame waits for GL after each pass, so --stats can tell the passes apart.
        // A scene change's frames are all timed whole, so none of them waits for GL more than usual.
        const bool drawing = RenderSystem::hasContext();
        RenderSystem::timePasses = options.stats && drawing && frames_ % kPassSampleInterval == kPassSampleInterval - 1 &&
                                   !stats_.inSceneChange() && !SceneManager::HasPendingWork();
        const uint64_t sceneOperations = SceneManager::completedOperations();
        const Clock::time_point begin = Clock::now();
        // A load lands at the end of a frame, so the scene active now is the one this frame draws.
        const std::string drawnScene = SceneManager::GetActiveScene().name();
        Application::RunFrame(frameTime);
        const Clock::time_point end = Clock::now();
        const double ms = std::chrono::duration<double, std::milli>(end - begin).count();
        if (options.stats) {
            const bool sceneWork =
                SceneManager::HasPendingWork() || SceneManager::completedOperations() != sceneOperations;
            stats_.SceneChangeFrame(Time::frameCount, ms, sceneWork, drawnScene, SceneManager::GetActiveScene().name());
            const int64_t resident = ProcessMemory::ResidentBytes();
            stats_.ResidentAt(Time::frameCount, resident);
            if (stats_.IsNewMemoryHigh(resident))
                stats_.MemoryAtHigh(ProcessMemory::Snapshot(Time::frameCount, driverFiles_));
        }
        const RenderStats& drawn = RenderSystem::lastFrame;
        if (RenderSystem::timePasses) stats_.AddPassSample(ms, drawn.passMs);
        else if (drawing) stats_.Add(ms, drawn.submitMs, drawn.waitMs);
        else stats_.Add(ms);
        RenderSystem::timePasses = false;
        if (options.stats) stats_.SceneFrame(drawnScene, std::chrono::duration<double, std::milli>(end - kProcessStart).count());
        ++frames_;
    }

    if (windowed) SdlEvents::Uninstall();
    return player && player->failed() ? kFailed : kOk;
}

} // namespace app

#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <set>
#include <string>

#include "app/CommandLine.h"
#include "app/FrameStats.h"
#include "app/WalkthroughPlayer.h"

namespace app {

// Runs the game from RunOptions: user data folder and log, content and the first scene, the
// frame loop (with a walkthrough when asked), then shutdown. Returns the process exit code.
class Runner {
public:
    // Exit codes: success; a failed walkthrough or a scene that will not load; a bad request.
    static constexpr int kOk = 0;
    static constexpr int kFailed = 1;
    static constexpr int kUsage = 2;

    // Frames a headless run without --frames or --walkthrough plays, so it ends by itself.
    static constexpr int kDemoFrames = 600;
    static constexpr float kHeadlessFrameTime = 1.0f / 60.0f;
    // A run that draws and prints --stats times its passes apart every this many frames.
    static constexpr int kPassSampleInterval = 8;

    using Environment = std::function<const char*(const char*)>;

    Runner(std::ostream& out, std::ostream& err, Environment environment = nullptr);

    int Run(const RunOptions& options);

    // A display counts when DISPLAY or WAYLAND_DISPLAY is set and SDL is not told to render
    // offscreen or to a dummy driver.
    static bool DisplayAvailable(const Environment& environment);
    // SDL_VIDEODRIVER=offscreen: no display, but GL draws (play runs then draw headless).
    static bool OffscreenRequested(const Environment& environment);
    // $XDG_DATA_HOME/threshold, else ~/.local/share/threshold.
    static std::string DefaultDataDir(const Environment& environment);

    // The run's first log line: build label and revision, edition, start time, GL renderer and
    // audio device (or "silent").
    static std::string RunLine();

private:
    int Start(const RunOptions& options);
    int Loop(const RunOptions& options);

    std::ostream& out_;
    std::ostream& err_;
    Environment environment_;
    std::unique_ptr<WalkthroughPlayer> player_;
    FrameStats stats_;
    std::set<std::string> driverFiles_; // mapped when the GL driver opened, for --stats
    int frames_ = 0;
};

} // namespace app

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Log.h"

namespace app {

// What the command line asked for; empty strings and unset options mean "the default".
struct RunOptions {
    bool headless = false;
    bool draw = false; // headless runs draw every frame offscreen, not only for pictures
    int frames = -1; // -1: no limit asked for
    std::optional<uint32_t> seed;
    std::string scene; // a build-list name or index; empty: build index 0
    std::string walkthrough;
    std::string dataDir;
    std::string contentDir;
    bool stats = false;
    std::optional<engine::LogLevel> logLevel;
    std::string screenshot;
    int windowWidth = 1280; // pixels, for the window and for offscreen pictures
    int windowHeight = 720;
};

// Turns the executable's arguments into RunOptions. It checks only the form of each value;
// whether a scene or file exists is for the runner to find out.
class CommandLine {
public:
    enum class Outcome { Run, Help, Error };

    // `args` excludes the program name. On Error, `error` says which flag and why.
    static Outcome Parse(const std::vector<std::string>& args, RunOptions& options, std::string& error);

    // Every flag with one line each.
    static std::string Usage();
};

} // namespace app

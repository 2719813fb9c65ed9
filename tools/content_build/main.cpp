// content-build: makes the generated content (voice clips, sound effects, textures) of a
// content folder into a build-tree folder. Run by the build; a fault in any input fails it.

#include <algorithm>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>

#include "engine/core/Log.h"
#include "tools/content_build/ContentBuilder.h"

namespace {

const char* kUsage =
    "usage: content-build --content DIR --out DIR [--espeak PATH] [--jobs N] [--stamp FILE]\n"
    "  Speaks every dialogue line, synthesises the sound recipes and draws the texture recipes of\n"
    "  the content folder into the output folder; only what changed is remade.\n"
    "  --espeak PATH   the espeak-ng executable (default: found on PATH)\n"
    "  --jobs N        synthesiser processes at a time (default: the cores, at most 6)\n"
    "  --stamp FILE    touched after a successful build (for the build system)\n";

} // namespace

int main(int argc, char** argv)
{
    contentbuild::BuildOptions options;
    options.parallel = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 6u));
    std::string stamp;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            return 0;
        } else if (arg == "--content" && hasValue) options.contentRoot = argv[++i];
        else if (arg == "--out" && hasValue) options.outRoot = argv[++i];
        else if (arg == "--espeak" && hasValue) options.synthesiser = argv[++i];
        else if (arg == "--stamp" && hasValue) stamp = argv[++i];
        else if (arg == "--jobs" && hasValue) options.parallel = std::clamp(std::atoi(argv[++i]), 1, 64);
        else {
            std::cerr << "content-build: unknown argument \"" << arg << "\"\n" << kUsage;
            return 2;
        }
    }
    if (options.contentRoot.empty() || options.outRoot.empty()) {
        std::cerr << kUsage;
        return 2;
    }
    // The data reader logs each fault as it meets it; every one of them reaches the summary
    // printed below, so the log's own copy would only print it twice.
    engine::Log::SetConsoleLevel(engine::LogLevel::None);
    const contentbuild::BuildSummary summary = contentbuild::ContentBuilder::Run(options, std::cout);
    for (const std::string& e : summary.errors) std::cerr << "content-build: error: " << e << "\n";
    if (!summary.ok) {
        std::cerr << "content-build: failed with " << summary.errors.size() << " error(s); nothing was marked built\n";
        return 1;
    }
    if (!stamp.empty()) {
        std::ofstream s(stamp, std::ios::trunc);
        s << "ok\n";
        if (!s) {
            std::cerr << "content-build: cannot write " << stamp << "\n";
            return 1;
        }
    }
    return 0;
}

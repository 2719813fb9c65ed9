#pragma once
// Shared pieces of the content-build tests: a scratch folder that cleans up after itself, and a
// scratch content folder seeded from the real voices, dialogue and recipes.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "engine/data/Content.h"
#include "tests/engine/TempDir.h"
#include "engine/data/VoiceLines.h"
#include "tools/content_build/ContentBuilder.h"

namespace contentbuildtest {

namespace fs = std::filesystem;

using ScratchDir = enginetest::TempDir;

inline void WriteText(const fs::path& file, const std::string& text)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

inline std::string ReadText(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A content folder with the real voices, dialogue and recipes, and an output folder beside it.
class ScratchContent {
public:
    ScratchContent()
    {
        const fs::path source(THRESHOLD_SOURCE_CONTENT_DIR);
        fs::create_directories(content());
        for (const char* sub : {"audio", "dialogue", "textures"})
            fs::copy(source / sub, content() / sub, fs::copy_options::recursive);
    }
    fs::path content() const { return dir_.path() / "content"; }
    fs::path out() const { return dir_.path() / "generated"; }

    contentbuild::BuildSummary Build()
    {
        contentbuild::BuildOptions o;
        o.contentRoot = content().string();
        o.outRoot = out().string();
        o.synthesiser = THRESHOLD_ESPEAK_NG_PATH;
        o.parallel = 4;
        std::ostringstream log;
        contentbuild::BuildSummary s = contentbuild::ContentBuilder::Run(o, log);
        for (const std::string& e : s.errors) ADD_FAILURE() << "content build: " << e;
        return s;
    }

    // Every output file with its modification time and size.
    std::map<std::string, std::pair<fs::file_time_type, std::uintmax_t>> Snapshot() const
    {
        std::map<std::string, std::pair<fs::file_time_type, std::uintmax_t>> out;
        for (const auto& e : fs::recursive_directory_iterator(this->out()))
            if (e.is_regular_file()) out[fs::relative(e.path(), this->out()).generic_string()] = {e.last_write_time(), e.file_size()};
        return out;
    }

private:
    ScratchDir dir_;
};

} // namespace contentbuildtest

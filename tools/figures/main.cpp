// generate-figures: writes the pillar puzzle template of every figure under content/figures/
// into content/templates/puzzles/perspective/ (instancing the pillar's parts in its parts/
// folder), rewriting a file only when its text changes.
// With --check it writes nothing and fails when a committed template is not what its figure
// makes.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/figures/FigureGenerator.h"

namespace fs = std::filesystem;

namespace {

const char* kUsage =
    "usage: generate-figures --content DIR [--check]\n"
    "  Scatters every figure of DIR/figures/*.json along the rays from its viewpoint and writes\n"
    "  its pillar puzzle template to DIR/templates/puzzles/perspective/<figure file name>, made of\n"
    "  instances of the pillar's parts in DIR/templates/puzzles/perspective/parts/.\n"
    "  --check   write nothing; exit 1 when a template is missing or out of date\n";

constexpr const char* kOutFolder = "templates/puzzles/perspective";

bool ReadText(const fs::path& file, std::string& out)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return true;
}

// A content file's JSON, or a line naming it.
bool ReadJson(const fs::path& root, const std::string& file, nlohmann::ordered_json& out, std::vector<std::string>& errors)
{
    std::string text;
    if (!ReadText(root / file, text)) {
        errors.push_back(file + ": cannot be read");
        return false;
    }
    out = nlohmann::ordered_json::parse(text, nullptr, false);
    if (out.is_discarded()) {
        errors.push_back(file + ": not JSON");
        return false;
    }
    return true;
}

// The parts every figure's template instances; false with lines naming each fault.
bool ReadParts(const fs::path& root, figures::PillarParts& parts, std::vector<std::string>& errors)
{
    nlohmann::ordered_json pillar, ring, piece;
    bool read = true;
    for (const auto& [file, json] : {std::pair{figures::kPillarPart, &pillar}, {figures::kRingPart, &ring}, {figures::kPiecePart, &piece}})
        read = ReadJson(root, file, *json, errors) && read; // every unreadable part is named
    return read && figures::ReadParts(pillar, ring, piece, parts, errors);
}

} // namespace

int main(int argc, char** argv)
{
    std::string content;
    bool check = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            return 0;
        } else if (arg == "--content" && i + 1 < argc) content = argv[++i];
        else if (arg == "--check") check = true;
        else {
            std::cerr << "generate-figures: unknown argument \"" << arg << "\"\n" << kUsage;
            return 2;
        }
    }
    std::error_code ec;
    if (content.empty() || !fs::is_directory(content, ec)) {
        std::cerr << kUsage;
        return 2;
    }
    const fs::path root(content);
    std::vector<fs::path> sources;
    for (auto it = fs::directory_iterator(root / "figures", ec); !ec && it != fs::directory_iterator(); it.increment(ec))
        if (it->is_regular_file(ec) && it->path().extension() == ".json") sources.push_back(it->path());
    std::sort(sources.begin(), sources.end());

    std::vector<std::string> errors;
    int written = 0, stale = 0;
    figures::PillarParts parts;
    // Without its parts no figure can be built: each would fail the same way.
    const bool partsRead = sources.empty() || ReadParts(root, parts, errors);
    for (const fs::path& source : sources) {
        if (!partsRead) break;
        const std::string file = "figures/" + source.filename().string();
        nlohmann::ordered_json json;
        if (!ReadJson(root, file, json, errors)) continue;
        figures::Figure figure;
        std::vector<figures::Scattered> scattered;
        if (!figures::ReadFigure(json, file, parts, figure, errors) || !figures::Scatter(figure, scattered, errors)) continue;
        const std::string out = figures::Render(figures::BuildTemplate(figure, parts, scattered));
        const fs::path target = root / kOutFolder / source.filename();
        std::string current;
        if (ReadText(target, current) && current == out) continue;
        if (check) {
            errors.push_back(std::string(kOutFolder) + "/" + source.filename().string() + " is not what " + file +
                             " makes: run generate-figures --content " + content + " and commit the result");
            ++stale;
            continue;
        }
        fs::create_directories(target.parent_path(), ec);
        std::ofstream o(target, std::ios::binary | std::ios::trunc);
        o << out;
        if (!o) {
            errors.push_back("cannot write " + target.string());
            continue;
        }
        ++written;
    }
    for (const std::string& e : errors) std::cerr << "generate-figures: error: " << e << "\n";
    std::cout << "generate-figures: " << sources.size() << " figures, " << (check ? stale : written)
              << (check ? " out of date" : " written") << ", " << errors.size() << " errors\n";
    return errors.empty() ? 0 : 1;
}

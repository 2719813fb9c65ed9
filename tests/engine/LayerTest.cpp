// The layer tables of docs/ARCHITECTURE.md held against every #include of the engine, the game,
// the runner and the tools: an edge the table does not allow fails with the file and line.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string Trim(std::string s)
{
    const auto notSpace = [](unsigned char c) { return !std::isspace(c); };
    s.erase(s.begin(), std::find_if(s.begin(), s.end(), notSpace));
    s.erase(std::find_if(s.rbegin(), s.rend(), notSpace).base(), s.end());
    return s;
}

std::vector<std::string> SplitList(const std::string& cell)
{
    std::vector<std::string> out;
    std::stringstream in(cell);
    for (std::string item; std::getline(in, item, ',');)
        if (!Trim(item).empty()) out.push_back(Trim(item));
    return out;
}

// The cells of each table row between "<!-- name -->" and "<!-- end name -->", header and rule
// rows left out.
std::vector<std::vector<std::string>> ReadTable(const std::string& page, const std::string& name)
{
    std::vector<std::vector<std::string>> rows;
    const std::string open = "<!-- " + name + " -->", close = "<!-- end " + name + " -->";
    const size_t begin = page.find(open), end = page.find(close);
    if (begin == std::string::npos || end == std::string::npos || end < begin) return rows;
    std::stringstream in(page.substr(begin + open.size(), end - begin - open.size()));
    bool header = true;
    for (std::string line; std::getline(in, line);) {
        line = Trim(line);
        if (line.size() < 2 || line.front() != '|') continue;
        if (header) { // the first row names the columns
            header = false;
            continue;
        }
        if (line.find("---") != std::string::npos) continue;
        std::vector<std::string> cells;
        std::stringstream cellsIn(line.substr(1));
        for (std::string cell; std::getline(cellsIn, cell, '|');) cells.push_back(Trim(cell));
        if (!cells.empty() && cells.back().empty() && line.back() == '|') cells.pop_back();
        rows.push_back(cells);
    }
    return rows;
}

struct LayerRules {
    std::map<std::string, std::vector<std::string>> mayInclude; // layer (or "game/*") -> entries
    struct Library {
        std::string name;
        std::vector<std::string> headers; // exact names, or prefixes ending in '/'
        std::vector<std::string> allowedIn; // "engine/physics" or "engine/physics sources"
    };
    std::vector<Library> libraries;

    static LayerRules FromPage(const std::string& page)
    {
        LayerRules r;
        for (const auto& row : ReadTable(page, "layers"))
            if (!row.empty()) r.mayInclude[row[0]] = row.size() > 1 ? SplitList(row[1]) : std::vector<std::string>{};
        for (const auto& row : ReadTable(page, "libraries"))
            if (row.size() >= 3) r.libraries.push_back({row[0], SplitList(row[1]), SplitList(row[2])});
        return r;
    }

    // "engine/render/detail/DrawState.h" -> "engine/render"; "app/edition/Edition.cpp" -> "app".
    // Empty when no row covers the path.
    std::string LayerOf(const std::string& path) const
    {
        std::string best;
        for (const auto& [layer, entries] : mayInclude) {
            if (layer.ends_with("/*")) continue;
            if (path.starts_with(layer + "/") && layer.size() > best.size()) best = layer;
        }
        if (!best.empty()) return best;
        for (const auto& [layer, entries] : mayInclude) {
            if (!layer.ends_with("/*")) continue;
            const std::string parent = layer.substr(0, layer.size() - 1); // "game/"
            if (!path.starts_with(parent)) continue;
            const size_t slash = path.find('/', parent.size());
            if (slash != std::string::npos) return path.substr(0, slash);
        }
        return {};
    }

    const std::vector<std::string>* RowOf(const std::string& layer) const
    {
        if (auto it = mayInclude.find(layer); it != mayInclude.end()) return &it->second;
        const size_t slash = layer.rfind('/');
        if (slash == std::string::npos) return nullptr;
        auto it = mayInclude.find(layer.substr(0, slash) + "/*");
        return it == mayInclude.end() ? nullptr : &it->second;
    }

    bool MayInclude(const std::string& from, const std::string& to) const
    {
        if (from == to) return true;
        const auto* row = RowOf(from);
        if (!row) return false;
        for (const std::string& entry : *row) {
            if (entry == to) return true;
            if (entry.ends_with("/*") && to.starts_with(entry.substr(0, entry.size() - 1))) return true;
        }
        return false;
    }

    // The library a system header belongs to, or null for one the tables do not restrict.
    const Library* LibraryOf(const std::string& header) const
    {
        for (const Library& lib : libraries)
            for (const std::string& h : lib.headers)
                if (h.ends_with("/") ? header.starts_with(h) : header == h) return &lib;
        return nullptr;
    }

    static bool AllowedIn(const Library& lib, const std::string& layer, bool isSource)
    {
        for (const std::string& place : lib.allowedIn) {
            const size_t space = place.find(' ');
            const std::string where = place.substr(0, space);
            const bool sourcesOnly = space != std::string::npos && Trim(place.substr(space)) == "sources";
            if (where == layer && (isSource || !sourcesOnly)) return true;
        }
        return false;
    }

    // Every breach in one file's text, as "<file>:<line>: <what>".
    std::vector<std::string> Check(const std::string& file, const std::string& text) const
    {
        std::vector<std::string> problems;
        const std::string layer = LayerOf(file);
        if (layer.empty()) return {file + ": no row of the layer table covers this file"};
        // A layer's detail/ headers are private to it: they count as its sources.
        const bool isSource = file.ends_with(".cpp") || file.find("/detail/") != std::string::npos;
        std::stringstream in(text);
        int lineNumber = 0;
        for (std::string line; std::getline(in, line);) {
            ++lineNumber;
            const std::string t = Trim(line);
            if (!t.starts_with("#include")) continue;
            const std::string rest = Trim(t.substr(8));
            if (rest.size() < 2) continue;
            const char close = rest[0] == '"' ? '"' : rest[0] == '<' ? '>' : 0;
            const size_t end = close ? rest.find(close, 1) : std::string::npos;
            if (end == std::string::npos) continue;
            const std::string target = rest.substr(1, end - 1);
            const std::string at = file + ":" + std::to_string(lineNumber) + ": includes " + target + ": ";
            if (close == '>') {
                if (const Library* lib = LibraryOf(target); lib && !AllowedIn(*lib, layer, isSource))
                    problems.push_back(at + lib->name + " is not allowed in " + layer + (isSource ? "" : " headers"));
                continue;
            }
            const std::string targetLayer = LayerOf(target);
            if (targetLayer.empty()) problems.push_back(at + "a file outside the layers");
            else if (targetLayer != layer && target.find("/detail/") != std::string::npos)
                problems.push_back(at + "a private header of " + targetLayer);
            else if (!MayInclude(layer, targetLayer)) problems.push_back(at + layer + " may not include " + targetLayer);
        }
        return problems;
    }
};

std::string ReadFile(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

const fs::path kRoot = THRESHOLD_SOURCE_DIR;

LayerRules ProjectRules() { return LayerRules::FromPage(ReadFile(kRoot / "docs" / "ARCHITECTURE.md")); }

// The checker itself, on a small table: each kind of breach is found and named with its line.
TEST(LayerTest, TheCheckerFindsEachKindOfBreach)
{
    const LayerRules rules = LayerRules::FromPage(R"(
<!-- layers -->
| layer | may include |
|---|---|
| engine/core | |
| engine/scene | engine/core |
| engine/* | engine/core |
| game/core | engine/* |
| game/* | game/*, engine/* |
<!-- end layers -->
<!-- libraries -->
| library | headers | allowed in |
|---|---|---|
| Bullet | btBulletDynamicsCommon.h, BulletCollision/ | engine/physics sources |
<!-- end libraries -->
)");
    EXPECT_EQ(rules.LayerOf("engine/render/detail/DrawState.h"), "engine/render");
    EXPECT_EQ(rules.LayerOf("game/world/PlaySpace.h"), "game/world");
    EXPECT_EQ(rules.LayerOf("other/x.h"), "");

    struct Case {
        const char* file;
        const char* text;
        std::vector<std::string> problems;
    };
    const Case cases[] = {
        {"engine/scene/A.cpp", "#include \"engine/core/B.h\"\n#include \"engine/scene/C.h\"\n", {}},
        {"engine/core/A.cpp", "\n#include \"engine/scene/SceneManager.h\"\n",
         {"engine/core/A.cpp:2: includes engine/scene/SceneManager.h: engine/core may not include engine/scene"}},
        {"engine/physics/PhysicsWorld.h", "#include <btBulletDynamicsCommon.h>\n",
         {"engine/physics/PhysicsWorld.h:1: includes btBulletDynamicsCommon.h: Bullet is not allowed in engine/physics headers"}},
        {"engine/physics/PhysicsWorld.cpp", "#include <BulletCollision/X.h>\n#include <vector>\n", {}},
        {"engine/physics/detail/WorldImpl.h", "#include <btBulletDynamicsCommon.h>\n", {}},
        {"engine/scene/A.cpp", "#include \"engine/core/detail/Slots.h\"\n",
         {"engine/scene/A.cpp:1: includes engine/core/detail/Slots.h: a private header of engine/core"}},
        {"game/core/Configuration.h", "#include \"game/world/CameraRigManager.h\"\n",
         {"game/core/Configuration.h:1: includes game/world/CameraRigManager.h: game/core may not include game/world"}},
        {"game/world/A.cpp", "  #include \"game/core/B.h\"\n#include \"game/player/C.h\"\n#include \"engine/render/D.h\"\n", {}},
        {"engine/render/A.cpp", "#include \"game/world/PlaySpace.h\"\n",
         {"engine/render/A.cpp:1: includes game/world/PlaySpace.h: engine/render may not include game/world"}},
        {"engine/render/A.cpp", "#include \"tests/x.h\"\n", {"engine/render/A.cpp:1: includes tests/x.h: a file outside the layers"}},
    };
    for (const Case& c : cases) EXPECT_EQ(rules.Check(c.file, c.text), c.problems) << c.file;
}

// Every folder with sources has a row, so a new subsystem cannot slip past the table.
TEST(LayerTest, EveryFolderHasARow)
{
    const LayerRules rules = ProjectRules();
    ASSERT_GE(rules.mayInclude.size(), 15u) << "docs/ARCHITECTURE.md: the layer table is missing or unreadable";
    ASSERT_FALSE(rules.libraries.empty()) << "docs/ARCHITECTURE.md: the library table is missing or unreadable";
    for (const char* top : {"engine", "game", "app", "tools"})
        for (const auto& entry : fs::directory_iterator(kRoot / top))
            if (entry.is_directory())
                EXPECT_FALSE(rules.LayerOf(std::string(top) + "/" + entry.path().filename().string() + "/x.h").empty())
                    << top << "/" << entry.path().filename().string() << " has no row in the layer table";
}

TEST(LayerTest, EveryIncludeFollowsTheTables)
{
    const LayerRules rules = ProjectRules();
    size_t files = 0;
    for (const char* top : {"engine", "game", "app", "tools"}) {
        for (const auto& entry : fs::recursive_directory_iterator(kRoot / top)) {
            const fs::path& p = entry.path();
            if (!entry.is_regular_file() || (p.extension() != ".h" && p.extension() != ".cpp")) continue;
            ++files;
            const std::string rel = fs::relative(p, kRoot).generic_string();
            for (const std::string& problem : rules.Check(rel, ReadFile(p))) ADD_FAILURE() << problem;
        }
    }
    EXPECT_GT(files, 300u);
}

} // namespace

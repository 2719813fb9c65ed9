// The figure generator's templates are made of the pillar's part templates: an instance sets
// only what its figure changes, every override it writes lands where it should when the game
// loads the template, and what the parts cannot take is refused with the file and field.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/anim/Animator.h"
#include "engine/core/Transform.h"
#include "engine/data/Content.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "game/player/PillarZoomZone.h"
#include "game/puzzles/PuzzleManagerLogical.h"
#include "game/puzzles/perspective/PerspectivePuzzleSolver.h"
#include "game/puzzles/perspective/UpdateMeshPerspective.h"
#include "tests/engine/TempDir.h"
#include "tests/game/puzzles/PuzzleFixture.h"
#include "tools/figures/FigureGenerator.h"

using namespace engine;
using namespace puzzletest;
using Doc = nlohmann::ordered_json;

namespace {

Doc ReadContentJson(const std::string& path)
{
    std::ifstream in(std::filesystem::path(THRESHOLD_SOURCE_CONTENT_DIR) / path);
    std::stringstream text;
    text << in.rdbuf();
    return Doc::parse(text.str(), nullptr, false);
}

// The committed parts, as generate-figures reads them.
struct Parts {
    Doc pillar = ReadContentJson(figures::kPillarPart);
    Doc ring = ReadContentJson(figures::kRingPart);
    Doc piece = ReadContentJson(figures::kPiecePart);
};

// A small figure of two pieces, a cube (the piece part's mesh) and a sphere.
Doc Probe()
{
    return Doc::parse(R"({
      "name": "Probe", "seed": 3, "pillarPosition": [2.2, 0, 0.4], "viewPoint": [-0.2, 1.45, -1.3],
      "maxScaleForPuzzleMesh": 1.8,
      "pieces": [{"name": "Block", "mesh": "Cube", "position": [-0.1, 0, 0], "scale": [0.2, 0.2, 0.2]},
                 {"name": "Ball", "mesh": "Sphere", "position": [0.15, 0.05, 0], "scale": [0.15, 0.15, 0.15]}]})");
}

// The generated template of `figure` over the committed parts; fails the test on any error.
Doc Generate(const Doc& figure, figures::PillarParts* partsOut = nullptr)
{
    const Parts files;
    figures::PillarParts parts;
    std::vector<std::string> errors;
    figures::Figure f;
    std::vector<figures::Scattered> scattered;
    EXPECT_TRUE(figures::ReadParts(files.pillar, files.ring, files.piece, parts, errors) &&
                figures::ReadFigure(figure, "figures/Probe.json", parts, f, errors) && figures::Scatter(f, scattered, errors))
        << (errors.empty() ? std::string() : errors.front());
    if (partsOut) *partsOut = parts;
    return errors.empty() ? figures::BuildTemplate(f, parts, scattered) : Doc();
}

// A member or element, or null when there is none: a template of another shape fails the
// expectations rather than the test binary.
Doc Children(const Doc& j) { return j.is_object() && j.contains("children") ? j["children"] : Doc(); }
Doc At(const Doc& j, size_t i) { return j.is_array() && i < j.size() ? j[i] : Doc(); }

// The template's instances of the parts, and what each sets ({} when nothing).
struct Instances {
    Doc pillar, solver, zone, ring, block, ball;
    explicit Instances(const Doc& t)
    {
        const Doc group = Children(At(Children(t), 0));
        pillar = At(group, 0), solver = At(group, 1), zone = At(group, 2);
        ring = At(Children(solver), 2);
        block = At(Children(At(Children(solver), 0)), 0);
        ball = At(Children(At(Children(solver), 0)), 1);
    }
    static Doc Set(const Doc& instance) { return instance.is_object() ? instance.value("set", Doc::object()) : Doc::object(); }
};

Doc Materials(const char* path) { return Doc{{"sharedMaterials", Doc::array({Doc{{"asset", path}}})}}; }

class PerspectiveFigureGeneratorTest : public PuzzleTest {};

TEST_F(PerspectiveFigureGeneratorTest, AnInstanceSetsOnlyWhatItsFigureChangesOfThePart)
{
    struct Case {
        const char* what;
        Doc change;    // fields merged into the probe figure
        Doc pillar;    // the pillar instance's set
        Doc ring;      // the ring's
        Doc block;     // the cube piece's (the sphere sets its mesh besides)
    };
    const Doc none = Doc::object();
    const std::vector<Case> cases = {
        {"the parts' own look", none, none, none, none},
        {"the parts' values named", {{"pillarRadius", 0.18}, {"pillarHeight", 1.0}, {"pillarMaterial", "materials/PuzzlePillar.json"},
                                     {"ringMaterial", "materials/Glow.json"}, {"pillarAnimator", "animations/PerspectivePillar.json"}},
         none, none, none},
        {"another column", {{"pillarMaterial", "materials/Gold.json"}}, {{"Column/MeshRenderer", Materials("materials/Gold.json")}}, none, none},
        {"another light", {{"indicatorMaterial", "materials/Teal.json"}}, {{"Indicator/MeshRenderer", Materials("materials/Teal.json")}}, none, none},
        {"another animator", {{"pillarAnimator", "animations/Other.json"}}, {{"Animator", {{"controller", "animations/Other.json"}}}}, none, none},
        {"another ring", {{"ringMaterial", "materials/Plum.json"}}, none, {{"MeshRenderer", Materials("materials/Plum.json")}}, none},
        {"other pieces", {{"pieceMaterial", "materials/Sage.json"}}, none, none, {{"MeshRenderer", Materials("materials/Sage.json")}}},
        {"a taller pillar", {{"pillarHeight", 1.2}},
         {{"Column/Transform", {{"position", {0.0, 0.6, 0.0}}, {"scale", {0.36, 0.6, 0.36}}}},
          {"Indicator/Transform", {{"position", {0.0, 1.215, 0.0}}}}},
         none, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Doc figure = Probe();
        for (auto it = c.change.begin(); it != c.change.end(); ++it) figure[it.key()] = it.value();
        const Doc t = Generate(figure);
        ASSERT_TRUE(t.is_object());
        const Instances i(t);
        EXPECT_EQ(i.pillar["template"], figures::kPillarPart);
        EXPECT_EQ(i.ring["template"], figures::kRingPart);
        EXPECT_EQ(i.zone["template"], figures::kZoomZonePart);
        EXPECT_EQ(i.block["template"], figures::kPiecePart);
        EXPECT_EQ(Instances::Set(i.pillar), c.pillar);
        EXPECT_EQ(Instances::Set(i.ring), c.ring);
        EXPECT_EQ(Instances::Set(i.block), c.block);
        Doc ball = {{"MeshFilter", {{"meshName", "Sphere"}}}};
        ball.update(c.block);
        EXPECT_EQ(Instances::Set(i.ball), ball);
        // The zone's box is every figure's own.
        const Doc zone = Instances::Set(i.zone);
        ASSERT_EQ(zone.size(), 1u) << zone.dump();
        const Doc box = zone.value("BoxCollider", Doc::object());
        EXPECT_TRUE(box.contains("center") && box.contains("size")) << zone.dump();
    }
}

TEST_F(PerspectiveFigureGeneratorTest, WhatThePartsCannotTakeIsRefusedNamingTheFileAndField)
{
    struct Case {
        const char* what;
        void (*change)(Parts& parts, Doc& figure);
        const char* error;
    };
    const std::vector<Case> cases = {
        {"a wider pillar", [](Parts&, Doc& f) { f["pillarRadius"] = 0.3; },
         "figures/Probe.json: field \"pillarRadius\": the pillar part (templates/puzzles/perspective/parts/Pillar.json) is 0.18 m"},
        {"a pillar where the player arrives", [](Parts&, Doc& f) { f["pillarPosition"] = {0.3, 0, 2.8}; },
         "figures/Probe.json: field \"pillarPosition\": stands in the door's lane"},
        {"a pillar part without its column", [](Parts& p, Doc&) { p.pillar["children"].erase(0); },
         "parts/Pillar.json: object \"Pillar\": has no child \"Column\", which the figures set"},
        {"a pillar part without its animator", [](Parts& p, Doc&) { p.pillar["components"] = Doc::array(); },
         "parts/Pillar.json: object \"Pillar\": has no Animator"},
        {"a ring of two materials", [](Parts& p, Doc&) { p.ring["components"][1]["sharedMaterials"].push_back(Doc{{"asset", "materials/Gold.json"}}); },
         "parts/Ring.json: object \"Ring\": MeshRenderer field \"sharedMaterials\": expected one {\"asset\": path}"},
        {"a piece of no primitive", [](Parts& p, Doc&) { p.piece["components"][0]["meshName"] = "Blob"; },
         "parts/Piece.json: object \"Piece\": MeshFilter field \"meshName\": expected one of Cube"},
        {"a column off the floor", [](Parts& p, Doc&) { p.pillar["children"][0]["transform"]["position"] = {0, 0.7, 0}; },
         "parts/Pillar.json: object \"Pillar/Column\": the column's foot must stand on the floor"},
        {"a flat column", [](Parts& p, Doc&) { p.pillar["children"][0]["transform"] = {{"position", {0, 0, 0}}, {"scale", {0.36, 0, 0.36}}}; },
         "parts/Pillar.json: object \"Pillar/Column\": the column must be at least 0.05 m tall"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Parts files;
        Doc figure = Probe();
        c.change(files, figure);
        figures::PillarParts parts;
        figures::Figure f;
        std::vector<std::string> errors;
        const bool ok = figures::ReadParts(files.pillar, files.ring, files.piece, parts, errors) &&
                        figures::ReadFigure(figure, "figures/Probe.json", parts, f, errors);
        EXPECT_FALSE(ok);
        ASSERT_EQ(errors.size(), 1u) << (errors.empty() ? "" : errors.back());
        EXPECT_NE(errors[0].find(c.error), std::string::npos) << errors[0];
    }
}

// Every override the generator can write, loaded by the game from a generated folder beside the
// committed content: the part's objects carry the figure's values.
TEST_F(PerspectiveFigureGeneratorTest, EveryOverrideLandsOnThePartsObjectsWhenTheGameLoadsTheTemplate)
{
    enginetest::TempDir dir;
    Content::SetGeneratedRoot(dir.str());
    {
        std::ofstream controller(dir / "Pillar.json");
        controller << R"({"parameters": [{"name": "solve", "type": "trigger"}, {"name": "partial", "type": "trigger"}],
                          "layers": [{"defaultState": "Idle", "states": [{"name": "Idle"}]}]})";
    }
    Doc figure = Probe();
    figure["pillarHeight"] = 1.2;
    figure["pillarMaterial"] = "materials/Gold.json";
    figure["indicatorMaterial"] = "materials/Teal.json";
    figure["ringMaterial"] = "materials/Plum.json";
    figure["pieceMaterial"] = "materials/Sage.json";
    figure["pillarAnimator"] = "generated/Pillar.json";
    const Doc t = Generate(figure);
    ASSERT_TRUE(t.is_object());
    {
        std::ofstream out(dir / "Probe.json");
        out << figures::Render(t);
    }
    auto* manager = Spawn<PuzzleManagerLogical>("generated/Probe.json");
    ASSERT_NE(manager, nullptr);
    const Transform& root = manager->transform();
    const auto material = [&](const std::string& path) -> const Material* {
        const Transform* at = root.Find(path);
        EXPECT_NE(at, nullptr) << path;
        const MeshRenderer* r = at ? at->sceneObject()->GetComponent<MeshRenderer>() : nullptr;
        return r && !r->sharedMaterials.empty() ? r->sharedMaterials[0].get() : nullptr;
    };
    EXPECT_EQ(material("Probe Pillar/Pillar/Column"), AssetDatabase::Load<Material>("materials/Gold.json").get());
    EXPECT_EQ(material("Probe Pillar/Pillar/Indicator"), AssetDatabase::Load<Material>("materials/Teal.json").get());
    EXPECT_EQ(material("Probe Pillar/Probe/Ring"), AssetDatabase::Load<Material>("materials/Plum.json").get());
    EXPECT_EQ(material("Probe Pillar/Probe/Pieces/Block"), AssetDatabase::Load<Material>("materials/Sage.json").get());
    EXPECT_EQ(material("Probe Pillar/Probe/Pieces/Ball"), AssetDatabase::Load<Material>("materials/Sage.json").get());
    EXPECT_EQ(root.Find("Probe Pillar/Probe/Pieces/Ball")->sceneObject()->GetComponent<MeshFilter>()->meshName, "Sphere");

    const Transform* column = root.Find("Probe Pillar/Pillar/Column");
    EXPECT_NEAR(column->localPosition().y + column->localScale().y, 1.2f, 1e-4f) << "the column's top";
    EXPECT_NEAR(root.Find("Probe Pillar/Pillar/Indicator")->localPosition().y, 1.215f, 1e-4f);
    const Animator* animator = root.Find("Probe Pillar/Pillar")->sceneObject()->GetComponent<Animator>();
    ASSERT_NE(animator, nullptr);
    EXPECT_EQ(animator->controller.path, "generated/Pillar.json");

    const auto* box = root.Find("Probe Pillar/Pillar Zoom Zone")->sceneObject()->GetComponent<BoxCollider>();
    ASSERT_NE(box, nullptr);
    const Doc set = Instances::Set(Instances(t).zone).value("BoxCollider", Doc::object());
    ASSERT_TRUE(set.contains("size") && set.contains("center")) << set.dump();
    EXPECT_NEAR(box->size.y, set["size"][1].get<float>(), 1e-4f);
    EXPECT_NEAR(box->center.z, set["center"][2].get<float>(), 1e-4f);
    EXPECT_TRUE(box->isTrigger);
    EXPECT_NE(box->sceneObject()->GetComponent<PillarZoomZone>(), nullptr);
    // The refs into the parts: the helper's ring and the solver's pieces.
    const auto* solver = manager->GetComponentInChildren<PerspectivePuzzleSolver>();
    ASSERT_NE(solver, nullptr);
    EXPECT_EQ(solver->Meshes()->allPuzzleMeshes.at(1).get(), root.Find("Probe Pillar/Probe/Pieces/Ball"));
}

} // namespace

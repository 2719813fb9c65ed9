// The committed perspective figures, as the game loads them: seen from the solution viewpoint
// every piece covers the same directions at every stage of its assembly, and scattered, no
// piece reaches into the floor, the pillar, the walkable circle or the nearby zone. Each
// assembles and locks in for a camera at its viewpoint, on the pillar its parts make.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "game/player/PillarZoomZone.h"
#include "game/puzzles/PuzzleManagerLogical.h"
#include "game/puzzles/perspective/PerspectivePuzzleSolver.h"
#include "game/puzzles/perspective/PuzzlePillarIndicator.h"
#include "game/puzzles/perspective/UpdateMeshPerspective.h"
#include "tests/game/puzzles/PuzzleFixture.h"

using namespace engine;
using namespace puzzletest;

namespace {

class PerspectiveFiguresTest : public PuzzleTest {
protected:
    // Every figure's name (its file's stem), in a fixed order.
    static std::vector<std::string> Figures()
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(THRESHOLD_SOURCE_CONTENT_DIR) / "figures"))
            names.push_back(entry.path().stem().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

// Every vertex of every piece, in world space, piece by piece.
std::vector<std::vector<Vector3>> Vertices(const UpdateMeshPerspective& meshes)
{
    std::vector<std::vector<Vector3>> out;
    for (const Ref<Transform>& piece : meshes.allPuzzleMeshes) {
        out.emplace_back();
        const MeshFilter* filter = piece->sceneObject()->GetComponent<MeshFilter>();
        const Mesh* mesh = filter ? filter->sharedMesh() : nullptr;
        EXPECT_NE(mesh, nullptr) << piece->name();
        if (!mesh) continue;
        for (const Vector3& v : mesh->vertices) out.back().push_back(piece->TransformPoint(v));
    }
    return out;
}

TEST_F(PerspectiveFiguresTest, EveryStageLooksTheSameFromTheViewpointAndTheScatteredPiecesStandClear)
{
    int checked = 0;
    for (const std::string& name : Figures()) {
        SCOPED_TRACE(name);
        std::ifstream in(std::filesystem::path(THRESHOLD_SOURCE_CONTENT_DIR) / "figures" / (name + ".json"));
        const nlohmann::json figure = nlohmann::json::parse(in, nullptr, false);
        ASSERT_FALSE(figure.is_discarded());
        auto* manager = Spawn<PuzzleManagerLogical>("templates/puzzles/perspective/" + name + ".json");
        ASSERT_NE(manager, nullptr);
        auto* solver = manager->GetComponentInChildren<PerspectivePuzzleSolver>();
        ASSERT_NE(solver, nullptr);
        UpdateMeshPerspective* meshes = solver->Meshes();
        ASSERT_NE(meshes, nullptr);
        ASSERT_GT(meshes->PieceCount(), 2u);
        ASSERT_EQ(meshes->PieceCount(), meshes->allPuzzleMeshes.size());
        Step(); // the puzzle's first frame
        const Vector3 v = solver->GetSolutionViewPoint()->position();

        solver->MovePiecesHelper(0.0f, 0.0f);
        const std::vector<std::vector<Vector3>> assembled = Vertices(*meshes);
        solver->MovePiecesHelper(1.0f, 0.0f);
        const std::vector<std::vector<Vector3>> scattered = Vertices(*meshes);
        for (const float f : {0.0f, 0.3f, 0.5f, 0.8f}) {
            solver->MovePiecesHelper(1.0f - f, 0.0f);
            const std::vector<std::vector<Vector3>> stage = Vertices(*meshes);
            for (size_t p = 0; p < stage.size(); ++p)
                for (size_t i = 0; i < stage[p].size(); ++i) {
                    const float off = Vector3::Angle(stage[p][i] - v, assembled[p][i] - v);
                    ASSERT_LT(off, 0.05f) << "piece " << p << " vertex " << i << " at stage " << f;
                }
        }

        // Scattered: the pillar's column and the light on its top, the floor, the walkable
        // circle and the nearby zone.
        const Transform* column = manager->transform().Find(name + " Pillar/Pillar/Column");
        const Transform* light = manager->transform().Find(name + " Pillar/Pillar/Indicator");
        ASSERT_NE(column, nullptr);
        ASSERT_NE(light, nullptr);
        const Vector3 axis = column->position();
        const float radius = std::max(column->lossyScale().x, light->lossyScale().x) * 0.5f;
        const float top = light->position().y + light->lossyScale().y;
        const float walkable = figure["playSpaceRadius"].get<float>();
        float moved = 0.0f;
        for (size_t p = 0; p < scattered.size(); ++p) {
            moved += Vector3::Distance(scattered[p][0], assembled[p][0]);
            for (const Vector3& w : scattered[p]) {
                const Vector3 flat(w.x, 0.0f, w.z);
                ASSERT_GE(w.y, 0.0f) << "piece " << p << " below the floor";
                ASSERT_TRUE(w.y >= top || Vector3::Distance(flat, Vector3(axis.x, 0, axis.z)) >= radius)
                    << "piece " << p << " inside the pillar";
                ASSERT_GE(flat.magnitude(), walkable) << "piece " << p << " over the walkable circle";
                ASSERT_GT(Vector3::Distance(w, v), solver->nearbyZoneRadius) << "piece " << p << " in the nearby zone";
            }
        }
        EXPECT_GT(moved / static_cast<float>(scattered.size()), 0.3f) << "the pieces hardly moved";
        Lifecycle::DestroyNow(*manager->sceneObject());
        ++checked;
    }
    EXPECT_GE(checked, 3);
}

TEST_F(PerspectiveFiguresTest, EachFigureAssemblesAtItsViewpointAndLocksInOnItsPillar)
{
    SceneObject* eye = Make("Eye");
    eye->tag = "MainCamera";
    eye->AddComponent<Camera>();
    int checked = 0;
    for (const std::string& name : Figures()) {
        SCOPED_TRACE(name);
        auto* manager = Spawn<PuzzleManagerLogical>("templates/puzzles/perspective/" + name + ".json");
        ASSERT_NE(manager, nullptr);
        auto* solver = manager->GetComponentInChildren<PerspectivePuzzleSolver>();
        ASSERT_NE(solver, nullptr);
        const Transform& pillar = *manager->transform().Find(name + " Pillar");
        const Vector3 pieces = solver->GetPuzzleMeshesParent()->position();
        const Vector3 view = solver->GetSolutionViewPoint()->position();
        // Aside, across the line of sight: nothing comes together.
        const Vector3 across = Vector3::Cross(Vector3::up, (pieces - view).normalized());
        eye->transform().SetPositionAndRotation(pieces + across * 3.0f, Quaternion::LookRotation(-across));
        Step();
        solver->PuzzleSpawnAnimationDone();
        Step(5);
        EXPECT_EQ(solver->assembly, 0.0f);

        // The zoom zone's box holds every piece, scattered and assembled, and the zone measures
        // the solvable distance from the pieces to the viewpoint.
        auto* zone = manager->GetComponentInChildren<PillarZoomZone>(true);
        ASSERT_NE(zone, nullptr);
        const Collider* box = zone->GetComponent<Collider>();
        ASSERT_NE(box, nullptr);
        UpdateMeshPerspective* meshes = solver->Meshes();
        for (const float assembly : {0.0f, 1.0f}) {
            for (size_t i = 0; i < meshes->PieceCount(); ++i) meshes->Place(i, assembly);
            for (const std::vector<Vector3>& piece : Vertices(*meshes))
                for (const Vector3& w : piece) ASSERT_TRUE(box->ContainsPoint(w)) << "a piece leaves the zoom zone at " << assembly;
        }
        EXPECT_NEAR(zone->GetSolvableDistanceFromSolution(), Vector3::Distance(view, pieces), 1e-4f);

        // At the viewpoint, looking at the pieces: whole at once, locked in after the hold.
        eye->transform().SetPositionAndRotation(view, Quaternion::LookRotation(pieces - view));
        Step();
        EXPECT_GE(solver->assembly, 0.99f);
        EXPECT_FALSE(solver->IsSolved());
        Step(62);
        ASSERT_TRUE(solver->IsSolved());
        Step(62);
        ASSERT_TRUE(solver->GetFinsihedSolvedAnimation());
        EXPECT_EQ(solver->assembly, 1.0f);
        // Its pillar (the part) played the solve: the solver stands on it, its light turned.
        const Transform* onPillar = pillar.Find("Pillar/" + name);
        ASSERT_NE(onPillar, nullptr) << "the solver did not move onto its pillar";
        EXPECT_EQ(onPillar, &solver->transform());
        const Transform* indicator = pillar.Find("Pillar/Indicator");
        ASSERT_NE(indicator, nullptr);
        EXPECT_TRUE(indicator->sceneObject()->GetComponent<PuzzlePillarIndicator>()->_success);
        Lifecycle::DestroyNow(*manager->sceneObject());
        Step();
        ++checked;
    }
    EXPECT_GE(checked, 3);
}

} // namespace

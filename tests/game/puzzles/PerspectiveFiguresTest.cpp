// The committed perspective figures, as the game loads them: seen from the solution viewpoint
// every piece covers the same directions at every stage of its assembly, and scattered, no
// piece reaches into the floor, the pillar, the walkable circle or the nearby zone.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/core/Transform.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "game/puzzles/PuzzleManagerLogical.h"
#include "game/puzzles/perspective/PerspectivePuzzleSolver.h"
#include "game/puzzles/perspective/UpdateMeshPerspective.h"
#include "tests/game/puzzles/PuzzleFixture.h"

using namespace engine;
using namespace puzzletest;

namespace {

class PerspectiveFiguresTest : public PuzzleTest {};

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
    const std::filesystem::path figures = std::filesystem::path(THRESHOLD_SOURCE_CONTENT_DIR) / "figures";
    int checked = 0;
    for (const auto& entry : std::filesystem::directory_iterator(figures)) {
        const std::string name = entry.path().stem().string();
        SCOPED_TRACE(name);
        std::ifstream in(entry.path());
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

        // Scattered: the pillar's column, the floor, the walkable circle and the nearby zone.
        const Transform* column = manager->transform().Find(name + " Pillar/Pillar/Column");
        ASSERT_NE(column, nullptr);
        const Vector3 axis = column->position();
        const float radius = column->lossyScale().x * 0.5f, top = column->lossyScale().y * 2.0f;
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

} // namespace

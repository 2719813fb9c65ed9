#pragma once
// Puzzle groups built in a few lines: the root stays inactive while the group is put together
// and wakes as one, parents first, as an instantiated template does.

#include <string>

#include "engine/core/SceneObject.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/ObjectTemplate.h"
#include "engine/scene/Instantiate.h"
#include "game/puzzles/PuzzleSolverBase.h"
#include "game/puzzles/PuzzleSolverDoor.h"
#include "tests/engine/EngineFixture.h"

namespace puzzletest {

// A solver whose state the test sets; counts its resets.
class StubSolver : public PuzzleSolverBase {
public:
    bool solved = false;
    float completion = 0.0f;
    int resets = 0;
    bool IsSolved() override { return solved; }
    float GetCompletionPercentage() override { return completion; }
    void ResetPuzzle() override { ++resets; }
};

// A door lock that counts its resets.
class StubLock : public PuzzleSolverDoor {
public:
    int resets = 0;
    void ResetPuzzle() override
    {
        ++resets;
        puzzleSolved = false;
    }
};

class PuzzleTest : public enginetest::EngineTest {
protected:
    // An inactive root for a group; Wake() activates it.
    engine::SceneObject* Root(const std::string& name = "Group")
    {
        root_ = Make(name, nullptr, false);
        return root_;
    }
    template <class T> T* Add(const std::string& name, engine::SceneObject* parent = nullptr)
    {
        return Make(name, parent ? parent : root_)->AddComponent<T>();
    }
    void Wake() { root_->SetActive(true); }

    // Instantiates a template of the content folder in use; the manager at its root, or none.
    template <class Manager> static Manager* Spawn(const std::string& path)
    {
        const engine::Ref<engine::ObjectTemplate> group = engine::AssetDatabase::LoadTemplate(path);
        engine::SceneObject* root = group ? engine::Instantiate(group) : nullptr;
        Manager* manager = root ? root->GetComponent<Manager>() : nullptr;
        EXPECT_NE(manager, nullptr) << path;
        return manager;
    }

    engine::SceneObject* root_ = nullptr;
};

} // namespace puzzletest

#pragma once
// Headless engine fixture: build a scene in a few lines, step frames at a fixed rate, and
// leave the engine as new for the next test.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/Content.h"
#include "engine/platform/Application.h"
#include "engine/scene/SceneManager.h"

namespace enginetest {

class TestDataContent;

// Each test starts and ends in a process as new (every registered holder of state reset), with
// the test binary's own setting-up on top: game tests load the project's layer table.
class EngineTest : public ::testing::Test {
public:
    static inline void (*afterReset)() = nullptr;
    static void FreshProcess();

protected:
    void SetUp() override { FreshProcess(); }
    void TearDown() override { FreshProcess(); }

    static constexpr float kFrame = 1.0f / 60.0f;

    void Step(int frames = 1, float dt = kFrame)
    {
        for (int i = 0; i < frames; ++i) engine::Application::RunFrame(dt);
    }

    engine::SceneObject* Make(const std::string& name, engine::SceneObject* parent = nullptr, bool active = true)
    {
        engine::SceneObject* o = engine::SceneObject::Create(name);
        if (!active) o->SetActive(false);
        if (parent) o->transform().SetParent(&parent->transform(), false);
        return o;
    }
};

// The shared fixture folder tests/data as the content folder, with no cached templates or
// assets on the way in or out, so no test sees another's files. As a fixture's member it is
// made before the fixture's fresh start, which then keeps it.
class TestDataContent {
public:
    TestDataContent() : previous_(engine::Content::root())
    {
        engine::AssetDatabase::Clear();
        engine::Content::SetRoot(THRESHOLD_TEST_DATA_DIR);
        active = this;
    }
    ~TestDataContent()
    {
        if (active == this) active = nullptr;
        engine::AssetDatabase::Clear();
        engine::Content::SetRoot(previous_);
    }
    TestDataContent(const TestDataContent&) = delete;
    TestDataContent& operator=(const TestDataContent&) = delete;

    static inline const TestDataContent* active = nullptr;

private:
    std::string previous_;
};

inline void EngineTest::FreshProcess()
{
    engine::Application::Shutdown();
    if (TestDataContent::active) engine::Content::SetRoot(THRESHOLD_TEST_DATA_DIR);
    if (afterReset) afterReset();
}

// Records lifecycle calls as "<event> <object name>" into a shared journal.
struct Journal {
    static std::vector<std::string>& lines()
    {
        static std::vector<std::string> l;
        return l;
    }
    static void Add(const std::string& s) { lines().push_back(s); }
    static void Clear() { lines().clear(); }
};

class Recorder : public engine::Component {
public:
    void Awake() override { Journal::Add("Awake " + name()); }
    void OnEnable() override { Journal::Add("OnEnable " + name()); }
    void Start() override { Journal::Add("Start " + name()); }
    void Update() override { Journal::Add("Update " + name()); }
    void LateUpdate() override { Journal::Add("LateUpdate " + name()); }
    void FixedUpdate() override { Journal::Add("FixedUpdate " + name()); }
    void OnDisable() override { Journal::Add("OnDisable " + name()); }
    void OnDestroy() override { Journal::Add("OnDestroy " + name()); }
};

} // namespace enginetest

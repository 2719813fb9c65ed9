// The frame's engine systems: added from inside any step of a frame, as components that start
// a subsystem lazily do.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/platform/Application.h"
#include "tests/engine/EngineFixture.h"

using namespace engine;

namespace {

class ApplicationTest : public enginetest::EngineTest {};

// Counts its calls, and on the step it is told registers a batch of new systems, enough to
// move the list's storage.
struct CountingSystem : EngineSystem {
    std::string addsDuring;
    std::vector<std::unique_ptr<CountingSystem>>* spawned = nullptr;
    int order = 0;
    int calls = 0;

    void Step(const char* step)
    {
        ++calls;
        if (addsDuring != step || !spawned) return;
        addsDuring.clear();
        for (int i = 0; i < 64; ++i) {
            spawned->push_back(std::make_unique<CountingSystem>());
            spawned->back()->order = i % 3 * 500; // before, among and after the others
            Application::AddSystem(spawned->back().get());
        }
    }
    void PumpEvents() override { Step("PumpEvents"); }
    void AfterInput() override { Step("AfterInput"); }
    void PhysicsStep(float) override { Step("PhysicsStep"); }
    void Render() override { Step("Render"); }
    void FrameEnd() override { Step("FrameEnd"); }
    int renderOrder() const override { return order; }
};

TEST_F(ApplicationTest, SystemsAddedDuringAStepJoinFromTheNextStep)
{
    const char* steps[] = {"PumpEvents", "AfterInput", "PhysicsStep", "Render", "FrameEnd"}; // frame order
    for (int index = 0; index < 5; ++index) {
        const char* step = steps[index];
        SCOPED_TRACE(step);
        std::vector<std::unique_ptr<CountingSystem>> spawned;
        CountingSystem first, last;
        first.addsDuring = step;
        first.spawned = &spawned;
        last.order = 1000;
        Application::AddSystem(&first);
        Application::AddSystem(&last);
        Step(1, Time::fixedDeltaTime); // one fixed step in the frame
        // Every step of the frame reached each of the first two once: five calls.
        EXPECT_EQ(first.calls, 5);
        EXPECT_EQ(last.calls, 5);
        ASSERT_EQ(spawned.size(), 64u);
        Step(1, Time::fixedDeltaTime);
        EXPECT_EQ(first.calls, 10);
        // The new ones missed the step that added them and took the later steps of that frame.
        for (const auto& s : spawned) EXPECT_EQ(s->calls, 5 + (4 - index));
        for (const auto& s : spawned) Application::RemoveSystem(s.get());
        Application::RemoveSystem(&first);
        Application::RemoveSystem(&last);
    }
}

} // namespace

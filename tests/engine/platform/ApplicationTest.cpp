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
    using Slot = EngineSystem::Slot;
    Slot order = Slot::PlatformEvents;
    int calls = 0;
    std::vector<std::string>* trace = nullptr;
    std::string label;

    void Step(const char* step)
    {
        ++calls;
        if (trace) trace->push_back(std::string(step) + " " + label);
        if (addsDuring != step || !spawned) return;
        addsDuring.clear();
        for (int i = 0; i < 64; ++i) {
            spawned->push_back(std::make_unique<CountingSystem>());
            spawned->back()->order = static_cast<Slot>(i % 3 * 4); // before, among and after the others
            EngineSystem::Add(spawned->back().get());
        }
    }
    void PumpEvents() override { Step("PumpEvents"); }
    void AfterInput() override { Step("AfterInput"); }
    void PhysicsStep(float) override { Step("PhysicsStep"); }
    void Render() override { Step("Render"); }
    void FrameEnd() override { Step("FrameEnd"); }
    Slot slot() const override { return order; }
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
        last.order = EngineSystem::Slot::Present;
        EngineSystem::Add(&first);
        EngineSystem::Add(&last);
        Step(1, Time::fixedDeltaTime); // one fixed step in the frame
        // Every step of the frame reached each of the first two once: five calls.
        EXPECT_EQ(first.calls, 5);
        EXPECT_EQ(last.calls, 5);
        ASSERT_EQ(spawned.size(), 64u);
        Step(1, Time::fixedDeltaTime);
        EXPECT_EQ(first.calls, 10);
        // The new ones missed the step that added them and took the later steps of that frame.
        for (const auto& s : spawned) EXPECT_EQ(s->calls, 5 + (4 - index));
        for (const auto& s : spawned) EngineSystem::Remove(s.get());
        EngineSystem::Remove(&first);
        EngineSystem::Remove(&last);
    }
}

// Each hook visits the systems in the fixed slot order, whichever started first: a canvas made
// before the first gesture recogniser must not put gestures ahead of the UI's pointers.
TEST_F(ApplicationTest, HooksRunInSlotOrderWhateverTheOrderOfAdding)
{
    using Slot = EngineSystem::Slot;
    std::vector<std::string> trace;
    CountingSystem present, gestures, ui, cameras;
    const std::pair<CountingSystem*, Slot> systems[] = {
        {&present, Slot::Present}, {&gestures, Slot::Gestures}, {&ui, Slot::Ui}, {&cameras, Slot::Cameras}};
    const char* labels[] = {"present", "gestures", "ui", "cameras"};
    for (int i = 0; i < 4; ++i) {
        systems[i].first->order = systems[i].second;
        systems[i].first->label = labels[i];
        systems[i].first->trace = &trace;
        EngineSystem::Add(systems[i].first);
    }
    Step(1, 0.0f);
    const std::vector<std::string> want = {"PumpEvents cameras", "PumpEvents ui", "PumpEvents gestures", "PumpEvents present",
                                           "AfterInput cameras", "AfterInput ui", "AfterInput gestures", "AfterInput present",
                                           "Render cameras",     "Render ui",     "Render gestures",     "Render present",
                                           "FrameEnd cameras",   "FrameEnd ui",   "FrameEnd gestures",   "FrameEnd present"};
    EXPECT_EQ(trace, want);
    for (const auto& s : systems) EngineSystem::Remove(s.first);
}

} // namespace

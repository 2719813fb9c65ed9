#include <gtest/gtest.h>

#include "engine/core/Routine.h"
#include "tests/engine/EngineFixture.h"

using namespace engine;
using namespace enginetest;

namespace {

// Each routine writes "<tag> <frame>" so a test can read when each step ran.
class Runner : public Component {
public:
    std::vector<std::string> log;
    void Mark(const std::string& tag) { log.push_back(tag + " " + std::to_string(Time::frameCount)); }
    void Update() override { phaseUpdate = Time::frameCount; }
    void LateUpdate() override { Mark("late"); }
    int phaseUpdate = 0;

    Routine Frames()
    {
        Mark("a");
        co_await NextFrame();
        Mark("b");
        co_await NextFrame();
        Mark("c");
    }
    Routine Wait(float s)
    {
        Mark("w0");
        co_await Seconds(s);
        Mark("w1");
    }
    Routine End()
    {
        co_await EndOfFrame();
        Mark("end");
    }
    Routine Until(bool* flag)
    {
        co_await WaitUntil([flag] { return *flag; });
        Mark("until");
    }
    Routine Child()
    {
        Mark("child0");
        co_await NextFrame();
        Mark("child1");
    }
    Routine Parent()
    {
        Mark("parent0");
        co_await StartRoutine(Child());
        Mark("parent1");
        co_await Child(); // a routine object is started and awaited too
        Mark("parent2");
    }
    Routine Awaits(RoutineHandle other, std::string tag)
    {
        co_await other;
        Mark(tag);
    }
    Routine NestsForever()
    {
        co_await Forever("nested");
    }
    Routine Forever(std::string tag) // by value: the frame outlives the caller's temporaries
    {
        for (;;) {
            Mark(tag);
            co_await NextFrame();
        }
    }
    Routine StopsEverything()
    {
        co_await NextFrame();
        Mark("before");
        StopAllRoutines();
        Mark("still running until the next wait");
        co_await NextFrame();
        Mark("never");
    }
    // Temporaries with destructors inside a co_await expression: some compilers destroy them
    // twice, which frees the captured state under the waiting routine.
    Routine CapturesOwnedState(std::shared_ptr<int> counter)
    {
        co_await WaitUntil([counter] { return *counter > 0; });
        co_await WaitWhile([label = std::string(64, 'x'), counter] { return *counter < 2; });
        Mark("captured " + std::to_string(counter.use_count()));
    }
    Routine Fixed()
    {
        co_await NextFixedStep();
        Mark(Time::inFixedTimeStep ? "fixed in step" : "fixed outside");
    }
};

class RoutineTest : public EngineTest {
protected:
    Runner* MakeRunner(const char* name = "r") { return Make(name)->AddComponent<Runner>(); }
    static bool Has(const Runner& r, const std::string& line)
    {
        return std::find(r.log.begin(), r.log.end(), line) != r.log.end();
    }
    static std::vector<std::string> Without(const Runner& r, const std::string& prefix)
    {
        std::vector<std::string> out;
        for (const auto& l : r.log)
            if (l.rfind(prefix, 0) != 0) out.push_back(l);
        return out;
    }
};

TEST_F(RoutineTest, StartRunsSynchronouslyAndNextFrameYieldsOneFrame)
{
    Runner* r = MakeRunner();
    Step(); // frame 1
    const RoutineHandle h = r->StartRoutine(r->Frames());
    EXPECT_EQ(r->log, (std::vector<std::string>{"late 1", "a 1"}));
    EXPECT_TRUE(h.IsRunning());
    Step(3);
    EXPECT_EQ(Without(*r, "late"), (std::vector<std::string>{"a 1", "b 2", "c 3"}));
    EXPECT_FALSE(h.IsRunning());
}

TEST_F(RoutineTest, RoutinesResumeAfterUpdateAndBeforeLateUpdate)
{
    Runner* r = MakeRunner();
    Step();
    r->log.clear();
    r->StartRoutine(r->Frames());
    Step();
    EXPECT_EQ(r->log, (std::vector<std::string>{"a 1", "b 2", "late 2"}));
}

TEST_F(RoutineTest, SecondsUseGameTimeAndAlwaysYieldAFrame)
{
    struct Case {
        float seconds;
        int resumeFrame; // started in frame 1 at time 1/60
    };
    // Waits are chosen away from frame boundaries: 1/60 + 0.105 lies between frames 7 and 8.
    for (const Case c : {Case{0.0f, 2}, Case{-1.0f, 2}, Case{0.01f, 2}, Case{0.105f, 8}, Case{0.49f, 31}}) {
        FreshProcess();
        Runner* r = MakeRunner();
        Step();
        r->StartRoutine(r->Wait(c.seconds));
        Step(40);
        EXPECT_TRUE(Has(*r, "w1 " + std::to_string(c.resumeFrame))) << "seconds " << c.seconds;
    }
}

TEST_F(RoutineTest, EndOfFrameRunsAfterLateUpdateOfTheSameFrame)
{
    Runner* r = MakeRunner();
    Step();
    r->log.clear();
    r->StartRoutine(r->End());
    EXPECT_TRUE(r->log.empty());
    Step();
    EXPECT_EQ(r->log, (std::vector<std::string>{"late 2", "end 2"}));
}

TEST_F(RoutineTest, WaitUntilGoesOnAtOnceWhenAlreadyTrueElseTestsEachFrame)
{
    Runner* r = MakeRunner();
    Step();
    bool yes = true, later = false;
    r->StartRoutine(r->Until(&yes));
    EXPECT_TRUE(Has(*r, "until 1"));
    r->log.clear();
    r->StartRoutine(r->Until(&later));
    Step(2);
    EXPECT_TRUE(Without(*r, "late").empty());
    later = true;
    Step();
    EXPECT_EQ(Without(*r, "late"), (std::vector<std::string>{"until 4"}));
}

TEST_F(RoutineTest, AwaitingAnotherRoutineGoesOnInTheFrameItEnds)
{
    Runner* r = MakeRunner();
    Step();
    r->log.clear();
    r->StartRoutine(r->Parent());
    Step(3);
    EXPECT_EQ(Without(*r, "late"),
              (std::vector<std::string>{"parent0 1", "child0 1", "child1 2", "parent1 2", "child0 2", "child1 3",
                                        "parent2 3"}));
}

TEST_F(RoutineTest, RoutinesResumeInTheOrderTheyStarted)
{
    Runner* r = MakeRunner();
    r->StartRoutine(r->Forever("x"));
    r->StartRoutine(r->Forever("y"));
    r->StartRoutine(r->Forever("z"));
    r->log.clear();
    Step();
    EXPECT_EQ(Without(*r, "late"), (std::vector<std::string>{"x 1", "y 1", "z 1"}));
}

TEST_F(RoutineTest, StopOnDestroyAndDeactivateButNotOnDisable)
{
    Runner* r = MakeRunner();
    RoutineHandle h = r->StartRoutine(r->Forever("f"));
    r->SetEnabled(false);
    Step();
    EXPECT_TRUE(h.IsRunning()); // a disabled component's routines go on

    r->SetEnabled(true);
    r->sceneObject()->SetActive(false);
    EXPECT_FALSE(h.IsRunning());
    r->sceneObject()->SetActive(true);

    h = r->StartRoutine(r->Forever("g"));
    Destroy(r->sceneObject());
    Step();
    EXPECT_FALSE(h.IsRunning());
    EXPECT_EQ(RoutineScheduler::Instance().runningCount(), 0u);
}

TEST_F(RoutineTest, StartOnAnInactiveObjectIsRefused)
{
    Runner* r = MakeRunner();
    r->sceneObject()->SetActive(false);
    const RoutineHandle h = r->StartRoutine(r->Frames());
    EXPECT_FALSE(h.IsRunning());
    EXPECT_TRUE(r->log.empty());
}

TEST_F(RoutineTest, ARoutineThatStopsItsOwnComponentsRoutinesEndsAtItsNextWait)
{
    Runner* r = MakeRunner();
    const RoutineHandle other = r->StartRoutine(r->Forever("o"));
    const RoutineHandle self = r->StartRoutine(r->StopsEverything());
    Step(3);
    EXPECT_TRUE(Has(*r, "before 1"));
    EXPECT_TRUE(Has(*r, "still running until the next wait 1"));
    EXPECT_FALSE(Has(*r, "never 2"));
    EXPECT_FALSE(Has(*r, "o 2"));
    EXPECT_FALSE(other.IsRunning());
    EXPECT_FALSE(self.IsRunning());
    EXPECT_EQ(RoutineScheduler::Instance().runningCount(), 0u);
}

TEST_F(RoutineTest, StopRoutineEndsOneRoutineBeforeItsNextStep)
{
    Runner* r = MakeRunner();
    const RoutineHandle a = r->StartRoutine(r->Forever("a"));
    const RoutineHandle b = r->StartRoutine(r->Forever("b"));
    r->StopRoutine(a);
    Step();
    EXPECT_FALSE(Has(*r, "a 1"));
    EXPECT_TRUE(Has(*r, "b 1"));
    EXPECT_FALSE(a.IsRunning());
    EXPECT_TRUE(b.IsRunning());
}

TEST_F(RoutineTest, StoppingARoutineStopsTheRoutineItNestsButNotOneItMerelyAwaits)
{
    Runner* r = MakeRunner();
    const RoutineHandle nests = r->StartRoutine(r->NestsForever());
    const RoutineHandle forever = r->StartRoutine(r->Forever("own"));
    const RoutineHandle awaits = r->StartRoutine(r->Awaits(forever, "awaited"));
    Step();
    r->StopRoutine(nests);
    r->StopRoutine(awaits);
    r->log.clear();
    Step(2);
    EXPECT_FALSE(Has(*r, "nested 2")) << "a nested routine is part of the one that awaits it";
    EXPECT_TRUE(Has(*r, "own 2")) << "a routine started on its own runs on when one awaiting it stops";
    EXPECT_TRUE(forever.IsRunning());
}

TEST_F(RoutineTest, CapturedStateInAWaitSurvivesUntilTheWaitEnds)
{
    Runner* r = MakeRunner();
    auto counter = std::make_shared<int>(0);
    r->StartRoutine(r->CapturesOwnedState(counter));
    Step();
    EXPECT_EQ(counter.use_count(), 3); // ours, the routine's parameter, the waiting predicate
    *counter = 1;
    Step();
    *counter = 2;
    Step();
    EXPECT_TRUE(Has(*r, "captured 2 3"));
    EXPECT_EQ(counter.use_count(), 1);
}

TEST_F(RoutineTest, NextFixedStepResumesInsideAPhysicsStep)
{
    Runner* r = MakeRunner();
    r->StartRoutine(r->Fixed());
    Step(); // 1/60 s: no fixed step yet
    EXPECT_TRUE(Without(*r, "late").empty());
    Step();
    EXPECT_EQ(Without(*r, "late"), (std::vector<std::string>{"fixed in step 2"}));
}

} // namespace

#pragma once
// A subsystem's hooks into the frame (platform events, gestures, physics, drawing, audio).
// Every system has one fixed slot; the frame calls each hook on the systems in slot order, so
// the order never depends on which system happened to start first.

#include <cstdint>
#include <vector>

namespace engine {

class EngineSystem {
public:
    // The one table of system order. Each hook walks the systems in this order, which gives
    // every phase the order it needs:
    //   PumpEvents   PlatformEvents
    //   AfterInput   CameraFeeds, Ui (pointer routing), Gestures
    //   PhysicsStep  Physics
    //   Render       Cameras, Ui (drawing), Present
    //   FrameEnd     Audio, Services
    // The UI routes pointers before the gesture recognisers run, so a touch that lands on a
    // button is the UI's in the same frame, and draws after the cameras, over the world.
    enum class Slot : int32_t {
        PlatformEvents = 0,
        CameraFeeds = 1,
        Cameras = 2,
        Ui = 3,
        Gestures = 4,
        Physics = 5,
        Audio = 6,
        Services = 7,
        Present = 8,
    };

    virtual ~EngineSystem() = default;
    virtual Slot slot() const = 0;

    virtual void PumpEvents() {}              // frame step 1: platform events into Input
    virtual void AfterInput() {}              // frame step 1: camera feeds, UI pointers, gestures
    virtual void PhysicsStep(float /*dt*/) {} // frame step 3, after FixedUpdate
    virtual void Render() {}                  // frame step 8
    virtual void FrameEnd() {}                // after deferred destruction
    virtual void Shutdown() {}                // before objects are destroyed at exit

    // The frame's systems, in slot order (systems of one slot in the order they were added).
    // Subsystems add themselves on first use, from inside any step of a frame; the frame walks
    // a copy, so a system added during a step joins from the next step.
    static void Add(EngineSystem* system);
    static void Remove(EngineSystem* system);
    static const std::vector<EngineSystem*>& All() { return systems_; }

private:
    static inline std::vector<EngineSystem*> systems_;
};

} // namespace engine

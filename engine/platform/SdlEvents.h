#pragma once
// The platform's event source for windowed runs: drains SDL's queue in frame step 1 and turns
// each event into what the engine understands (Input touches, mouse, keys and scroll; Screen
// size; Application focus, pause and quit; F11 for fullscreen). Headless runs never install it:
// their input comes from the virtual source alone.

#include <cstdint>
#include <map>

#include "engine/math/Vector2.h"
#include "engine/platform/Application.h"

union SDL_Event;

namespace engine {

class SdlEvents : public EngineSystem {
public:
    // Starts SDL's event subsystem and plugs the source into the frame. False with a log line
    // when SDL refuses. Safe to call again.
    static bool Install();
    static void Uninstall();
    static bool installed() { return installed_; }

    Slot slot() const override { return Slot::PlatformEvents; }
    void PumpEvents() override;
    void Shutdown() override;

    // One event into the engine. Public so tests can feed events without a window.
    static void Translate(const SDL_Event& event);

    // SDL's top-left coordinates (window points, or 0..1 for touch) to screen pixels with the
    // origin at the bottom left; TopLeftPixelsToScreen is the one place the vertical axis flips.
    static Vector2 WindowPointToScreen(float x, float y);
    static Vector2 NormalisedToScreen(float x, float y);
    static Vector2 TopLeftPixelsToScreen(float x, float y);

private:
    static int FingerSlot(int64_t touchId, int64_t fingerId, bool create);
    static void ReleaseFinger(int64_t touchId, int64_t fingerId);

    static inline bool installed_ = false;
    // SDL finger ids are large and per device; the game sees small ids, lowest free first.
    static inline std::map<std::pair<int64_t, int64_t>, int> fingers_;
};

} // namespace engine

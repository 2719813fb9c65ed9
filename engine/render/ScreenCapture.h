#pragma once
// Screenshots: PNG files of what the screen shows at the end of a frame's drawing (after the
// UI, before the frame is shown), for scripted runs and the player.

#include <string>

namespace engine {

class ScreenCapture {
public:
    // Writes the screen to `path` at the end of this frame's drawing. A later request in the
    // same frame replaces an earlier one.
    static void CaptureScreenshot(const std::string& path);
    static bool hasPending();
    // True when the last file written was `path` and writing it worked.
    static bool Wrote(const std::string& path);
    // True when the last file the present tried to write was `path`, whether or not it worked
    // (a failure was logged then).
    static bool Tried(const std::string& path);
    // Forgets the pending request and the last file (a new run).
    static void ClearRecord();

    // Writes the screen's current picture now; false with a reason without GL or when the
    // file cannot be written.
    static bool WriteScreenNow(const std::string& path, std::string* error = nullptr);

    // The present step calls this; it does nothing without a request.
    static void WritePending();
};

} // namespace engine

#pragma once
// Walkthrough files: one step per line; blank lines and lines (or line ends) starting with #
// are ignored; tokens are separated by spaces, "double quotes" keep spaces in a string.
//
// Steps
//   wait <seconds>                      game time (Time::time)
//   wait-frames <n>
//   wait-until <query> [<op> <value>] [timeout <seconds>]
//                                       checked after every frame; default timeout 10 s of
//                                       unscaled time, so a paused game still fails
//   expect <query> [<op> <value>]       checked at once, against the state after the last frame
//   key <name> [down|up|press]          press (default): down this frame, up the next;
//                                       names: escape space return e q w a s d up down left
//                                       right 0-9 f1-f12 "left shift" ...
//   touch <down|move|up> <id> <x> <y>
//   tap <x> <y>                         down, then up one frame later
//   drag <x1> <y1> <x2> <y2> <seconds>  down, a straight move every frame, then up (a drag
//                                       that races off at once is a swipe to the gestures,
//                                       not a long-press drag: give it time)
//   hold <x> <y> <seconds>              down, still for <seconds>, then up
//   pinch <x> <y> <from> <to> <seconds> two fingers side by side about x y, <from> apart, down;
//                                       moved every frame until <to> apart; then both up.
//                                       Distances: a plain number is a fraction of the screen
//                                       height (0.2), "<n>px" is pixels (150px)
//   multitap <n> <x> <y>                n fingers (1..10) in a row about x y, 30 px apart,
//                                       down in one frame and up in the next
//   mouse <x> <y>
//   click <object path>                 clicks the Button, Toggle, Dropdown (or Slider, at its
//                                       centre) on that object as a pointer would, in the next
//                                       frame; fails when it is missing, inactive, not
//                                       interactable or covered by another UI element
//   load-scene <name|index> [additive]
//   log <text>                          prints "log: <text>"
//   store <int|float> <key> <value>     writes the key-value store and saves it, as an earlier
//                                       run would have left it; steps before the first frame
//                                       run before any component's Start
//   do <action>                         asks the game for a developer shortcut it registered
//                                       with engine::WalkActions ("rig.next-world"); an
//                                       unknown one fails when the script is read;
//                                       "config.mode.<MODE>" sets the control mode
//   camera-pose <x> <y> <z> <yaw> <pitch>
//                                       stands the main camera at that world position, turned
//                                       by yaw and pitch degrees (tests only: a puzzle's
//                                       viewpoint, a walk through a portal)
//   screenshot <file>                   writes a PNG of the next frame (the runner then draws
//                                       offscreen); a relative file goes into the data folder
// Headers (lines starting with "#!", before or between steps)
//   #! after <walkthrough>               the test harness runs this one after that one, in its
//                                       data folder (read by tests/CMakeLists.txt)
//   #! editions all                      a walkthrough of the default edition plays the full
//                                       edition too (read by tests/CMakeLists.txt)
//   #! tests-running off                 play as a person would: the walkthrough flag stays
//                                       off, so the edition's control mode and its dialogue
//                                       are played too
// Positions are fractions 0..1 of the screen, origin bottom left, or "@Path/To/Object": where
// the object's position shows on screen through the main camera, looked up when the step
// starts (a step fails when there is no main camera, the object is missing or inactive, or it
// lies behind the camera or off screen).
//
// Queries
//   scene.active.name  scene.active.buildIndex  scene.count  frame  time
//   object:<path>.active                      active in the hierarchy ("Root/Child/Leaf")
//   object:<path>.<Component>.<field>         any registered field (or a base type's name)
//   log.contains "<text>"                     true when a log line holds the text
//   store.int:<key>  store.float:<key>
//   audio.masterVolume  audio.playlistMasterVolume
//   app.quitRequested                         the game asked to quit; a script may end waiting
//                                             for it, and the run then stops with its result
//   ...and whatever game code adds with engine::WalkQueries::Register:
//   dialogue.queue  dialogue.current  dialogue.quiet   lines queued, the current line's
//                                             subtitle ("none"), seconds of quiet
//   playspace.current  playspace.<name>.<field>        the current play space's name
//                                             ("none"), any field of a play space by name
//   rig.count                                 camera rigs alive (one in a world, none in the menu)
//   player.state  player.height  player.radius  player.zone
//                                             the controller's touch state, the camera's height
//                                             above the rig, its level distance to the orbit
//                                             centre, the zone it is focused on ("none")
//   player.puzzleDistance                     the camera's distance to the puzzle of the pillar
//                                             it is at (the distance a pinch changes)
//   avatar.y                                  the player avatar's height (100 m up when lifted)
//   portal.<name>.on  portal.<name>.waiting   the door portal of play space <name>: a side is
//                                             on; it waits for an arrived player to leave
//   perspective.<name>.assembly               a perspective puzzle (by its object's name): its
//   perspective.<name>.<field>                pieces from 0 scattered to 1 assembled; any field
//   interaction.held                          the held physics object's name ("none")
//   interaction.heldScreenX  interaction.heldScreenY   where it is on screen, fractions
//   physics.speed "<path>"  physics.cameraDistance "<path>"   a physics object's speed and
//                                             its level distance from the camera, metres
//   plate.<name>.active                       whether the pressure plate of that name is pressed
//   lock.<name>.solved  lock.<name>.entry     a door lock (by its object's name, the current
//   lock.<name>.<field>                       door's first): solved; a keypad's typed entry
//                                             (none while unset); any field of the lock
//   door.<name>.open                          the door of the play space (or door object) of
//                                             that name has begun to open
// A query in "double quotes" may hold spaces: "object:Camera Rig.CameraRigSetup.anchorFound".
// Ops: == != < <= > >= contains; without an op a query must read true.
// Values: numbers (within 1e-4), true/false, strings (quoted or bare), [1,2,3], null/none.

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "app/WalkScript.h"
#include "engine/query/WalkQueries.h"

namespace app {

// Plays a parsed walkthrough one frame at a time: the runner calls Advance before each frame,
// which queues that frame's virtual input and checks expectations against the last frame.
class WalkthroughPlayer {
public:
    enum class Status { Running, Finished, Failed };

    WalkthroughPlayer(std::ostream& out, std::ostream& err);

    // Reads and checks the whole script; a problem is printed as "<file>:<line>: ..." and
    // leaves the player empty.
    bool LoadFile(const std::string& path);
    bool LoadText(std::string_view text, const std::string& fileName);

    // Headless frames have a fixed length; drags and holds are spread over that many frames.
    void SetFrameTime(float seconds) { frameTime_ = seconds > 0.0f ? seconds : frameTime_; }

    // Runs steps until one needs a frame to pass. Finished once the last step is done.
    Status Advance();

    // Ends an unfinished walkthrough as failed, e.g. when the run stops under it.
    void FailCurrent(std::string_view expected, std::string_view seen);

    // The closing line: "walkthrough: N passed, 0 failed" (stdout), or the failed count (stderr).
    void PrintSummary() const;

    int passed() const { return passed_; }
    // True when a step takes screenshots, so the run must draw.
    bool wantsScreenshots() const;
    bool failed() const { return failed_; }
    const std::string& fileName() const { return fileName_; }
    // False when the script asked for "#! tests-running off".
    bool setsTestsRunning() const { return setsTestsRunning_; }

private:
    enum class StepResult { Done, NeedsFrame, Failed };

    // Reads the "#!" lines; an unknown one is an error, so a misspelt header fails at once.
    bool ReadHeaders(std::string_view text, std::string& error);
    bool setsTestsRunning_ = true;

    StepResult Run(const WalkStep& step);
    bool Check(const WalkCondition& c, std::string& seen) const;
    static std::string Expected(const WalkCondition& c);
    StepResult Fail(const WalkStep& step, std::string_view expected, std::string_view seen);
    int FramesFor(double seconds) const;
    int FreeFinger() const;
    std::vector<int> FreeFingers(int count) const;
    // A step position in pixels; false with the reason when an object position cannot be had.
    static bool Resolve(engine::Vector2 fraction, const std::string& object, engine::Vector2& pixels, std::string& why);
    // Fixes the step's positions in pixels, or fails the step with the reason.
    bool ResolveStep(const WalkStep& step);

    std::ostream& out_;
    std::ostream& err_;
    std::string fileName_;
    std::vector<WalkStep> steps_;
    size_t index_ = 0;
    int stepFrame_ = 0;      // frames run since the current step began
    double stepStart_ = 0.0; // game or unscaled time when the current step began
    int stepFinger_ = 0;
    std::vector<int> stepFingers_;     // pinch and multitap
    engine::Vector2 stepFrom_, stepTo_; // the step's positions in pixels, fixed at its start
    std::vector<int> heldFingers_; // fingers put down by `touch` and not yet lifted
    float frameTime_ = 1.0f / 60.0f;
    int passed_ = 0;
    bool failed_ = false;
    bool finished_ = false;
};

} // namespace app

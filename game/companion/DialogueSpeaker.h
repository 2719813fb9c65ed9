#pragma once
// The one place voiced dialogue is played: a first-in-first-out queue of lines spoken strictly
// one at a time, with sentence-sized typewriter subtitles, a sliding character icon, a skip
// button, cue events, and the quiet time that decides whether a hint may be spoken now.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/AnimationCurve.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/companion/DialogueLine.h"

class DialogueSpeaker : public engine::Component {
public:
    // `NULL` is a macro in C++, so the no-subtitle state is NULL_ here; data and walkthrough
    // queries know it as "NULL".
    enum class SUBTITLE_STATE : int32_t { NULL_ = 0, START = 1, GOING = 2 };

    // The icon travels this far (canvas units) over this long (seconds) when it slides.
    static constexpr float kIconTravel = 250.0f;
    static constexpr float kIconSlideSeconds = 1.0f;
    // A part stays whole on screen for this long at its end.
    static constexpr float kPartHoldSeconds = 1.0f;
    // Parts end at the last sentence end whose mark stands at or before this index.
    static constexpr int kPartMarkIndex = 31;

    // Set in scene data.
    engine::Ref<engine::Text> subtitleText;
    engine::Ref<engine::RectTransform> subtitleIcon; // laid out at its visible position; has an Image
    engine::AnimationCurve iconAnimationCurve;        // 0 at t = 0 to 1 at t = 1
    bool invertAnimation = false;                     // slide from above instead of from below
    std::string cell44Broken;                         // icon textures (content paths)
    std::string cell44Neutral;
    std::string entity1;
    engine::Ref<engine::Button> skipButton;

    // Run-time state.
    engine::Ref<engine::AudioSource> defaultAudioSource;
    engine::Ref<engine::AudioSource> currentAudioSource; // the last line's; kept after it ends
    std::vector<DialogueLine> dialogueLines;             // the queue, front first
    float iconOriginalYPos = 0.0f;
    DialogueLine currentDialogueLine; // all fields empty while no line is current
    SUBTITLE_STATE subtitleState = SUBTITLE_STATE::NULL_;
    std::string currentText;
    int startIndex = 0;
    int indexLength = 0;
    float textPartDuration = 0.0f;
    float charDelay = 0.0f;
    float subtitleTimer = 0.0f;
    float amountSecondsQuiet = 0.0f;

    // The statics act on the one speaker. Until it has initialised (and after it is destroyed)
    // they do nothing, and the queries answer as if nothing were queued: AmountSecondsQuiet 0,
    // HaveAllLinesBeenSpoken true, IsLineValid by the line alone.

    // Appends a valid line and resets the quiet time. Nothing in the doors-only edition, while
    // a scripted walkthrough runs, or for an invalid line. A line may be queued more than once.
    static void EnqueueLine(const DialogueLine& line);
    static void EnqueueLines(const std::vector<DialogueLine>& lines);
    // One uniformly drawn valid line among indices minIndex and up; nothing when none is valid.
    static void EnqueueRandomLine(const std::vector<DialogueLine>& lines, int minIndex);
    // Has a clip and is not disabled.
    static bool IsLineValid(const DialogueLine& line);
    // Seconds since the queue emptied and the last line's voice stopped.
    static float AmountSecondsQuiet();
    // Removes every queued copy of the line (others keep their order); with alsoStopCurrentLine
    // a line already speaking is stopped and ends as usual. A line without a clip is ignored.
    // A line taken from the queue and still in its pre-delay is out of reach: it plays.
    static void RemoveLineIfInQueue(const DialogueLine& line, bool alsoStopCurrentLine);
    static void RemoveLinesIfInQueue(const std::vector<DialogueLine>& lines, bool alsoStopCurrentLine);
    static void RemoveAllLinesInQueue(bool alsoStopCurrentLine);
    // False while any of the lines is queued or current (through its pre-delay, playback and
    // post-delay); true otherwise, for an empty list too.
    static bool HaveAllLinesBeenSpoken(const std::vector<DialogueLine>& lines);
    // Before a world is left abruptly: nothing queued, nothing speaking.
    static void PrepareForForcedLevelChange();
    static DialogueSpeaker* GetInstance() { return instance.get(); }

    // Called once by the rig: becomes the speaker, hides the icon and the skip button and starts
    // speaking. Again later, it starts over with an empty queue.
    void Initialize();

    // "cell-44" and "cell-44-broken" wait for their companion; "entity-1" is always ready; a line
    // of any other character is never ready (the speaker skips it).
    bool IsCharacterReadyToSpeak(const DialogueLine& line) const;
    // The companion's own voice where it has one, else the speaker's own source.
    engine::AudioSource* GetCharacterAudioSource(const DialogueLine& line) const;
    void SkipButtonClicked();
    void StartSubtitles(const DialogueLine& nextLine);
    void StartIconAnimation(bool appear);

    // Length in characters of the next subtitle part of `text`: up to the last sentence end
    // (". ", "! ", "? ", space included) whose mark stands at index 31 or before, else the first
    // one after it, else the whole text; 0 for fewer than 2 characters.
    static int FindPeriod(std::string_view text);

    void Update() override;
    void OnDestroy() override;

private:
    static inline engine::Ref<DialogueSpeaker> instance;

    engine::Routine SpeakLines();
    engine::Routine IconAnimation(bool appear);
    void UpdateSubtitles();
    void ComputePart();
    void SetSkipButtonVisible(bool visible);
    bool IsCurrentLine(const DialogueLine& line) const;
    bool IsCurrentSourcePlaying() const;

    engine::RoutineHandle speakingRoutine_{};
    engine::RoutineHandle iconAnimationRoutine{};
    bool initialized_ = false;
};

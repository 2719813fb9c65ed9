#include "game/companion/DialogueSpeaker.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/data/TypeRegistry.h"
#include "engine/platform/Application.h"
#include "engine/query/WalkQueries.h"
#include "engine/ui/Image.h"
#include "game/core/Configuration.h"
#include "game/core/Events.h"

using namespace engine;

ENGINE_FIELDS(DialogueSpeaker, engine::Component, subtitleText, subtitleIcon, iconAnimationCurve, invertAnimation,
              cell44Broken, cell44Neutral, entity1, skipButton)
ENGINE_STATE(DialogueSpeaker, defaultAudioSource, currentAudioSource, dialogueLines, iconOriginalYPos,
             currentDialogueLine, subtitleState, currentText, startIndex, indexLength, textPartDuration, charDelay,
             subtitleTimer, amountSecondsQuiet)

// Registered by hand: the C++ value is NULL_ (NULL is a macro), its name in data is "NULL".
static const bool kSubtitleStateRegistered = engine::detail::RegisterEnum(
    typeid(DialogueSpeaker::SUBTITLE_STATE), "DialogueSpeaker::SUBTITLE_STATE", {{"NULL", 0}, {"START", 1}, {"GOING", 2}});

namespace {

enum class Character { Cell44, Cell44Broken, Entity1, Unknown };

Character CharacterOf(std::string_view name)
{
    if (name == "cell-44") return Character::Cell44;
    if (name == "cell-44-broken") return Character::Cell44Broken;
    if (name == "entity-1") return Character::Entity1;
    return Character::Unknown;
}

// The companion robots join the speaker here, and only here: Cell44Control for "cell-44"
// (present, IsReadyToSpeak(line), voiceSound) and Cell44Control_Broken for "cell-44-broken"
// (present, voiceSound). Neither exists yet, so their lines wait for them and the speaker's
// own source is the fallback voice.
struct CompanionState {
    bool exists = false;
    bool readyToSpeak = false;
    AudioSource* voiceSound = nullptr;
};

CompanionState Companion(Character character, const DialogueLine& line)
{
    (void)character;
    (void)line;
    return {};
}

// Queue operations reach a speaker only in editions with dialogue and outside walkthroughs.
DialogueSpeaker* AcceptingSpeaker()
{
    if (Configuration::GetDemoType() == Configuration::DEMO_TYPE::PUBLISHER_DOORS_ONLY) return nullptr;
    if (Application::testsRunning) return nullptr;
    return DialogueSpeaker::GetInstance();
}

void SetObjectActive(Component* c, bool active)
{
    if (c) c->sceneObject()->SetActive(active);
}

const bool kQueriesRegistered = [] {
    WalkQueries::Register("dialogue.queue", [](std::string_view, std::string_view) {
        const DialogueSpeaker* s = DialogueSpeaker::GetInstance();
        return QueryResult::Of(WalkValue::Number(s ? static_cast<double>(s->dialogueLines.size()) : 0.0));
    });
    WalkQueries::Register("dialogue.current", [](std::string_view, std::string_view) {
        const DialogueSpeaker* s = DialogueSpeaker::GetInstance();
        const bool current = s && s->currentDialogueLine.audioClip;
        return QueryResult::Of(WalkValue::String(current ? s->currentDialogueLine.subtitleEnglish : "none"));
    });
    WalkQueries::Register("dialogue.quiet", [](std::string_view, std::string_view) {
        return QueryResult::Of(WalkValue::Number(DialogueSpeaker::AmountSecondsQuiet()));
    });
    return true;
}();

} // namespace

// ---- queue -----------------------------------------------------------------------------------

void DialogueSpeaker::EnqueueLine(const DialogueLine& line)
{
    DialogueSpeaker* self = AcceptingSpeaker();
    if (!self || !IsLineValid(line)) return;
    self->dialogueLines.push_back(line);
    self->amountSecondsQuiet = 0.0f;
}

void DialogueSpeaker::EnqueueLines(const std::vector<DialogueLine>& lines)
{
    for (const DialogueLine& line : lines) EnqueueLine(line);
}

void DialogueSpeaker::EnqueueRandomLine(const std::vector<DialogueLine>& lines, int minIndex)
{
    // Nothing is drawn when nothing could be queued, so a run without dialogue keeps the random
    // stream every other user sees.
    if (!AcceptingSpeaker()) return;
    const size_t first = static_cast<size_t>(std::max(minIndex, 0));
    const auto valid = [](const DialogueLine& l) { return IsLineValid(l); };
    if (first >= lines.size()) return;
    const int count = static_cast<int>(std::count_if(lines.begin() + static_cast<std::ptrdiff_t>(first), lines.end(), valid));
    if (count == 0) return;
    int r = Random::Range(0, count);
    for (size_t i = first; i < lines.size(); ++i) {
        if (!IsLineValid(lines[i])) continue;
        if (r-- == 0) return EnqueueLine(lines[i]);
    }
}

bool DialogueSpeaker::IsLineValid(const DialogueLine& line) { return line.audioClip && !line.disabled; }

float DialogueSpeaker::AmountSecondsQuiet()
{
    const DialogueSpeaker* self = GetInstance();
    return self ? self->amountSecondsQuiet : 0.0f;
}

void DialogueSpeaker::RemoveLineIfInQueue(const DialogueLine& line, bool alsoStopCurrentLine)
{
    DialogueSpeaker* self = GetInstance();
    if (!self || !line.audioClip) return;
    std::erase(self->dialogueLines, line);
    if (alsoStopCurrentLine && self->IsCurrentLine(line))
        if (AudioSource* source = self->currentAudioSource.get()) source->Stop();
}

void DialogueSpeaker::RemoveLinesIfInQueue(const std::vector<DialogueLine>& lines, bool alsoStopCurrentLine)
{
    for (const DialogueLine& line : lines) RemoveLineIfInQueue(line, alsoStopCurrentLine);
}

void DialogueSpeaker::RemoveAllLinesInQueue(bool alsoStopCurrentLine)
{
    DialogueSpeaker* self = GetInstance();
    if (!self) return;
    self->dialogueLines.clear();
    if (alsoStopCurrentLine)
        if (AudioSource* source = self->currentAudioSource.get()) source->Stop();
}

bool DialogueSpeaker::HaveAllLinesBeenSpoken(const std::vector<DialogueLine>& lines)
{
    const DialogueSpeaker* self = GetInstance();
    if (!self) return true;
    for (const DialogueLine& line : lines) {
        if (self->IsCurrentLine(line)) return false;
        if (std::find(self->dialogueLines.begin(), self->dialogueLines.end(), line) != self->dialogueLines.end()) return false;
    }
    return true;
}

void DialogueSpeaker::PrepareForForcedLevelChange() { RemoveAllLinesInQueue(true); }

// A cleared current line has no clip, and no valid line lacks one: so an empty line passed in
// never counts as the current one.
bool DialogueSpeaker::IsCurrentLine(const DialogueLine& line) const
{
    return currentDialogueLine.audioClip && currentDialogueLine == line;
}

bool DialogueSpeaker::IsCurrentSourcePlaying() const
{
    const AudioSource* source = currentAudioSource.get();
    return source && source->isPlaying();
}

// ---- characters ----------------------------------------------------------------------------

bool DialogueSpeaker::IsCharacterReadyToSpeak(const DialogueLine& line) const
{
    const Character character = CharacterOf(line.characterName);
    const CompanionState companion = Companion(character, line);
    switch (character) {
    case Character::Cell44: return companion.exists && companion.readyToSpeak;
    case Character::Cell44Broken: return companion.exists;
    case Character::Entity1: return true;
    case Character::Unknown: return false;
    }
    return false;
}

AudioSource* DialogueSpeaker::GetCharacterAudioSource(const DialogueLine& line) const
{
    const Character character = CharacterOf(line.characterName);
    const CompanionState companion = Companion(character, line);
    if (companion.exists && companion.voiceSound) return companion.voiceSound;
    return defaultAudioSource.get();
}

// ---- lifecycle -----------------------------------------------------------------------------

void DialogueSpeaker::Initialize()
{
    instance = this;
    defaultAudioSource = GetComponent<AudioSource>();
    dialogueLines.clear();
    currentDialogueLine = DialogueLine{};
    subtitleState = SUBTITLE_STATE::NULL_;
    if (Text* text = subtitleText.get()) text->text.clear();
    if (RectTransform* icon = subtitleIcon.get()) {
        // Only the first time: later the icon sits at its hidden position, not its laid-out one.
        if (!initialized_) iconOriginalYPos = icon->anchoredPosition.y;
        icon->anchoredPosition.y = iconOriginalYPos + (invertAnimation ? kIconTravel : -kIconTravel);
        // At rest it lies beyond the screen's edge: not drawn until it slides in.
        if (Image* image = icon->GetComponent<Image>()) image->SetEnabled(false);
    }
    if (Button* b = skipButton.get()) {
        b->onClick.Remove(this, &DialogueSpeaker::SkipButtonClicked);
        b->onClick.Add(this, &DialogueSpeaker::SkipButtonClicked);
    }
    SetSkipButtonVisible(false);
    initialized_ = true;
    if (iconAnimationRoutine) StopRoutine(iconAnimationRoutine);
    if (speakingRoutine_) StopRoutine(speakingRoutine_);
    speakingRoutine_ = StartRoutine(SpeakLines());
}

void DialogueSpeaker::OnDestroy()
{
    if (instance.get() == this) instance = nullptr;
    if (Button* b = skipButton.get()) b->onClick.Remove(this, &DialogueSpeaker::SkipButtonClicked);
}

void DialogueSpeaker::SkipButtonClicked()
{
    if (AudioSource* source = currentAudioSource.get()) source->Stop();
}

void DialogueSpeaker::SetSkipButtonVisible(bool visible) { SetObjectActive(skipButton.get(), visible); }

// ---- speaking ------------------------------------------------------------------------------

Routine DialogueSpeaker::SpeakLines()
{
    co_await NextFrame();
    for (;;) {
        while (dialogueLines.empty()) {
            if (!IsCurrentSourcePlaying()) amountSecondsQuiet += Time::deltaTime;
            co_await NextFrame();
        }
        currentDialogueLine = dialogueLines.front();
        dialogueLines.erase(dialogueLines.begin());
        co_await Seconds(currentDialogueLine.preDelay);

        if (CharacterOf(currentDialogueLine.characterName) == Character::Unknown) {
            // Never ready, and nothing behind it would ever be spoken: say so and go on.
            Log::Warning("dialogue: line \"", Log::Printable(currentDialogueLine.subtitleEnglish), "\" of unknown character \"",
                         Log::Printable(currentDialogueLine.characterName),
                         "\" skipped (expected cell-44, cell-44-broken or entity-1)");
        } else {
            co_await WaitUntil([this] { return IsCharacterReadyToSpeak(currentDialogueLine); });

            if (Events* hub = Events::GetInstance()) hub->dialogueLineBegin.Invoke(currentDialogueLine);
            SetSkipButtonVisible(true);
            const Ref<AudioSource> source = GetCharacterAudioSource(currentDialogueLine);
            currentAudioSource = source;
            if (AudioSource* s = source.get()) {
                s->clip = currentDialogueLine.audioClip;
                s->loop = false;
                s->volume = Configuration::GetMasterVolumeAdjusted();
                s->Play();
            }
            StartSubtitles(currentDialogueLine);

            float lastCueTime = 0.0f;
            while (source && source->isPlaying()) {
                const float now = source->time();
                if (!currentDialogueLine.dialogueEvents.empty()) {
                    // A copy: a listener may queue or remove lines while the cues are raised.
                    // Each cue fires in the one frame whose span of playback (last, now] holds
                    // it: a cue landing exactly on a frame's playback time fires in that frame,
                    // where an open span at both ends would lose it; one at 0 never fires.
                    const std::vector<DialogueLineEvent> cues = currentDialogueLine.dialogueEvents;
                    for (const DialogueLineEvent& cue : cues)
                        if (lastCueTime < cue.time && cue.time <= now)
                            if (Events* hub = Events::GetInstance()) hub->dialogueCustomEvent.Invoke(cue);
                }
                lastCueTime = now;
                co_await NextFrame();
            }

            SetSkipButtonVisible(false);
            if (Events* hub = Events::GetInstance()) hub->dialogueLineEnd.Invoke(currentDialogueLine);
            co_await Seconds(currentDialogueLine.postDelay);
        }
        currentDialogueLine = DialogueLine{};
        co_await NextFrame();
    }
}

// ---- subtitles -----------------------------------------------------------------------------

int DialogueSpeaker::FindPeriod(std::string_view text)
{
    const int length = static_cast<int>(text.size());
    if (length < 2) return 0;
    int candidate = -1;
    for (int j = 0; j <= length - 2; ++j) {
        const char c = text[static_cast<size_t>(j)];
        if ((c == '.' || c == '!' || c == '?') && text[static_cast<size_t>(j) + 1] == ' ') candidate = j + 2;
        if (j >= kPartMarkIndex && candidate >= 0) return candidate;
    }
    return length;
}

void DialogueSpeaker::StartSubtitles(const DialogueLine& nextLine)
{
    (void)nextLine; // the display reads the current line
    subtitleState = SUBTITLE_STATE::START;
}

void DialogueSpeaker::Update() { UpdateSubtitles(); }

void DialogueSpeaker::UpdateSubtitles()
{
    switch (subtitleState) {
    case SUBTITLE_STATE::NULL_: return;
    case SUBTITLE_STATE::START:
        subtitleState = SUBTITLE_STATE::GOING;
        StartIconAnimation(true);
        currentText = currentDialogueLine.subtitleEnglish;
        startIndex = 0;
        indexLength = FindPeriod(currentText);
        ComputePart();
        return;
    case SUBTITLE_STATE::GOING: break;
    }

    subtitleTimer += Time::deltaTime;
    Text* text = subtitleText.get();
    if (text && charDelay > 0.0f) {
        // Typed out until a second before the part's time is up, then whole: the last frames of
        // typing must not leave a fast part a letter short for that second.
        const bool typing = subtitleTimer <= textPartDuration - kPartHoldSeconds;
        const int typed = static_cast<int>(std::ceil(subtitleTimer / charDelay));
        text->maxVisibleCharacters = typing ? std::min(typed, indexLength) : indexLength;
    }
    const bool voicePlaying = IsCurrentSourcePlaying();
    if (subtitleTimer < textPartDuration && voicePlaying) return;

    subtitleTimer = 0.0f;
    startIndex += indexLength;
    const size_t from = std::min(static_cast<size_t>(startIndex), currentText.size());
    indexLength = FindPeriod(std::string_view(currentText).substr(from));
    if (indexLength != 0 && currentDialogueLine.audioClip && voicePlaying) {
        ComputePart();
        return;
    }
    if (text) text->text.clear();
    StartIconAnimation(false);
    subtitleState = SUBTITLE_STATE::NULL_;
}

// Each part gets a share of the line's time in proportion to its length.
void DialogueSpeaker::ComputePart()
{
    const float total = currentDialogueLine.customSubtitleLength > 0.0f ? currentDialogueLine.customSubtitleLength
                        : currentDialogueLine.audioClip                 ? currentDialogueLine.audioClip->length()
                                                                        : 0.0f;
    const int whole = static_cast<int>(currentText.size());
    textPartDuration = whole > 0 ? total * static_cast<float>(indexLength) / static_cast<float>(whole) : 0.0f;
    charDelay = indexLength > 0 ? (textPartDuration - kPartHoldSeconds) / static_cast<float>(indexLength) : 0.0f;
    subtitleTimer = 0.0f;
    if (Text* text = subtitleText.get()) {
        text->text = currentText.substr(static_cast<size_t>(startIndex), static_cast<size_t>(indexLength));
        // A part of a second or less has no time to be typed: it shows whole at once.
        text->maxVisibleCharacters = charDelay > 0.0f ? 0 : indexLength;
    }
}

// ---- icon ----------------------------------------------------------------------------------

void DialogueSpeaker::StartIconAnimation(bool appear)
{
    if (iconAnimationRoutine) StopRoutine(iconAnimationRoutine);
    iconAnimationRoutine = StartRoutine(IconAnimation(appear));
}

Routine DialogueSpeaker::IconAnimation(bool appear)
{
    if (appear && subtitleIcon)
        if (Image* image = subtitleIcon->GetComponent<Image>()) {
            image->SetEnabled(true);
            switch (CharacterOf(currentDialogueLine.characterName)) {
            case Character::Cell44Broken: image->texture = cell44Broken; break;
            case Character::Entity1: image->texture = entity1; break;
            case Character::Cell44:
            case Character::Unknown: image->texture = cell44Neutral; break;
            }
        }
    float elapsed = 0.0f;
    while (elapsed < kIconSlideSeconds) {
        elapsed += Time::deltaTime;
        const float t = std::clamp(elapsed / kIconSlideSeconds, 0.0f, 1.0f);
        float y = iconOriginalYPos - kIconTravel + kIconTravel * iconAnimationCurve.Evaluate(appear ? t : 1.0f - t);
        if (invertAnimation) y = 2.0f * iconOriginalYPos - y;
        if (RectTransform* icon = subtitleIcon.get()) icon->anchoredPosition.y = y;
        co_await NextFrame();
    }
    if (!appear && subtitleIcon)
        if (Image* image = subtitleIcon->GetComponent<Image>()) image->SetEnabled(false);
}

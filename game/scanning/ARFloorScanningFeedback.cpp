#include "game/scanning/ARFloorScanningFeedback.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/data/TypeRegistry.h"
#include "game/world/PlaySpace.h"

using namespace engine;

ENGINE_FIELDS(ARFloorScanningFeedback, engine::Component, text, progressIndicator, finishedScanning, handVideoPlayer,
              handVideoDisplay, timeBeforeShowing, fadeUpTime, showFadedUpTime)
ENGINE_STATE(ARFloorScanningFeedback, isDone, dialogueIsDone)

namespace {
template <class T> void Show(const Ref<T>& widget, bool visible)
{
    if (T* w = widget.get()) w->sceneObject()->SetActive(visible);
}
} // namespace

void ARFloorScanningFeedback::Initialize(PlaySpace* playSpace)
{
    if (playSpace) playSpace->onEnterDialogueDone.Add(this, &ARFloorScanningFeedback::DialogueDoneHandler);
    StartRoutine(PanelStart());
}

void ARFloorScanningFeedback::SetFinishedAlpha(float alpha)
{
    if (Image* mark = finishedScanning.get()) mark->color.a = alpha;
}

void ARFloorScanningFeedback::SetProgress(float latestProgress)
{
    if (Image* p = progressIndicator.get()) p->fillAmount = std::clamp(latestProgress, 0.0f, 1.0f);
}

Routine ARFloorScanningFeedback::PanelStart()
{
    SetProgress(0.0f);
    SetFinishedAlpha(0.0f);
    Show(text, false);
    Show(progressIndicator, false);
    Show(finishedScanning, false);
    Show(handVideoDisplay, false);
    co_await WaitUntil([this] { return dialogueIsDone || isDone; });
    if (isDone) co_return;
    if (VideoPlayer* video = handVideoPlayer.get()) {
        video->sceneObject()->SetActive(true);
        video->Prepare();
    }
    co_await Seconds(timeBeforeShowing);
    // Scanning may have ended during any wait: a finished panel never shows its text or video.
    if (isDone) {
        if (VideoPlayer* video = handVideoPlayer.get()) video->sceneObject()->SetActive(false);
        co_return;
    }
    Show(text, true);
    Show(progressIndicator, true);
    Show(finishedScanning, true);
    co_await WaitUntil([this] { return isDone || !handVideoPlayer || handVideoPlayer->isPrepared(); });
    if (isDone) co_return;
    if (VideoPlayer* video = handVideoPlayer.get()) {
        if (RawImage* display = handVideoDisplay.get()) {
            video->targetRawImage = display;
            display->SetTexture(video->texture());
        }
        video->Play();
    }
    Show(handVideoDisplay, true);
}

void ARFloorScanningFeedback::SetDone()
{
    if (finishing_) return;
    finishing_ = true;
    isDone = true;
    StartRoutine(Finish());
}

Routine ARFloorScanningFeedback::Finish()
{
    Show(text, false);
    if (VideoPlayer* video = handVideoPlayer.get()) {
        video->Stop();
        video->sceneObject()->SetActive(false);
    }
    Show(handVideoDisplay, false);
    if (fadeUpTime <= 0.0f) {
        SetFinishedAlpha(1.0f); // nothing to fade over: at once, never 0 ÷ 0
    } else {
        for (float timer = 0.0f; timer <= fadeUpTime;) {
            timer += Time::deltaTime;
            SetFinishedAlpha(std::min(timer / fadeUpTime, 1.0f));
            if (timer > fadeUpTime) break;
            co_await NextFrame();
        }
    }
    co_await Seconds(showFadedUpTime);
    sceneObject()->SetActive(false);
}

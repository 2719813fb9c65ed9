#pragma once
// The scanning panel: after the scanning area's greeting it shows the instruction, the scan's
// progress and a looping hand video; when scanning ends it fades the finished mark in and hides.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"
#include "engine/ui/VideoPlayer.h"

class PlaySpace;

class ARFloorScanningFeedback : public engine::Component {
public:
    engine::Ref<engine::Text> text;
    engine::Ref<engine::Image> progressIndicator;
    engine::Ref<engine::Image> finishedScanning;
    engine::Ref<engine::VideoPlayer> handVideoPlayer;
    engine::Ref<engine::RawImage> handVideoDisplay;
    float timeBeforeShowing = 1.0f;
    float fadeUpTime = 0.5f;
    float showFadedUpTime = 0.5f;

    bool isDone = false;
    bool dialogueIsDone = false;

    void Initialize(PlaySpace* playSpace);
    void SetProgress(float latestProgress);
    void SetDone();

private:
    engine::Routine PanelStart();
    engine::Routine Finish();
    void DialogueDoneHandler() { dialogueIsDone = true; }
    void SetFinishedAlpha(float alpha);
    bool finishing_ = false;
};

#pragma once
// In every world scene: creates the persistent camera rig on the first world load, and on
// later loads hands the new world's scanning and spawn areas to the rig that exists.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/data/ObjectTemplate.h"

class PlaySpace;

class CameraRigLoader : public engine::Component {
public:
    // The authoring tool's choices; this game ships no such tool, so only the mobileAR areas
    // are used. Kept so scenes authored with them stay valid.
    bool editorSkipScanningArea = true;
    engine::Ref<PlaySpace> editorScanningArea;
    engine::Ref<PlaySpace> editorSpawnArea;
    engine::Ref<PlaySpace> mobileARScanningArea;
    engine::Ref<PlaySpace> mobileARSpawnArea;
    engine::Ref<engine::ObjectTemplate> cameraRigSetupTemplate;

    void Awake() override;
};

#pragma once
// The root of the persistent camera rig: initialises the rig's components in their fixed order,
// places the player at the first play space once floor scanning has made the anchor, and owns
// the change from one world to another through the transition scene.

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Callbacks.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/SceneObject.h"

class PlaySpace;
class CameraRigManager;

class CameraRigSetup : public engine::Component {
public:
    engine::Callbacks<PlaySpace*> newWorldLoaded;

    engine::Ref<PlaySpace> defaultScanningArea;
    engine::Ref<PlaySpace> defaultLevelTransitionArea;
    std::string anchorInstanceName;

    bool skipScanningArea = false;
    engine::Ref<PlaySpace> scanningArea;
    engine::Ref<PlaySpace> spawnArea;
    engine::Ref<CameraRigManager> cameraRigManager;
    bool anchorFound = false;
    engine::Ref<engine::SceneObject> anchorObject;
    bool changingWorld = false;

    static inline engine::Ref<CameraRigSetup> instance;
    static CameraRigSetup* GetInstance() { return instance.get(); }

    // Build index of the main menu: a world change there ends the run instead.
    static constexpr int kMainMenuBuildIndex = 1;
    static constexpr int kFirstWorldBuildIndex = 2;
    static constexpr int kLastWorldBuildIndex = 5;
    static constexpr std::string_view kLevelTransitionScene = "LevelTransition";

    // One step of the rig's initialisation. Steps without a body belong to parts of the rig
    // that join it later (they keep their place so the order never changes).
    struct InitializationStep {
        const char* component;
        void (*initialize)(CameraRigSetup& rig);
    };
    static const std::vector<InitializationStep>& InitializationOrder();

    void Initialize(PlaySpace* scanningArea, PlaySpace* spawnArea, bool skipScanningArea);
    void PrepareForChangeWorld(PlaySpace* scanningArea, PlaySpace* spawnArea);
    void GotoNextWorld(bool directToSpawnArea);
    void GotoPrevWorld(bool directToSpawnArea);
    void GotoWorld(int sceneIndex, bool directToSpawnArea);
    void EnterWorld(PlaySpace* initialPlaySpace);
    void LeaveWorld();
    void PrepareForReset();

    // The build index GotoNextWorld / GotoPrevWorld would change to from `activeIndex`; -1
    // for none.
    static int NextWorldIndex(int activeIndex);
    static int PrevWorldIndex(int activeIndex);
    // The play space of the loaded scenes named by the saved puzzle index, or none (index 0,
    // or no such play space).
    static PlaySpace* PlaySpaceForSavedIndex(int puzzleIndex);

    void LateUpdate() override;
    void OnDestroy() override;

private:
    engine::Routine ChangeWorld(int sceneIndex, bool directToSpawnArea);
    void PlaceRigAt(PlaySpace& playSpace);
    bool anchorReported_ = false;
};

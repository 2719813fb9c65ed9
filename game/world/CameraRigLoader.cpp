#include "game/world/CameraRigLoader.h"

#include "engine/core/Lifecycle.h"
#include "engine/core/Log.h"
#include "engine/data/TypeRegistry.h"
#include "engine/scene/Instantiate.h"
#include "engine/scene/SceneManager.h"
#include "game/world/CameraRigSetup.h"
#include "game/world/PlaySpace.h"

using namespace engine;

ENGINE_FIELDS(CameraRigLoader, engine::Component, editorSkipScanningArea, editorScanningArea, editorSpawnArea, mobileARScanningArea,
              mobileARSpawnArea, cameraRigSetupTemplate)

void CameraRigLoader::Awake()
{
    PlaySpace* scanning = mobileARScanningArea.get();
    PlaySpace* spawn = mobileARSpawnArea.get();
    if (CameraRigSetup* rig = CameraRigSetup::GetInstance()) {
        rig->PrepareForChangeWorld(scanning, spawn);
    } else if (!cameraRigSetupTemplate) {
        Log::Error("CameraRigLoader on \"", sceneObject()->name, "\": cameraRigSetupTemplate is not set; this world has no player");
    } else if (SceneObject* made = Instantiate(cameraRigSetupTemplate)) {
        if (CameraRigSetup* setup = made->GetComponent<CameraRigSetup>()) {
            setup->Initialize(scanning, spawn, false);
        } else {
            Log::Error("CameraRigLoader on \"", sceneObject()->name, "\": the rig template \"", cameraRigSetupTemplate->name,
                       "\" has no CameraRigSetup at its root");
            Destroy(made);
        }
    }
    Destroy(sceneObject());
}

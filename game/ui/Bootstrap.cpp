#include "game/ui/Bootstrap.h"

#include "engine/core/Log.h"
#include "engine/data/TypeRegistry.h"
#include "engine/input/Input.h"
#include "engine/platform/Application.h"
#include "engine/platform/Permission.h"
#include "engine/core/Screen.h"
#include "engine/scene/SceneManager.h"
#include "game/core/Configuration.h"
#include "game/core/SaveData.h"

using namespace engine;

ENGINE_FIELDS(Bootstrap, engine::Component, canvas)

namespace {
void HideCanvas(const Ref<Canvas>& canvas)
{
    if (Canvas* c = canvas.get()) c->sceneObject()->SetActive(false);
}
} // namespace

void Bootstrap::Start() { StartRoutine(BootRoutine()); }

void Bootstrap::Update()
{
    // The phone's back button: the only way out while the camera permission is refused.
    if (Input::GetKeyDown(KeyCode::Escape)) {
        HideCanvas(canvas);
        Application::Quit();
    }
}

Routine Bootstrap::BootRoutine()
{
    Application::targetFrameRate = kTargetFrameRate;
    Screen::sleepTimeout = SleepTimeout::NeverSleep;

    if (Configuration::GetDemoType() != Configuration::DEMO_TYPE::PUBLISHER_DOORS_ONLY &&
        !Permission::HasUserAuthorizedPermission(Permission::Camera)) {
        Log::Info("boot: asking for the camera permission");
        Permission::RequestUserPermission(Permission::Camera);
        co_await NextFrame();
        // No time-out: without the camera the full edition cannot play, and Escape still quits.
        co_await WaitUntil([] { return Permission::HasUserAuthorizedPermission(Permission::Camera); });
    }
    co_await NextFrame();

    Configuration::SetMasterVolumeLinear(SaveData::GetFloatValue("MASTER_VOLUME_LINEAR", 1.0f), true);
    SceneManager::LoadScene(1);
}

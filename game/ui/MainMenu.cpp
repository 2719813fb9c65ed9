#include "game/ui/MainMenu.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/data/TypeRegistry.h"
#include "engine/input/Input.h"
#include "engine/platform/Application.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Text.h"
#include "game/core/Configuration.h"
#include "game/core/GameConfiguration.h"
#include "game/scanning/FrontCameraGrabSnapshots.h"

using namespace engine;

ENGINE_FIELDS(MainMenu, engine::Component, canvas, mainUI, beginGameButton, settingsButton, settingsScene,
              minAmountPhotos, maxWaitTime)

namespace {
void SetActive(Component* c, bool active)
{
    if (c) c->sceneObject()->SetActive(active);
}
} // namespace

void MainMenu::Start() { StartRoutine(MenuRoutine()); }

void MainMenu::Update()
{
    // Edge-triggered, and a scene load lands at the end of a frame: the press that sent the
    // player here from a world or the settings was that frame's, so it cannot quit from here.
    if (Input::GetKeyDown(KeyCode::Escape)) {
        SetActive(canvas.get(), false);
        Application::Quit();
    }
}

void MainMenu::OnDestroy()
{
    if (Button* b = beginGameButton.get()) b->onClick.Remove(this, &MainMenu::BeginGameClicked);
    if (Button* b = settingsButton.get()) b->onClick.Remove(this, &MainMenu::SettingsClicked);
}

Routine MainMenu::MenuRoutine()
{
    SetActive(mainUI.get(), false);
    if (Configuration::GetDemoType() != Configuration::DEMO_TYPE::PUBLISHER_DOORS_ONLY) {
        // Picture frames in the worlds show the player: give the front camera a moment first.
        co_await WaitWhile([this] {
            return FrontCameraGrabSnapshots::GetAmountPhotos() < minAmountPhotos && Time::timeSinceLevelLoad < maxWaitTime;
        });
    }
    SetActive(mainUI.get(), true);

    if (GameConfiguration::GetGameInProgress())
        if (Button* b = beginGameButton.get())
            if (Text* label = b->GetComponentInChildren<Text>(true)) label->text = kContinueLabel;

    if (Button* b = beginGameButton.get()) b->onClick.Add(this, &MainMenu::BeginGameClicked);
    if (Button* b = settingsButton.get()) b->onClick.Add(this, &MainMenu::SettingsClicked);
}

void MainMenu::BeginGameClicked()
{
    if (leaving_) return; // a second click before the load lands must not load twice
    leaving_ = true;
    SetActive(canvas.get(), false);
    GameConfiguration::SetGameInProgress();
    const int buildIndex = GameConfiguration::GetWorldSceneBuildIndex(GameConfiguration::GetActiveWorldIndex());
    Log::Info("main menu: loading world ", GameConfiguration::GetActiveWorldIndex(), " (build index ", buildIndex, ")");
    SceneManager::LoadScene(buildIndex);
}

void MainMenu::SettingsClicked()
{
    if (leaving_) return;
    leaving_ = true;
    SetActive(canvas.get(), false);
    SceneManager::LoadScene(settingsScene);
}

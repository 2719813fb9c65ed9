#include "game/ui/BackKeyToMainMenu.h"

#include "engine/core/Time.h"
#include "engine/data/TypeRegistry.h"
#include "engine/input/Input.h"
#include "engine/scene/SceneManager.h"
#include "game/ui/IngameUI.h"
#include "game/world/CameraRigSetup.h"

using namespace engine;

ENGINE_FIELDS(BackKeyToMainMenu, engine::Component, backButton)

// The press that loaded this scene may still read as down in the frame the scene arrives (a
// scene brought in while components start); it belongs to the screen before.
void BackKeyToMainMenu::Awake() { loadedFrame_ = Time::frameCount; }

void BackKeyToMainMenu::Start()
{
    if (Button* b = backButton.get()) b->onClick.Add(this, &BackKeyToMainMenu::BackClicked);
}

void BackKeyToMainMenu::Update()
{
    // While the in-game back button shows, the key leaves the zoomed-in view instead.
    if (Time::frameCount > loadedFrame_ && Input::GetKeyDown(KeyCode::Escape) && !IngameUI::IsBackButtonActive()) GoBack();
}

void BackKeyToMainMenu::OnDestroy()
{
    if (Button* b = backButton.get()) b->onClick.Remove(this, &BackKeyToMainMenu::BackClicked);
}

void BackKeyToMainMenu::BackClicked() { GoBack(); }

// A key and a click in the same frame, or a second press before the menu arrives, must not
// queue the menu twice.
void BackKeyToMainMenu::GoBack()
{
    if (leaving_) return;
    leaving_ = true;
    // The persistent rig must go with the world, or the next begin would find it and take the
    // world-change path instead of making a fresh rig.
    if (CameraRigSetup* rig = CameraRigSetup::GetInstance()) rig->PrepareForReset();
    SceneManager::LoadScene(kMainMenuBuildIndex);
}

#include "game/ui/IngameUI.h"

#include "engine/core/SceneObject.h"
#include "engine/data/TypeRegistry.h"
#include "engine/input/Input.h"
#include "game/core/Events.h"

using namespace engine;

ENGINE_FIELDS(IngameUI, engine::Component, backButton)

void IngameUI::Initialize()
{
    instance = this;
    if (Button* b = backButton.get(); b && !listening_) {
        b->onClick.Add(this, &IngameUI::BackButtonClicked);
        listening_ = true;
    }
    SetBackButtonActive(false);
}

void IngameUI::SetBackButtonActive(bool active)
{
    if (IngameUI* ui = instance.get())
        if (Button* b = ui->backButton.get()) b->sceneObject()->SetActive(active);
}

bool IngameUI::IsBackButtonActive()
{
    const IngameUI* ui = instance.get();
    const Button* b = ui ? ui->backButton.get() : nullptr;
    return b && b->sceneObject()->activeInHierarchy();
}

void IngameUI::BackButtonClicked()
{
    if (Events* events = Events::GetInstance()) events->backButtonClicked.Invoke();
}

// While the button shows, the back key means "out of this view", not "back to the menu".
void IngameUI::Update()
{
    if (IsBackButtonActive() && Input::GetKeyDown(KeyCode::Escape)) BackButtonClicked();
}

void IngameUI::OnDestroy()
{
    if (Button* b = backButton.get(); b && listening_) b->onClick.Remove(this, &IngameUI::BackButtonClicked);
    listening_ = false;
    if (instance.get() == this) instance = nullptr;
}

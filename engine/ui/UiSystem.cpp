#include "engine/ui/UiSystem.h"

#include <SDL2/SDL.h>

#include "engine/input/PointerRouting.h"
#include "engine/core/Screen.h"
#include "engine/ui/EventSystem.h"
#include "engine/render/FontAtlas.h"
#include "engine/ui/UiRenderer.h"
#include "engine/ui/UiTree.h"

namespace engine {

namespace {
UiSystem& Instance()
{
    static UiSystem system;
    return system;
}
} // namespace

void UiSystem::Ensure()
{
    if (registered_) return;
    registered_ = true;
    EngineSystem::Add(&Instance());
    PointerRouting::isOverUi = [](Vector2 p) { return EventSystem::IsPointerOverUi(p); };
}

void UiSystem::AfterInput() { EventSystem::Process(); }

void UiSystem::Render()
{
    if (!SDL_GL_GetCurrentContext()) return; // headless without pictures: layout and pointers only
    UiTree::Collect(elements_);
    UiRenderer::Draw(elements_, Screen::width, Screen::height);
}

void UiSystem::Shutdown()
{
    EventSystem::Reset();
    UiRenderer::Release();
    elements_ = {};
    FontAtlas::Clear();
    PointerRouting::isOverUi = nullptr;
    EngineSystem::Remove(&Instance());
    registered_ = false;
}

} // namespace engine

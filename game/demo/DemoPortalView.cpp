#include "game/demo/DemoPortalView.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/data/TypeRegistry.h"
#include "engine/core/Screen.h"
#include "engine/render/Material.h"

ENGINE_FIELDS(DemoPortalView, engine::Component, viewCamera, surface, depthBuffer, antiAliasing)

void DemoPortalView::Awake()
{
    if (!viewCamera || !surface) {
        engine::Log::Error("object \"", sceneObject()->name, "\" DemoPortalView: needs viewCamera and surface");
        return;
    }
    texture_ = std::make_unique<engine::RenderTexture>(engine::Screen::width, engine::Screen::height, depthBuffer,
                                                       antiAliasing);
    texture_->name = "portal view";
    viewCamera->targetTexture = texture_.get();
    surface->material()->SetTexture("_Texture", texture_.get());
}

void DemoPortalView::LateUpdate()
{
    if (texture_) texture_->SetSize(engine::Screen::width, engine::Screen::height);
}

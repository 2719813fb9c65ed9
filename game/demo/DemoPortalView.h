#pragma once
// Shows what a second camera sees on a surface, as a door portal does: the camera draws into
// a render texture the size of the screen and the surface's own material copy shows it as
// "_Texture" with the portal shader.

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderTexture.h"

class DemoPortalView : public engine::Component {
public:
    engine::Ref<engine::Camera> viewCamera;
    engine::Ref<engine::MeshRenderer> surface;
    int depthBuffer = 24;
    int antiAliasing = 1;

    void Awake() override;
    // The picture is sampled in screen space, so it follows the screen's size.
    void LateUpdate() override;
    engine::RenderTexture* texture() const { return texture_.get(); }

private:
    // Owned here; the camera and the material copy hold Refs, which read as none once this
    // component (and so the texture) is destroyed.
    std::unique_ptr<engine::RenderTexture> texture_;
};

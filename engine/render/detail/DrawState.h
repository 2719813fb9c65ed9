#pragma once
// GL state tracking for one camera pass (or one blit): which program and material are bound,
// so a run of draws with the same shader and material sets only the per-object matrices.

#include <cstdint>
#include <vector>

#include "engine/math/Matrix4x4.h"
#include "engine/math/Vector4.h"

namespace engine {
class Material;
class Shader;
class Texture;
} // namespace engine

namespace engine::detail {

inline constexpr int kMaxPointLights = 4;

// Everything a camera pass hands every shader.
struct FrameData {
    Matrix4x4 projection = Matrix4x4::identity;
    Matrix4x4 viewProjection = Matrix4x4::identity;
    Matrix4x4 inverseViewProjection = Matrix4x4::identity;
    Vector4 cameraPosition, screenParams{1, 1, 1, 1}, time;
    Vector4 ambientSky, ambientEquator, ambientGround;
    Vector4 lightDirection{0, 1, 0, 0}, lightColor;
    Vector4 pointPosition[kMaxPointLights], pointColor[kMaxPointLights];
    float pointCount = 0;
    Vector4 fogColor, fogParams;
    Texture* reflection = nullptr;
    float reflectionIntensity = 0;
};

class DrawState {
public:
    explicit DrawState(const FrameData& frame) : frame_(frame) {}

    // Binds the program and its blend/depth/cull state; frame values go in on its first use
    // in this pass. False when the shader cannot be built.
    bool UseShader(Shader& shader);
    void ApplyMaterial(Material& material);
    void SetObject(const Matrix4x4& localToWorld);
    bool objectDirty() const { return objectDirty_; }
    // Forget what is bound (after drawing outside the tracker).
    void Invalidate();

private:
    void SetFrameUniforms(Shader& shader);
    const FrameData& frame_;
    Shader* shader_ = nullptr;
    Material* material_ = nullptr;
    bool objectDirty_ = true;
    std::vector<Shader*> framed_;
};

// A vertex array with no buffers, for draws that make their vertices from gl_VertexID.
uint32_t EmptyVertexArray();
// Binds a texture (or white when null) to a unit.
void BindTexture(int unit, Texture* texture);

} // namespace engine::detail

#pragma once
// A polyline drawn as a camera-facing ribbon: positions (world or local space), a width that
// runs from start to end, and colours blended along it.

#include <memory>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector3.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"

namespace engine {

class LineRenderer : public Renderer {
public:
    std::vector<Vector3> positions;
    bool useWorldSpace = true;
    bool loop = false;
    float startWidth = 0.1f;
    float endWidth = 0.1f;
    Color startColor = Color::white;
    Color endColor = Color::white;

    void Awake() override;

    int positionCount() const { return static_cast<int>(positions.size()); }
    void SetPositionCount(int count) { positions.resize(static_cast<size_t>(count < 0 ? 0 : count)); }
    void SetPosition(int index, Vector3 position);
    Vector3 GetPosition(int index) const;
    void SetPositions(const std::vector<Vector3>& list) { positions = list; }
    // Both ends at once, as engine users expect.
    void SetWidth(float width) { startWidth = endWidth = width; }
    void SetColors(Color start, Color end) { startColor = start; endColor = end; }

    Bounds bounds() const override;
    Mesh* PrepareMesh(const Camera& camera) override;
    bool meshInWorldSpace() const override { return true; }

private:
    Vector3 WorldPoint(int index) const;
    std::unique_ptr<Mesh> mesh_;
};

} // namespace engine

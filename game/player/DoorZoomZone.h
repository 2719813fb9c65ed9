#pragma once
// An invisible tap target around the door: while the camera orbits a pillar, a tap on it
// brings the camera back to the door view.

#include "engine/core/Component.h"

class DoorZoomZone : public engine::Component {
public:
    void SetColliderEnabled(bool enabled);

    void Awake() override;
    void Start() override;
};

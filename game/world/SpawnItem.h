#pragma once
// On the anchor that floor scanning creates: names the play space the player starts in.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class PlaySpace;

class SpawnItem : public engine::Component {
public:
    engine::Ref<PlaySpace> initialPlaySpace;
    void Initialize(PlaySpace* playSpace);
};

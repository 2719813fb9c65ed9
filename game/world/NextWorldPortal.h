#pragma once
// On the last play space of a world: its door leads into the next world. Until the seamless
// world transition is part of the game, the door's portal carries the player onto the rig's
// transition platform, and stepping through changes world the way the debug menu's next-world
// button does: straight to the next world's spawn area, with the progress moved on.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class PlaySpace;

class NextWorldPortal : public engine::Component {
public:
    engine::Ref<PlaySpace> playSpace;
    bool linked = false;

    void Start() override;
    void OnDestroy() override;

    // The build index of the scene after the active world, in the order of the world records.
    static int NextWorldSceneBuildIndex();

private:
    void PlayerEnterHandler();
    void PlayerExitHandler();
};

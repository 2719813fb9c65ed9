#pragma once
// Marks where the mix is heard from. Without one, the main camera is the listener.

#include "engine/core/Component.h"

namespace engine {

class AudioListener : public Component {
public:
    // The first enabled listener in an active object; null when there is none.
    static AudioListener* active();

    void OnEnable() override;
    void OnDisable() override;
};

} // namespace engine

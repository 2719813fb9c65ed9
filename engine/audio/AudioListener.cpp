#include "engine/audio/AudioListener.h"

#include <algorithm>
#include <vector>

#include "engine/data/TypeRegistry.h"

namespace engine {

ENGINE_FIELDS(AudioListener, Component)

namespace {
std::vector<Ref<AudioListener>>& Live()
{
    static std::vector<Ref<AudioListener>> live;
    return live;
}
} // namespace

AudioListener* AudioListener::active()
{
    auto& live = Live();
    std::erase_if(live, [](const Ref<AudioListener>& r) { return !r; });
    for (const Ref<AudioListener>& r : live)
        if (r->enabled() && r->isActiveAndEnabled()) return r.get();
    return nullptr;
}

void AudioListener::OnEnable() { Live().push_back(this); }

void AudioListener::OnDisable()
{
    std::erase_if(Live(), [this](const Ref<AudioListener>& r) { return !r || r.get() == this; });
}

} // namespace engine

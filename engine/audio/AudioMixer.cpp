#include "engine/audio/AudioMixer.h"

#include <cmath>

namespace engine {

float AudioMixer::DecibelsToLinear(float dB)
{
    if (!std::isfinite(dB) || dB <= kSilenceDb) return 0.0f;
    return std::pow(10.0f, dB / 20.0f);
}

bool AudioMixer::SetFloat(std::string_view exposedName, float dB)
{
    if (!std::isfinite(dB)) return false;
    bool found = false;
    for (Bus& b : buses_)
        if (!b.exposedName.empty() && b.exposedName == exposedName) {
            b.volumeDb = dB;
            found = true;
        }
    return found;
}

bool AudioMixer::GetFloat(std::string_view exposedName, float& dB) const
{
    for (const Bus& b : buses_)
        if (!b.exposedName.empty() && b.exposedName == exposedName) {
            dB = b.volumeDb;
            return true;
        }
    return false;
}

int AudioMixer::FindBus(std::string_view name) const
{
    for (size_t i = 0; i < buses_.size(); ++i)
        if (buses_[i].name == name) return static_cast<int>(i);
    return -1;
}

float AudioMixer::BusGain(int index) const
{
    float gain = 1.0f;
    // Parents always come before their children, so the walk ends.
    while (index >= 0 && index < static_cast<int>(buses_.size())) {
        gain *= DecibelsToLinear(buses_[static_cast<size_t>(index)].volumeDb);
        index = buses_[static_cast<size_t>(index)].parent;
    }
    return gain;
}

int AudioMixer::AddBus(std::string name, int parent, float volumeDb, std::string exposedName)
{
    if (name.empty() || FindBus(name) >= 0 || parent >= static_cast<int>(buses_.size()) || parent < -1) return -1;
    buses_.push_back(Bus{std::move(name), parent, volumeDb, std::move(exposedName)});
    return static_cast<int>(buses_.size()) - 1;
}

} // namespace engine

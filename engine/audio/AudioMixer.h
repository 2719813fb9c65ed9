#pragma once
// The mixer: a tree of buses, each with a volume in decibels, some exposed by name
// ("WorldVolume", "VoidVolume") so game code can ride them. A voice routed through a bus is
// scaled by the linear gain of that bus and of every bus above it.

#include <string>
#include <string_view>
#include <vector>

namespace engine {

class AudioMixer {
public:
    struct Bus {
        std::string name;
        int parent = -1;
        float volumeDb = 0.0f;
        std::string exposedName; // empty: not reachable through SetFloat
    };

    // At or below this a bus is silent (the usual floor of a mixer fader).
    static constexpr float kSilenceDb = -80.0f;
    static float DecibelsToLinear(float dB);

    // False (and nothing changed) when no bus exposes `exposedName`.
    bool SetFloat(std::string_view exposedName, float dB);
    bool GetFloat(std::string_view exposedName, float& dB) const;

    // -1 when there is no such bus.
    int FindBus(std::string_view name) const;
    // The bus's own gain times its parents'; 1 for -1 (no bus).
    float BusGain(int index) const;
    // Adds a bus; -1 when the name is taken or the parent does not exist.
    int AddBus(std::string name, int parent, float volumeDb, std::string exposedName);
    const std::vector<Bus>& buses() const { return buses_; }
    Bus* bus(int index) { return index >= 0 && index < static_cast<int>(buses_.size()) ? &buses_[static_cast<size_t>(index)] : nullptr; }
    void Clear() { buses_.clear(); }

private:
    std::vector<Bus> buses_;
};

} // namespace engine

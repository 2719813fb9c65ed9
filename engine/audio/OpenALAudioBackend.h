#pragma once
// Plays voices through OpenAL Soft: one AL source per voice slot and one AL buffer per clip.
// Distance and bus gains are computed by the engine, so OpenAL only pans and mixes.

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/AudioBackend.h"

struct ALCdevice_struct;
struct ALCcontext_struct;

namespace engine {

class OpenALAudioBackend final : public AudioBackend {
public:
    // The default output device; null with a reason when there is none.
    static std::unique_ptr<OpenALAudioBackend> Open(std::string* reason = nullptr);
    // A device that renders into memory instead of a sound card (stereo float at `frequency`),
    // so the real mixing path can be checked without hardware.
    static std::unique_ptr<OpenALAudioBackend> OpenLoopback(int frequency, std::string* reason = nullptr);
    ~OpenALAudioBackend() override;

    const char* name() const override { return loopback_ ? "openal-loopback" : "openal"; }
    bool isSilent() const override { return false; }
    std::string deviceName() const override;
    void VoiceStarted(int index, const Voice& voice) override;
    void VoiceUpdated(int index, const Voice& voice, const ListenerState& listener) override;
    void VoiceStopped(int index) override;

    // Loopback devices only: mixes `frames` stereo frames into `out` (2 × frames floats).
    bool RenderLoopback(float* out, int frames);

private:
    OpenALAudioBackend() = default;
    bool Init(ALCdevice_struct* device, const int* attributes, std::string* reason);
    unsigned BufferFor(const std::shared_ptr<AudioClip>& clip);
    void ForgetExpiredBuffers();
    void MakeCurrent() const;

    ALCdevice_struct* device_ = nullptr;
    ALCcontext_struct* context_ = nullptr;
    bool loopback_ = false;
    std::vector<unsigned> sources_;
    struct SlotState {
        uint32_t generation = 0;
        uint32_t seeks = 0;
        bool paused = false;
    };
    std::vector<SlotState> slots_;
    struct BufferEntry {
        std::weak_ptr<AudioClip> clip;
        unsigned buffer = 0;
    };
    std::unordered_map<const AudioClip*, BufferEntry> buffers_;
};

} // namespace engine

#pragma once
// Where voices become sound: an OpenAL Soft device or a silent stand-in. Both keep a record of
// what was started, which is what tests and walkthroughs read back.

#include <cstddef>
#include <deque>
#include <string>

#include "engine/audio/AudioVoices.h"

namespace engine {

// One started sound as the backend saw it.
struct PlayRecord {
    std::string clip;   // the clip's name
    std::string group;  // sound group, if any
    std::string playlist;
    std::string clipId; // playlist clip identifier
    VoiceKind kind = VoiceKind::Source;
    Vector3 position;
    float volume = 1.0f; // the caller's volume (group volume included for sound groups)
    float gain = 0.0f;   // the final gain at the start, after master, bus and distance
    float pitch = 1.0f;
    float spatialBlend = 0.0f;
    bool loop = false;
    int frame = 0;
};

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual const char* name() const = 0;
    // The output device as the system names it; the backend's name when it has none.
    virtual std::string deviceName() const { return name(); }
    virtual bool isSilent() const = 0;
    virtual void VoiceStarted(int index, const Voice& voice) = 0;
    // Every frame for every playing voice, after its gain and position are known.
    virtual void VoiceUpdated(int index, const Voice& voice, const ListenerState& listener) = 0;
    virtual void VoiceStopped(int index) = 0;

    void Record(const PlayRecord& r)
    {
        if (records_.size() >= kMaxRecords) records_.pop_front();
        records_.push_back(r);
    }
    const std::deque<PlayRecord>& played() const { return records_; }
    void ClearRecord() { records_.clear(); }

private:
    static constexpr size_t kMaxRecords = 4096;
    std::deque<PlayRecord> records_;
};

// No device: nothing is heard, everything else (playheads, ends, the record) is the same.
class SilentAudioBackend final : public AudioBackend {
public:
    const char* name() const override { return "silent"; }
    bool isSilent() const override { return true; }
    void VoiceStarted(int, const Voice&) override {}
    void VoiceUpdated(int, const Voice&, const ListenerState&) override {}
    void VoiceStopped(int) override {}
};

} // namespace engine

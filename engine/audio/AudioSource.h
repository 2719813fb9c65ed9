#pragma once
// A sound emitter on a scene object: plays its clip at the object's position (blended between
// plain stereo and 3D by spatialBlend), and answers isPlaying/time from the shared playhead.

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioVoices.h"
#include "engine/core/Component.h"

namespace engine {

class AudioSource : public Component {
public:
    std::shared_ptr<AudioClip> clip;
    float volume = 1.0f;
    float pitch = 1.0f;
    bool loop = false;
    float spatialBlend = 0.0f; // 0..1
    float minDistance = 1.0f;
    float maxDistance = 500.0f;
    bool mute = false;
    bool playOnAwake = true;
    std::string outputMixer; // bus name; empty goes straight to the master

    // Starts the clip from the beginning (or from a time set while stopped).
    void Play();
    void Stop();
    void Pause();
    void UnPause();
    // Fire and forget on top of whatever plays; Stop ends these too.
    void PlayOneShot(const std::shared_ptr<AudioClip>& oneShotClip, float volumeScale = 1.0f);

    bool isPlaying() const;
    // Seconds and frames into the clip; settable while playing (seeks) or before Play.
    float time() const;
    void SetTime(float seconds);
    int timeSamples() const;
    void SetTimeSamples(int frames);

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void SetPaused(bool paused);

    VoiceId voice_;
    std::vector<VoiceId> oneShots_;
    double pendingFrames_ = 0.0; // start position for the next Play
};

} // namespace engine

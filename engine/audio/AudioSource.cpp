#include "engine/audio/AudioSource.h"

#include <algorithm>

#include "engine/data/TypeRegistry.h"

namespace engine {

ENGINE_FIELDS(AudioSource, Component, clip, volume, pitch, loop, spatialBlend, minDistance, maxDistance, mute,
              playOnAwake, outputMixer)

void AudioSource::Play()
{
    audio::StopVoice(voice_);
    voice_ = {};
    if (!clip) return;
    Voice v;
    v.kind = VoiceKind::Source;
    v.clip = clip;
    v.owner = this;
    v.playhead = pendingFrames_;
    pendingFrames_ = 0.0;
    voice_ = audio::StartVoice(std::move(v));
}

void AudioSource::Stop()
{
    audio::StopVoice(voice_);
    voice_ = {};
    for (VoiceId id : oneShots_) audio::StopVoice(id);
    oneShots_.clear();
    pendingFrames_ = 0.0;
}

void AudioSource::Pause() { SetPaused(true); }
void AudioSource::UnPause() { SetPaused(false); }

void AudioSource::SetPaused(bool paused)
{
    if (Voice* v = audio::FindVoice(voice_)) v->paused = paused;
    for (VoiceId id : oneShots_)
        if (Voice* v = audio::FindVoice(id)) v->paused = paused;
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& oneShotClip, float volumeScale)
{
    if (!oneShotClip) return;
    std::erase_if(oneShots_, [](VoiceId id) { return !audio::FindVoice(id); });
    Voice v;
    v.kind = VoiceKind::OneShot;
    v.clip = oneShotClip;
    v.owner = this;
    v.volume = std::max(0.0f, volumeScale);
    const VoiceId id = audio::StartVoice(std::move(v));
    if (id.valid()) oneShots_.push_back(id);
}

bool AudioSource::isPlaying() const
{
    if (const Voice* v = audio::FindVoice(voice_); v && !v->paused) return true;
    return std::any_of(oneShots_.begin(), oneShots_.end(), [](VoiceId id) {
        const Voice* v = audio::FindVoice(id);
        return v && !v->paused;
    });
}

float AudioSource::time() const
{
    if (const Voice* v = audio::FindVoice(voice_)) return static_cast<float>(v->playhead / v->clip->frequency());
    return clip ? static_cast<float>(pendingFrames_ / clip->frequency()) : 0.0f;
}

void AudioSource::SetTime(float seconds)
{
    if (const Voice* v = audio::FindVoice(voice_)) return audio::SeekVoice(voice_, static_cast<double>(seconds) * v->clip->frequency());
    if (clip) pendingFrames_ = std::clamp(static_cast<double>(seconds) * clip->frequency(), 0.0, static_cast<double>(clip->samples()));
}

int AudioSource::timeSamples() const
{
    if (const Voice* v = audio::FindVoice(voice_)) return static_cast<int>(v->playhead);
    return static_cast<int>(pendingFrames_);
}

void AudioSource::SetTimeSamples(int frames)
{
    if (audio::FindVoice(voice_)) return audio::SeekVoice(voice_, frames);
    if (clip) pendingFrames_ = std::clamp(static_cast<double>(frames), 0.0, static_cast<double>(clip->samples()));
}

void AudioSource::OnEnable()
{
    if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() { Stop(); }
void AudioSource::OnDestroy() { Stop(); }

} // namespace engine

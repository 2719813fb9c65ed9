#include "engine/audio/OpenALAudioBackend.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"

namespace engine {

namespace {

// Listener space is left-handed (+Z forward); OpenAL's is right-handed with -Z forward.
void SetRelativePosition(ALuint source, const Vector3& p) { alSource3f(source, AL_POSITION, p.x, p.y, -p.z); }

} // namespace

std::unique_ptr<OpenALAudioBackend> OpenALAudioBackend::Open(std::string* reason)
{
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device) {
        if (reason) *reason = "no audio output device";
        return nullptr;
    }
    std::unique_ptr<OpenALAudioBackend> backend(new OpenALAudioBackend());
    if (!backend->Init(device, nullptr, reason)) return nullptr;
    return backend;
}

std::unique_ptr<OpenALAudioBackend> OpenALAudioBackend::OpenLoopback(int frequency, std::string* reason)
{
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
        if (reason) *reason = "OpenAL has no loopback devices";
        return nullptr;
    }
    auto openLoopback = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    ALCdevice* device = openLoopback ? openLoopback(nullptr) : nullptr;
    if (!device) {
        if (reason) *reason = "cannot open an OpenAL loopback device";
        return nullptr;
    }
    const int attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                              ALC_FREQUENCY, frequency, 0};
    std::unique_ptr<OpenALAudioBackend> backend(new OpenALAudioBackend());
    backend->loopback_ = true;
    if (!backend->Init(device, attributes, reason)) return nullptr;
    return backend;
}

std::string OpenALAudioBackend::deviceName() const
{
    const ALCchar* n = device_ ? alcGetString(device_, ALC_DEVICE_SPECIFIER) : nullptr;
    return n && *n ? std::string(n) : std::string(name());
}

bool OpenALAudioBackend::Init(ALCdevice* device, const int* attributes, std::string* reason)
{
    device_ = device;
    context_ = alcCreateContext(device, attributes);
    if (!context_ || !alcMakeContextCurrent(context_)) {
        if (reason) *reason = "cannot create an OpenAL context";
        return false; // the destructor closes the device
    }
    // Distance attenuation is the engine's, so both backends report the same gains.
    alDistanceModel(AL_NONE);
    alListener3f(AL_POSITION, 0, 0, 0);
    const ALfloat orientation[] = {0, 0, -1, 0, 1, 0};
    alListenerfv(AL_ORIENTATION, orientation);
    sources_.assign(audio::kMaxVoices, 0);
    alGenSources(audio::kMaxVoices, sources_.data());
    if (alGetError() != AL_NO_ERROR) {
        sources_.clear();
        if (reason) *reason = "cannot create OpenAL sources";
        return false;
    }
    for (ALuint s : sources_) alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
    slots_.assign(audio::kMaxVoices, {});
    return true;
}

// OpenAL has one current context per process; while a backend is being replaced two exist.
void OpenALAudioBackend::MakeCurrent() const
{
    if (context_ && alcGetCurrentContext() != context_) alcMakeContextCurrent(context_);
}

OpenALAudioBackend::~OpenALAudioBackend()
{
    if (context_) {
        ALCcontext* previous = alcGetCurrentContext();
        alcMakeContextCurrent(context_);
        if (!sources_.empty()) {
            for (ALuint s : sources_) alSourceStop(s);
            alDeleteSources(static_cast<ALsizei>(sources_.size()), sources_.data());
        }
        for (auto& [clip, entry] : buffers_) alDeleteBuffers(1, &entry.buffer);
        alcMakeContextCurrent(previous == context_ ? nullptr : previous);
        alcDestroyContext(context_);
    }
    if (device_) alcCloseDevice(device_);
}

void OpenALAudioBackend::ForgetExpiredBuffers()
{
    for (auto it = buffers_.begin(); it != buffers_.end();) {
        if (it->second.clip.expired()) {
            alDeleteBuffers(1, &it->second.buffer);
            it = buffers_.erase(it);
        } else {
            ++it;
        }
    }
}

unsigned OpenALAudioBackend::BufferFor(const std::shared_ptr<AudioClip>& clip)
{
    auto it = buffers_.find(clip.get());
    // A freed clip's address can come back for a new clip; the weak pointer tells them apart.
    if (it != buffers_.end() && it->second.clip.lock() == clip) return it->second.buffer;
    if (buffers_.size() > 256) ForgetExpiredBuffers();
    it = buffers_.find(clip.get());
    if (it != buffers_.end()) {
        alDeleteBuffers(1, &it->second.buffer);
        buffers_.erase(it);
    }
    // 16-bit upload works on every OpenAL; voice lines and effects lose nothing audible.
    std::vector<int16_t> pcm(clip->pcm().size());
    std::transform(clip->pcm().begin(), clip->pcm().end(), pcm.begin(), [](float f) {
        return static_cast<int16_t>(std::lround(std::clamp(f, -1.0f, 1.0f) * 32767.0f));
    });
    const ALenum format = clip->channels() == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    if (clip->channels() <= 2 && !pcm.empty())
        alBufferData(buffer, format, pcm.data(), static_cast<ALsizei>(pcm.size() * sizeof(int16_t)), clip->frequency());
    if (alGetError() != AL_NO_ERROR) Log::Warning("OpenAL: cannot upload clip \"", clip->name(), "\"");
    buffers_[clip.get()] = BufferEntry{clip, buffer};
    return buffer;
}

void OpenALAudioBackend::VoiceStarted(int index, const Voice& voice)
{
    if (index < 0 || index >= static_cast<int>(sources_.size()) || !voice.clip) return;
    MakeCurrent();
    const ALuint s = sources_[static_cast<size_t>(index)];
    alSourceStop(s);
    alSourcei(s, AL_BUFFER, static_cast<ALint>(BufferFor(voice.clip)));
    alSourcei(s, AL_LOOPING, voice.loop ? AL_TRUE : AL_FALSE);
    alSourcef(s, AL_GAIN, voice.gain);
    alSourcef(s, AL_PITCH, std::clamp(voice.pitch, 0.01f, 8.0f));
    alSourcei(s, AL_SAMPLE_OFFSET, static_cast<ALint>(voice.playhead));
    SetRelativePosition(s, Vector3{});
    alSourcePlay(s);
    if (voice.paused) alSourcePause(s);
    slots_[static_cast<size_t>(index)] = SlotState{voice.generation, voice.seeks, voice.paused};
}

void OpenALAudioBackend::VoiceUpdated(int index, const Voice& voice, const ListenerState& listener)
{
    if (index < 0 || index >= static_cast<int>(sources_.size())) return;
    MakeCurrent();
    const ALuint s = sources_[static_cast<size_t>(index)];
    SlotState& slot = slots_[static_cast<size_t>(index)];
    if (slot.generation != voice.generation) return VoiceStarted(index, voice);
    alSourcef(s, AL_GAIN, voice.gain);
    alSourcef(s, AL_PITCH, std::clamp(voice.pitch, 0.01f, 8.0f));
    alSourcei(s, AL_LOOPING, voice.loop ? AL_TRUE : AL_FALSE);
    // Spatial blend pulls the sound from the listener's head (plain stereo) out to its place.
    const Vector3 local = Quaternion::Inverse(listener.rotation) * (voice.position - listener.position);
    SetRelativePosition(s, local * voice.spatialBlend);
    if (slot.seeks != voice.seeks) {
        alSourcei(s, AL_SAMPLE_OFFSET, static_cast<ALint>(voice.playhead));
        slot.seeks = voice.seeks;
    }
    if (slot.paused != voice.paused) {
        if (voice.paused) alSourcePause(s);
        else alSourcePlay(s);
        slot.paused = voice.paused;
    }
}

void OpenALAudioBackend::VoiceStopped(int index)
{
    if (index < 0 || index >= static_cast<int>(sources_.size())) return;
    MakeCurrent();
    alSourceStop(sources_[static_cast<size_t>(index)]);
    alSourcei(sources_[static_cast<size_t>(index)], AL_BUFFER, 0);
    slots_[static_cast<size_t>(index)] = {};
}

bool OpenALAudioBackend::RenderLoopback(float* out, int frames)
{
    if (!loopback_ || frames <= 0) return false;
    auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(device_, "alcRenderSamplesSOFT"));
    if (!render) return false;
    render(device_, out, frames);
    return true;
}

} // namespace engine

#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <unordered_map>

#include <nlohmann/json.hpp>
#include <sndfile.h>

#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"
#include "engine/data/Content.h"

namespace engine {

namespace {

std::unordered_map<std::string, std::shared_ptr<AudioClip>>& Cache()
{
    static std::unordered_map<std::string, std::shared_ptr<AudioClip>> cache;
    return cache;
}

// Ten minutes of 48 kHz stereo: anything larger is not a game sound and would eat memory.
constexpr sf_count_t kMaxFrames = 48000LL * 60 * 10;

} // namespace

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, int lengthSamples, int channels, int frequency)
{
    if (lengthSamples < 0 || channels < 1 || channels > 8 || frequency < 1) return nullptr;
    auto clip = std::make_shared<AudioClip>();
    clip->name_ = std::move(name);
    clip->samples_ = lengthSamples;
    clip->channels_ = channels;
    clip->frequency_ = frequency;
    clip->pcm_.assign(static_cast<size_t>(lengthSamples) * static_cast<size_t>(channels), 0.0f);
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::LoadFile(const std::string& filePath, std::string name, std::string* reason)
{
    SF_INFO info{};
    SNDFILE* file = sf_open(filePath.c_str(), SFM_READ, &info);
    if (!file) {
        if (reason) *reason = std::string("cannot decode: ") + sf_strerror(nullptr);
        return nullptr;
    }
    std::shared_ptr<AudioClip> clip;
    if (info.channels < 1 || info.channels > 8 || info.samplerate < 1 || info.frames < 0 || info.frames > kMaxFrames) {
        if (reason) *reason = "unsupported shape (channels, rate or length)";
    } else {
        clip = Create(std::move(name), static_cast<int>(info.frames), info.channels, info.samplerate);
        const sf_count_t read = sf_readf_float(file, clip->pcm_.data(), info.frames);
        if (read < info.frames) { // a truncated file: keep what decoded
            clip->samples_ = static_cast<int>(std::max<sf_count_t>(read, 0));
            clip->pcm_.resize(static_cast<size_t>(clip->samples_) * static_cast<size_t>(clip->channels_));
        }
    }
    sf_close(file);
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::Load(std::string_view contentPath, std::string* reason)
{
    const std::string key(contentPath);
    auto& cache = Cache();
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    std::string file;
    std::string why;
    if (!Content::Resolve(contentPath, file, &why)) {
        if (reason) *reason = why;
        return nullptr;
    }
    std::string name = key;
    if (const size_t slash = name.rfind('/'); slash != std::string::npos) name = name.substr(slash + 1);
    if (const size_t dot = name.rfind('.'); dot != std::string::npos && dot > 0) name = name.substr(0, dot);
    auto clip = LoadFile(file, name, reason);
    if (!clip) return nullptr; // not cached: the content build may write it later in the run
    clip->path_ = key;
    cache.emplace(key, clip);
    return clip;
}

void AudioClip::ClearCache() { Cache().clear(); }

size_t AudioClip::CachedBytes()
{
    size_t bytes = 0;
    for (const auto& [path, clip] : Cache()) bytes += clip->pcm_.size() * sizeof(float);
    return bytes;
}
ENGINE_PROCESS_STATE("AudioClip", Caches, &AudioClip::ClearCache)

bool AudioClip::GetData(std::span<float> data, int offsetSamples) const
{
    if (offsetSamples < 0) return false;
    const size_t start = static_cast<size_t>(offsetSamples) * static_cast<size_t>(channels_);
    const size_t available = start < pcm_.size() ? pcm_.size() - start : 0;
    const size_t n = std::min(available, data.size());
    if (n) std::memcpy(data.data(), pcm_.data() + start, n * sizeof(float));
    std::fill(data.begin() + static_cast<std::ptrdiff_t>(n), data.end(), 0.0f);
    return true;
}

bool AudioClip::SetData(std::span<const float> data, int offsetSamples)
{
    if (offsetSamples < 0) return false;
    const size_t start = static_cast<size_t>(offsetSamples) * static_cast<size_t>(channels_);
    if (start >= pcm_.size()) return data.empty();
    const size_t n = std::min(pcm_.size() - start, data.size());
    std::memcpy(pcm_.data() + start, data.data(), n * sizeof(float));
    return true;
}

// ---- scene data: a clip field is the clip's content path ------------------------------------

namespace {

class AudioClipCodec final : public FieldCodec {
public:
    std::string typeName() const override { return "AudioClip"; }
    bool Prepare(const Json& in, Json& out, PrepareContext& ctx) const override
    {
        if (in.is_null()) {
            out = nullptr;
            return true;
        }
        if (!in.is_string()) {
            ctx.Error("expected a clip path such as \"sounds/door.wav\", got " + DescribeJson(in));
            return false;
        }
        std::string file, reason;
        if (!Content::Resolve(in.get<std::string>(), file, &reason)) {
            ctx.Error("clip \"" + in.get<std::string>() + "\": " + reason);
            return false;
        }
        std::error_code ec;
        if (!std::filesystem::is_regular_file(file, ec)) {
            ctx.Error("clip \"" + in.get<std::string>() + "\": file not found");
            return false;
        }
        out = in;
        return true;
    }
    void Apply(const Json& v, void* field, ApplyContext&) const override
    {
        auto& clip = *static_cast<std::shared_ptr<AudioClip>*>(field);
        clip.reset();
        if (!v.is_string()) return;
        // A missing file is reported when the scene loads, not when it first fails to play;
        // the scene still loads and the source stays silent.
        std::string reason;
        clip = AudioClip::Load(v.get<std::string>(), &reason);
        if (!clip) Log::Error("audio clip \"", v.get<std::string>(), "\": ", reason);
    }
    void Write(const void* field, Json& out, WriteContext&) const override
    {
        const auto& clip = *static_cast<const std::shared_ptr<AudioClip>*>(field);
        if (!clip) out = nullptr;
        else out = clip->path().empty() ? clip->name() : clip->path();
    }
};

} // namespace

template <>
const FieldCodec* CodecFor<std::shared_ptr<AudioClip>>()
{
    static const AudioClipCodec codec;
    return &codec;
}

} // namespace engine

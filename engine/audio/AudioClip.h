#pragma once
// A sound decoded once into interleaved float PCM and kept in memory: voice lines, effects and
// music all play from these. Content clips are cached per path; code can also build one.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/data/FieldCodec.h"

namespace engine {

class AudioClip {
public:
    // A silent clip of `lengthSamples` frames; fill it with SetData. Null for a bad shape.
    static std::shared_ptr<AudioClip> Create(std::string name, int lengthSamples, int channels, int frequency);
    // A content file (WAV, OGG, FLAC...), decoded on first use and cached by path. Null with a
    // reason when the path leaves the content folder, is missing or cannot be decoded.
    static std::shared_ptr<AudioClip> Load(std::string_view contentPath, std::string* reason = nullptr);
    // Any file on disk, uncached (tools and tests).
    static std::shared_ptr<AudioClip> LoadFile(const std::string& filePath, std::string name,
                                               std::string* reason = nullptr);
    static void ClearCache();
    // Bytes of PCM the cache holds (the content clips loaded so far), for --stats.
    static size_t CachedBytes();

    const std::string& name() const { return name_; }
    // The content path it was loaded from; empty for clips made in code.
    const std::string& path() const { return path_; }
    int samples() const { return samples_; }     // frames per channel
    int channels() const { return channels_; }
    int frequency() const { return frequency_; }
    float length() const { return frequency_ > 0 ? static_cast<float>(samples_) / static_cast<float>(frequency_) : 0.0f; }

    // Copies data.size() interleaved values starting at frame `offsetSamples`; what lies past
    // the end reads as silence. False (and nothing written) for a negative offset.
    bool GetData(std::span<float> data, int offsetSamples) const;
    bool GetData(float* data, int count, int offsetSamples) const { return GetData(std::span<float>(data, static_cast<size_t>(count < 0 ? 0 : count)), offsetSamples); }
    // Overwrites interleaved values from frame `offsetSamples`; what would run past the end is dropped.
    bool SetData(std::span<const float> data, int offsetSamples);

    const std::vector<float>& pcm() const { return pcm_; }

private:
    std::string name_;
    std::string path_;
    int samples_ = 0;
    int channels_ = 1;
    int frequency_ = 44100;
    std::vector<float> pcm_;
};

using AudioClipPtr = std::shared_ptr<AudioClip>;

// Scene data names a clip by its content path: "clip": "sounds/door.wav".
template <>
const FieldCodec* CodecFor<std::shared_ptr<AudioClip>>();

} // namespace engine

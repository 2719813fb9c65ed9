#pragma once
// A looping flip-book: a list of image files (or textures made in code) shown one after
// another at a frame rate. Its texture, which it owns, stays the same object while the frames
// change, so a RawImage can show it once and keep up.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/Texture2D.h"

namespace engine {

class RawImage;

class VideoPlayer : public Component {
public:
    std::vector<std::string> frames; // content paths of the images, in order
    float frameRate = 30.0f;
    bool isLooping = true;
    bool playOnAwake = false;
    Ref<RawImage> targetRawImage; // shown the texture when set
    int frame = -1;               // the frame on show; -1 before the first

    // Loads the frames; isPrepared once at least one could be read.
    void Prepare();
    bool isPrepared() const { return prepared_; }
    void Play();
    void Pause();
    // Back to the first frame, not playing.
    void Stop();
    bool isPlaying() const { return playing_; }
    double time() const { return time_; }
    int frameCount() const { return static_cast<int>(frameTextures_.size()); }

    // Frames made in code, which the player then owns; replaces `frames` and prepares at once.
    void SetFrames(std::vector<std::unique_ptr<Texture2D>> textures);
    // The picture on show (a stable object); null before Prepare.
    Texture2D* texture() const { return output_.get(); }

    void Start() override;
    void Update() override;

private:
    void ShowFrame(int index);
    std::vector<Ref<Texture2D>> frameTextures_;        // the library's, or ownFrames_
    std::vector<std::unique_ptr<Texture2D>> ownFrames_; // made in code
    std::unique_ptr<Texture2D> output_;
    double time_ = 0.0;
    bool prepared_ = false;
    bool playing_ = false;
};

} // namespace engine

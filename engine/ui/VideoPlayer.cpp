#include "engine/ui/VideoPlayer.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/data/FieldAccess.h"
#include "engine/data/TypeRegistry.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/UiTextures.h"

namespace engine {

ENGINE_FIELDS(VideoPlayer, Component, frames, frameRate, isLooping, playOnAwake, targetRawImage)
ENGINE_STATE(VideoPlayer, frame)

void VideoPlayer::Prepare()
{
    if (prepared_) return;
    frameTextures_.clear();
    ownFrames_.clear();
    for (size_t i = 0; i < frames.size(); ++i) {
        if (Texture2D* tex = UiTextures::Load(frames[i], this, "frames[" + std::to_string(i) + "]")) frameTextures_.push_back(tex);
    }
    if (frameTextures_.empty()) {
        if (!frames.empty()) Log::Error("object \"", ObjectPath(*sceneObject()), "\" VideoPlayer: no frame could be read");
        return;
    }
    prepared_ = true;
    ShowFrame(0);
}

void VideoPlayer::SetFrames(std::vector<std::unique_ptr<Texture2D>> textures)
{
    std::erase(textures, nullptr);
    frames.clear();
    ownFrames_ = std::move(textures);
    frameTextures_.clear();
    for (const auto& t : ownFrames_) frameTextures_.push_back(t.get());
    prepared_ = !frameTextures_.empty();
    time_ = 0.0;
    frame = -1;
    if (prepared_) ShowFrame(0);
}

void VideoPlayer::Play()
{
    Prepare();
    if (prepared_) playing_ = true;
}

void VideoPlayer::Pause() { playing_ = false; }

void VideoPlayer::Stop()
{
    playing_ = false;
    time_ = 0.0;
    if (prepared_) ShowFrame(0);
}

void VideoPlayer::Start()
{
    if (playOnAwake) Play();
}

void VideoPlayer::Update()
{
    if (!playing_ || !prepared_ || frameRate <= 0.0f) return;
    time_ += Time::deltaTime;
    const int n = frameCount();
    long index = static_cast<long>(std::floor(time_ * frameRate + 1e-6));
    if (index >= n) {
        if (isLooping) {
            index %= n;
            time_ = std::fmod(time_, static_cast<double>(n) / frameRate);
        } else {
            index = n - 1;
            playing_ = false;
        }
    }
    if (index != frame) ShowFrame(static_cast<int>(index));
}

void VideoPlayer::ShowFrame(int index)
{
    if (index < 0 || index >= frameCount()) return;
    const Texture2D* frameTexture = frameTextures_[static_cast<size_t>(index)].get();
    if (!frameTexture) return; // the library let it go (content changed): the last picture stays
    const Texture2D& src = *frameTexture;
    if (!output_) {
        output_ = std::make_unique<Texture2D>(src.width(), src.height());
        output_->name = "video " + name();
        output_->wrapMode = TextureWrapMode::Clamp;
    }
    if (output_->width() != src.width() || output_->height() != src.height())
        output_->Reinitialize(src.width(), src.height());
    output_->SetPixels32(src.GetPixels32());
    output_->Apply();
    frame = index;
    if (RawImage* target = targetRawImage.get()) target->SetTexture(output_.get());
}

} // namespace engine

#include "engine/platform/WebCamTexture.h"

#include <algorithm>
#include <optional>

#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"
#include "engine/core/Time.h"
#include "engine/platform/Application.h"
#include "engine/render/Texture2D.h"

namespace engine {

namespace {

std::optional<std::vector<WebCamDevice>>& TestDevices()
{
    static std::optional<std::vector<WebCamDevice>> d;
    return d;
}

std::vector<WebCamTexture*>& Playing()
{
    static std::vector<WebCamTexture*> p;
    return p;
}

// Hands new camera images out at the start of each frame, before gestures and updates.
class WebCamSystem : public EngineSystem {
public:
    Slot slot() const override { return Slot::CameraFeeds; }
    void AfterInput() override { WebCamTexture::UpdateAll(Time::unscaledTime, Time::frameCount); }
    void Shutdown() override
    {
        WebCamTexture::StopAll();
        WebCamTexture::ResetDevices();
    }
};

WebCamSystem& System()
{
    static WebCamSystem s;
    return s;
}

} // namespace

std::vector<WebCamDevice> WebCamTexture::devices()
{
    if (TestDevices()) return *TestDevices();
    return {WebCamDevice{kSyntheticFrontCamera, true}};
}

void WebCamTexture::SetDevicesForTesting(std::vector<WebCamDevice> devices) { TestDevices() = std::move(devices); }
void WebCamTexture::ResetDevices() { TestDevices().reset(); }
// Also when no camera ever played (and its frame system never started): the device list a
// run chose must not reach the next.
ENGINE_PROCESS_STATE("WebCamTexture", Systems, [] {
    WebCamTexture::StopAll();
    WebCamTexture::ResetDevices();
})

WebCamTexture::WebCamTexture(std::string name, int w, int h, int fps)
    : deviceName(std::move(name)), requestedWidth(w), requestedHeight(h), requestedFPS(fps)
{
}

WebCamTexture::~WebCamTexture() { Stop(); }

int WebCamTexture::width() const { return texture_ ? texture_->width() : 16; }
int WebCamTexture::height() const { return texture_ ? texture_->height() : 16; }

void WebCamTexture::Play()
{
    if (playing_) return;
    const std::vector<WebCamDevice> list = devices();
    if (list.empty()) {
        Log::Error("webcam: no camera present");
        return;
    }
    auto device = deviceName.empty() ? list.begin()
                                     : std::find_if(list.begin(), list.end(), [&](const WebCamDevice& d) { return d.name == deviceName; });
    if (device == list.end()) {
        Log::Error("webcam: no camera named \"", deviceName, "\"");
        return;
    }
    deviceName = device->name;
    const int w = std::clamp(requestedWidth, 16, 2048);
    const int h = std::clamp(requestedHeight, 16, 2048);
    if (!texture_) texture_ = std::make_unique<Texture2D>(w, h);
    else if (texture_->width() != w || texture_->height() != h) texture_->Reinitialize(w, h);
    texture_->name = deviceName;
    playing_ = true;
    lastImageTime_ = -1.0;
    Playing().push_back(this);
    EngineSystem::Add(&System());
}

void WebCamTexture::Pause()
{
    playing_ = false;
    std::erase(Playing(), this);
}

void WebCamTexture::Stop()
{
    Pause();
    updatedFrame_ = -1;
}

std::vector<Color32> WebCamTexture::GetPixels32() const
{
    return texture_ ? texture_->GetPixels32() : std::vector<Color32>(16 * 16);
}

void WebCamTexture::UpdateAll(double now, int frame)
{
    for (WebCamTexture* t : std::vector<WebCamTexture*>(Playing())) t->Update(now, frame);
}

void WebCamTexture::StopAll()
{
    for (WebCamTexture* t : std::vector<WebCamTexture*>(Playing())) t->Stop();
}

void WebCamTexture::Update(double now, int frame)
{
    currentFrame_ = frame;
    const double period = 1.0 / std::clamp(requestedFPS, 1, 120);
    // Small slack so a 30 fps camera in a 60 fps game delivers every other frame, not drifting.
    if (lastImageTime_ >= 0.0 && now - lastImageTime_ + 1e-6 < period) return;
    lastImageTime_ = now;
    ++imagesDelivered_;
    DrawPattern();
    updatedFrame_ = frame;
}

void WebCamTexture::DrawPattern()
{
    // Eight colour bars that scroll sideways, and a white block that bounces up and down, so
    // consecutive images differ everywhere and a frozen feed is easy to see.
    static constexpr Color32 kBars[8] = {{235, 235, 235, 255}, {235, 235, 16, 255}, {16, 235, 235, 255}, {16, 235, 16, 255},
                                         {235, 16, 235, 255},  {235, 16, 16, 255},  {16, 16, 235, 255},  {16, 16, 16, 255}};
    const int w = texture_->width(), h = texture_->height();
    const int shift = (imagesDelivered_ * 4) % w;
    const int block = std::max(4, h / 8);
    const int travel = std::max(1, h - block);
    const int phase = (imagesDelivered_ * 3) % (2 * travel);
    const int blockY = phase < travel ? phase : 2 * travel - phase;
    const int blockX = w / 2 - block / 2;
    std::vector<Color32> pixels(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const bool inBlock = x >= blockX && x < blockX + block && y >= blockY && y < blockY + block;
            pixels[static_cast<size_t>(y) * w + x] = inBlock ? Color32{255, 255, 255, 255} : kBars[((x + shift) % w) * 8 / w];
        }
    }
    texture_->SetPixels32(pixels);
    texture_->Apply();
}

} // namespace engine

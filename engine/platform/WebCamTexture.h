#pragma once
// Camera feeds. The device list always holds a synthetic front camera that films a moving test
// pattern, so the desktop game and the tests have a camera that behaves like a real one: it
// starts and stops, delivers new images at its own rate and reports them per frame.

#include <memory>
#include <string>
#include <vector>

#include "engine/math/Color.h"

namespace engine {

class Texture2D;

struct WebCamDevice {
    std::string name;
    bool isFrontFacing = false;
};

// A live camera image in a Texture2D, which it owns: materials and images showing texture()
// read none once the camera object is gone. New images arrive in frame step 1 while it plays.
class WebCamTexture {
public:
    static constexpr const char* kSyntheticFrontCamera = "Synthetic front camera";

    // The cameras present: the synthetic front camera unless a test replaced the list.
    static std::vector<WebCamDevice> devices();
    static void SetDevicesForTesting(std::vector<WebCamDevice> devices);
    static void ResetDevices();

    // An empty name takes the first device. Sizes are requests: the camera picks 16..2048.
    WebCamTexture(std::string deviceName = {}, int requestedWidth = 640, int requestedHeight = 480, int requestedFPS = 30);
    ~WebCamTexture();
    WebCamTexture(const WebCamTexture&) = delete;
    WebCamTexture& operator=(const WebCamTexture&) = delete;

    std::string deviceName;
    int requestedWidth, requestedHeight, requestedFPS;

    // Opens the device (a log line names it when it cannot be found) and starts delivering.
    void Play();
    void Pause();
    void Stop();
    bool isPlaying() const { return playing_; }
    // True in a frame in which a new image arrived.
    bool didUpdateThisFrame() const { return updatedFrame_ >= 0 && updatedFrame_ == currentFrame_; }
    int width() const;
    int height() const;
    // Degrees the image must turn to stand upright; the synthetic camera is always upright.
    int videoRotationAngle() const { return 0; }
    bool videoVerticallyMirrored() const { return false; }

    Texture2D* texture() { return texture_.get(); }
    std::vector<Color32> GetPixels32() const;

    // Frame step 1 for every playing camera (the engine calls it).
    static void UpdateAll(double now, int frame);
    static void StopAll();

private:
    void Update(double now, int frame);
    void DrawPattern();

    std::unique_ptr<Texture2D> texture_;
    bool playing_ = false;
    double lastImageTime_ = -1.0;
    int imagesDelivered_ = 0;
    int updatedFrame_ = -1;
    int currentFrame_ = -1;
};

} // namespace engine

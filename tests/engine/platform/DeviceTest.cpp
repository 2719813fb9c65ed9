#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <chrono>
#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/FrameLimiter.h"
#include "engine/platform/Permission.h"
#include "engine/core/Screen.h"
#include "engine/platform/WebCamTexture.h"
#include "engine/render/Texture2D.h"
#include "tests/engine/EngineFixture.h"

using namespace engine;
using namespace enginetest;
using namespace std::chrono_literals;

namespace {

using DeviceTest = EngineTest;

TEST(FrameLimiterTest, PacesToTheTargetWithoutDriftOrCatchUpBursts)
{
    using Clock = FrameLimiter::Clock;
    const Clock::time_point t0{};
    const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / 50));
    struct Step {
        Clock::duration at; // when the loop asks
        int rate;
        Clock::duration wait;
    };
    const Step steps[] = {
        {0ms, 50, 0ms},                          // the first frame goes at once
        {5ms, 50, period - 5ms},                 // 5 ms of work: sleep the rest of the 20
        {period + 3ms, 50, period - 3ms},        // woke 3 ms late: the next deadline holds
        {10 * period, 50, 0ms},                  // far behind: no burst, start afresh
        {10 * period + 1ms, 50, period - 1ms},
        {10 * period + 2ms, -1, 0ms},            // unlimited: vsync or nothing paces it
        {10 * period + 3ms, 0, 0ms},
        {10 * period + 4ms, 25, 0ms},            // a new rate starts afresh
        {10 * period + 5ms, 25, 2 * period - 1ms},
    };
    FrameLimiter limiter;
    for (const Step& s : steps) {
        const auto wait = limiter.NextWait(t0 + s.at, s.rate);
        EXPECT_EQ(std::chrono::duration_cast<std::chrono::microseconds>(wait).count(),
                  std::chrono::duration_cast<std::chrono::microseconds>(s.wait).count())
            << "at " << std::chrono::duration_cast<std::chrono::microseconds>(s.at).count() << " us";
    }
}

TEST_F(DeviceTest, PermissionsAreGrantedOnDesktopAndMustBeAskedForOnMobile)
{
    EXPECT_FALSE(Application::isMobilePlatform);
    EXPECT_TRUE(Permission::HasUserAuthorizedPermission(Permission::Camera));

    Application::SetPlatformProfile(Application::PlatformProfile::Mobile);
    EXPECT_TRUE(Application::isMobilePlatform);
    EXPECT_FALSE(Permission::HasUserAuthorizedPermission(Permission::Camera));
    Permission::grantRequests = false;
    Permission::RequestUserPermission(Permission::Camera);
    EXPECT_FALSE(Permission::HasUserAuthorizedPermission(Permission::Camera));
    Permission::grantRequests = true;
    Permission::RequestUserPermission(Permission::Camera);
    EXPECT_TRUE(Permission::HasUserAuthorizedPermission(Permission::Camera));

    Application::Shutdown(); // a new run starts on the desktop with nothing remembered
    EXPECT_FALSE(Application::isMobilePlatform);
    Application::SetPlatformProfile(Application::PlatformProfile::Mobile);
    EXPECT_FALSE(Permission::HasUserAuthorizedPermission(Permission::Camera));
}

TEST_F(DeviceTest, NeverSleepHoldsTheScreenSaverOffThroughSdl)
{
    const char* before = std::getenv("SDL_VIDEODRIVER");
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    Screen::sleepTimeout = SleepTimeout::NeverSleep;
    EXPECT_FALSE(SDL_IsScreenSaverEnabled());
    EXPECT_EQ(static_cast<int>(Screen::sleepTimeout), SleepTimeout::NeverSleep);
    Screen::sleepTimeout = SleepTimeout::SystemSetting;
    EXPECT_TRUE(SDL_IsScreenSaverEnabled());
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (before) setenv("SDL_VIDEODRIVER", before, 1);
    else unsetenv("SDL_VIDEODRIVER");
}

TEST_F(DeviceTest, TheSyntheticFrontCameraDeliversAMovingPatternAtItsOwnRate)
{
    const std::vector<WebCamDevice> devices = WebCamTexture::devices();
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_TRUE(devices[0].isFrontFacing);

    WebCamTexture camera(devices[0].name, 64, 48, 30);
    camera.Play();
    ASSERT_TRUE(camera.isPlaying());
    std::vector<bool> updated;
    std::vector<std::vector<Color32>> images;
    for (int i = 0; i < 6; ++i) {
        Step();
        updated.push_back(camera.didUpdateThisFrame());
        if (camera.didUpdateThisFrame()) images.push_back(camera.GetPixels32());
    }
    EXPECT_EQ(updated, (std::vector<bool>{true, false, true, false, true, false})); // 30 fps in a 60 fps game
    EXPECT_EQ(camera.width(), 64);
    EXPECT_EQ(camera.height(), 48);
    ASSERT_EQ(images.size(), 3u);
    EXPECT_EQ(images[0].size(), 64u * 48u);
    EXPECT_NE(images[0], images[1]);
    EXPECT_EQ(camera.texture()->GetPixels32(), images[2]);

    camera.Stop();
    Step(3);
    EXPECT_FALSE(camera.didUpdateThisFrame());
    EXPECT_EQ(camera.GetPixels32(), images[2]); // a stopped camera keeps its last image
}

TEST_F(DeviceTest, AMissingCameraIsALogLineNotAFeed)
{
    Log::ClearRecord();
    WebCamTexture named("Rear camera");
    named.Play();
    EXPECT_FALSE(named.isPlaying());
    EXPECT_TRUE(Log::Contains("webcam: no camera named \"Rear camera\""));

    WebCamTexture::SetDevicesForTesting({});
    WebCamTexture any;
    any.Play();
    EXPECT_FALSE(any.isPlaying());
    EXPECT_TRUE(Log::Contains("webcam: no camera present"));
    Step();
    EXPECT_FALSE(any.didUpdateThisFrame());
}

} // namespace

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/platform/Permission.h"
#include "engine/platform/WebCamTexture.h"
#include "game/core/Configuration.h"
#include "game/scanning/FrontCameraGrabSnapshots.h"
#include "tests/engine/EngineFixture.h"

using namespace engine;
using namespace enginetest;

namespace {

using Grabber = FrontCameraGrabSnapshots;

// The full edition with the synthetic front camera (30 images a second in a 60 Hz game), and
// the process-wide ring emptied before and after each test.
class FrontCameraGrabSnapshotsTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        Log::ClearRecord();
        Grabber::ResetSnapshots();
        Configuration::InitializeForTesting(Configuration::DEMO_TYPE::PUBLISHER_FULL_DEMO);
    }
    void TearDown() override
    {
        EngineTest::TearDown();
        Grabber::ResetSnapshots();
        WebCamTexture::ResetDevices();
        Configuration::InitializeForTesting(Configuration::kBuiltEdition);
    }

    Grabber* MakeGrabber(int maxSnapshots = 10, float interval = 0.5f, int skip = 10)
    {
        SceneObject* o = Make("Grabber", nullptr, false);
        auto* g = o->AddComponent<Grabber>();
        g->maxSnapshots = maxSnapshots;
        g->timeBetweenSnapshots = interval;
        g->startSkipFrames = skip;
        g->snapshotDimension = 32; // small pictures keep the copies cheap
        o->SetActive(true);
        return g;
    }

    // Steps until the count has reached `amount`, one frame at a time; false after `limit`.
    bool StepUntilTaken(int amount, int limit = 2000)
    {
        for (int i = 0; i < limit && Grabber::amountSnapshotsTaken < amount; ++i) Step();
        return Grabber::amountSnapshotsTaken >= amount;
    }
};

TEST_F(FrontCameraGrabSnapshotsTest, TheDoorsOnlyEditionLeavesTheCameraAlone)
{
    Configuration::InitializeForTesting(Configuration::DEMO_TYPE::PUBLISHER_DOORS_ONLY);
    Application::SetPlatformProfile(Application::PlatformProfile::Mobile); // where a request would show
    WebCamTexture::SetDevicesForTesting({}); // no camera either: still not a word about it
    Grabber* g = MakeGrabber();
    Step(120);
    EXPECT_EQ(g->webCamTexture, nullptr);
    EXPECT_FALSE(Permission::HasUserAuthorizedPermission(Permission::Camera)) << "no permission request";
    EXPECT_TRUE(Grabber::snapshots.empty());
    EXPECT_FALSE(Grabber::HasAnyPhotos());
    EXPECT_EQ(Grabber::GetRandomPhoto(), nullptr);
    EXPECT_FALSE(Log::Contains(Grabber::kNoCameraMessage));
}

TEST_F(FrontCameraGrabSnapshotsTest, PicturesComeAfterTheSkippedImagesAtTheInterval)
{
    Application::SetPlatformProfile(Application::PlatformProfile::Mobile);
    Grabber* g = MakeGrabber();
    EXPECT_TRUE(Permission::HasUserAuthorizedPermission(Permission::Camera)) << "asked for at once";
    ASSERT_NE(g->webCamTexture, nullptr);
    EXPECT_TRUE(g->webCamTexture->isPlaying());
    EXPECT_EQ(g->webCamTexture->deviceName, WebCamTexture::kSyntheticFrontCamera);

    int images = 0;
    std::vector<float> takenAt;
    std::vector<int> imagesBefore;
    for (int frame = 0; frame < 200; ++frame) {
        const int before = Grabber::amountSnapshotsTaken;
        Step();
        if (g->webCamTexture->didUpdateThisFrame()) ++images;
        if (Grabber::amountSnapshotsTaken != before) {
            ASSERT_EQ(Grabber::amountSnapshotsTaken, before + 1) << "one picture a frame at most";
            takenAt.push_back(Time::time);
            imagesBefore.push_back(images);
            // The picture is a copy of this frame's image, at the size the camera was opened at.
            const std::shared_ptr<Texture2D>& picture = Grabber::snapshots[static_cast<size_t>(before)];
            ASSERT_NE(picture, nullptr);
            EXPECT_NE(picture.get(), g->webCamTexture->texture());
            EXPECT_EQ(picture->width(), 32);
            EXPECT_EQ(picture->height(), 32);
            EXPECT_EQ(picture->GetPixels32(), g->webCamTexture->GetPixels32());
        }
    }
    ASSERT_GE(takenAt.size(), 4u);
    EXPECT_EQ(imagesBefore[0], 11) << "ten images skipped, the eleventh is the first picture";
    for (size_t i = 1; i < takenAt.size(); ++i) {
        const float gap = takenAt[i] - takenAt[i - 1];
        EXPECT_GE(gap, 0.5f - 1e-4f) << "picture " << i + 1;
        EXPECT_LE(gap, 0.5f + 1.0f / 30.0f + 1e-4f) << "picture " << i + 1 << ": the next image after the wait";
    }
    // Pictures stay as they were taken while the camera goes on.
    const std::vector<Color32> first = Grabber::snapshots[0]->GetPixels32();
    Step(4);
    EXPECT_NE(first, g->webCamTexture->GetPixels32());
    EXPECT_EQ(first, Grabber::snapshots[0]->GetPixels32());

    // Disabled: the camera and the routine stop, and the count stays.
    const int taken = Grabber::amountSnapshotsTaken;
    g->SetEnabled(false);
    EXPECT_EQ(g->webCamTexture, nullptr);
    Step(120);
    EXPECT_EQ(Grabber::amountSnapshotsTaken, taken);
    // Enabled again: a fresh camera, its first images skipped again, then pictures go on.
    g->SetEnabled(true);
    ASSERT_NE(g->webCamTexture, nullptr);
    Step(19);
    EXPECT_EQ(Grabber::amountSnapshotsTaken, taken);
    EXPECT_TRUE(StepUntilTaken(taken + 1, 10));
}

TEST_F(FrontCameraGrabSnapshotsTest, AfterTwentyFivePicturesTheRingHoldsTheLastTen)
{
    Random::InitState(7);
    Grabber* g = MakeGrabber(10, 0.0f, 0);
    EXPECT_FALSE(Grabber::HasAnyPhotos());
    EXPECT_EQ(Grabber::GetRandomPhoto(), nullptr);
    ASSERT_EQ(Grabber::snapshots.size(), 10u);

    std::vector<std::weak_ptr<Texture2D>> taken; // every picture, in order
    std::vector<Texture2D*> takenRaw;
    while (Grabber::amountSnapshotsTaken < 25) {
        const int before = Grabber::amountSnapshotsTaken;
        Step();
        if (Grabber::amountSnapshotsTaken == before) continue;
        const auto& picture = Grabber::snapshots[static_cast<size_t>(before % 10)];
        taken.push_back(picture);
        takenRaw.push_back(picture.get());

        if (Grabber::amountSnapshotsTaken == 3) {
            // Only the filled slots are drawn from.
            std::set<Texture2D*> drawn;
            for (int i = 0; i < 200; ++i) drawn.insert(Grabber::GetRandomPhoto().get());
            EXPECT_EQ(drawn, (std::set<Texture2D*>{takenRaw[0], takenRaw[1], takenRaw[2]}));
        }
        ASSERT_LT(Time::frameCount, 1000) << "pictures stopped coming";
    }
    EXPECT_TRUE(Grabber::HasAnyPhotos());
    EXPECT_EQ(Grabber::GetAmountPhotos(), 25);
    EXPECT_EQ(Grabber::GetSnapshotRotation(), g->webCamTexture->videoRotationAngle());

    // Pictures 16 to 25 are in the ring; the fifteen before were let go when overwritten.
    std::set<Texture2D*> ring;
    for (const auto& p : Grabber::snapshots) ring.insert(p.get());
    EXPECT_EQ(ring, std::set<Texture2D*>(takenRaw.begin() + 15, takenRaw.end()));
    for (int i = 0; i < 15; ++i) EXPECT_TRUE(taken[static_cast<size_t>(i)].expired()) << "picture " << i + 1;

    std::set<Texture2D*> drawn;
    for (int i = 0; i < 400; ++i) drawn.insert(Grabber::GetRandomPhoto().get());
    EXPECT_EQ(drawn, ring) << "every one of the ten slots can come up";

    // A later grabber that asks for another size writes into the same ring.
    Grabber* second = MakeGrabber(4, 0.0f, 0);
    g->SetEnabled(false);
    EXPECT_TRUE(StepUntilTaken(31, 200));
    EXPECT_EQ(Grabber::snapshots.size(), 10u);
    EXPECT_NE(second->webCamTexture, nullptr);
}

TEST_F(FrontCameraGrabSnapshotsTest, WithoutAFrontCameraItSaysSoAndTakesNothing)
{
    const struct {
        const char* label;
        std::vector<WebCamDevice> devices;
    } cases[] = {
        {"no camera at all", {}},
        {"only a camera facing away", {{"Back camera", false}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Log::ClearRecord();
        WebCamTexture::SetDevicesForTesting(c.devices);
        Grabber* g = MakeGrabber();
        Step(60);
        EXPECT_EQ(Log::CountContaining(Grabber::kNoCameraMessage), 1);
        EXPECT_EQ(g->webCamTexture, nullptr);
        EXPECT_EQ(Grabber::amountSnapshotsTaken, 0);
        Destroy(g->sceneObject());
        Step();
    }
    // The first front-facing device is the one used, wherever it stands in the list.
    WebCamTexture::SetDevicesForTesting({{"Back camera", false}, {"Front camera", true}, {"Other front", true}});
    Grabber* g = MakeGrabber();
    ASSERT_NE(g->webCamTexture, nullptr);
    EXPECT_EQ(g->webCamTexture->deviceName, "Front camera");
}

} // namespace

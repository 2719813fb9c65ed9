// The walkthrough's `click <object path>` step against a real button.

#include <sstream>

#include "app/WalkthroughPlayer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "tests/engine/EngineFixture.h"
#include "tests/engine/ui/UiTestUtil.h"

using namespace engine;
using app::WalkthroughPlayer;

namespace {

class UiWalkClickTest : public enginetest::EngineTest {
protected:
    // Plays a script to its end (or failure) one frame at a time.
    WalkthroughPlayer::Status Play(const std::string& script)
    {
        WalkthroughPlayer player(out_, err_);
        if (!player.LoadText(script, "test.walk")) return WalkthroughPlayer::Status::Failed;
        for (int frame = 0; frame < 100; ++frame) {
            const auto status = player.Advance();
            if (status != WalkthroughPlayer::Status::Running) return status;
            Step();
        }
        return WalkthroughPlayer::Status::Running;
    }
    std::ostringstream out_, err_;
};

TEST_F(UiWalkClickTest, ClicksAButtonInTheNextFrameAndFailsClearlyOtherwise)
{
    SceneObject* canvas = uitest::MakeCanvas();
    SceneObject* o = uitest::MakeRect("Go Button", canvas, 10, 10, 80, 30);
    o->AddComponent<Image>();
    int clicks = 0;
    auto* button = o->AddComponent<Button>();
    button->onClick.Add([&clicks] { ++clicks; });
    Step();

    EXPECT_EQ(Play("click \"Canvas/Go Button\"\nclick \"Canvas/Go Button\"\n"), WalkthroughPlayer::Status::Finished);
    EXPECT_EQ(clicks, 2);

    button->interactable = false;
    EXPECT_EQ(Play("click \"Canvas/Go Button\"\n"), WalkthroughPlayer::Status::Failed);
    EXPECT_NE(err_.str().find("the Button on \"Canvas/Go Button\" is not interactable"), std::string::npos) << err_.str();
    EXPECT_EQ(Play("click Canvas/Nothing\n"), WalkthroughPlayer::Status::Failed);
    EXPECT_NE(err_.str().find("test.walk:1: click Canvas/Nothing"), std::string::npos) << err_.str();
    EXPECT_NE(err_.str().find("seen: no object \"Canvas/Nothing\""), std::string::npos) << err_.str();
    EXPECT_EQ(Play("click\n"), WalkthroughPlayer::Status::Failed);
    EXPECT_NE(err_.str().find("click: missing object path"), std::string::npos) << err_.str();
    EXPECT_EQ(clicks, 2);
}

} // namespace

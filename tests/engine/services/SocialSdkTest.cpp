#include <SDL.h>

#include "engine/services/SocialSdk.h"
#include "tests/engine/services/ServicesTestSupport.h"

namespace {

using engine::SocialSdk;

class SocialSdkTest : public servicestest::ServicesTest {};

TEST_F(SocialSdkTest, InitCompletesOnTheNextFrameAndReportsVisibility)
{
    int inits = 0;
    std::vector<bool> shown;
    SocialSdk::Init([&] { ++inits; }, [&](bool s) { shown.push_back(s); });
    EXPECT_FALSE(SocialSdk::IsInitialized());
    Step();
    EXPECT_EQ(inits, 1);
    EXPECT_TRUE(SocialSdk::IsInitialized());
    EXPECT_FALSE(SocialSdk::IsLoggedIn());
    EXPECT_FALSE(SocialSdk::HasAccessToken());

    SocialSdk::SetGameShown(false);
    SocialSdk::SetGameShown(false); // no change, no call
    SocialSdk::SetGameShown(true);
    Step(3);
    EXPECT_EQ(shown, (std::vector<bool>{false, true}));
    EXPECT_EQ(inits, 1);

    // The window's own events reach it as SDL queues them.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    for (Uint8 e : {SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_MOVED, SDL_WINDOWEVENT_RESTORED}) {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = e;
        SDL_PushEvent(&event);
    }
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
    EXPECT_EQ(shown, (std::vector<bool>{false, true, false, true}));
}

TEST_F(SocialSdkTest, TheAccessTokenIsNeverLogged)
{
    const std::string token = "EAAB-secret-token-9f8e7d";
    SocialSdk::LogIn(token);
    bool loggedInAtInit = false;
    SocialSdk::Init([&] { loggedInAtInit = SocialSdk::IsLoggedIn(); }, nullptr);
    Step(2);
    EXPECT_TRUE(loggedInAtInit);
    EXPECT_TRUE(SocialSdk::HasAccessToken());
    EXPECT_TRUE(engine::Log::Contains("access token present"));
    for (const std::string& line : engine::Log::RecentLines()) EXPECT_EQ(line.find(token), std::string::npos) << line;
    EXPECT_FALSE(engine::Log::Contains("secret-token"));

    SocialSdk::LogOut();
    EXPECT_FALSE(SocialSdk::HasAccessToken());
    EXPECT_FALSE(SocialSdk::IsLoggedIn());
}

} // namespace

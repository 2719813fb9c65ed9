#include "engine/services/SocialSdk.h"

#include <SDL.h>

#include "engine/core/Log.h"
#include "engine/services/Services.h"

namespace engine {

namespace {

struct State {
    SocialSdk::InitComplete onInitComplete;
    SocialSdk::VisibilityChanged onVisibilityChanged;
    bool initPending = false;
    bool initialized = false;
    bool shown = true;
    std::string token; // secret: never passed to Log
};

State& S()
{
    static State s;
    return s;
}

// Sees window events as SDL queues them, without taking them from the input pump.
int WatchWindow(void*, SDL_Event* event)
{
    if (event->type == SDL_WINDOWEVENT) {
        switch (event->window.event) {
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED: SocialSdk::SetGameShown(true); break;
        case SDL_WINDOWEVENT_HIDDEN:
        case SDL_WINDOWEVENT_MINIMIZED: SocialSdk::SetGameShown(false); break;
        default: break;
        }
    } else if (event->type == SDL_APP_DIDENTERFOREGROUND) {
        SocialSdk::SetGameShown(true);
    } else if (event->type == SDL_APP_DIDENTERBACKGROUND) {
        SocialSdk::SetGameShown(false);
    }
    return 1;
}

bool watching = false;

} // namespace

void SocialSdk::Init(InitComplete onInitComplete, VisibilityChanged onVisibilityChanged)
{
    Services::Start();
    State& s = S();
    s.onInitComplete = std::move(onInitComplete);
    s.onVisibilityChanged = std::move(onVisibilityChanged);
    s.initPending = true;
    if (!watching) {
        SDL_AddEventWatch(&WatchWindow, nullptr);
        watching = true;
    }
}

bool SocialSdk::IsInitialized() { return S().initialized; }
bool SocialSdk::IsLoggedIn() { return S().initialized && !S().token.empty(); }
bool SocialSdk::HasAccessToken() { return !S().token.empty(); }

void SocialSdk::LogIn(std::string accessToken) { S().token = std::move(accessToken); }

void SocialSdk::LogOut()
{
    std::string& token = S().token;
    std::fill(token.begin(), token.end(), '\0');
    token.clear();
}

void SocialSdk::SetGameShown(bool shown)
{
    State& s = S();
    if (s.shown == shown) return;
    s.shown = shown;
    if (s.initialized && s.onVisibilityChanged) s.onVisibilityChanged(shown);
}

void SocialSdk::Tick()
{
    State& s = S();
    if (!s.initPending) return;
    s.initPending = false;
    s.initialized = true;
    Log::Info("social SDK initialised (access token ", s.token.empty() ? "absent" : "present", ")");
    if (InitComplete done = s.onInitComplete) done();
}

void SocialSdk::Shutdown()
{
    if (watching) SDL_DelEventWatch(&WatchWindow, nullptr);
    watching = false;
    LogOut();
    S() = State{};
}

} // namespace engine

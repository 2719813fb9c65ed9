#pragma once
// Stand-in for the social-network SDK the game initialises: it answers initialisation on the
// next frame, tracks a login by access token, and reports the game window being shown or
// hidden. The token itself is never logged, shown or stored.

#include <functional>
#include <string>

namespace engine {

class SocialSdk {
public:
    using InitComplete = std::function<void()>;
    using VisibilityChanged = std::function<void(bool isGameShown)>;

    // Completes at the next services tick, calling `onInitComplete` once.
    static void Init(InitComplete onInitComplete, VisibilityChanged onVisibilityChanged);
    static bool IsInitialized();
    static bool IsLoggedIn();
    // True when a current access token is held; its value never leaves this class.
    static bool HasAccessToken();

    static void LogIn(std::string accessToken);
    static void LogOut();

    // The game window being shown (true) or hidden (false). After Init, SDL's window events
    // (shown, hidden, minimised, restored) and app foreground/background events call this.
    static void SetGameShown(bool shown);

    static void Tick();
    static void Shutdown();
};

} // namespace engine

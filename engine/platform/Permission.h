#pragma once
// Runtime permissions as a phone asks for them. A desktop grants everything; the mobile test
// profile starts with nothing granted and answers requests the way a test tells it to.

#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Permission {
public:
    static constexpr std::string_view Camera = "android.permission.CAMERA";

    static bool HasUserAuthorizedPermission(std::string_view permission);
    // Asks the user. On a phone the answer comes later, so callers poll
    // HasUserAuthorizedPermission; the mobile profile answers at once.
    static void RequestUserPermission(std::string_view permission);

    // Mobile profile only: whether the next requests are granted (default) or refused.
    static inline bool grantRequests = true;
    // Forgets every grant (Application::Shutdown does this).
    static void Reset();

private:
    static inline std::vector<std::string> granted_;
};

} // namespace engine

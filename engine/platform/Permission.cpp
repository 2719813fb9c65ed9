#include "engine/platform/Permission.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/platform/Application.h"

namespace engine {

bool Permission::HasUserAuthorizedPermission(std::string_view permission)
{
    if (!Application::isMobilePlatform) return true;
    return std::find(granted_.begin(), granted_.end(), permission) != granted_.end();
}

void Permission::RequestUserPermission(std::string_view permission)
{
    if (!Application::isMobilePlatform || HasUserAuthorizedPermission(permission)) return;
    if (grantRequests) granted_.emplace_back(permission);
    else Log::Info("permission \"", permission, "\" refused");
}

void Permission::Reset()
{
    granted_.clear();
    grantRequests = true;
}

} // namespace engine

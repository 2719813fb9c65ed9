#include "game/ui/DisplayBuildInfo.h"

#include <memory>

#include "engine/core/Log.h"
#include "engine/data/Content.h"
#include "engine/data/TypeRegistry.h"
#include "engine/platform/Application.h"
#include "engine/storage/Paths.h"
#include "engine/storage/UrlLoader.h"

using namespace engine;

ENGINE_FIELDS(DisplayBuildInfo, engine::Component)
ENGINE_STATE(DisplayBuildInfo, buildInfoText)

void DisplayBuildInfo::Start()
{
    buildInfoText = GetComponent<Text>();
    if (Text* t = buildInfoText.get()) t->text.clear();
    if (Application::isDevelopmentBuild) StartRoutine(ReadBuildInfo());
}

std::string DisplayBuildInfo::BuildInfoLocation(const std::string& assetFolder)
{
    std::string location = (assetFolder.empty() ? Content::root() : assetFolder) + "/" + kFileName;
    if (location.find("://") == std::string::npos) location = Paths::FileUrl(location);
    return location;
}

Routine DisplayBuildInfo::ReadBuildInfo()
{
    // The build writes the file beside the other content it makes, not into the source tree.
    UrlRequestOptions options;
    options.root = Content::generatedRoot(); // a link out of the folder is not read
    std::unique_ptr<UrlRequest> request = UrlLoader::Get(BuildInfoLocation(Content::generatedRoot()), options);
    UrlRequest* fetch = request.get();
    co_await WaitUntil([fetch] { return fetch->isDone(); });
    if (!fetch->error().empty()) {
        Log::Error("build info: ", fetch->url(), ": ", fetch->error());
        co_return;
    }
    if (Text* t = buildInfoText.get()) t->text = fetch->text();
}

#include "engine/services/Services.h"
#include "engine/core/ProcessState.h"

#include "engine/platform/Application.h"
#include "engine/services/AnalyticsClient.h"
#include "engine/services/LocalNotifications.h"
#include "engine/services/RemoteConfig.h"
#include "engine/services/SocialSdk.h"

namespace engine {

namespace {

// The services' frame hook: answers arrive and notifications fall due between frames.
class ServicesSystem final : public EngineSystem {
public:
    Slot slot() const override { return Slot::Services; }
    void FrameEnd() override { Services::Tick(); }
    void Shutdown() override { Services::Stop(); }
};

ServicesSystem& System()
{
    static ServicesSystem system;
    return system;
}

bool running = false;
bool stopping = false;

} // namespace

void Services::Start()
{
    if (running || stopping) return;
    running = true;
    EngineSystem::Add(&System());
}

void Services::Stop()
{
    if (stopping) return;
    stopping = true;
    EngineSystem::Remove(&System());
    SocialSdk::Shutdown();
    RemoteConfig::Shutdown();
    AnalyticsClient::Shutdown();
    LocalNotifications::Shutdown();
    running = false;
    stopping = false;
}
ENGINE_PROCESS_STATE("Services", Systems, &Services::Stop)

void Services::Tick()
{
    SocialSdk::Tick();
    RemoteConfig::Tick();
    AnalyticsClient::Tick();
    LocalNotifications::Tick();
}

} // namespace engine

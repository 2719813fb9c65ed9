#include "game/world/NextWorldPortal.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/data/TypeRegistry.h"
#include "game/core/GameConfiguration.h"
#include "game/world/CameraRigSetup.h"
#include "game/world/PlaySpace.h"
#include "game/world/Teleporter.h"

using namespace engine;

ENGINE_FIELDS(NextWorldPortal, engine::Component)
ENGINE_STATE(NextWorldPortal, playSpace, linked)

void NextWorldPortal::Start()
{
    playSpace = GetComponent<PlaySpace>();
    PlaySpace* own = playSpace.get();
    if (!own) {
        Log::Warning("NextWorldPortal on \"", name(), "\": no PlaySpace on the same object; the world has no way out");
        return;
    }
    if (own->nextPlaySpace) {
        Log::Warning("NextWorldPortal on \"", name(), "\": the play space already leads to \"", own->nextPlaySpace->name(),
                     "\"; only a world's last play space leads out of it");
        playSpace = nullptr;
        return;
    }
    own->onPlayerEnter.Add(this, &NextWorldPortal::PlayerEnterHandler);
    own->onPlayerExit.Add(this, &NextWorldPortal::PlayerExitHandler);
}

void NextWorldPortal::OnDestroy()
{
    if (PlaySpace* own = playSpace.get()) {
        own->onPlayerEnter.RemoveAll(this);
        own->onPlayerExit.RemoveAll(this);
    }
}

int NextWorldPortal::NextWorldSceneBuildIndex()
{
    const int count = GameConfiguration::GetWorldCount();
    if (count <= 0) return -1;
    return GameConfiguration::GetWorldSceneBuildIndex((GameConfiguration::GetActiveWorldIndex() + 1) % count);
}

// The rig exists by the time anyone enters: point the door at the transition platform now, with
// its sides off until the play space switches them on with the solved door.
void NextWorldPortal::PlayerEnterHandler()
{
    PlaySpace* own = playSpace.get();
    const CameraRigSetup* rig = CameraRigSetup::GetInstance();
    PlaySpace* platform = rig ? rig->defaultLevelTransitionArea.get() : nullptr;
    Teleporter* arrival = platform ? platform->GetTeleporterIncoming() : nullptr;
    Teleporter* door = own ? own->GetTeleporterOutgoing() : nullptr;
    if (!own || !door || !arrival) {
        Log::Warning("NextWorldPortal on \"", name(), "\": ", !door ? "the play space has no outgoing portal"
                                                                     : "the camera rig has no transition platform with a portal",
                     "; the world has no way out");
        return;
    }
    if (linked && door->forwardDestination.get() == arrival) return;
    door->SetForwardDestination(arrival);
    if (own->linkMode == PlaySpace::LINK_MODE::BOTH_SIDES_TO_NEXT) door->SetBackDestination(arrival);
    door->SetupDestinations();
    door->SetForwardDestinationEnabled(false);
    door->SetBackDestinationEnabled(false);
    own->nextPlaySpace = platform;
    linked = true;
}

void NextWorldPortal::PlayerExitHandler()
{
    if (!linked) return;
    CameraRigSetup* rig = CameraRigSetup::GetInstance();
    const int buildIndex = NextWorldSceneBuildIndex();
    if (!rig || buildIndex < 0) {
        Log::Warning("NextWorldPortal on \"", name(), "\": ", !rig ? "no camera rig" : "no world records",
                     "; the player stays on the transition platform");
        return;
    }
    // A refused change (one already under way, a build index not in the build) moves no progress.
    const bool alreadyChanging = rig->changingWorld;
    rig->GotoWorld(buildIndex, true);
    if (alreadyChanging || !rig->changingWorld) return;
    GameConfiguration::IncreaseActiveWorldIndex();
    GameConfiguration::SetActivePuzzleIndex(0);
}

#include "game/world/Teleporter.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/data/TypeRegistry.h"
#include "engine/physics/Collider.h"
#include "engine/query/WalkQueries.h"
#include "engine/render/Material.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/SceneManager.h"
#include "game/core/Configuration.h"
#include "game/player/PlayerCameraCollider.h"
#include "game/world/CameraRigManager.h"
#include "game/world/PlaySpace.h"

using namespace engine;

ENGINE_FIELDS(Teleporter, engine::Component, colliderSize, colliderSizeZ, forwardDestination, forwardMustFaceToTeleport,
              backDestination, backMustFaceToTeleport, initializeDestinationsAfterTeleport, disableAfterTeleport,
              temporarilyDisableAfterTeleport, mirror, depthBuffer, antiAlising, downScale, angleThreshold,
              teleportThresholdNear, teleportThresholdFar, parentForward, parentBack, viewForward, viewBack, cameraForward,
              cameraBack)
ENGINE_STATE(Teleporter, myCollider, viewPointForward, viewPointBack, sourceColliderForward, sourceColliderBack,
             forwardEnabled, backEnabled, waitForExit, amountFramesWaitingForExit, isInitialized)

namespace {

// Physics steps after which an arrival stops waiting even if nothing was seen leaving.
constexpr int kMaxStepsWaitingForExit = 50;
// The view surfaces are planes of 10 × 10 m before scaling.
constexpr float kViewPlaneSize = 10.0f;
// An upright player's up axis differs from the portal's by rounding alone; that is no tilt.
constexpr float kAngleSlackDegrees = 0.01f;

std::string PlaySpaceName(const PlaySpace* playSpace)
{
    return playSpace ? playSpace->sceneObject()->name : std::string("none");
}

// "portal.<name>.<field>": <name> is the play space holding the portal, or the portal's own
// object name for a portal outside any play space.
const bool kQueries = [] {
    WalkQueries::Register("portal.", [](std::string_view rest, std::string_view) {
        const size_t dot = rest.rfind('.');
        if (dot == std::string_view::npos || dot == 0 || dot + 1 == rest.size())
            return QueryResult::Fail("portal." + std::string(rest) + " needs portal.<name>.on or portal.<name>.waiting");
        const std::string_view name = rest.substr(0, dot), field = rest.substr(dot + 1);
        if (field != "on" && field != "waiting")
            return QueryResult::Fail("portal.<name>." + std::string(field) + ": the fields are on and waiting");
        for (Teleporter* t : FindObjectsOfType<Teleporter>(true)) {
            const PlaySpace* playSpace = t->GetPlaySpace();
            if ((playSpace ? playSpace->sceneObject()->name : t->sceneObject()->name) != name) continue;
            return QueryResult::Of(
                WalkValue::Bool(field == "on" ? t->forwardEnabled || t->backEnabled : t->WaitingForPlayerExit()));
        }
        return QueryResult::Fail("no portal in a play space named \"" + std::string(name) + "\"");
    });
    return true;
}();

} // namespace

// ---- authored values ---------------------------------------------------------------------

int Teleporter::ScaledTextureSize(int screenSize, int downScale)
{
    const int divisor = 16 * std::max(1, downScale);
    return std::max(16 * (std::max(0, screenSize) / divisor), 16);
}

std::vector<Teleporter::SettingsProblem> Teleporter::CheckSettings(const Settings& s)
{
    std::vector<SettingsProblem> out;
    if (s.downScale < 1)
        out.push_back({true, "downScale", "is " + std::to_string(s.downScale) + "; the view texture is divided by it, so it must be 1 or more"});
    if (s.antiAlising != 1 && s.antiAlising != 2 && s.antiAlising != 4 && s.antiAlising != 8)
        out.push_back({true, "antiAlising", "is " + std::to_string(s.antiAlising) + "; it must be 1, 2, 4 or 8"});
    if (s.depthBuffer != 0 && s.depthBuffer != 16 && s.depthBuffer != 24 && s.depthBuffer != 32)
        out.push_back({true, "depthBuffer", "is " + std::to_string(s.depthBuffer) + "; it must be 0, 16, 24 or 32"});
    if (s.hasDestination && !(s.teleportThresholdFar > s.teleportThresholdNear))
        out.push_back({false, "teleportThresholdFar",
                       "is not beyond teleportThresholdNear, so nobody can cross this portal to its destination"});
    if (s.hasDestination && !(s.angleThreshold > 0.0f))
        out.push_back({false, "angleThreshold", "is 0, so a player whose view is tilted at all never crosses this portal"});
    return out;
}

// ---- creation and destinations -------------------------------------------------------------

void Teleporter::Awake()
{
    const Vector3 s = Configuration::GetTeleporterScale();
    const float width = colliderSize.x * s.x, height = colliderSize.y * s.y;
    BoxCollider* box = GetComponent<BoxCollider>();
    if (!box) box = sceneObject()->AddComponent<BoxCollider>();
    box->isTrigger = true;
    box->size = {width, height, colliderSizeZ};
    box->center = {0.0f, height * 0.5f, 0.0f};
    myCollider = box;
    if (Transform* t = parentForward.get()) t->SetLocalPosition({0.0f, 0.0f, colliderSizeZ * 0.5f});
    if (Transform* t = parentBack.get()) t->SetLocalPosition({0.0f, 0.0f, -colliderSizeZ * 0.5f});
    for (const Ref<Renderer>& view : {viewForward, viewBack}) {
        if (Renderer* r = view.get()) {
            r->transform().SetLocalPosition({0.0f, height * 0.5f, 0.0f});
            r->transform().SetLocalScale({width / kViewPlaneSize, 1.0f, height / kViewPlaneSize});
        }
    }
    const Settings settings{downScale, antiAlising, depthBuffer, teleportThresholdNear, teleportThresholdFar, angleThreshold,
                            forwardDestination || backDestination};
    for (const SettingsProblem& p : CheckSettings(settings))
        Log::Write(p.error ? LogLevel::Error : LogLevel::Warning,
                   Log::Concat("object \"", name(), "\" Teleporter field \"", p.field, "\": ", p.reason));
    SetupDestinations();
    // After every late update, so the views follow the camera of this very frame whichever
    // component moved it.
    RenderSystem::EnsureRegistered();
    RenderSystem::beforeCameras.Add(this, &Teleporter::PoseCameras);
    isInitialized = true;
}

RenderTexture* Teleporter::ViewTexture(bool forwardSide) const { return SideOf(forwardSide).texture.get(); }

Camera* Teleporter::RenderingCamera(bool forwardSide) const
{
    const Side& side = SideOf(forwardSide);
    Camera* camera = side.camera.get();
    // Another portal may have taken the camera over since; then it is no longer this side's.
    return camera && side.texture && camera->targetTexture.get() == side.texture.get() ? camera : nullptr;
}

void Teleporter::SetupDestinations()
{
    // A second run (a new destination) must not leave the old camera drawing into a texture
    // nobody shows, nor the old textures behind.
    Release(forward_);
    Release(back_);
    refusalLogged_ = false;
    if (BoxCollider* box = myCollider.get()) box->SetEnabled(forwardDestination || backDestination);
    const int width = GetRenderTextureScaledSize(Screen::width), height = GetRenderTextureScaledSize(Screen::height);
    for (const bool forwardSide : {true, false}) {
        if (!(forwardSide ? forwardDestination : backDestination)) continue;
        Side& side = SideOf(forwardSide);
        side.texture = std::make_unique<RenderTexture>(width, height, depthBuffer, antiAlising);
        side.texture->name = name() + (forwardSide ? " forward view" : " back view");
        if (Renderer* view = (forwardSide ? viewForward : viewBack).get()) {
            view->material()->SetTexture("_Texture", side.texture.get());
            view->sceneObject()->SetActive(true);
        }
        (forwardSide ? forwardEnabled : backEnabled) = true;
        if (!initializeDestinationsAfterTeleport) Attach(forwardSide);
    }
}

void Teleporter::Attach(bool forwardSide)
{
    Side& side = SideOf(forwardSide);
    Teleporter* destination = (forwardSide ? forwardDestination : backDestination).get();
    if (!destination || !side.texture || RenderingCamera(forwardSide)) return;
    // A mirroring source shows each side through the destination's opposite camera.
    const bool useForwardCamera = forwardSide != mirror;
    Camera* camera = (useForwardCamera ? destination->cameraForward : destination->cameraBack).get();
    if (!camera) {
        Log::Warning("Teleporter on \"", name(), "\": destination \"", destination->name(), "\" has no ",
                     useForwardCamera ? "cameraForward" : "cameraBack", "; the ", forwardSide ? "forward" : "back",
                     " side shows nothing");
        return;
    }
    camera->targetTexture = side.texture.get();
    camera->sceneObject()->SetActive(forwardSide ? forwardEnabled : backEnabled);
    (useForwardCamera ? destination->viewPointForward : destination->viewPointBack) = forwardSide ? parentForward : parentBack;
    (useForwardCamera ? destination->sourceColliderForward : destination->sourceColliderBack) = myCollider.get();
    side.camera = camera;
    side.receiver = destination;
}

void Teleporter::Release(Side& side)
{
    if (Camera* camera = side.camera.get(); camera && side.texture && camera->targetTexture.get() == side.texture.get()) {
        camera->targetTexture = nullptr;
        camera->sceneObject()->SetActive(false);
        if (Teleporter* receiver = side.receiver.get()) {
            for (Ref<Transform>* viewPoint : {&receiver->viewPointForward, &receiver->viewPointBack})
                if (viewPoint->get() && (viewPoint->get() == parentForward.get() || viewPoint->get() == parentBack.get()))
                    *viewPoint = nullptr;
        }
    }
    side.camera = nullptr;
    side.receiver = nullptr;
    if (side.texture) side.texture->Release();
    side.texture.reset();
}

void Teleporter::OnDestroy()
{
    RenderSystem::beforeCameras.RemoveAll(this);
    Release(forward_);
    Release(back_);
}

// ---- sides -------------------------------------------------------------------------------

void Teleporter::SetSideEnabled(bool forwardSide, bool isEnabled)
{
    if (!(forwardSide ? forwardDestination : backDestination)) return;
    if (Renderer* view = (forwardSide ? viewForward : viewBack).get()) view->sceneObject()->SetActive(isEnabled);
    // The camera that draws this side, which is the destination's other one when mirroring.
    if (Camera* camera = RenderingCamera(forwardSide)) {
        camera->sceneObject()->SetActive(isEnabled);
        const CameraRigManager* rig = CameraRigManager::GetInstance();
        const Camera* main = rig && rig->GetMainCamera() ? rig->GetMainCamera() : Camera::main();
        if (main) camera->fieldOfView = main->fieldOfView;
    }
    (forwardSide ? forwardEnabled : backEnabled) = isEnabled;
}

void Teleporter::SetForwardDestinationEnabled(bool isEnabled) { SetSideEnabled(true, isEnabled); }

void Teleporter::SetBackDestinationEnabled(bool isEnabled) { SetSideEnabled(false, isEnabled); }

PlaySpace* Teleporter::GetPlaySpace() const { return GetComponentInParent<PlaySpace>(true); }

// ---- the destination cameras ---------------------------------------------------------------

void Teleporter::PoseCameras()
{
    if (!isActiveAndEnabled()) return;
    // The views are sampled in screen space, so they follow the screen's size.
    const int width = GetRenderTextureScaledSize(Screen::width), height = GetRenderTextureScaledSize(Screen::height);
    for (Side* side : {&forward_, &back_})
        if (side->texture) side->texture->SetSize(width, height);

    const CameraRigManager* rig = CameraRigManager::GetInstance();
    const Camera* main = rig && rig->GetMainCamera() ? rig->GetMainCamera() : Camera::main();
    if (!main) return;
    PoseCamera(cameraForward.get(), viewPointForward.get(), sourceColliderForward.get(), *main);
    PoseCamera(cameraBack.get(), viewPointBack.get(), sourceColliderBack.get(), *main);
}

void Teleporter::PoseCamera(Camera* camera, const Transform* viewPoint, const Collider* source, const Camera& main)
{
    if (!camera || !camera->sceneObject()->activeInHierarchy()) return;
    const CameraRigManager* rig = CameraRigManager::GetInstance();
    // The player's pose relative to the source side becomes this camera's pose relative to its
    // own frame here, so the view lines up with what lies beyond the doorway.
    const Transform& eye = main.transform();
    Vector3 position = viewPoint ? viewPoint->InverseTransformPoint(eye.position()) : Vector3::zero;
    // A side's surface faces back against its frame's forward axis: from beyond the frame
    // nobody sees it, and drawing its view would cost as much as a seen one.
    const bool visible = viewPoint && position.z < 0.0f &&
                         (!rig || !source || rig->IsBoundingBoxInMainCameraViewFrustum(source->bounds()));
    camera->SetEnabled(visible);
    if (!visible) return;
    Quaternion rotation = Quaternion::Inverse(viewPoint->rotation()) * eye.rotation();
    if (mirror) {
        const Vector3 e = rotation.eulerAngles();
        position.x = -position.x;
        rotation = Quaternion::Euler(e.x, -e.y, -e.z);
    } else {
        // Whatever stands between this camera and the doorway is not part of the view.
        const float across = Vector3(position.x, 0.0f, position.z).magnitude();
        camera->nearClipPlane = std::max(0.05f, across - 0.5f);
    }
    camera->transform().SetLocalPositionAndRotation(position, rotation);
}

// ---- crossing ------------------------------------------------------------------------------

Teleporter::Crossing Teleporter::TestCrossing(const Transform& player) const
{
    const Transform& t = transform();
    if (Vector3::Angle(t.up(), player.up()) > angleThreshold + kAngleSlackDegrees) return Crossing::None;
    const Vector3 f = t.forward(), o = t.position(), p = player.position();
    // A side's frame faces the way a player crosses it; the player must look the same way.
    auto faces = [&](bool forwardSide) {
        const Renderer* view = (forwardSide ? viewForward : viewBack).get();
        const Transform* frame = view ? view->transform().parent() : (forwardSide ? parentForward : parentBack).get();
        const Vector3 through = frame ? frame->forward() : (forwardSide ? f : -f);
        return Vector3::Angle(through, player.forward()) < 90.0f;
    };
    const bool inFront = Vector3::Dot(p - (o + f * teleportThresholdNear), f) > 0.0f &&
                         Vector3::Dot(p - (o + f * teleportThresholdFar), f) < 0.0f;
    if (inFront && forwardDestination && forwardEnabled && (!forwardMustFaceToTeleport || faces(true)))
        return Crossing::Forward;
    const bool behind = Vector3::Dot(p - (o - f * teleportThresholdNear), f) < 0.0f &&
                        Vector3::Dot(p - (o - f * teleportThresholdFar), f) > 0.0f;
    if (behind && backDestination && backEnabled && (!backMustFaceToTeleport || faces(false))) return Crossing::Back;
    return Crossing::None;
}

void Teleporter::OnTriggerEnter(Collider& other) { OnPlayerInside(other); }

void Teleporter::OnTriggerStay(Collider& other) { OnPlayerInside(other); }

void Teleporter::OnPlayerInside(Collider& other)
{
    const PlayerCameraCollider* player = PlayerCameraCollider::GetInstance();
    if (!player || other.sceneObject() != player->sceneObject() || waitForExit) return;
    switch (TestCrossing(player->transform())) {
    case Crossing::Forward: Teleport(true); break;
    case Crossing::Back: Teleport(false); break;
    case Crossing::None: break;
    }
}

void Teleporter::Teleport(bool forwardSide)
{
    Teleporter* destination = (forwardSide ? forwardDestination : backDestination).get();
    PlaySpace* to = destination ? destination->GetPlaySpace() : nullptr;
    if (!to) {
        if (!refusalLogged_)
            Log::Warning("Teleporter on \"", name(), "\": the ", forwardSide ? "forward" : "back", " destination \"",
                         destination ? destination->name() : std::string("none"),
                         "\" is in no play space; nobody is carried there");
        refusalLogged_ = true;
        return;
    }
    PlaySpace* from = GetPlaySpace();
    if (from) from->PlayerExit();
    if (CameraRigManager* rig = CameraRigManager::GetInstance()) {
        const Teleporter* incoming = to->GetTeleporterIncoming();
        rig->SetPositionAndRotation(to->GetStartTransform(), incoming ? incoming->transform().localPosition() : Vector3::zero,
                                    transform().localRotation());
    }
    const PlayerCameraCollider* player = PlayerCameraCollider::GetInstance();
    destination->SetPlayerTeleportedHere(player ? player->sceneObject() : nullptr);
    if (disableAfterTeleport) {
        SetForwardDestinationEnabled(false);
        SetBackDestinationEnabled(false);
    }
    Log::Info(forwardSide ? "Teleported forward: " : "Teleported back: ", PlaySpaceName(from), " -> ", PlaySpaceName(to));
}

// ---- arrival -------------------------------------------------------------------------------

void Teleporter::SetPlayerTeleportedHere(SceneObject* objectToWaitFor)
{
    waitForExit = objectToWaitFor;
    amountFramesWaitingForExit = 0;
    // The arriving player stands in the doorway: its own views would fill the screen.
    for (const bool forwardSide : {true, false}) {
        if (!(forwardSide ? forwardDestination : backDestination)) continue;
        if (Renderer* view = (forwardSide ? viewForward : viewBack).get()) view->SetEnabled(false);
        if (initializeDestinationsAfterTeleport) Attach(forwardSide);
    }
    for (const Ref<SceneObject>& o : temporarilyDisableAfterTeleport)
        if (SceneObject* object = o.get()) object->SetActive(false);
    if (PlaySpace* playSpace = GetPlaySpace()) playSpace->PlayerEnter();
}

void Teleporter::EndWaiting()
{
    waitForExit = nullptr;
    for (const bool forwardSide : {true, false})
        if (forwardSide ? forwardDestination : backDestination)
            if (Renderer* view = (forwardSide ? viewForward : viewBack).get()) view->SetEnabled(true);
    for (const Ref<SceneObject>& o : temporarilyDisableAfterTeleport)
        if (SceneObject* object = o.get()) object->SetActive(true);
}

void Teleporter::FixedUpdate()
{
    if (!waitForExit) return;
    if (++amountFramesWaitingForExit > kMaxStepsWaitingForExit) EndWaiting();
}

void Teleporter::OnTriggerExit(Collider& other)
{
    if (waitForExit && waitForExit.get() == other.sceneObject()) EndWaiting();
}

void Teleporter::ForceTeleportForward()
{
    Teleporter* destination = forwardDestination.get();
    PlaySpace* from = GetPlaySpace();
    PlaySpace* to = destination ? destination->GetPlaySpace() : nullptr;
    if (!to) {
        Log::Warning("Teleporter on \"", name(), "\": ",
                     destination ? "the forward destination is in no play space" : "no forward destination",
                     "; nothing to teleport to");
        return;
    }
    if (from) from->PlayerExit();
    if (CameraRigManager* rig = CameraRigManager::GetInstance()) {
        rig->PlayerPreTeleport();
        rig->PlayerPostTeleport();
        rig->SetPositionAndRotation(to->GetStartTransform(), transform().localPosition(), transform().localRotation());
    }
    destination->SetPlayerTeleportedHere(nullptr);
    if (disableAfterTeleport) {
        SetForwardDestinationEnabled(false);
        SetBackDestinationEnabled(false);
    }
    destination->EndWaiting();
    Log::Info("Force teleported forward: ", PlaySpaceName(from), " -> ", PlaySpaceName(to));
}

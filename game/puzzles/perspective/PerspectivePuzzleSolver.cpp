#include "game/puzzles/perspective/PerspectivePuzzleSolver.h"

#include <algorithm>
#include <sstream>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioService.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/data/ContentRules.h"
#include "engine/data/FieldAccess.h"
#include "engine/data/TypeRegistry.h"
#include "engine/math/Mathf.h"
#include "engine/query/WalkQueries.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Instantiate.h"
#include "engine/scene/SceneManager.h"
#include "game/core/Events.h"
#include "game/puzzles/perspective/PerspectivePuzzleHelper.h"
#include "game/puzzles/perspective/PuzzlePillarIndicator.h"
#include "game/puzzles/perspective/UpdateMeshPerspective.h"
#include "game/world/CameraRigManager.h"
#include "game/world/PlaySpace.h"

using namespace engine;

ENGINE_FIELDS(PerspectivePuzzleSolver, PuzzleSolverBase, puzzleMeshesParent, puzzleMeshSolutionReplacement,
              solutionViewPoint, perspectivePuzzleHelper, solutionZoneRadius, nearbyZoneRadius, maxViewAngleDifference,
              secondsInSolutionZoneToSolve, secondsAnimateSolution, solutionVibrationIntensity, solutionVibrationCurve,
              solutionScaleIntensity, solutionAnimationCurve, vibrateIntensityInsideNearbyMin,
              vibrateIntensityInsideNearbyMax, vibrateIntensityInsideSolution, vibrateIntensitySolving, meshColorNormal,
              meshColorGlowing, SolvingRumbleSound, SolvingLeadupSound, SolvedParticlesSound, SolvedActivateSound,
              leadupSeconds)
ENGINE_STATE(PerspectivePuzzleSolver, rumblePlaying, leadupPlaying, timeInSolutionViewZone, playerCamera, isSolved,
             isPartialPuzzle, finishedSolvedAnimation, puzzleMeshParentStartPosition, currentRandomPos, supportsReset,
             assembly)

namespace {

constexpr std::string_view kNone = "[None]";
constexpr std::string_view kColor = "_Color";

bool Plays(const std::string& group) { return !group.empty() && group != kNone; }

// Walkthroughs read a perspective puzzle by the name of its object, wherever the solve has
// moved it: "perspective.Key.assembly" (0 scattered .. 1 assembled), or any other field.
const bool kQueries = [] {
    WalkQueries::Register("perspective.", [](std::string_view rest, std::string_view) {
        const size_t dot = rest.rfind('.');
        if (dot == std::string_view::npos || dot == 0 || dot + 1 == rest.size())
            return QueryResult::Fail("perspective." + std::string(rest) + " needs perspective.<name>.<field>");
        const std::string_view name = rest.substr(0, dot), field = rest.substr(dot + 1);
        for (PerspectivePuzzleSolver* p : FindObjectsOfType<PerspectivePuzzleSolver>(true)) {
            if (p->sceneObject()->name != name) continue;
            nlohmann::json value;
            std::string reason;
            if (ReadField(*p, field, value, &reason)) return QueryResult::Of(WalkValue::FromJson(value));
            return QueryResult::Fail(reason.empty() ? "no field \"" + std::string(field) + "\" on PerspectivePuzzleSolver" : reason);
        }
        return QueryResult::Fail("no perspective puzzle named \"" + std::string(name) + "\"");
    });
    return true;
}();

// The zones' radii: a nearby zone of 0 has no inside to glide the pieces in, and one no wider
// than the solution zone snaps them together at its edge.
const bool kRules = [] {
    ContentRules::Register("PerspectivePuzzleSolver", [](const PlanComponent& c, std::vector<ContentRules::Finding>& out) {
        const PerspectivePuzzleSolver defaults;
        const auto text = [](double v) { return (std::ostringstream() << v).str(); };
        const double nearby = ContentRules::Number(c, "nearbyZoneRadius", defaults.nearbyZoneRadius);
        const double solution = ContentRules::Number(c, "solutionZoneRadius", defaults.solutionZoneRadius);
        if (nearby <= 0.0)
            out.push_back({true, "nearbyZoneRadius", "must be above 0, got " + text(nearby)});
        else if (nearby <= solution)
            out.push_back({false, "nearbyZoneRadius",
                           text(nearby) + " is not above solutionZoneRadius " + text(solution) +
                               ": the pieces snap together at the solution zone's edge"});
    });
    return true;
}();

} // namespace

PerspectivePuzzleSolver::PerspectivePuzzleSolver() = default;
PerspectivePuzzleSolver::~PerspectivePuzzleSolver() = default;

PerspectivePuzzleSolver::ViewGeometry PerspectivePuzzleSolver::Evaluate(Vector3 cameraPosition,
                                                                        Vector3 cameraForward) const
{
    ViewGeometry g;
    const Transform* viewPoint = solutionViewPoint.get();
    const Transform* pieces = puzzleMeshesParent.get();
    if (!viewPoint || !pieces) return g;
    g.distance = Vector3::Distance(cameraPosition, viewPoint->position());
    g.angle = Vector3::Angle(cameraForward, pieces->position() - cameraPosition);
    // A nearby radius of 0 (refused by the validator) must still not make a NaN of the pieces.
    g.normalizedDistance = nearbyZoneRadius > 0.0f ? Mathf::Clamp01(g.distance / nearbyZoneRadius)
                                                   : (g.distance > 0.0f ? 1.0f : 0.0f);
    // Borders count as inside, and a camera put exactly on one must not fall out by rounding.
    constexpr float kMetres = 1e-5f, kDegrees = 1e-3f;
    if (g.distance <= solutionZoneRadius + kMetres)
        g.zone = g.angle <= maxViewAngleDifference + kDegrees ? ViewZone::SolutionValidView : ViewZone::SolutionInvalidView;
    else if (g.distance <= nearbyZoneRadius + kMetres)
        g.zone = ViewZone::Nearby;
    else
        g.zone = ViewZone::Outside;
    return g;
}

UpdateMeshPerspective* PerspectivePuzzleSolver::Meshes() const { return GetComponent<UpdateMeshPerspective>(); }

SceneObject* PerspectivePuzzleSolver::Replacement() const { return replacement_.get(); }

Camera* PerspectivePuzzleSolver::ViewingCamera()
{
    // The rig may come after the puzzle (a puzzle in a scene of its own), so a missing camera
    // is looked for again rather than given up on.
    if (!playerCamera) {
        if (CameraRigManager* rig = CameraRigManager::GetInstance()) playerCamera = rig->GetMainCamera();
        if (!playerCamera) playerCamera = Camera::main();
    }
    return playerCamera.get();
}

// ---- first frame -------------------------------------------------------------------------

void PerspectivePuzzleSolver::Start()
{
    ViewingCamera();
    if (PerspectivePuzzleHelper* helper = perspectivePuzzleHelper.get()) helper->Initialize(this);
    // A prerequisite that is not a perspective puzzle still gates the solve (the base keeps
    // it), but it has no partial solve of its own to play.
    for (const Ref<PuzzleSolverBase>& entry : mustBeSolvedFirst) {
        if (PerspectivePuzzleSolver* first = entry.As<PerspectivePuzzleSolver>().get()) {
            first->isPartialPuzzle = true;
            continue;
        }
        Log::Warning("PerspectivePuzzleSolver on \"", name(), "\": a mustBeSolvedFirst entry ",
                     entry ? "of type " + entry->typeName() + " on \"" + entry->name() + "\" is not a perspective puzzle"
                           : std::string("is none"),
                     "; it plays no partial solve");
    }
    if (Transform* parent = puzzleMeshesParent.get()) puzzleMeshParentStartPosition = parent->localPosition();
    StartRoutine(StartSequence());
}

void PerspectivePuzzleSolver::ShareOneMaterial()
{
    UpdateMeshPerspective* meshes = Meshes();
    if (!meshes) return;
    std::vector<Renderer*> renderers;
    for (const Ref<Transform>& piece : meshes->allPuzzleMeshes)
        if (Transform* t = piece.get())
            if (Renderer* r = t->sceneObject()->GetComponent<Renderer>()) renderers.push_back(r);
    // Two-material pieces carry their glowing surface in the second slot.
    const bool twoSlots =
        std::any_of(renderers.begin(), renderers.end(), [](Renderer* r) { return r->sharedMaterials.size() == 2; });
    const size_t slot = twoSlots ? 1 : 0;
    // The copy comes from the first piece that has the slot: a one-material piece listed first
    // has none to copy.
    const Material* source = nullptr;
    for (Renderer* r : renderers)
        if (r->sharedMaterials.size() > slot && (source = r->sharedMaterials[slot].get())) break;
    if (!source) return;
    meshMaterial = source->Clone();
    meshColorNormal = meshMaterial->GetColor(kColor);
    for (Renderer* r : renderers)
        if (r->sharedMaterials.size() > slot) r->sharedMaterials[slot] = Ref<Material>(meshMaterial.get());
}

Routine PerspectivePuzzleSolver::StartSequence()
{
    ShareOneMaterial();
    if (SolvingRumbleSound == kNone && AudioService::SoundGroupExists("perspective_pillar_rumble"))
        SolvingRumbleSound = "perspective_pillar_rumble";
    if (SolvingLeadupSound == kNone && AudioService::SoundGroupExists("perspective_pillar_leadup"))
        SolvingLeadupSound = "perspective_pillar_leadup";
    co_await NextFrame();
    // A puzzle outside any play space (a test scene, a menu) has no play space to wait for.
    Ref<PlaySpace> playSpace = GetComponentInParent<PlaySpace>(true);
    if (playSpace) co_await WaitUntil([playSpace] { return !playSpace || PlaySpace::GetCurrentPlaySpace() == playSpace.get(); });
    co_await WaitUntil([this] { return puzzleSpawnAnimationDone; });
    if (Events* events = Events::GetInstance()) events->perspectivePuzzleReadyToSolve.Invoke(this);
}

// ---- every frame -------------------------------------------------------------------------

void PerspectivePuzzleSolver::Update()
{
    PuzzleSolverBase::Update();
    if (isSolved || !puzzleSpawnAnimationDone || !CheckDependencies()) return;
    Camera* camera = ViewingCamera();
    if (!camera || !solutionViewPoint || !puzzleMeshesParent) return;
    const Transform& eye = camera->transform();
    const ViewGeometry g = Evaluate(eye.position(), eye.forward());
    const float n = g.normalizedDistance;
    PerspectivePuzzleHelper* helper = perspectivePuzzleHelper.get();

    switch (g.zone) {
    case ViewZone::SolutionValidView: {
        if (!rumblePlaying) {
            if (Plays(SolvingRumbleSound)) {
                AudioService::PlaySound(SolvingRumbleSound, 1.0f);
                AudioService::SetGroupVolume(SolvingRumbleSound, 0.25f);
            }
            rumblePlaying = true;
        }
        Vibrate(vibrateIntensityInsideSolution);
        timeInSolutionViewZone += Time::deltaTime;
        const float T = secondsInSolutionZoneToSolve;
        // A hold time of 0 or less is over at once.
        const float held = T > 0.0f ? Mathf::Clamp01(timeInSolutionViewZone / T) : 1.0f;
        if (Plays(SolvingRumbleSound)) AudioService::SetGroupVolume(SolvingRumbleSound, Mathf::Lerp(0.25f, 1.0f, held));
        if (T - timeInSolutionViewZone < leadupSeconds && !leadupPlaying) {
            if (Plays(SolvingLeadupSound)) AudioService::PlaySound(SolvingLeadupSound, 1.0f);
            leadupPlaying = true;
        }
        if (timeInSolutionViewZone >= T) {
            isSolved = true;
            StopRoutine(solvedAnimation_);
            solvedAnimation_ = StartRoutine(SolvedAnimation(n * (1.0f - held)));
            StopRumble();
        } else if (helper) {
            helper->InsideSolutionZoneAndValidAngle(n);
        }
        MovePiecesHelper(n * (1.0f - held), solutionVibrationCurve.Evaluate(held));
        break;
    }
    case ViewZone::SolutionInvalidView:
        timeInSolutionViewZone = 0.0f;
        if (helper) helper->InsideSolutionZoneButInvalidAngle(n);
        MovePiecesHelper(n, 0.0f);
        LowerRumble(0.005f);
        if (leadupPlaying) {
            if (Plays(SolvingLeadupSound)) AudioService::FadeSoundGroupToVolume(SolvingLeadupSound, 0.0f, 0.2f, true);
            leadupPlaying = false;
        }
        break;
    case ViewZone::Nearby:
        LowerRumble(0.01f);
        Vibrate(Mathf::Lerp(vibrateIntensityInsideNearbyMin, vibrateIntensityInsideNearbyMax,
                            Mathf::InverseLerp(nearbyZoneRadius, solutionZoneRadius, g.distance)));
        if (helper) helper->OutsideSolutionZoneButInsideNearbyZone(Mathf::InverseLerp(solutionZoneRadius, nearbyZoneRadius, g.distance));
        MovePiecesHelper(n, 0.0f);
        timeInSolutionViewZone = 0.0f;
        break;
    case ViewZone::Outside:
        if (helper) helper->OutsideNearbyZone();
        if (rumblePlaying) {
            if (Plays(SolvingRumbleSound)) AudioService::FadeSoundGroupToVolume(SolvingRumbleSound, 0.0f, 0.5f, true);
            rumblePlaying = false;
        }
        timeInSolutionViewZone = 0.0f;
        break;
    }
}

void PerspectivePuzzleSolver::LowerRumble(float step)
{
    if (Plays(SolvingRumbleSound))
        AudioService::SetGroupVolume(SolvingRumbleSound,
                                     Mathf::MoveTowards(AudioService::GetGroupVolume(SolvingRumbleSound), 0.0f, step));
}

void PerspectivePuzzleSolver::StopRumble()
{
    if (Plays(SolvingRumbleSound)) AudioService::StopAllOfSound(SolvingRumbleSound);
    rumblePlaying = false;
}

void PerspectivePuzzleSolver::MovePiecesHelper(float n, float s)
{
    currentRandomPos = Vector3(Random::Range(-1.0f, 1.0f), Random::Range(-1.0f, 1.0f), Random::Range(-1.0f, 1.0f)) *
                       (solutionVibrationIntensity * s);
    if (Transform* parent = puzzleMeshesParent.get()) {
        parent->SetLocalPosition(puzzleMeshParentStartPosition + currentRandomPos);
        parent->SetLocalScale(Vector3::one * (1.0f + solutionScaleIntensity * s));
    }
    if (meshMaterial) meshMaterial->SetColor(kColor, Color::Lerp(meshColorNormal, meshColorGlowing, s));
    assembly = Mathf::Clamp01(1.0f - n);
    if (UpdateMeshPerspective* meshes = Meshes())
        for (size_t i = 0; i < meshes->PieceCount(); ++i) meshes->Place(i, assembly);
}

// ---- solved, reset, hidden ---------------------------------------------------------------

Routine PerspectivePuzzleSolver::SolvedAnimation(float n0)
{
    if (PerspectivePuzzleHelper* helper = perspectivePuzzleHelper.get()) helper->PuzzleSolvedAnimationBegin();
    if (Transform* parent = transform().parent())
        if (Animator* animator = parent->sceneObject()->GetComponentInChildren<Animator>())
            animator->SetTrigger(isPartialPuzzle || supportsReset ? "partial" : "solve");
    // A length of 0 or less is over at once: the loop would divide by it.
    const float S = secondsAnimateSolution;
    if (S > 0.0f) {
        for (float s = 0.0f; s <= S; s += Time::deltaTime) {
            const float left = 1.0f - s / S;
            MovePiecesHelper(n0 * left, solutionAnimationCurve.Evaluate(left));
            Vibrate(vibrateIntensitySolving);
            co_await NextFrame();
        }
    }
    finishedSolvedAnimation = true;
    if (Transform* parent = transform().parent()) {
        PuzzlePillarIndicator* indicator = parent->sceneObject()->GetComponentInChildren<PuzzlePillarIndicator>();
        if (indicator && !supportsReset) transform().SetParent(indicator->transform().parent(), true);
    }
    if (UpdateMeshPerspective* meshes = Meshes())
        for (size_t i = 0; i < meshes->PieceCount(); ++i) meshes->Place(i, 1.0f);
    assembly = 1.0f;
    if (puzzleMeshSolutionReplacement) {
        if (UpdateMeshPerspective* meshes = Meshes())
            for (const Ref<Transform>& piece : meshes->allPuzzleMeshes)
                if (Transform* t = piece.get()) t->sceneObject()->SetActive(false);
        // The reset removes it again, so copies never pile up over re-scrambled pieces.
        replacement_ = Instantiate(puzzleMeshSolutionReplacement, puzzleMeshesParent.get());
        if (SceneObject* r = replacement_.get()) {
            r->SetActive(true);
            r->transform().SetLocalPositionAndRotation(Vector3::zero, Quaternion::identity);
            r->transform().SetLocalScale(Vector3::one);
        }
    }
    if (Events* events = Events::GetInstance()) events->perspectivePuzzleSolved.Invoke(this);
}

void PerspectivePuzzleSolver::Reset()
{
    // A solved animation left running would snap the scattered pieces back together and
    // report a solve on a puzzle that is not solved.
    StopRoutine(solvedAnimation_);
    solvedAnimation_ = {};
    StopRoutine(pieceRoutine_);
    pieceRoutine_ = StartRoutine(ResetRoutine());
}

Routine PerspectivePuzzleSolver::ResetRoutine()
{
    if (SceneObject* r = replacement_.get()) Destroy(r);
    replacement_ = nullptr;
    std::vector<Ref<Transform>> pieces;
    if (UpdateMeshPerspective* meshes = Meshes()) {
        pieces = meshes->allPuzzleMeshes;
        for (size_t i = 0; i < meshes->PieceCount(); ++i) meshes->Place(i, 0.0f);
    }
    for (const Ref<Transform>& piece : pieces)
        if (Transform* t = piece.get()) t->sceneObject()->SetActive(false);
    assembly = 0.0f;
    timeInSolutionViewZone = 0.0f;
    isSolved = false;
    finishedSolvedAnimation = false;
    StopRumble();
    leadupPlaying = false;
    for (const Ref<Transform>& piece : pieces) {
        co_await NextFrame();
        if (Transform* t = piece.get()) t->sceneObject()->SetActive(true);
    }
}

void PerspectivePuzzleSolver::SetAsSolvedAndHide()
{
    isSolved = true;
    StopRoutine(pieceRoutine_);
    pieceRoutine_ = StartRoutine(HideRoutine());
}

Routine PerspectivePuzzleSolver::HideRoutine()
{
    std::vector<Ref<Transform>> pieces;
    if (UpdateMeshPerspective* meshes = Meshes()) pieces = meshes->allPuzzleMeshes;
    for (const Ref<Transform>& piece : pieces) {
        co_await NextFrame();
        if (Transform* t = piece.get()) t->sceneObject()->SetActive(false);
    }
}

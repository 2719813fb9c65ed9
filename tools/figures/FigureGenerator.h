#pragma once
// Turns a figure (primitive pieces in their assembled placements) and its solution viewpoint
// into a pillar puzzle template whose pieces stand scattered: each piece is pushed along its
// own ray from the viewpoint and scaled by the same factor, so from the viewpoint the figure
// looks whole at every stage of its assembly. The pillar, its ring, its zoom zone and the
// pieces' look are instances of the shared part templates.

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace figures {

struct FigurePiece {
    std::string name;
    std::string mesh; // a primitive mesh name
    engine::Vector3 position;                 // assembled, in the pieces' frame
    engine::Quaternion rotation = engine::Quaternion::identity;
    engine::Vector3 scale = engine::Vector3::one;
};

// The part templates every pillar is made of (content paths). A figure template instances
// them and sets only what its figure changes.
inline constexpr const char* kPillarPart = "templates/puzzles/perspective/parts/Pillar.json";
inline constexpr const char* kRingPart = "templates/puzzles/perspective/parts/Ring.json";
inline constexpr const char* kPiecePart = "templates/puzzles/perspective/parts/Piece.json";
inline constexpr const char* kZoomZonePart = "templates/puzzles/perspective/parts/PillarZoomZone.json";

// The pillar's look, which a figure may name: the parts hold the defaults, and an instance
// sets what a figure names differently.
struct PillarLook {
    float pillarRadius = 0.18f; // the column's, which the pillar's animation sizes the indicator to
    float pillarHeight = 1.0f;  // the column's top above its foot on the floor
    std::string pieceMaterial;
    std::string pillarMaterial;
    std::string indicatorMaterial;
    std::string ringMaterial;
    std::string pillarAnimator; // an animator controller's content path
};

// What the generator reads of the parts: their look, and where the objects stand that a taller
// pillar moves.
struct PillarParts {
    PillarLook look;
    std::string pieceMesh;
    engine::Vector3 columnPosition, columnScale = engine::Vector3::one, indicatorPosition;
};

// A figure source. The group's frame is the play space's (its origin on the floor); the
// pieces' frame sits `piecesHeight` above the pillar and looks away from the viewpoint, so x
// is right, y up and z depth as the player at the viewpoint sees them. What it leaves out of
// the pillar's look (radius, height, materials, animator) is the parts'.
struct Figure {
    std::string name;
    uint32_t seed = 1;
    engine::Vector3 pillarPosition;  // on the floor
    PillarLook look;
    float piecesHeight = 1.5f;       // the pieces' frame above the pillar's foot
    engine::Vector3 viewPoint;       // the solution viewpoint, in the group's frame
    float solutionZoneRadius = 0.25f;
    float nearbyZoneRadius = 0.5f;
    float maxDistanceToPuzzleMesh = 1.2f; // how far a piece may stand from its assembled place
    float maxScaleForPuzzleMesh = 2.0f;   // its scale factor stays within [1/max, max]
    float playSpaceRadius = 1.6f;         // the walkable circle round the origin stays clear
    float clearance = 0.05f;              // kept from the floor, the pillar and the circle
    std::vector<FigurePiece> pieces;
};

// Where the generator put one piece: its scattered local placement in the pieces' frame.
struct Scattered {
    engine::Vector3 position;
    engine::Quaternion rotation;
    engine::Vector3 scale;
    float k = 1.0f; // the factor along the ray
};

// Reads the parts from their templates' JSON; each fault is one line naming the part's file and
// the object it needs.
bool ReadParts(const nlohmann::ordered_json& pillar, const nlohmann::ordered_json& ring, const nlohmann::ordered_json& piece,
               PillarParts& out, std::vector<std::string>& errors);

// Reads a figure source over the parts' values; each fault is one line naming `file` and the
// field, a value the parts cannot take included.
bool ReadFigure(const nlohmann::ordered_json& in, const std::string& file, const PillarParts& parts, Figure& out,
                std::vector<std::string>& errors);

// The pieces' frame in the group's frame.
engine::Vector3 PiecesOrigin(const Figure& figure);
engine::Quaternion PiecesRotation(const Figure& figure);
// The viewpoint in the pieces' frame.
engine::Vector3 ViewPointInPieces(const Figure& figure);

// Scatters every piece with the figure's seeded stream; false (with a line naming the piece)
// when a piece finds no factor that keeps it clear.
bool Scatter(const Figure& figure, std::vector<Scattered>& out, std::vector<std::string>& errors);

// The pillar puzzle template (a logical puzzle group) for the scattered figure: the parts'
// instances, set where the figure differs from them, round the solver and its pieces.
nlohmann::ordered_json BuildTemplate(const Figure& figure, const PillarParts& parts, const std::vector<Scattered>& scattered);

// Template text as committed: two-space indents, number arrays on one line, newline at the end.
std::string Render(const nlohmann::ordered_json& value);

} // namespace figures

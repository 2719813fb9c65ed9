#include "tools/figures/FigureGenerator.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>

#include "engine/render/Mesh.h"

using engine::Quaternion;
using engine::Vector3;
using Json = nlohmann::ordered_json;

namespace figures {

namespace {

// A small stream of its own, so the scattering depends on the seed alone and never on how
// the engine's random numbers were used before.
class Stream {
public:
    explicit Stream(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 1) {}
    // Uniform in [0, 1).
    float Next()
    {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        return static_cast<float>(z >> 40) / static_cast<float>(1ull << 24);
    }

private:
    uint64_t state_;
};

// Field readers that name the file and field of each fault.
struct Reader {
    const Json& in;
    const std::string& file;
    std::vector<std::string>& errors;
    std::string at;

    void Error(const std::string& field, const std::string& text) const
    {
        errors.push_back(file + ": field \"" + at + field + "\": " + text);
    }
    bool Number(const char* field, float& out, float min, float max, bool required = false) const
    {
        if (!in.contains(field)) {
            if (required) Error(field, "missing");
            return !required;
        }
        const Json& v = in[field];
        if (!v.is_number()) return Error(field, "expected a number"), false;
        const double d = v.get<double>();
        if (!(d >= min && d <= max)) {
            std::ostringstream s;
            s << "expected " << min << " .. " << max << ", got " << d;
            return Error(field, s.str()), false;
        }
        out = static_cast<float>(d);
        return true;
    }
    bool Vector(const char* field, Vector3& out, bool required = true) const
    {
        if (!in.contains(field)) {
            if (required) Error(field, "missing");
            return !required;
        }
        const Json& v = in[field];
        if (!v.is_array() || v.size() != 3 || !std::all_of(v.begin(), v.end(), [](const Json& e) { return e.is_number(); }))
            return Error(field, "expected [x, y, z]"), false;
        out = Vector3(v[0].get<float>(), v[1].get<float>(), v[2].get<float>());
        if (!std::isfinite(out.x) || !std::isfinite(out.y) || !std::isfinite(out.z) || std::fabs(out.x) > 1e4f ||
            std::fabs(out.y) > 1e4f || std::fabs(out.z) > 1e4f)
            return Error(field, "expected metres within 10 km"), false;
        return true;
    }
    bool Text(const char* field, std::string& out, bool required = true) const
    {
        if (!in.contains(field)) {
            if (required) Error(field, "missing");
            return !required;
        }
        if (!in[field].is_string() || in[field].get<std::string>().empty()) return Error(field, "expected a text"), false;
        out = in[field].get<std::string>();
        return true;
    }
};

// Reads what the generator needs of a part template: the objects it sets and their values.
// Each fault names the part's file and the object.
struct PartReader {
    const char* file;
    std::vector<std::string>& errors;

    void Error(const std::string& path, const std::string& text) const
    {
        errors.push_back(std::string(file) + ": object \"" + path + "\": " + text);
    }
    const Json* Child(const Json& object, const std::string& path, const char* name) const
    {
        if (object.contains("children") && object["children"].is_array())
            for (const Json& c : object["children"])
                if (c.is_object() && c.contains("name") && c["name"] == name) return &c;
        Error(path, std::string("has no child \"") + name + "\", which the figures set");
        return nullptr;
    }
    const Json* Component(const Json& object, const std::string& path, const std::string& type) const
    {
        if (object.contains("components") && object["components"].is_array())
            for (const Json& c : object["components"])
                if (c.is_object() && c.contains("type") && c["type"] == type) return &c;
        Error(path, "has no " + type + ", which the figures set");
        return nullptr;
    }
    std::string Text(const Json& object, const std::string& path, const std::string& type, const char* field) const
    {
        const Json* c = Component(object, path, type);
        if (!c) return {};
        if (!c->contains(field) || !(*c)[field].is_string() || (*c)[field].get<std::string>().empty()) {
            Error(path, type + " field \"" + field + "\": expected a text");
            return {};
        }
        return (*c)[field].get<std::string>();
    }
    // The one material of the object's renderer: an override replaces the list whole.
    std::string Material(const Json& object, const std::string& path) const
    {
        const Json* r = Component(object, path, "MeshRenderer");
        if (!r) return {};
        const Json* list = r->contains("sharedMaterials") ? &(*r)["sharedMaterials"] : nullptr;
        if (!list || !list->is_array() || list->size() != 1 || !(*list)[0].is_object() || !(*list)[0].contains("asset") ||
            !(*list)[0]["asset"].is_string()) {
            Error(path, "MeshRenderer field \"sharedMaterials\": expected one {\"asset\": path}, which a figure's material replaces");
            return {};
        }
        return (*list)[0]["asset"].get<std::string>();
    }
    // The primitive of the object's mesh filter, or none.
    std::shared_ptr<engine::Mesh> Primitive(const Json& object, const std::string& path, std::string* name = nullptr) const
    {
        const std::string mesh = Text(object, path, "MeshFilter", "meshName");
        engine::PrimitiveType type{};
        if (mesh.empty()) return nullptr;
        if (!engine::Mesh::ParsePrimitive(mesh, type)) {
            Error(path, "MeshFilter field \"meshName\": expected one of " + engine::Mesh::primitiveNames() + ", got \"" + mesh + "\"");
            return nullptr;
        }
        if (name) *name = mesh;
        return engine::Mesh::GetPrimitive(type);
    }
    // A transform's position or scale as the loader reads it: absent is its default.
    Vector3 Placement(const Json& object, const std::string& path, const char* key, Vector3 fallback) const
    {
        if (!object.contains("transform") || !object["transform"].is_object() || !object["transform"].contains(key)) return fallback;
        const Json& v = object["transform"][key];
        if (!v.is_array() || v.size() != 3 || !std::all_of(v.begin(), v.end(), [](const Json& e) { return e.is_number(); })) {
            Error(path, std::string("transform field \"") + key + "\": expected [x, y, z]");
            return fallback;
        }
        return Vector3(v[0].get<float>(), v[1].get<float>(), v[2].get<float>());
    }
    std::string Root(const Json& part) const
    {
        if (!part.is_object()) {
            errors.push_back(std::string(file) + ": expected one object description");
            return {};
        }
        return part.contains("name") && part["name"].is_string() ? part["name"].get<std::string>() : std::string("?");
    }
};

// The half-size of the sphere round a piece's mesh, scaled; primitives centred on their origin.
float BoundingRadius(const FigurePiece& piece, Vector3 scale)
{
    engine::PrimitiveType type{};
    if (!engine::Mesh::ParsePrimitive(piece.mesh, type)) return 0.0f;
    const engine::Bounds b = engine::Mesh::GetPrimitive(type)->bounds;
    const Vector3 reach(std::fabs(b.center.x) + b.extents.x, std::fabs(b.center.y) + b.extents.y,
                        std::fabs(b.center.z) + b.extents.z);
    return Vector3(reach.x * std::fabs(scale.x), reach.y * std::fabs(scale.y), reach.z * std::fabs(scale.z)).magnitude();
}

double Round(double v) { return std::round(v * 1e4) / 1e4 + 0.0; }
Json Array(Vector3 v) { return Json::array({Round(v.x), Round(v.y), Round(v.z)}); }
Json Array(Quaternion q)
{
    // One sign for a rotation, so regenerating never flips it.
    const float s = q.w < 0.0f ? -1.0f : 1.0f;
    return Json::array({Round(s * q.x), Round(s * q.y), Round(s * q.z), Round(s * q.w)});
}
Json Ref(const std::string& id) { return Json{{"ref", id}}; }
Json Asset(const std::string& path) { return Json{{"asset", path}}; }

Json Materials(const std::string& material) { return Json{{"sharedMaterials", Json::array({Asset(material)})}}; }

// An instance of a part; `set` is left out when the figure changes nothing of it.
Json Instance(const char* part, Json fields, Json set)
{
    Json out = {{"template", part}};
    for (auto it = fields.begin(); it != fields.end(); ++it) out[it.key()] = it.value();
    if (!set.empty()) out["set"] = std::move(set);
    return out;
}

// The pillar's overrides: what the figure names differently from the part.
Json PillarOverrides(const PillarLook& figure, const PillarParts& parts)
{
    const PillarLook& part = parts.look;
    Json set = Json::object();
    if (figure.pillarAnimator != part.pillarAnimator) set["Animator"] = {{"controller", figure.pillarAnimator}};
    if (std::fabs(figure.pillarHeight - part.pillarHeight) > 1e-4f) {
        // The column stretches from its foot on the floor; the indicator rides on its top.
        const float f = figure.pillarHeight / part.pillarHeight;
        const Vector3 p = parts.columnPosition, sc = parts.columnScale, i = parts.indicatorPosition;
        set["Column/Transform"] = {{"position", Array(Vector3(p.x, p.y * f, p.z))}, {"scale", Array(Vector3(sc.x, sc.y * f, sc.z))}};
        set["Indicator/Transform"] = {{"position", Array(Vector3(i.x, i.y + figure.pillarHeight - part.pillarHeight, i.z))}};
    }
    if (figure.pillarMaterial != part.pillarMaterial) set["Column/MeshRenderer"] = Materials(figure.pillarMaterial);
    if (figure.indicatorMaterial != part.indicatorMaterial) set["Indicator/MeshRenderer"] = Materials(figure.indicatorMaterial);
    return set;
}

// One line, spaced as people write it: {"a": 1, "b": [1, 2]}.
std::string Inline(const Json& v)
{
    if (v.is_object()) {
        std::string text = "{";
        for (auto it = v.begin(); it != v.end(); ++it) text += (it == v.begin() ? "" : ", ") + Json(it.key()).dump() + ": " + Inline(it.value());
        return text + "}";
    }
    if (v.is_array()) {
        std::string text = "[";
        for (size_t k = 0; k < v.size(); ++k) text += (k ? ", " : "") + Inline(v[k]);
        return text + "]";
    }
    return v.dump();
}

void RenderTo(const Json& v, int indent, std::string& out)
{
    // Short values stay on one line; longer ones open up, one member a line.
    constexpr size_t kLine = 100;
    if (const std::string line = Inline(v); line.size() + static_cast<size_t>(indent) * 2 <= kLine)
        return void(out += line);
    const std::string pad(static_cast<size_t>(indent) * 2, ' ');
    const std::string inner(static_cast<size_t>(indent + 1) * 2, ' ');
    if (v.is_object()) {
        if (v.empty()) return void(out += "{}");
        out += "{\n";
        size_t i = 0;
        for (auto it = v.begin(); it != v.end(); ++it, ++i) {
            out += inner + Json(it.key()).dump() + ": ";
            RenderTo(it.value(), indent + 1, out);
            out += i + 1 < v.size() ? ",\n" : "\n";
        }
        out += pad + "}";
    } else if (v.is_array()) {
        const bool flat = std::all_of(v.begin(), v.end(), [](const Json& e) { return e.is_number() || e.is_array(); }) &&
                          std::all_of(v.begin(), v.end(), [](const Json& e) {
                              return !e.is_array() || std::all_of(e.begin(), e.end(), [](const Json& x) { return x.is_number(); });
                          });
        const bool numbers = std::all_of(v.begin(), v.end(), [](const Json& e) { return e.is_number(); });
        const auto inlineList = [](const Json& list) {
            std::string text = "[";
            for (size_t k = 0; k < list.size(); ++k) text += (k ? ", " : "") + list[k].dump();
            return text + "]";
        };
        if (v.empty() || numbers) return void(out += inlineList(v));
        out += "[\n";
        for (size_t i = 0; i < v.size(); ++i) {
            out += inner;
            if (flat) {
                out += inlineList(v[i]);
            } else {
                RenderTo(v[i], indent + 1, out);
            }
            out += i + 1 < v.size() ? ",\n" : "\n";
        }
        out += pad + "]";
    } else {
        out += v.dump();
    }
}

} // namespace

bool ReadParts(const Json& pillar, const Json& ring, const Json& piece, PillarParts& out, std::vector<std::string>& errors)
{
    const size_t before = errors.size();
    const PartReader p{kPillarPart, errors};
    if (const std::string root = p.Root(pillar); !root.empty()) {
        out.look.pillarAnimator = p.Text(pillar, root, "Animator", "controller");
        if (const Json* column = p.Child(pillar, root, "Column")) {
            const std::string at = root + "/Column";
            out.look.pillarMaterial = p.Material(*column, at);
            out.columnPosition = p.Placement(*column, at, "position", Vector3::zero);
            out.columnScale = p.Placement(*column, at, "scale", Vector3::one);
            if (const auto mesh = p.Primitive(*column, at)) {
                const engine::Bounds b = mesh->bounds;
                out.look.pillarRadius = Round(b.extents.x * std::fabs(out.columnScale.x));
                out.look.pillarHeight = Round(out.columnPosition.y + (b.center.y + b.extents.y) * std::fabs(out.columnScale.y));
                if (std::fabs(out.columnPosition.y + (b.center.y - b.extents.y) * std::fabs(out.columnScale.y)) > 1e-3f)
                    p.Error(at, "the column's foot must stand on the floor (local y 0), which a figure's height keeps");
                else if (out.look.pillarHeight < 0.05f)
                    p.Error(at, "the column must be at least 0.05 m tall, which a figure's height is measured against");
            }
        }
        if (const Json* indicator = p.Child(pillar, root, "Indicator")) {
            const std::string at = root + "/Indicator";
            out.look.indicatorMaterial = p.Material(*indicator, at);
            out.indicatorPosition = p.Placement(*indicator, at, "position", Vector3::zero);
        }
    }
    const PartReader r{kRingPart, errors};
    if (const std::string root = r.Root(ring); !root.empty()) out.look.ringMaterial = r.Material(ring, root);
    const PartReader q{kPiecePart, errors};
    if (const std::string root = q.Root(piece); !root.empty()) {
        out.look.pieceMaterial = q.Material(piece, root);
        q.Primitive(piece, root, &out.pieceMesh);
    }
    return errors.size() == before;
}

bool ReadFigure(const Json& in, const std::string& file, const PillarParts& parts, Figure& out, std::vector<std::string>& errors)
{
    out.look = parts.look;
    const size_t before = errors.size();
    if (!in.is_object()) {
        errors.push_back(file + ": expected a figure object");
        return false;
    }
    const Reader r{in, file, errors, ""};
    r.Text("name", out.name);
    float seed = 1;
    r.Number("seed", seed, 0, 1e9f);
    out.seed = static_cast<uint32_t>(seed);
    r.Vector("pillarPosition", out.pillarPosition);
    // The pillar's animation sizes the indicator to the part's column, so a pillar of another
    // width cannot be set here: it would be a part of its own, with its own animation.
    if (r.Number("pillarRadius", out.look.pillarRadius, 0.01f, 5) && std::fabs(out.look.pillarRadius - parts.look.pillarRadius) > 1e-3f) {
        std::ostringstream s;
        s << "the pillar part (" << kPillarPart << ") is " << parts.look.pillarRadius
          << " m in radius and its animation sizes the indicator to it; leave the field out or give " << parts.look.pillarRadius
          << ", got " << out.look.pillarRadius;
        r.Error("pillarRadius", s.str());
    }
    // The player crosses the door along the play space's local z through its middle and arrives
    // 3 m beyond it, turned back to the centre: a pillar in that lane stands in the doorway or in
    // the face of every player who comes in.
    constexpr float kDoorLaneHalfWidth = 0.76f, kArrivalDistance = 3.0f, kArrivalClearance = 0.5f;
    if (in.contains("pillarPosition") && std::fabs(out.pillarPosition.x) < kDoorLaneHalfWidth + out.look.pillarRadius &&
        std::fabs(out.pillarPosition.z) < kArrivalDistance + kArrivalClearance) {
        std::ostringstream s;
        s << "stands in the door's lane, where the player walks through the door and arrives " << kArrivalDistance
          << " m beyond it; keep |x| at least " << kDoorLaneHalfWidth + out.look.pillarRadius << " m or |z| beyond "
          << kArrivalDistance + kArrivalClearance << " m";
        r.Error("pillarPosition", s.str());
    }
    r.Number("pillarHeight", out.look.pillarHeight, 0.05f, 10);
    r.Number("piecesHeight", out.piecesHeight, 0.1f, 20);
    r.Vector("viewPoint", out.viewPoint);
    r.Number("solutionZoneRadius", out.solutionZoneRadius, 0.01f, 10);
    r.Number("nearbyZoneRadius", out.nearbyZoneRadius, 0.01f, 20);
    r.Number("maxDistanceToPuzzleMesh", out.maxDistanceToPuzzleMesh, 0.05f, 50);
    r.Number("maxScaleForPuzzleMesh", out.maxScaleForPuzzleMesh, 1.01f, 20);
    r.Number("playSpaceRadius", out.playSpaceRadius, 0, 50);
    r.Number("clearance", out.clearance, 0, 5);
    r.Text("pieceMaterial", out.look.pieceMaterial, false);
    r.Text("pillarMaterial", out.look.pillarMaterial, false);
    r.Text("indicatorMaterial", out.look.indicatorMaterial, false);
    r.Text("ringMaterial", out.look.ringMaterial, false);
    r.Text("pillarAnimator", out.look.pillarAnimator, false);
    if (out.nearbyZoneRadius <= out.solutionZoneRadius)
        r.Error("nearbyZoneRadius", "must be above solutionZoneRadius");
    if (!in.contains("pieces") || !in["pieces"].is_array() || in["pieces"].empty()) {
        r.Error("pieces", "expected a list of at least one piece");
    } else {
        for (size_t i = 0; i < in["pieces"].size(); ++i) {
            const Reader p{in["pieces"][i], file, errors, "pieces[" + std::to_string(i) + "]."};
            FigurePiece piece;
            if (!p.in.is_object()) {
                r.Error("pieces[" + std::to_string(i) + "]", "expected a piece object");
                continue;
            }
            p.Text("name", piece.name);
            p.Text("mesh", piece.mesh);
            engine::PrimitiveType type{};
            if (!piece.mesh.empty() && !engine::Mesh::ParsePrimitive(piece.mesh, type))
                p.Error("mesh", "expected one of " + engine::Mesh::primitiveNames() + ", got \"" + piece.mesh + "\"");
            p.Vector("position", piece.position);
            Vector3 euler;
            if (p.Vector("euler", euler, false)) piece.rotation = Quaternion::Euler(euler);
            p.Vector("scale", piece.scale, false);
            if (piece.scale.x <= 0 || piece.scale.y <= 0 || piece.scale.z <= 0) p.Error("scale", "expected sizes above 0");
            out.pieces.push_back(piece);
        }
    }
    return errors.size() == before;
}

Vector3 PiecesOrigin(const Figure& figure) { return figure.pillarPosition + Vector3::up * figure.piecesHeight; }

Quaternion PiecesRotation(const Figure& figure)
{
    return Quaternion::LookRotation(PiecesOrigin(figure) - figure.viewPoint, Vector3::up);
}

Vector3 ViewPointInPieces(const Figure& figure)
{
    return Quaternion::Inverse(PiecesRotation(figure)) * (figure.viewPoint - PiecesOrigin(figure));
}

bool Scatter(const Figure& figure, std::vector<Scattered>& out, std::vector<std::string>& errors)
{
    out.clear();
    Stream stream(figure.seed);
    const Vector3 origin = PiecesOrigin(figure);
    const Quaternion rotation = PiecesRotation(figure);
    const Vector3 v = ViewPointInPieces(figure);
    const float c = figure.clearance;
    const Vector3 pillarAxis(figure.pillarPosition.x, 0.0f, figure.pillarPosition.z);
    constexpr int kTries = 400;
    for (const FigurePiece& piece : figure.pieces) {
        const float reach = Vector3::Distance(piece.position, v); // along the ray to the piece's centre
        const float baseRadius = BoundingRadius(piece, piece.scale);
        // The factor k moves the piece (k - 1) * reach along its ray; it must move at least a
        // third of the allowed distance, or from aside it would seem not to have moved at all.
        const float maxStep = reach > 0.0f ? figure.maxDistanceToPuzzleMesh / reach : 0.0f;
        const float furthest = std::min(maxStep, figure.maxScaleForPuzzleMesh - 1.0f);
        const float nearest = std::min(maxStep, 1.0f - 1.0f / figure.maxScaleForPuzzleMesh);
        bool placed = false;
        // Neighbouring pieces lean opposite ways along their rays, so that from aside they part
        // rather than travel together; a piece tries the other way once its own runs out.
        const bool leansAway = (&piece - figure.pieces.data()) % 2 == 0;
        for (int t = 0; t < kTries && !placed; ++t) {
            const bool away = (t < kTries / 2) == leansAway;
            const float span = away ? furthest : nearest;
            const float k = 1.0f + (away ? 1.0f : -1.0f) * span * (1.0f / 3.0f + (2.0f / 3.0f) * stream.Next());
            const Vector3 local = v + (piece.position - v) * k;
            const Vector3 centre = origin + rotation * local;
            const float radius = baseRadius * k;
            const Vector3 flat(centre.x, 0.0f, centre.z);
            const bool clearOfFloor = centre.y - radius >= c;
            const bool clearOfPillar = centre.y - radius >= figure.look.pillarHeight + c ||
                                       Vector3::Distance(flat, pillarAxis) >= figure.look.pillarRadius + radius + c;
            const bool clearOfPlaySpace = flat.magnitude() >= figure.playSpaceRadius + radius + c;
            const bool clearOfViewer = Vector3::Distance(local, v) >= figure.nearbyZoneRadius + radius + c;
            if (!(clearOfFloor && clearOfPillar && clearOfPlaySpace && clearOfViewer)) continue;
            out.push_back({local, piece.rotation, piece.scale * k, k});
            placed = true;
        }
        if (!placed) {
            errors.push_back("figure \"" + figure.name + "\": piece \"" + piece.name + "\" finds no place within " +
                             std::to_string(kTries) +
                             " tries that keeps it clear of the floor, the pillar, the play space and the viewpoint; "
                             "move it, or allow more maxDistanceToPuzzleMesh");
            return false;
        }
    }
    return true;
}

Json BuildTemplate(const Figure& figure, const PillarParts& parts, const std::vector<Scattered>& scattered)
{
    const Vector3 pillar = figure.pillarPosition;
    const Vector3 piecesLocal = Vector3::up * figure.piecesHeight; // in the pillar's frame
    const float h = figure.look.pillarHeight, r = figure.look.pillarRadius;

    Json pieces = Json::array(), refs = Json::array(), positions = Json::array(), rotations = Json::array(),
         scales = Json::array();
    Vector3 low = pillar - Vector3(r, 0, r), high = pillar + Vector3(r, h, r);
    const Vector3 origin = PiecesOrigin(figure);
    const Quaternion rotation = PiecesRotation(figure);
    for (size_t i = 0; i < figure.pieces.size() && i < scattered.size(); ++i) {
        const FigurePiece& p = figure.pieces[i];
        const Scattered& s = scattered[i];
        const std::string id = "piece" + std::to_string(i);
        Json set = Json::object();
        if (p.mesh != parts.pieceMesh) set["MeshFilter"] = {{"meshName", p.mesh}};
        if (figure.look.pieceMaterial != parts.look.pieceMaterial) set["MeshRenderer"] = Materials(figure.look.pieceMaterial);
        pieces.push_back(Instance(kPiecePart,
                                  {{"name", p.name},
                                   {"id", id},
                                   {"transform", {{"position", Array(s.position)}, {"rotation", Array(s.rotation)}, {"scale", Array(s.scale)}}}},
                                  std::move(set)));
        refs.push_back(Ref(id + "/Transform"));
        positions.push_back(Array(p.position));
        rotations.push_back(Array(p.rotation));
        scales.push_back(Array(p.scale));
        // The zoom zone's box holds every piece in both placements.
        for (const Vector3 at : {s.position, p.position}) {
            const Vector3 w = origin + rotation * at;
            const float radius = BoundingRadius(p, s.scale * std::max(1.0f, 1.0f / s.k));
            low = Vector3::Min(low, w - Vector3::one * radius);
            high = Vector3::Max(high, w + Vector3::one * radius);
        }
    }
    const Vector3 boxCentre = (low + high) * 0.5f - pillar;
    const Vector3 boxSize = high - low;

    Json ringSet = Json::object();
    if (figure.look.ringMaterial != parts.look.ringMaterial) ringSet["MeshRenderer"] = Materials(figure.look.ringMaterial);
    Json solver = {
        {"name", figure.name},
        {"id", "solver"},
        {"components",
         Json::array(
             {Json{{"type", "PerspectivePuzzleSolver"},
                   {"puzzleMeshesParent", Ref("pieces/Transform")},
                   {"solutionViewPoint", Ref("view/Transform")},
                   {"perspectivePuzzleHelper", Ref("solver/PerspectivePuzzleHelper")},
                   {"meshColorGlowing", Json::array({1.0, 0.97, 0.7, 1.0})},
                   {"solutionZoneRadius", Round(figure.solutionZoneRadius)},
                   {"nearbyZoneRadius", Round(figure.nearbyZoneRadius)}},
              Json{{"type", "UpdateMeshPerspective"},
                   {"allPuzzleMeshes", refs},
                   {"allOriginalLocalPosition", positions},
                   {"allOriginalLocalRotation", rotations},
                   {"allOriginalLocalScale", scales},
                   {"maxDistanceToPuzzleMesh", Round(figure.maxDistanceToPuzzleMesh)},
                   {"maxScaleForPuzzleMesh", Round(figure.maxScaleForPuzzleMesh)}},
              Json{{"type", "PerspectivePuzzleHelper"}, {"ringVisuals", Ref("ring/Transform")}}})},
        {"children",
         Json::array({Json{{"name", "Pieces"},
                           {"id", "pieces"},
                           {"transform", {{"position", Array(piecesLocal)}, {"rotation", Array(rotation)}}},
                           {"children", pieces}},
                      Json{{"name", "View Point"}, {"id", "view"}, {"transform", {{"position", Array(figure.viewPoint - pillar)}}}},
                      Instance(kRingPart, {{"id", "ring"}, {"transform", {{"position", Array(piecesLocal)}}}}, std::move(ringSet))})}};

    const Json zoomZone =
        Instance(kZoomZonePart, Json::object(), {{"BoxCollider", {{"center", Array(boxCentre)}, {"size", Array(boxSize)}}}});
    return Json{{"name", figure.name + " Puzzle"},
                {"components", Json::array({Json{{"type", "PuzzleManagerLogical"}}})},
                {"children", Json::array({Json{{"name", figure.name + " Pillar"},
                                               {"transform", {{"position", Array(pillar)}}},
                                               {"children", Json::array({Instance(kPillarPart, Json::object(), PillarOverrides(figure.look, parts)),
                                                                         solver, zoomZone})}}})}};
}

std::string Render(const Json& value)
{
    std::string out;
    RenderTo(value, 0, out);
    return out + "\n";
}

} // namespace figures

#pragma once
// Fixed game-wide constants: the debug switch, the zoom-zone layer and the materials a play
// space's dissolve-in leaves alone. Every field holds its value from the start of the process
// (the layer follows the project's layer table whenever it changes), so reading a field
// directly is as good as a getter.

#include <cstdint>
#include <string>
#include <vector>

namespace engine {
class SceneObject;
}

class Constants {
public:
    static inline bool ENABLE_DEBUG_FEATURES = true;
    static inline int32_t LAYERMASK_CAMERA_ZOOM_ZONE = 0;
    static inline int32_t LAYERINDEX_CAMERA_ZOOM_ZONE = -1;
    static inline std::vector<std::string> MATERIALS_DONT_DISOLVE = {"puzzle_fracturedObject",
                                                                     "puzzle_fracturedObject_inside",
                                                                     "PuzzlePillar Indicator",
                                                                     "pressurePlate_indicatorVolume",
                                                                     "pressurePlate_indicator",
                                                                     "theDoor_lock_signatureRecorderSignature",
                                                                     "BAHNSCHRIFT SDF Material",
                                                                     "LiberationSans SDF Material"};

    static constexpr const char* kCameraZoomZoneLayer = "Camera Zoom Zone";

    // Sets every field to its value; the first call reports a missing zoom-zone layer (one
    // error line).
    static void Initialize();
    // Puts a zoom zone's object on the zoom-zone layer (scene data may forget it; a zone off its
    // layer is never hit by the tap's cast).
    static void PutOnZoomZoneLayer(engine::SceneObject& object);
    static void EnsureInitialized();
    static void Reset();

private:
    // The zoom-zone layer from the layer table as it stands now.
    static void ReadLayer();
    static inline bool initialized_ = false;
};

#pragma once
// Fixed game-wide constants: the debug switch, the zoom-zone layer and the materials a play
// space's dissolve-in leaves alone. Initialised once, on first use.

#include <cstdint>
#include <string>
#include <vector>

class Constants {
public:
    static inline bool ENABLE_DEBUG_FEATURES = true;
    static inline int32_t LAYERMASK_CAMERA_ZOOM_ZONE = 0;
    static inline int32_t LAYERINDEX_CAMERA_ZOOM_ZONE = -1;
    static inline std::vector<std::string> MATERIALS_DONT_DISOLVE;

    static constexpr const char* kCameraZoomZoneLayer = "Camera Zoom Zone";

    // Looks the layer up in the project's layer table (one error line when it is missing).
    static void Initialize();
    static void EnsureInitialized();
    static void Reset();

private:
    static inline bool initialized_ = false;
};

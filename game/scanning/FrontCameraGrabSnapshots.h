#pragma once
// TEMPORARY integrator stand-in, replaced by the real grabber on merge.
class FrontCameraGrabSnapshots {
public:
    static int GetAmountPhotos() { return 0; }
};

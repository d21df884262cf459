// One animation row of a sprite profile as it lives in memory: its loop frame, the step length
// that a walk covers per tick, the row's hot point and its frames. Owned by the sprite whose
// row table holds it; built by the sprite file reader or from frame-cache pictures.
#pragma once

#include <cstdint>
#include <vector>

#include "VCLIBNG/Geometry/VCGeoPoint2D.h"
#include "VCLIBNG/Geometry/VCGeoVector2D.h"

// One frame of a row.
struct MWSpriteFrame {
    // Picture number within its file plus the first cache index the frame cache gave the file.
    uint32_t frameIndex = 0;
    uint16_t duration = 0;
    uint16_t step = 0;
    // Where the picture sits inside the frame.
    VCGeoPoint2D offset;
    uint16_t eventId = 0;
};

class MWSpriteRow {
public:
    // The sum of the frame steps divided by the sum of the durations (a duration of 0 counts
    // as 1); a row without frames walks nowhere and gets 0.
    void ComputeStepLength();
    uint16_t GetFrameCount() const { return static_cast<uint16_t>(frames.size()); }

    uint16_t loopFrame = 0;
    float stepLength = 0.0f;
    // The row's hot point in frame coordinates: where a carried element is held.
    VCGeoPoint2D rowPoint;
    std::vector<MWSpriteFrame> frames;
    VCGeoVector2D spareVector;
};

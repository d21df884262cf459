// A wall edge that steers moving actors off it: within its outer radius a mover is pushed to a
// point away from it. The geometry database owns those of walls; elements own their own.
#pragma once

#include <cstdint>

#include "VCLIBNG/Geometry/VCGeoVector2D.h"
#include "World/MWMotionLine.h"

class MWRepulsiveLine : public MWMotionLine {
public:
    static constexpr uint32_t kKind = kKindRepulsive | kKindRepulsiveBody;
    static constexpr uint16_t kNoOwner = 0xFFFF;

    // The sector whose edge it is.
    uint16_t ownerId = kNoOwner;
    float outerRadius = 0.0f;
    float innerRadius = 0.0f;
    // factor x distance + offset runs from 0 at the inner to 1 at the outer radius.
    float falloffFactor = 0.0f;
    float falloffOffset = 0.0f;
    // Unit vectors; both zero for a line of zero length.
    VCGeoVector2D normal;
    VCGeoVector2D direction;

    MWRepulsiveLine() : MWMotionLine(kKind) {}
    explicit MWRepulsiveLine(uint32_t kind) : MWMotionLine(kind) {}

    void SetRadii(float inner, float width);
    // Direction along the segment and the normal on the side that kind bit 0x1 picks.
    void ComputeNormals();
    // Within the outer radius in front of the line (or on either side, with 0x100) and
    // projecting onto it; distance receives the signed distance along the normal.
    bool IsInRange(const VCGeoPoint2D& point, float& distance) const;
    // The step that takes a mover at position, heading on, off the line: a point of the step
    // circle of radius stepRadius, relative to position. False when there is none.
    bool ComputeAvoidPoint(VCGeoVector2D& out, const VCGeoVector2D& heading,
                           const VCGeoPoint2D& position, const VCGeoPoint2D& reference,
                           float stepRadius, float distance, float margin) const;

    // Also draws a tick from its middle along its normal.
    void DrawDebug(VCDrawManager& drawManager, VCSurfaceId surface,
                   const VCGeoBoundingBox2D& viewBox, float scale, uint16_t colour) const override;
};

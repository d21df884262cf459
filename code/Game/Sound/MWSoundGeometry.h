// The listener: where it stands, how far it hears at the current zoom and the volume factors of
// the profile; turns a point or a placed source into a volume, a pan and a depth.
#pragma once

#include <cstdint>

#include "VCLIBNG/Geometry/VCGeoPoint2D.h"

class MWSoundRequest;
class MWSoundSource;

class MWSoundGeometry {
public:
    // 1 / sin 35 degrees: ground distances seen from the isometric camera.
    static constexpr float kIsometric = 1.7434468f;

    MWSoundGeometry() { SetZoom(1.0f); }

    // Hearing ranges for the zoom: nearer when zoomed in.
    void SetZoom(float zoom);
    // 0 within near, +-1 at and beyond far, a linear ramp between; the sign is the offset's.
    static float Ramp(float offset, float near, float far);

    // An effect or expression heard at a level point; false when inaudible.
    bool EvaluatePoint(const VCGeoPoint2D& point, MWSoundRequest& request);
    // The mixer bytes of an evaluated request.
    static void ToVolumePan(MWSoundRequest& request);
    uint16_t GetMusicVolume() const;
    uint16_t GetSpeechVolume() const;

    // Placed sources: distances along their points, pan and depth, the altitude table.
    bool EvaluateSource(MWSoundSource& source, MWSoundRequest& request);
    float AltitudeGain(float x, uint8_t altitude) const;

    VCGeoPoint2D listener;
    float zoom = 1.0f;
    float expressionFactor = 1.0f;
    float fxFactor = 1.0f;
    float musicFactor = 1.0f;
    float speechFactor = 1.0f;
    float hearNear = 240.0f;
    float hearFar = 800.0f;

    // ---------------------------------------------------------------------------------------
    // Scratch state of one evaluation.
    float evalFar = 0.0f;
    float evalNear = 0.0f;
    float levelAtFar = 0.0f;
    float levelAtNear = 1.0f;
    float distance = 0.0f;
    VCGeoPoint2D offset;
};

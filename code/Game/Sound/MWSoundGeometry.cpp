/*
 * Turns a level point into volume, pan and depth as the listener hears it, then volume and pan
 * into mixer bytes. SetZoom fixes the hearing ranges, which EvaluatePoint copies into shared
 * scratch fields, so set zoom and listener before evaluating.
 */
#include "Sound/MWSoundGeometry.h"

#include "Sound/MWSoundRequest.h"

#include <cmath>

// Both formulas meet at zoom 1 with 240 and 800; zoom 0.5 gives 360 and 1200, zoom 2 gives 160 and
// 400. Far exceeds near only below zoom 2.75.
void MWSoundGeometry::SetZoom(float newZoom)
{
    zoom = newZoom;
    if (newZoom < 1.0f) {
        const float t = 1.0f - 2.0f * newZoom;
        hearNear = 360.0f + 120.0f * t;
        hearFar = 1200.0f + 400.0f * t;
    } else {
        const float t = 1.0f - newZoom;
        hearNear = 240.0f + 80.0f * t;
        hearFar = 800.0f + 400.0f * t;
    }
}

float MWSoundGeometry::Ramp(float offset, float near, float far)
{
    const float magnitude = std::fabs(offset);
    if (magnitude < near) return 0.0f;
    const float sign = offset >= 0.0f ? 1.0f : -1.0f;
    // Leaving here keeps the divisor below positive. With near 240 and far 800, an offset of -520
    // gives -0.5.
    if (magnitude >= far) return sign;
    return sign * (magnitude - near) / (far - near);
}

bool MWSoundGeometry::EvaluatePoint(const VCGeoPoint2D& point, MWSoundRequest& request)
{
    evalFar = hearFar;
    evalNear = hearNear;
    levelAtFar = 0.0f;
    levelAtNear = 1.0f;
    const float dx = point.x - listener.x;
    const float dy = (point.y - listener.y) * kIsometric;
    offset = VCGeoPoint2D(dx, dy);
    distance = std::sqrt(dx * dx + dy * dy);
    float gain = 0.0f;
    if (distance > evalFar)
        gain = 0.0f;
    else if (distance <= evalNear)
        gain = 1.0f;
    else
        gain = 1.0f - (distance - evalNear) / (evalFar - evalNear);
    float volume = zoom * 0.5f * gain;
    if (request.kind == MWSoundRequest::kFx)
        volume *= fxFactor;
    else if (request.kind == MWSoundRequest::kExpression)
        volume *= expressionFactor;
    // A refused request keeps its previous volume, pan and depth.
    if (volume < 0.01f) return false;
    request.volume = volume;
    request.pan = Ramp(dx, evalNear, evalFar);
    request.depth = Ramp(dy, evalNear, evalFar);
    return true;
}

void MWSoundGeometry::ToVolumePan(MWSoundRequest& request)
{
    // Volumes from 0.01 up to 0.02 pass EvaluatePoint but turn silent and centred here.
    if (request.volume < 0.02f) {
        request.volumeByte = 0;
        request.panByte = 128;
        return;
    }
    request.volumeByte = static_cast<uint16_t>(request.volume * 255.0f);
    request.panByte = static_cast<uint16_t>((request.pan + 1.0f) * 127.5f);
}

uint16_t MWSoundGeometry::GetMusicVolume() const
{
    // Music gets quieter as zoom grows: at factor 1, zoom 0.5 returns 127 and zoom 2 returns 37.
    const float level = (255.0f - (zoom - 0.5f) * 120.0f) * musicFactor;
    return static_cast<uint16_t>(static_cast<uint16_t>(static_cast<int32_t>(level)) >> 1);
}

uint16_t MWSoundGeometry::GetSpeechVolume() const
{
    return static_cast<uint16_t>(speechFactor * 255.0f);
}

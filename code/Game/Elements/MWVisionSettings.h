// An NPC's view cone as one record: where the gaze points and how it moves (look state, sweep,
// daze wobble), the cone's half-angle and range with their ramps, and the cone sides that sight
// tests and the cone drawing read. The NPC holds two, the current one and the one a glance
// returns to; both go into save games field by field at fixed offsets.
#pragma once

#include "VCLIBNG/Geometry/VCGeoPoint2D.h"
#include "VCLIBNG/Geometry/VCGeoVector2D.h"

#include <cstdint>

class MWElement;
class VCFile;

class MWVisionSettings {
public:
    // Bytes one record takes in a save game.
    static constexpr uint32_t kSavedSize = 140;

    // The starting cone: sweeping look state, the level's vision range.
    MWVisionSettings();
    MWVisionSettings(const MWVisionSettings&) = default;
    MWVisionSettings& operator=(const MWVisionSettings&) = default;

    // Every field at its save offset, padding as zeros; the tracked actor's slot is written as
    // four zero bytes and left alone when read: its owner saves the actor as an element
    // reference after the record.
    bool Serialize(VCFile& file);

    // The behaviour's alert state, copied after each perception tick; selects the colour row.
    uint32_t alertCopy = 0;
    uint8_t lookState = 2;
    // Set when the look state changes or the body turns, until the gaze is back on the body.
    uint8_t reAim = 1;
    uint16_t coneStrength = 154;
    // Radians; also the turn limit when looking at a point.
    float sweepAmplitude = 0.8f;
    float sweepPhase = 0.0f;
    float sweepSpeed = 0.03927f;
    float turnStep = 0.19635f;
    // Angle of the gaze from the body direction.
    float gazeOffset = 0.0f;
    float halfAngle = 0.5f;
    float targetHalfAngle = 0.5f;
    float halfAngleStep = 0.1f;
    uint8_t halfAngleMoving = 0;
    float dazePhase = 0.0f;
    float dazePhaseStep = 1.4f;
    uint8_t spare = 0;
    float dazeAmplitude = 0.15f;
    // Gaze in angle space; the two sides as world directions.
    VCGeoVector2D gaze;
    VCGeoVector2D firstSide;
    VCGeoVector2D secondSide;
    VCGeoPoint2D lookPoint;
    MWElement* trackedActor = nullptr;
    uint16_t baseRange = 0;
    uint16_t effectiveRange = 0;
    // 0..1000, 1000 being the full range.
    uint16_t wakeUpRamp = 1000;
    uint16_t fadeStep = 10;
    float rangeFactor = 1.0f;
    float finalHalfAngle = 0.0f;
    // The range every sight test uses.
    uint16_t finalRange = 0;
    float halfAngleFactor = 1.0f;
    float alcoholPhases[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // Set by the aiming mode: the NPC's shots then always kill.
    uint8_t aimed = 0;
};

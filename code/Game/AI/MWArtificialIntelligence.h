// Placeholder for the behaviour base of every NPC, holding only the behaviour code's global
// values that the level load sets and the tick counter it reads. The behaviour subsystem
// replaces it with the virtual base and its operations.
// Replaced by: the NPC behaviour virtual base with its civilian and hostile kinds, their states,
//   alert levels, events and reactions, driven from the NPC's update.
// Stands since 2026-12-14, when the world object and its level load landed.
#pragma once

#include <cstdint>

#include "VCLIBNG/Geometry/VCGeoPoint2D.h"

class VCFile;
class MWLocation;

class MWArtificialIntelligence {
public:
    virtual ~MWArtificialIntelligence() = default;

    // From the level's settings: the alert time base and the scale of every hearing range.
    static uint16_t gAlertTimeBase;
    static float gHearingCoefficient;
    // The world's tick counter, for the NPC timers; null when no world runs.
    static const uint32_t* gTickCounter;

    // The behaviour code's global state in a save.
    static bool SerializeStatics(VCFile& file);
    // ---------------------------------------------------------------------------------------
    // The level's seek points.
public:
    // Offers a seek entry of the tactical hunk to the seek points from the last to the first;
    // the first within reach merges it, else it becomes a new seek point at the vector's end.
    static void AddSeekPoint(const MWLocation& location, uint16_t direction);

    // ---------------------------------------------------------------------------------------
    // Looking at a place; smallest form until the behaviour base exists.
public:
    // The NPC looks towards the point for a while.
    virtual void LookAt(const VCGeoPoint2D& point)
    {
        lookPoint = point;
        ++lookCount;
    }
    VCGeoPoint2D lookPoint;
    uint32_t lookCount = 0;

    // ---------------------------------------------------------------------------------------
    // What the NPC's view cone reads and writes of the behaviour; smallest form until the
    // behaviour base exists.
public:
    int32_t alertState = 0;
    // The alert countdowns, words 1..5.
    uint16_t alertWords[5] = {};
    uint8_t attentionDiverted = 0;
    uint8_t daze = 0;
    uint8_t bloodAlcohol = 0;
    uint16_t visionMode = 0;
    uint8_t savedLookState = 0;
    uint8_t glanceTimerOn = 0;
    void SetAlertState(int32_t newState, int32_t flag)
    {
        (void)flag;
        alertState = newState;
    }
};

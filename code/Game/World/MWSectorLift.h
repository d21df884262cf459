// The cabin of a lift: a motion area on the interior layer with two gates, which counts its
// riders and holds its departure while somebody boards. Owned by the geometry database.
#pragma once

#include <cstdint>

#include "World/MWSectorMotionArea.h"

class MWElement;
class VCFile;
class MWFastFindGrid;

class MWSectorLift : public MWSectorMotionArea {
public:
    static constexpr uint32_t kKind = kKindWalkable | kKindRepulsiveEdges | kKindLift;
    // Departure delays, in readiness checks, after boarding through each gate.
    static constexpr uint32_t kDelayGate4 = 100;
    static constexpr uint32_t kDelayGate5 = 80;
    // Saves from this version on carry the player riders.
    static constexpr uint32_t kPlayerRidersVersion = 284;

    // 0, 1, 2 or 4.
    uint32_t liftType = 0;
    uint16_t riders = 0;
    uint16_t playerRiders = 0;
    uint8_t calledFrom5 = 0;
    uint8_t calledFrom4 = 0;
    // Low 4 bits: the 16-way direction riders face inside.
    uint16_t riderFacing = 0;
    uint32_t departureDelay = 0;

    MWSectorLift() : MWSectorMotionArea(kKind) {}

    // Each check counts the departure delay down; then ready when empty or called from the gate.
    bool IsReadyForEntry4();
    bool IsReadyForEntry5();
    void RegisterRiderEntry4(const MWElement* actor, bool boarding);
    void RegisterRiderEntry5(const MWElement* actor, bool boarding);
    bool CanCarry(const MWElement* actor) const;
    uint32_t GetStepCodeForward(uint32_t code) const;
    uint32_t GetStepCodeBackward(uint32_t code) const;
    // The rider state; the player riders only from kPlayerRidersVersion (the file's version).
    bool Serialize(VCFile& file);

private:
    void RegisterRider(const MWElement* actor, bool boarding, uint8_t& calledFlag, uint32_t delay);
    bool IsReadyForEntry(uint8_t calledFlag);

    // ---------------------------------------------------------------------------------------
    // Level record.
public:
    // The lift record after its sector id: type, both floors, the landing polygon, both gates'
    // points and the rider facing. Makes the landing (registered on both floors' layers) and
    // the two gates (gate 5 first, appended to the connection table). Answers the bytes read,
    // or MWFastFindGrid::kHunkFailed when a floor names no motion area below the last layer.
    uint32_t Load(VCFile& file, MWFastFindGrid& grid);
    // Steps over a lift record without making anything: the record of an id that is no lift.
    static uint32_t SkipRecord(VCFile& file);
};

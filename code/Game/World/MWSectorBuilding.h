// A building: a motion area on the interior layer that actors enter through its doors, with
// the actors inside. Owned by the geometry database.
#pragma once

#include <cstdint>

#include "World/MWSectorMotionArea.h"

class MWElement;
class MWFastFindGrid;
class VCFile;

class MWSectorBuilding : public MWSectorMotionArea {
public:
    static constexpr uint32_t kKind = kKindWalkable | kKindRepulsiveEdges | kKindBuilding;
    static constexpr uint16_t kCapacity = 100;

    uint16_t capacity = kCapacity;
    // Not owned.
    CursorList<MWElement*> actorsInside;
    // A projectile that flew in through a door; null when none.
    MWElement* thrownItem = nullptr;
    // Cleared by the level script to close the building; not saved, so a load opens it again.
    uint8_t access = 1;

    MWSectorBuilding() : MWSectorMotionArea(kKind) {}
    // ---------------------------------------------------------------------------------------
    // Level record.
public:
    // Capacity (replaced by 100), the actors inside (indexes into the world's actor list) and
    // the doors (connection records with this building as side B, appended to the connection
    // table). The actors inside become inactive on the last layer, in this building, at the
    // last door's inner point (where their records put them when there is no door). Answers
    // the bytes read, or MWFastFindGrid::kHunkFailed for an actor index past the list or a bad
    // door.
    uint32_t Load(VCFile& file, MWFastFindGrid& grid);

    // ---------------------------------------------------------------------------------------
    // Occupancy.
public:
    // Results of CountOccupants.
    static constexpr int kHostilesInside = 0;
    static constexpr int kCiviliansInside = 1;
    static constexpr int kNobodyInside = 2;

    // An actor comes in; Brannock or Olmedo coming in wakes the humans inside that may act, and
    // Brannock gets back the item he threw in.
    void AddActor(MWElement* actor);
    // An actor goes out; when Brannock or Olmedo leaves and the other one is not inside, every
    // actor still inside becomes inactive.
    void RemoveActor(MWElement* actor);
    // The living non-player humans inside: hostiles first, then civilians. The count is left as
    // it was when nobody is inside.
    int CountOccupants(uint16_t& count) const;
    // The actors inside and the thrown item; ids that name no element are dropped on reading.
    bool Serialize(VCFile& file);
};

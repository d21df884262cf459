// A building: a motion area on the interior layer that actors enter through its doors, with
// the actors inside. Owned by the geometry database.
#pragma once

#include "World/SerializePlaceholderTag.h"

#include <cstdint>

#include "World/MWSectorMotionArea.h"

class MWElement;
class MWFastFindGrid;
class VCFile;

class MWSectorBuilding : public MWSectorMotionArea {
public:
    static constexpr uint32_t kKind = KindWalkable | KindRepulsiveEdges | KindBuilding;
    static constexpr uint16_t kCapacity = 100;

    uint16_t capacity = kCapacity;
    // Not owned.
    CursorList<MWElement*> actorsInside;
    // A projectile that flew in through a door; null when none.
    MWElement* thrownItem = nullptr;

    MWSectorBuilding() : MWSectorMotionArea(kKind) {}

    // Its saved state (kept in order until the patch and zone records are built).
    bool Serialize(VCFile& file) { return SerializePlaceholderTag(file, "BUIL"); }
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
};

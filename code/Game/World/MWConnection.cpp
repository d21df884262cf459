/*
 * Loads a passage from its level record, decides who may cross it in which direction, gives the
 * movement codes for the crossing and joins it to its neighbours in the door graph. Load sets the
 * sides and points and enters the connection in both areas' lists; LinkTo compares those sides, so
 * it has to come after. CanPass reads the lock and authorisation fields afresh at each call, so a
 * change made through SetAuthorisation counts from the next query on.
 */
#include "World/MWConnection.h"
#include "Elements/MWElementKind.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

#include "Common/MWRecordReader.h"
#include "Common/MWSaveRecord.h"
#include "Elements/MWElement.h"
#include "Elements/MWElementActorAnimal.h"
#include "Elements/MWLocation.h"
#include "Platform/Shell.h"
#include "World/ConnectionLink.h"
#include "World/MWFastFindGrid.h"
#include "World/MWPatch.h"
#include "World/MWSectorBuilding.h"
#include "World/MWSectorDoor.h"
#include "World/MWSectorLift.h"

namespace {

const char* const kConnectionSource = "..\\code\\Game\\World\\MWConnection";

// One row of the table below. The level record's type byte is the row index, so the order of the
// rows must not change.
struct DoorCodes {
    uint32_t kind;
    uint32_t approachAToB;
    uint32_t passAToB;
    uint32_t approachBToA;
    uint32_t passBToA;
};

// By door type 0 to 3: only the inward door of type 2 walks in differently.
constexpr DoorCodes kDoorTypes[] = {
    {MWConnection::kKindDefault, 3, 3, 3, 3},
    {MWConnection::kKindBuilding, 3, 3, 3, 3},
    {MWConnection::kKindBuildingNoCivilians, 3, 194, 12, 3},
    {MWConnection::kKindGate, 3, 3, 3, 3},
};

// Matches kinds whose low four bits are all set; higher bits tell the single characters apart.
bool IsPlayerCharacter(uint32_t kind) { return (kind & 0xF) == 0xF; }

float ChessboardDistance(const VCGeoPoint2D& a, const VCGeoPoint2D& b)
{
    return a.VectorFrom(b).MaxNorm();
}

} // namespace

void MWConnection::SetDoorType(uint8_t doorType)
{
    if (doorType >= std::size(kDoorTypes)) return;
    const DoorCodes& codes = kDoorTypes[doorType];
    kind = codes.kind;
    approachAToB = codes.approachAToB;
    passAToB = codes.passAToB;
    approachBToA = codes.approachBToA;
    passBToA = codes.passBToA;
}

// Each character has a bit of its own, so one mask can hold several: 1 and 4 together give 5. The
// masks go into the save record, so renumbering the bits would change what stored masks mean.
uint16_t MWConnection::PlayerBit(uint32_t kind)
{
    switch (kind) {
    case MWElementKind::kBrannock: return 1;
    case MWElementKind::kHollis: return 2;
    case MWElementKind::kParson: return 4;
    case MWElementKind::kOpal: return 8;
    case MWElementKind::kOlmedo: return 16;
    case MWElementKind::kFenwu: return 32;
    default: return 0;
    }
}

bool MWConnection::PassAuthorisation(const MWElement* actor, uint8_t direction) const
{
    if (actor == nullptr) return false;
    const uint16_t bits = direction == kDirectionAToB ? authorisationAToB : authorisationBToA;
    // A kind without a bit yields 0 here and is refused whatever the mask holds.
    return (bits & PlayerBit(actor->kind)) != 0;
}

void MWConnection::SetAuthorisation(const MWElement* playerCharacter, uint8_t direction)
{
    if (playerCharacter == nullptr) return;
    uint16_t& bits = direction == kDirectionAToB ? authorisationAToB : authorisationBToA;
    bits = static_cast<uint16_t>(bits | PlayerBit(playerCharacter->kind));
    // From now on a door locked for players answers by the masks alone, for all player characters
    // and both directions. On an unlocked door the flag has no effect.
    authorisationOn = 1;
}

// Reads the actor without a null check; CanPass has refused null before calling.
bool MWConnection::PlayerMayPass(const MWElement* actor) const
{
    if (!lockedForPlayers) return true;
    return actor->kind == MWElementKind::kParson && lockPickable;
}

bool MWConnection::HumanMayPass(const MWElement* actor, bool civiliansAllowed) const
{
    // The callers let in only kinds whose low four bits are 7, so this value is 7 or 23 and bit 4
    // decides between the two.
    const uint32_t human = actor->kind & 0x1F;
    if (human == MWElementKind::kCivilian) return civiliansAllowed && !closedToCivilians;
    if (human == MWElementKind::kVillain) return !closedToHostiles;
    return false;
}

bool MWConnection::CanPass(uint8_t direction, const MWElement* actor) const
{
    if (actor == nullptr) return false;
    const uint32_t actorKind = actor->kind;
    const bool player = IsPlayerCharacter(actorKind);
    // Comes before the usable test, so an authorised player passes even an unusable door. It also
    // settles the refusal: Parson without a bit is turned away even if the lock can be picked.
    if (lockedForPlayers && authorisationOn && player) return PassAuthorisation(actor, direction);
    if (!usable) return false;
    // A usable connection of a kind above 5 is open to every actor, with no lock looked at.
    if (kind > kKindLiftGate5) return true;

    switch (kind) {
    case kKindLiftGate4:
    case kKindLiftGate5: {
        // The lift has to be side B; with any other area there the cast gives null and nobody
        // passes.
        const auto* lift = dynamic_cast<const MWSectorLift*>(sideB);
        return lift != nullptr && lift->CanCarry(actor);
    }
    case kKindBuilding:
    case kKindBuildingNoCivilians: {
        if (player) return PlayerMayPass(actor);
        if ((actorKind & 0xF) != 7) return false;
        // Only a building has a capacity: a building door read as a free-standing passage
        // joins two plain areas.
        const auto* building = dynamic_cast<const MWSectorBuilding*>(sideB);
        // Capacity counts only on the way in, so a full building can still be left. With capacity
        // 4 and 4 actors inside, a fifth is refused. Players have returned above and are not
        // limited by it.
        if (direction == kDirectionAToB && building != nullptr &&
            building->actorsInside.GetCount() >= building->capacity)
            return false;
        return HumanMayPass(actor, kind == kKindBuilding);
    }
    default: // free-standing passages and gates
        if (actorKind == MWElementKind::kHorse) return !closedToCivilians;
        if (player) return PlayerMayPass(actor);
        if ((actorKind & 0xF) == 7) return HumanMayPass(actor, true);
        // The bit test comes first so that SubtypeOf is asked only about kinds whose low three
        // bits are 3.
        if ((actorKind & 7) == 3 && MWElementActorAnimal::SubtypeOf(actor) == 7)
            return !closedToCivilians;
        return false;
    }
}

// Raises a plain own code of 3 or 4 to 5 when the incoming code is a fast one; 199 counts as fast
// only for the approach. Other own codes stay: for kind 2 from A to B, incoming 5 gives approach 5
// but pass code 194.
uint32_t MWConnection::AdjustCode(uint32_t ownCode, uint32_t code, bool passCode)
{
    const bool fastIncoming = code == 5 || code == 196 || (!passCode && code == 199);
    if (fastIncoming && (ownCode == 3 || ownCode == 4)) return 5;
    return ownCode;
}

uint32_t MWConnection::GetApproachCode(uint8_t direction, uint32_t code) const
{
    // Codes 9 and 197 override the stored code only at free-standing passages and gates. At a
    // building door they fall through to AdjustCode, which ignores them, so a stored 3 stays 3.
    if ((kind == kKindDefault || kind == kKindGate) && (code == 9 || code == 197)) return 9;
    return AdjustCode(direction == kDirectionAToB ? approachAToB : approachBToA, code, false);
}

uint32_t MWConnection::GetPassAnimation(uint8_t direction, uint32_t code) const
{
    if ((kind == kKindDefault || kind == kKindGate) && (code == 9 || code == 197)) return 9;
    return AdjustCode(direction == kDirectionAToB ? passAToB : passBToA, code, true);
}

// The area must match as well as the distance, so a spot beside the door in a third area is not
// near. With the end point at (100,100), (112,90) is near, as the larger difference is 12, though
// the straight distance is over 15.
bool MWConnection::IsNearEndPoint(const MWLocation& location) const
{
    const VCGeoPoint2D at = location.GetPoint();
    if (location.area != nullptr && location.area == sideB &&
        ChessboardDistance(at, pointB) <= kNearEndDistance)
        return true;
    return location.area != nullptr && location.area == sideA &&
           ChessboardDistance(at, pointA) <= kNearEndDistance;
}

// Adds the same link object to the lists of both connections, so whoever reads a list must look at
// both neighbour and owner to find the far end. Call it once for each pair: a second call, even
// from the other connection, would add the links again.
void MWConnection::LinkTo(MWConnection* other)
{
    if (other == nullptr) return;
    struct Pairing {
        MWSectorMotionArea* otherSide;
        const VCGeoPoint2D* otherPoint;
        CursorList<ConnectionLink*>* otherLinks;
        MWSectorMotionArea* ownSide;
        const VCGeoPoint2D* ownPoint;
        CursorList<ConnectionLink*>* ownLinks;
    };
    // Tries every side of one against every side of the other. Yard to house and yard to barn
    // match only in the last row and get one link; points 30 and 40 apart on the two axes cost 50.
    // Two connections between the same two areas get two links.
    const Pairing pairings[] = {
        {other->sideB, &other->pointB, &other->linksB, sideB, &pointB, &linksB},
        {other->sideA, &other->pointA, &other->linksA, sideB, &pointB, &linksB},
        {other->sideB, &other->pointB, &other->linksB, sideA, &pointA, &linksA},
        {other->sideA, &other->pointA, &other->linksA, sideA, &pointA, &linksA},
    };
    for (const Pairing& pairing : pairings) {
        // Without the null test, two unset sides would count as a shared area.
        if (pairing.ownSide == nullptr || pairing.otherSide != pairing.ownSide) continue;
        auto* link = new ConnectionLink;
        link->neighbour = other;
        link->owner = this;
        link->sharedArea = pairing.ownSide;
        // Crossing a building costs a fixed amount: its doors are one room apart.
        link->cost = (pairing.ownSide->kindBits & MWSector::kKindBuilding)
                         ? kBuildingLinkCost
                         : pairing.ownPoint->VectorFrom(*pairing.otherPoint).Length();
        ConnectionLink::GlobalList().AddTail(link);
        pairing.ownLinks->AddTail(link);
        pairing.otherLinks->AddTail(link);
    }
}

bool MWConnection::Serialize(VCFile& file)
{
    MWSaveRecord record(file, kConnectionSource);
    // The order of these fields is the layout of the saved record; moving one would misread
    // existing saves.
    record.Field(lockedForPlayers)
        .Field(closedToHostiles)
        .Field(closedToCivilians)
        .Field(lockPickable)
        .Field(authorisationOn)
        .Field(authorisationAToB)
        .Field(authorisationBToA)
        .Field(wagonDoor)
        .Field(refreshRequest);
    return record.EndWithMarker();
}

// ---------------------------------------------------------------------------------------------
// Level record.

namespace {

// The door record expects three points: side A, the middle, side B.
constexpr uint16_t kDoorPoints = 3;

struct DoorPoint {
    VCGeoPoint2D point;
    uint16_t sectorId = 0;
    uint16_t layer = 0;
};

bool ReadDoorPoint(MWRecordReader& reader, DoorPoint& out)
{
    return reader.ReadCoordinate(out.point.x) && reader.ReadCoordinate(out.point.y) &&
           reader.Read(out.sectorId) && reader.Read(out.layer);
}

// The motion area of an id on a layer below the last slot; null when the id names none.
MWSectorMotionArea* SideArea(const MWFastFindGrid& grid, uint16_t id, uint16_t layer)
{
    if (layer >= grid.GetLayerCount()) return nullptr;
    // An unknown id and a sector of another class both end as null here.
    auto* area = dynamic_cast<MWSectorMotionArea*>(grid.GetSector(id));
    return area != nullptr && (area->kindBits & MWSector::kKindWalkable) != 0 ? area : nullptr;
}

} // namespace

uint32_t MWConnection::Load(VCFile& file, MWFastFindGrid& grid, MWSectorBuilding* building)
{
    MWRecordReader reader(file);
    uint8_t doorType = 0;
    // Read early because of their place in the record, but used only if the door picture is linked
    // back at the end.
    uint8_t alternate[4] = {};
    if (!reader.Read(doorType) || !reader.Read(usable) || !reader.Read(lockedForPlayers) ||
        !reader.Read(lockPickable) || !reader.Read(closedToHostiles) ||
        !reader.Read(closedToCivilians))
        return MWFastFindGrid::kHunkFailed;
    for (uint8_t& value : alternate)
        if (!reader.Read(value)) return MWFastFindGrid::kHunkFailed;
    // Door polygons live on the last layer, with the buildings they lead into.
    if (grid.GetLayerCount() == 0) return MWFastFindGrid::kHunkFailed;
    const uint16_t lastLayer = static_cast<uint16_t>(grid.GetLayerCount() - 1);

    // A record whose polygon has no point has no door polygon.
    uint16_t corners = 0;
    // Looks ahead at the corner count and steps back, since LoadPolygon reads the count itself.
    if (!reader.Read(corners) || file.Seek(-2, 1) != VCFileNoError)
        return MWFastFindGrid::kHunkFailed;
    // Size of the polygon with its count: 2 bytes when empty, 2 + 4 * 3 = 14 for a triangle.
    uint32_t polygon = 2;
    if (corners == 0) {
        if (file.Seek(2, 1) != VCFileNoError) return MWFastFindGrid::kHunkFailed;
    } else {
        auto* door = new MWSectorDoor();
        polygon = door->LoadPolygon(file);
        // A shorter result means the record was cut. The grid has not adopted the door yet, so it
        // is deleted here.
        if (polygon != 2u + 4u * corners) {
            delete door;
            return MWFastFindGrid::kHunkFailed;
        }
        door->connection = this;
        if (!grid.AdoptSector(door, lastLayer)) return MWFastFindGrid::kHunkFailed;
        doorPolygon = door;
    }

    uint16_t pointCount = 0;
    DoorPoint points[kDoorPoints];
    uint16_t patchIndex = 0;
    if (!reader.Read(pointCount)) return MWFastFindGrid::kHunkFailed;
    for (DoorPoint& point : points)
        if (!ReadDoorPoint(reader, point)) return MWFastFindGrid::kHunkFailed;
    if (!reader.Read(patchIndex)) return MWFastFindGrid::kHunkFailed;
    // A wrong count is only reported: three points are read whatever it says, and loading goes on.
    if (pointCount != kDoorPoints)
        ReportMessage(0, kConnectionSource, __LINE__, "A door is not valid (%d points) (%d,%d) !",
                      pointCount, static_cast<int>(points[0].point.x),
                      static_cast<int>(points[0].point.y));
    pointA = points[0].point;
    middlePoint = points[1].point;
    pointB = points[2].point;
    layerA = points[0].layer;
    sideA = SideArea(grid, points[0].sectorId, layerA);
    // With a building, the third point still gives pointB, but its sector id and layer are
    // ignored.
    if (building != nullptr) {
        sideB = building;
        layerB = lastLayer;
    } else {
        layerB = points[2].layer;
        sideB = SideArea(grid, points[2].sectorId, layerB);
    }
    if (sideA == nullptr || sideB == nullptr) return MWFastFindGrid::kHunkFailed;

    // The two flag bytes exist only when a picture is named, so a record without one is 2 bytes
    // shorter.
    if (patchIndex != MWFastFindGrid::kNoReference) {
        uint8_t keep = 0;
        uint8_t link = 0;
        std::vector<MWPatch*>& patches = grid.GetPatchTable();
        if (!reader.Read(keep) || !reader.Read(link) || patchIndex >= patches.size() ||
            patches[patchIndex] == nullptr)
            return MWFastFindGrid::kHunkFailed;
        MWPatch* patch = patches[patchIndex];
        // The flags are independent: keep makes the connection refer to the picture, link makes
        // the picture refer to the connection.
        if (keep == 1) doorPicture = patch;
        if (link == 1) {
            patch->door = this;
            std::copy(std::begin(alternate), std::end(alternate), patch->alternateDoorBytes);
        }
    }
    // An unlisted type does not fail the load; a fresh connection then keeps its default kind and
    // walk codes.
    SetDoorType(doorType);
    // Done after the last check, so a failed load never enters either area's list.
    sideA->AddConnection(this, 1);
    sideB->AddConnection(this, 0);
    // The peeked point count is the polygon's: counted once.
    return reader.Consumed() - 2 + polygon;
}

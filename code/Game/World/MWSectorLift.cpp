/*
 * Runs a lift between two floors: who may ride, when it is ready, which movement codes its riders
 * use, and how it is read from the level. Load joins the lift to each floor through a gate, kinds
 * 5 and 4, and adds the landing that points back to it. In play, boarding and leaving at either
 * gate change the same rider counts and the same delay, which the readiness queries then use up.
 */
#include "World/MWSectorLift.h"
#include "Elements/MWElementKind.h"

#include <iterator>

#include "Common/MWRecordReader.h"
#include "Common/MWSaveRecord.h"
#include "Elements/MWElement.h"
#include "Elements/MWElementActorAnimal.h"
#include "World/LevelPolygonReader.h"
#include "World/MWConnection.h"
#include "World/MWFastFindGrid.h"
#include "World/MWSectorAssociated.h"

namespace {

const char* const kSectorLiftSource = "..\\code\\Game\\World\\MWSectorLift";

bool IsPlayerCharacter(const MWElement* actor) { return (actor->kind & 0xF) == 0xF; }

// Codes that a lift never replaces: a run and a crouched move go on as they are.
bool KeepsCode(uint32_t code) { return code == 5 || code == 196; }

} // namespace

// Boarding marks the gate as called and sets the delay afresh, so a later rider replaces what was
// left of it. When the last rider leaves, the delay and both gates' flags are cleared, whichever
// gate he left by.
void MWSectorLift::RegisterRider(const MWElement* actor, bool boarding, uint8_t& calledFlag,
                                 uint32_t delay)
{
    const bool player = actor != nullptr && IsPlayerCharacter(actor);
    if (boarding) {
        ++riders;
        if (player) ++playerRiders;
        calledFlag = 1;
        departureDelay = delay;
        return;
    }
    // A rider leaving twice must not wrap the counts round to 65535.
    if (riders > 0) --riders;
    if (player && playerRiders > 0) --playerRiders;
    if (riders == 0) {
        departureDelay = 0;
        calledFrom4 = 0;
        calledFrom5 = 0;
    }
}

void MWSectorLift::RegisterRiderEntry4(const MWElement* actor, bool boarding)
{
    RegisterRider(actor, boarding, calledFrom4, kDelayGate4);
}

void MWSectorLift::RegisterRiderEntry5(const MWElement* actor, bool boarding)
{
    RegisterRider(actor, boarding, calledFrom5, kDelayGate5);
}

// Asking changes the state: each call during the delay uses up one unit. With a delay of 3, three
// calls answer false and the fourth looks at the riders. Both gates share the delay, so a query at
// one also shortens the wait at the other. After it, an empty lift is ready for both gates, an
// occupied one only where riders have boarded.
bool MWSectorLift::IsReadyForEntry(uint8_t calledFlag)
{
    if (departureDelay != 0) {
        --departureDelay;
        return false;
    }
    return riders == 0 || calledFlag != 0;
}

bool MWSectorLift::IsReadyForEntry4() { return IsReadyForEntry(calledFrom4); }

bool MWSectorLift::IsReadyForEntry5() { return IsReadyForEntry(calledFrom5); }

bool MWSectorLift::CanCarry(const MWElement* actor) const
{
    if (actor == nullptr) return false;
    const uint32_t kind = actor->kind;
    switch (liftType) {
    case 1:
        // Only kinds whose low three bits are 3 are asked for an animal subtype; other kinds may
        // ride a type 1 lift.
        if ((kind & 7) == 3) {
            const uint32_t subtype = MWElementActorAnimal::SubtypeOf(actor);
            return subtype == 1 || subtype == 7;
        }
        return true;
    case 2:
        return ((kind & 7) == 7 && (kind & 0x1F) != MWElementKind::kCivilian) ||
               kind == MWElementKind::kAnimalSubtype7;
    case 4: return kind == MWElementKind::kBrannock || kind == MWElementKind::kAnimalSubtype7;
    default: return true;
    }
}

// Types 0 and 1 keep codes 5 and 196 and replace others: on type 1, code 3 becomes 4 and code 5
// stays 5. Types 2 and 4 ignore the code passed in; their values match gate 5's row in kLiftTypes,
// 14 and 48 being its approachBToA.
uint32_t MWSectorLift::GetStepCodeForward(uint32_t code) const
{
    switch (liftType) {
    case 0: return KeepsCode(code) ? code : 3;
    case 1: return KeepsCode(code) ? code : 4;
    case 2: return 14;
    case 3: return 4;
    case 4: return 48;
    default: return 4;
    }
}

// Differs from the forward direction only for types 2 and 4, where 11 and 45 are gate 5's
// passAToB.
uint32_t MWSectorLift::GetStepCodeBackward(uint32_t code) const
{
    switch (liftType) {
    case 0: return KeepsCode(code) ? code : 3;
    case 1: return KeepsCode(code) ? code : 4;
    case 2: return 11;
    case 3: return 4;
    case 4: return 45;
    default: return 4;
    }
}

bool MWSectorLift::Serialize(VCFile& file)
{
    MWSaveRecord record(file, kSectorLiftSource);
    // Older files lack this field, so reading one leaves playerRiders as it was. The fields after
    // it are transferred in the same order for every version.
    if (file.version >= kPlayerRidersVersion) record.Field(playerRiders);
    record.Field(riders).Field(calledFrom5).Field(calledFrom4).Field(departureDelay);
    return record.Ok();
}

// ---------------------------------------------------------------------------------------------
// Level record.

namespace {

struct LiftGateCodes {
    uint32_t approachAToB, passAToB, approachBToA, passBToA;
};
// The record's type byte picks the row and is not itself the lift type: byte 3 gives lift type 4.
struct LiftTypeRow {
    uint32_t liftType;
    LiftGateCodes gate5;
    LiftGateCodes gate4;
};
// By the record's type byte 0 to 3.
constexpr LiftTypeRow kLiftTypes[] = {
    {0, {3, 3, 3, 3}, {3, 3, 3, 3}},
    {1, {3, 4, 4, 3}, {3, 4, 4, 3}},
    {2, {3, 11, 14, 3}, {3, 194, 12, 3}},
    {4, {3, 45, 48, 3}, {3, 47, 46, 3}},
};
// The record after its polygon: both gates' three points and the rider facing.
constexpr uint32_t kGatePointBytes = 12;
// Three points of two 16-bit coordinates make 12 bytes per gate, so the tail is 26 bytes.
constexpr uint32_t kTailBytes = 2 * kGatePointBytes + 2;

struct LiftFloor {
    uint16_t id = 0;
    uint16_t layer = 0;
    MWSectorMotionArea* area = nullptr;
};

bool ReadPoint(MWRecordReader& reader, VCGeoPoint2D& point)
{
    return reader.ReadCoordinate(point.x) && reader.ReadCoordinate(point.y);
}

} // namespace

// Has to step over exactly what Load reads. With four corners, 11 bytes are read and 4 x 4 + 26 =
// 42 skipped, 53 in all.
uint32_t MWSectorLift::SkipRecord(VCFile& file)
{
    MWRecordReader reader(file);
    uint8_t type = 0;
    uint16_t floorValues[4] = {};
    uint16_t corners = 0;
    if (!reader.Read(type)) return MWFastFindGrid::kHunkFailed;
    for (uint16_t& value : floorValues)
        if (!reader.Read(value)) return MWFastFindGrid::kHunkFailed;
    if (!reader.Read(corners)) return MWFastFindGrid::kHunkFailed;
    const uint32_t rest = 4u * corners + kTailBytes;
    if (rest > MWRecordReader::BytesLeft(file) ||
        file.Seek(static_cast<int32_t>(rest), 1) != VCFileNoError)
        return MWFastFindGrid::kHunkFailed;
    return reader.Consumed() + rest;
}

uint32_t MWSectorLift::Load(VCFile& file, MWFastFindGrid& grid)
{
    MWRecordReader reader(file);
    uint8_t type = 0;
    LiftFloor floors[2]; // gate 5's floor, then gate 4's
    if (!reader.Read(type)) return MWFastFindGrid::kHunkFailed;
    for (LiftFloor& floor : floors) {
        if (!reader.Read(floor.id) || !reader.Read(floor.layer)) return MWFastFindGrid::kHunkFailed;
        // The floors are looked up by id, so their sectors must be in the grid before the lift
        // loads.
        floor.area = dynamic_cast<MWSectorMotionArea*>(grid.GetSector(floor.id));
        // A gate leads onto walkable ground of a layer that exists.
        if (floor.area == nullptr || (floor.area->kindBits & kKindWalkable) == 0 ||
            floor.layer >= grid.GetLayerCount())
            return MWFastFindGrid::kHunkFailed;
    }
    if (type >= std::size(kLiftTypes) || grid.GetLayerCount() == 0)
        return MWFastFindGrid::kHunkFailed;
    const LiftTypeRow& row = kLiftTypes[type];

    auto* landing = new MWSectorAssociated();
    uint32_t polygon = 0;
    // The tail's length is checked here, while the landing still belongs to this method and can be
    // deleted.
    if (!ReadWholePolygon(*landing, file, polygon) ||
        kTailBytes > MWRecordReader::BytesLeft(file)) {
        delete landing;
        return MWFastFindGrid::kHunkFailed;
    }
    // The landing's own kind has only the lift landing bit, so the motion hunk bit is added before
    // the grid takes it.
    landing->kindBits |= kKindMotionHunk;
    landing->parent = this;
    if (!grid.AdoptSectorOnLayers(landing, floors[0].layer, floors[1].layer))
        return MWFastFindGrid::kHunkFailed;

    VCGeoPoint2D points[2][3];
    for (auto& gate : points)
        for (VCGeoPoint2D& point : gate)
            if (!ReadPoint(reader, point)) return MWFastFindGrid::kHunkFailed;
    if (!reader.Read(riderFacing)) return MWFastFindGrid::kHunkFailed;
    liftType = row.liftType;

    const uint16_t ownLayer = static_cast<uint16_t>(grid.GetLayerCount() - 1);
    const uint32_t kinds[2] = {MWConnection::kKindLiftGate5, MWConnection::kKindLiftGate4};
    const LiftGateCodes* codes[2] = {&row.gate5, &row.gate4};
    // Gates are made only after the whole record has been read, so a failed lift leaves none in
    // the connection table. Index 0 is gate 5 and index 1 gate 4 in floors, points, kinds and
    // codes alike.
    for (int g = 0; g < 2; ++g) {
        auto* gate = new MWConnection();
        grid.GetConnectionTable().push_back(gate);
        gate->kind = kinds[g];
        gate->sideA = floors[g].area;
        gate->layerA = floors[g].layer;
        gate->sideB = this;
        gate->layerB = ownLayer;
        gate->pointA = points[g][0];
        gate->middlePoint = points[g][1];
        gate->pointB = points[g][2];
        gate->approachAToB = codes[g]->approachAToB;
        gate->passAToB = codes[g]->passAToB;
        gate->approachBToA = codes[g]->approachBToA;
        gate->passBToA = codes[g]->passBToA;
        // Both ends must know the gate: the lift is its side B, the floor its side A.
        AddConnection(gate, 0);
        floors[g].area->AddConnection(gate, 1);
    }
    // The reader counts only its own 9 + 26 bytes; the polygon was read separately and is added.
    return reader.Consumed() + polygon;
}

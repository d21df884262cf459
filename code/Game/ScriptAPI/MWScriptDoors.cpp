// The door and building natives: locks, lock picking, special authorisations, the actors
// inside buildings, access, and buildings that travel with a train.
#include "ScriptAPI/MWScriptMission.h"

#include <vector>

#include "Elements/MWElementActor.h"
#include "Elements/MWElementFX.h"
#include "Elements/MWElementKind.h"
#include "Elements/MWElementMobile.h"
#include "Elements/MWSprite.h"
#include "Platform/Shell.h"
#include "Posse/MWElementActorPC.h"
#include "ScriptAPI/MWScriptLookup.h"
#include "ScriptAPI/ScriptActorTable.h"
#include "ScriptAPI/ScriptBehaviourChecks.h"
#include "ScriptAPI/ScriptDoorSearch.h"
#include "ScriptAPI/ScriptReport.h"
#include "World/MWConnection.h"
#include "World/MWEngine.h"
#include "World/MWPatch.h"
#include "World/MWPointScript.h"
#include "World/MWSectorBuilding.h"

namespace {

// The last tick of the level's initialisation, when buildings may still join a train.
constexpr uint32_t kLastInitialisationTick = 1;

// The door the wide search finds for a lock native, with the native's two reports.
MWConnection* LockedDoor(MWLocationHandle location, const char* wrongKind, const char* noDoor)
{
    // Null comes back for a wrong location and for a missing door alike, each with its own report,
    // so callers just stop.
    const MWPointScript* point = ResolveScriptPoint(location);
    if (point == nullptr) {
        ScriptError(wrongKind);
        return nullptr;
    }
    MWConnection* door = FindDoorWide(*point);
    // noDoor is used as a format string: it must hold two %u, filled with x and then y.
    if (door == nullptr)
        ReportMessage(0, kScriptSource, __LINE__, noDoor, DoorMessageCoordinate(point->x),
                      DoorMessageCoordinate(point->y));
    return door;
}

// Shared by the three lock natives, so a failed attempt to lock a door is reported as an attempt
// to open one too.
constexpr const char* kOpenWrongKind =
    "Script Error: Trying to open a door using a wrong location type.";
constexpr const char* kOpenNoDoor = "Script Error: Trying to open a door, but no door found in a "
                                    "radius of 300 points around (%u, %u)";

// Sets one lock flag; unlocking also makes the door usable.
void SetDoorLock(MWLocationHandle location, bool locked, uint8_t MWConnection::*flag)
{
    MWConnection* door = LockedDoor(location, kOpenWrongKind, kOpenNoDoor);
    if (door == nullptr) return;
    // The pointer to member picks which group's flag is written; the flags of the other groups
    // stay as they are.
    door->*flag = locked ? 1 : 0;
    // Locking leaves usable alone, so the step is one-way. It also overrides SetBuildingAccess for
    // this door: after access was taken away, unlocking makes the door usable again while the
    // building's own access stays 0.
    if (!locked) door->usable = 1;
}

// The building of the grid's list at the index and its doors (the connections into it); null
// after the report for an index outside the list or a building without doors.
MWSectorBuilding* ScriptBuilding(int32_t index, std::vector<MWConnection*>& doors)
{
    MWFastFindGrid* grid = MWFastFindGrid::gInstance;
    MWSectorBuilding* building = nullptr;
    // The sign is tested before the cast, since -1 as size_t would be a huge index. An empty slot
    // in the table is reported like an index outside it.
    if (grid != nullptr && index >= 0 &&
        static_cast<size_t>(index) < grid->GetBuildingTable().size())
        building = grid->GetBuildingTable()[static_cast<size_t>(index)];
    if (building == nullptr) {
        ReportMessage(0, kScriptSource, __LINE__, "Building %d does not exist !", index);
        return nullptr;
    }
    doors.clear();
    // A building counts as side B of its doors, which is why PutActorInBuilding places the actor
    // at pointB.
    for (MWConnection* connection : grid->GetConnectionTable())
        if (connection != nullptr && connection->sideB == building) doors.push_back(connection);
    // Callers rely on this: a building that is returned has at least one door in the list, so they
    // may take the first without a test.
    if (doors.empty()) {
        ReportMessage(0, kScriptSource, __LINE__, "Building %d has no door !", index);
        return nullptr;
    }
    return building;
}

// The building an actor of the table stands in; null after the report when the element is no
// actor or stands in the open.
MWSectorBuilding* BuildingOfActor(MWElementHandle handle, MWElement*& actor,
                                  const char* illegalActor, const char* openAir)
{
    // Written before the checks, so the caller's pointer may be set even when null is returned; it
    // is meant for use only along with a building.
    actor = ResolveScriptActor(handle);
    // Mobiles are turned away by a test of their own, ahead of the general actor test.
    if (actor == nullptr || MWElementKind::IsMobile(actor->kind) ||
        !MWElementKind::IsActor(actor->kind)) {
        ScriptError(illegalActor);
        return nullptr;
    }
    // An actor without an area and one in an area that is no building are both reported as
    // standing in the open.
    MWSector* area = actor->sprite->motionArea;
    auto* building = area != nullptr && (area->kindBits & MWSector::kKindBuilding) != 0
                         ? dynamic_cast<MWSectorBuilding*>(area)
                         : nullptr;
    if (building == nullptr) ScriptError(openAir);
    return building;
}

} // namespace

namespace ScriptNatives {

// ---------------------------------------------------------------------------------------------
// Doors

void LockDoorForPCs(MWLocationHandle location, bool locked)
{
    SetDoorLock(location, locked, &MWConnection::lockedForPlayers);
}

void LockDoorForVillains(MWLocationHandle location, bool locked)
{
    SetDoorLock(location, locked, &MWConnection::closedToHostiles);
}

void LockDoorForCivilians(MWLocationHandle location, bool locked)
{
    SetDoorLock(location, locked, &MWConnection::closedToCivilians);
}

void SetDoorLockpickable(MWLocationHandle location, bool pickable)
{
    MWConnection* door = LockedDoor(
        location,
        "Script Error: Trying to make a door doclockpickable using a wrong location type.",
        "Script Error: Trying to make a door doclockpickable, but no door found in a radius of "
        "300 points around (%u, %u)");
    // Changes only whether the lock can be picked; the lock flags and usable keep their values.
    if (door != nullptr) door->lockPickable = pickable ? 1 : 0;
}

int32_t GetDoorStateForPC(MWLocationHandle location)
{
    const MWConnection* door = LockedDoor(
        location, "Script Error: Trying to ask door state for PC using a wrong location type.",
        "Script Error: Trying to ask door state for PC, but no door found in a radius of 300 "
        "points around (%u, %u)");
    // Also 0 when no door was found, so the number alone does not tell a missing door from one
    // that is not locked for players.
    if (door == nullptr || door->lockedForPlayers == 0) return 0;
    // 1 is locked but pickable, 2 locked for good as far as lock picking goes.
    return door->lockPickable != 0 ? 1 : 2;
}

void ActivateDoor(bool flag, MWLocationHandle location)
{
    const MWPointScript* point = ResolveScriptPoint(location);
    // Uses the near search, not the wide one of the lock natives. An illegal location skips the
    // search and ends in the same report as a missing door.
    MWConnection* door = point != nullptr ? FindDoorNear(*point, true) : nullptr;
    if (door == nullptr) {
        ReportMessage(0, kScriptSource, __LINE__, "Door for activation not found !");
        return;
    }
    door->doorPicture->element->doorActivation = flag ? 1 : 0;
}

void SetSpecialDoorAuthorisation(MWElementHandle element, bool flag, MWLocationHandle location)
{
    MWElement* character = ResolveScriptActor(element);
    if (character == nullptr || !MWElementKind::IsPlayerCharacter(character->kind)) {
        ReportMessage(0, kScriptSource, __LINE__, "Special door autorisation for a non PC !");
        return;
    }
    const MWPointScript* point = ResolveScriptPoint(location);
    MWConnection* door = point != nullptr ? FindDoorNear(*point, false) : nullptr;
    if (door == nullptr) {
        ReportMessage(0, kScriptSource, __LINE__, "Door for special autorisation not found !");
        return;
    }
    // The flag chooses a direction rather than granting or withdrawing: false asks for an
    // authorisation too, from side B to side A.
    door->SetAuthorisation(character,
                           flag ? MWConnection::kDirectionAToB : MWConnection::kDirectionBToA);
}

// ---------------------------------------------------------------------------------------------
// Buildings

bool AddActorToBuilding(MWElementHandle element)
{
    MWElement* actor = nullptr;
    MWSectorBuilding* building = BuildingOfActor(
        element, actor, "Script Error: You tried to add an illegal actor to a building",
        "Script Error: You tried to add an actor to a building who was on open air");
    if (building == nullptr) return false;
    // The building comes from the area the actor already stands in, so this native cannot move
    // anyone; PutActorInBuilding does that.
    building->AddActor(actor);
    return true;
}

bool CleanActorFromBuilding(MWElementHandle element)
{
    MWElement* actor = nullptr;
    MWSectorBuilding* building = BuildingOfActor(
        element, actor, "Script Error: You tried to clean an illegal actor from a building",
        "Script Error: You tried to clean an actor from a building who was on open air");
    if (building == nullptr) return false;
    building->RemoveActor(actor);
    return true;
}

void PutActorInBuilding(MWElementHandle element, int32_t index)
{
    std::vector<MWConnection*> doors;
    // Building and actor are both checked before the first change, so a refused call leaves the
    // actor where it was.
    MWSectorBuilding* building = ScriptBuilding(index, doors);
    if (building == nullptr) return;
    MWElement* actor =
        ScriptElement(element, "Script Error: You tried to put an illegal actor in a building");
    if (actor == nullptr) return;
    actor->active = 0;
    // The grid needs no null test here, because ScriptBuilding finds no building without one.
    const uint16_t layers = MWFastFindGrid::gInstance->GetLayerCount();
    // Picks the topmost layer, 3 of 4. The test for zero keeps 0 - 1 from wrapping to 65535.
    actor->sprite->layer = layers > 0 ? static_cast<uint16_t>(layers - 1) : 0;
    actor->sprite->motionArea = building;
    actor->sprite->SetPosition(doors.front()->pointB);
    actor->sprite->Update();
    building->AddActor(actor);
}

void SetBuildingAccess(int32_t index, bool access)
{
    std::vector<MWConnection*> doors;
    MWSectorBuilding* building = ScriptBuilding(index, doors);
    if (building == nullptr) return;
    building->access = access ? 1 : 0;
    // Every door of the building follows, but the lock flags are not touched. A building without
    // doors was refused above, so its access does not change either.
    for (MWConnection* door : doors) door->usable = access ? 1 : 0;
}

void SetBuildingAsTrainWaggon(int32_t index, int32_t mobile)
{
    const MWEngine* engine = MWEngine::Instance();
    // Ticks 0 and 1 pass and 2 is too late. A missing engine gives the same report.
    if (engine == nullptr || engine->tickCounter > kLastInitialisationTick) {
        ScriptError("Script Error: SetBuildingAsTrainWaggon can only be called during "
                    "initialization");
        return;
    }
    std::vector<MWConnection*> doors;
    MWFastFindGrid* grid = MWFastFindGrid::gInstance;
    // The mobile's index is checked before ScriptBuilding is called, so a bad one gives just the
    // report below, while a building without doors gives two.
    const bool known = grid != nullptr && index >= 0 &&
                       static_cast<size_t>(index) < grid->GetBuildingTable().size() &&
                       mobile >= 0 && static_cast<size_t>(mobile) < engine->mobileList.size();
    MWSectorBuilding* building = known ? ScriptBuilding(index, doors) : nullptr;
    if (building == nullptr) {
        ScriptError("Script Error: Illegal building for SetBuildingAsTrainWaggon");
        return;
    }
    // The train is given doors, not the building: one with three doors leads to three calls.
    for (MWConnection* door : doors)
        engine->mobileList[static_cast<size_t>(mobile)]->AddWaggonBuilding(door);
}

bool IsActorInBuilding(MWElementHandle element, int32_t index)
{
    const MWElement* actor = ResolveScriptActor(element);
    if (actor == nullptr) return false;
    const MWSector* area = actor->sprite->motionArea;
    // -1 asks for any building at all, and an actor without an area is in none.
    if (index == -1) return area != nullptr && (area->kindBits & MWSector::kKindBuilding) != 0;
    MWFastFindGrid* grid = MWFastFindGrid::gInstance;
    if (grid == nullptr || index < 0 ||
        static_cast<size_t>(index) >= grid->GetBuildingTable().size())
        return false;
    // An index outside the table gave a plain false above, without a report. The null test on the
    // area keeps an actor without one from matching an empty slot in the table.
    return area != nullptr && area == grid->GetBuildingTable()[static_cast<size_t>(index)];
}

} // namespace ScriptNatives

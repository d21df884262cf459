// The mission natives called through the slot table on a world built in code: the camera and
// zoom, doors and their locks, buildings, script zones, sound sources, the input flag, skip
// data, patches and the emergency box.
#include "ScriptAPI/MWScriptMission.h"
#include "Elements/MWElementActorNPCVillain.h"
#include "Elements/MWElementKind.h"
#include "Elements/MWElementMobile.h"
#include "Posse/MWBrannock.h"
#include "Posse/MWGameInputTranslator.h"
#include "ScriptAPI/ScriptActorTable.h"
#include "ScriptAPI/ScriptStringTable.h"
#include "Sound/MWSound.h"
#include "Sound/MWSoundSource.h"
#include "Sound/MWSoundSourceManager.h"
#include "World/MWConnection.h"
#include "World/MWPointScript.h"
#include "World/MWSectorBuilding.h"
#include "World/MWSectorScript.h"
#include "support/Elements/ActorTestSupport.h"
#include "support/Elements/RecordingNPC.h"
#include "support/ScriptAPI/ScriptNativeFixture.h"
#include "support/World/DoorGraphSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace actortest;

using Villain = RecordingNPC<MWElementActorNPCVillain>;

// Unscoped, so a slot converts to the int that Case::slot stores in the door test. The numbers are
// positions in the slot table and must agree with it; the gaps are natives these tests do not
// call.
enum Slot {
    kSetCameraTarget = 1,
    kSetCameraPosition = 3,
    kSetZoom = 4,
    kIsCharacterInside = 37,
    kIsActorInBuilding = 38,
    kIsAnyCharacterInside = 39,
    kIsPatchActive = 69,
    kGetSoundSource = 112,
    kActivateSoundSource = 113,
    kDestroySoundSource = 115,
    kAddActorToScriptZone = 119,
    kLockDoorForPCs = 120,
    kLockDoorForCivilians = 122,
    kPutActorInBuilding = 165,
    kSetBuildingAccess = 166,
    kSetSkipData = 173,
    kSetSpecialDoorAuthorisation = 185,
    kSetBuildingAsTrainWaggon = 188,
    kGetInputEnabled = 191,
    kSetInputEnabled = 192,
    kGetDoorStateForPC = 194,
    kForceEmergencyBox = 198,
};

// The grid keeps plain pointers to the buildings made here while the fixture owns them, so the
// order of steps in TearDown matters.
class ScriptMissionTest : public ScriptNativeFixture {
protected:
    void SetUp() override
    {
        ScriptNativeFixture::SetUp();
        // The camera cases are worked out from these sizes: at zoom 1 half a view is 512 by 384,
        // and the largest x origin is 2000 - 1024 = 976.
        engine->viewSize = VCGeoVector2D(1024, 768);
        engine->levelSize = VCGeoVector2D(2000, 1500);
        engine->zoom = 1.0f;
    }
    void TearDown() override
    {
        // The string table is static and would otherwise carry the strings of one test into the
        // next.
        ScriptStringTable::Clear();
        // The table's entries point into buildings, so they are dropped before anything is freed.
        engine->grid.GetBuildingTable().clear();
        ScriptNativeFixture::TearDown();
        // Freed last, because doors of the grid and sprites placed inside may still point at a
        // building while the base fixture tears down.
        buildings.clear();
    }
    // Each point has its own heap object, so a returned reference stays valid when the vector
    // grows; the door test holds one while it makes further points. The handle stays usable until
    // the fixture goes.
    MWPointScript& Point(float x, float y)
    {
        points.push_back(std::make_unique<MWPointScript>());
        points.back()->x = x;
        points.back()->y = y;
        return *points.back();
    }
    // A building of the grid with one door from the open area; the grid owns the door.
    MWSectorBuilding* Building(VCGeoPoint2D outside, VCGeoPoint2D inside, bool withDoor = true)
    {
        buildings.push_back(std::make_unique<MWSectorBuilding>());
        MWSectorBuilding* building = buildings.back().get();
        // The position in this table is the index the building natives take: the first call makes
        // building 0, the second building 1.
        engine->grid.GetBuildingTable().push_back(building);
        if (withDoor) MakeListedDoor(engine->grid, &open, outside, building, inside);
        return building;
    }

    // The outer side of each door that Building makes. As a member it outlives TearDown, so doors
    // never point at a dead area.
    MWSectorMotionArea open;
    std::vector<std::unique_ptr<MWPointScript>> points;
    std::vector<std::unique_ptr<MWSectorBuilding>> buildings;
};

// ---------------------------------------------------------------------------------------------
// Camera

TEST_F(ScriptMissionTest, CameraOriginsCentreThePointInsideTheLevel)
{
    struct Case {
        float zoom, x, y;
        float originX, originY, zoomAfter;
    };
    // The origin is the point minus half the view, divided by the zoom. At zoom 1, (1001, 801)
    // gives (489, 417); at zoom 2 the half view shrinks to 256 by 192 and gives (745, 609). For
    // (100, 100) the result would be negative and is held at 0, and for x = 1990 the 1478 is held
    // at 976.
    const Case cases[] = {
        {1.0f, 100, 100, 0, 0, 1.0f},
        {1.0f, 1990, 1490, 976, 772, 1.0f},
        {1.0f, 1001, 801, 489, 417, 1.0f},
        {2.0f, 1001, 801, 745, 609, 2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + " at zoom " + std::to_string(c.zoom));
        engine->zoom = c.zoom;
        EXPECT_EQ(Call(kSetCameraPosition, {Point(c.x, c.y).GetHandle()}), 1);
        EXPECT_EQ(engine->cameraPosition, VCGeoPoint2D(c.originX, c.originY));
        EXPECT_EQ(engine->zoom, c.zoomAfter);
        EXPECT_EQ(engine->backgroundValid, 0);
    }
    // At zoom 0.5 a level narrower than twice the view drops the world to zoom 1.
    engine->zoom = 0.5f;
    // At zoom 0.5 the view spans 1024 / 0.5 = 2048 level pixels, more than the 2000 available.
    // Back at zoom 1, the point (10, 100) lies within half a view of the top left corner, so the
    // target is held at (0, 0).
    Call(kSetCameraTarget, {Point(10, 100).GetHandle()});
    EXPECT_EQ(engine->cameraTarget, VCGeoPoint2D(0, 0));
    EXPECT_EQ(engine->zoom, 1.0f);
    EXPECT_EQ(engine->cameraSpeed, 2.0f);
    // A missing location moves nothing.
    engine->cameraPosition = VCGeoPoint2D(5, 5);
    // Handle 0 names no location. The position was set to (5, 5), which none of the cases above
    // produces, so a stray write would show.
    EXPECT_EQ(Call(kSetCameraPosition, {0}), 0);
    EXPECT_EQ(engine->cameraPosition, VCGeoPoint2D(5, 5));
    EXPECT_FALSE(Said().empty());
}

TEST_F(ScriptMissionTest, ZoomRequestsAreExact)
{
    for (auto [zoom, accepted] :
         {std::pair{1.5f, false}, {2.0f, true}, {0.5f, true}, {0.0f, false}}) {
        SCOPED_TRACE(zoom);
        // No request in the list uses -1, so finding it afterwards proves that a refused zoom left
        // the target alone.
        engine->targetZoom = -1.0f;
        EXPECT_EQ(Call(kSetZoom, {NativeSlotCaller::FloatCell(zoom)}), accepted ? 1 : 0);
        EXPECT_EQ(engine->targetZoom, accepted ? zoom : -1.0f);
        // The refused 1.5 comes before the accepted 2.0, so this also shows that an old message
        // does not linger into the next call.
        EXPECT_EQ(Said(), accepted ? "" : "Wanted zoom level is incorrect");
    }
}

// ---------------------------------------------------------------------------------------------
// Doors

TEST_F(ScriptMissionTest, DoorLocksAndTheirStateForThePosse)
{
    Building({100, 100}, {100, 140});
    // The door just made is the last entry of the connection table. Its reference point lies
    // midway between its two ends, at (100, 120).
    MWConnection* door = engine->grid.GetConnectionTable().back();
    const MWPointScript& at = Point(100, 125);
    struct Case {
        int slot;
        bool locked;
        uint8_t usableBefore, usableAfter;
    };
    // Unlocking turns usable from 0 to 1. The locking row starts at 0 and must stay there, so it
    // shows that a lock request does not open the door.
    for (const Case& c : {Case{kLockDoorForPCs, false, 0, 1}, Case{kLockDoorForPCs, true, 0, 0},
                          Case{kLockDoorForCivilians, false, 0, 1}}) {
        door->usable = c.usableBefore;
        Call(c.slot, {at.GetHandle(), c.locked});
        EXPECT_EQ(door->usable, c.usableAfter);
    }
    EXPECT_EQ(door->closedToCivilians, 0);
    // For a door locked to players the native answers 2 when the lock cannot be picked and 1 when
    // it can.
    door->lockedForPlayers = 1;
    door->lockPickable = 0;
    EXPECT_EQ(Call(kGetDoorStateForPC, {at.GetHandle()}), 2);
    door->lockPickable = 1;
    EXPECT_EQ(Call(kGetDoorStateForPC, {at.GetHandle()}), 1);
    // 301 pixels from the door's reference point (100, 120).
    EXPECT_EQ(Call(kGetDoorStateForPC, {Point(401, 120).GetHandle()}), 0);
    EXPECT_EQ(Said(), "Script Error: Trying to ask door state for PC, but no door found in a "
                      "radius of 300 points around (401, 120)");
    // 299 pixels away is still inside the radius of 300, and the door is still locked and
    // pickable, hence 1.
    EXPECT_EQ(Call(kGetDoorStateForPC, {Point(399, 120).GetHandle()}), 1);
    Call(kLockDoorForPCs, {0, 1});
    EXPECT_EQ(Said(), "Script Error: Trying to open a door using a wrong location type.");

    auto* brannock = NewActor<MWBrannock>();
    RegisterScriptActor(brannock);
    // This point is about 14 pixels from (100, 120) and finds the door, while the one used below
    // is 30 pixels away and does not. The reach is therefore much shorter than the 300 of the door
    // state query.
    Call(kSetSpecialDoorAuthorisation, {H(brannock), 1, Point(110, 130).GetHandle()});
    EXPECT_EQ(door->authorisationOn, 1);
    EXPECT_EQ(door->authorisationAToB, 1);
    Call(kSetSpecialDoorAuthorisation, {H(brannock), 0, Point(130, 120).GetHandle()});
    EXPECT_EQ(Said(), "Door for special autorisation not found !");
    // The second call found no door, so the opposite direction keeps its 0.
    EXPECT_EQ(door->authorisationBToA, 0);
}

// ---------------------------------------------------------------------------------------------
// Buildings

TEST_F(ScriptMissionTest, BuildingIndexesAreChecked)
{
    Building({100, 100}, {100, 140});
    // Building 1 exists but has no door, which separates a bad index from a building that cannot
    // be entered.
    Building({0, 0}, {0, 0}, false);
    auto* npc = NewActor<Villain>();
    RegisterScriptActor(npc);
    // With two buildings the valid indexes are 0 and 1, so these are one below, the first one past
    // the end and the largest int32_t.
    for (int32_t index : {-1, 2, 0x7FFFFFFF}) {
        Call(kSetBuildingAccess, {index, 0});
        EXPECT_EQ(Said(), "Building " + std::to_string(index) + " does not exist !");
    }
    Call(kPutActorInBuilding, {H(npc), 1});
    EXPECT_EQ(Said(), "Building 1 has no door !");
    // A refused move leaves the actor active in the world.
    EXPECT_EQ(npc->active, 1);

    Call(kPutActorInBuilding, {H(npc), 0});
    EXPECT_EQ(npc->active, 0);
    EXPECT_EQ(npc->sprite->motionArea, engine->grid.GetBuildingTable()[0]);
    // The actor stands at the door's inner end, (100, 140).
    EXPECT_FLOAT_EQ(npc->sprite->groundPoint.y, 140.0f);
    EXPECT_EQ(engine->grid.GetBuildingTable()[0]->actorsInside.GetCount(), 1u);
    // Index -1 asks about any building at all; -2 has no such meaning and answers 0.
    EXPECT_EQ(Call(kIsActorInBuilding, {H(npc), -1}), 1);
    EXPECT_EQ(Call(kIsActorInBuilding, {H(npc), 0}), 1);
    EXPECT_EQ(Call(kIsActorInBuilding, {H(npc), 1}), 0);
    EXPECT_EQ(Call(kIsActorInBuilding, {H(npc), -2}), 0);

    Call(kSetBuildingAccess, {0, 0});
    EXPECT_EQ(engine->grid.GetBuildingTable()[0]->access, 0);
    // Refusing access to the building also makes its door unusable.
    EXPECT_EQ(engine->grid.GetConnectionTable()[0]->usable, 0);
}

TEST_F(ScriptMissionTest, TrainWaggonsOnlyDuringInitialisation)
{
    Building({100, 100}, {100, 140});
    MWElementMobile mobile;
    // The first argument of the native picks a mobile from this list and the second a building, so
    // {0, 1} below fails on the building alone.
    engine->mobileList.push_back(&mobile);
    engine->tickCounter = 2;
    Call(kSetBuildingAsTrainWaggon, {0, 0});
    EXPECT_EQ(Said(), "Script Error: SetBuildingAsTrainWaggon can only be called during "
                      "initialization");
    EXPECT_EQ(engine->grid.GetConnectionTable()[0]->wagonDoor, 0);
    // Tick 1 still counts as initialisation, tick 2 no longer does.
    engine->tickCounter = 1;
    Call(kSetBuildingAsTrainWaggon, {0, 1});
    EXPECT_EQ(Said(), "Script Error: Illegal building for SetBuildingAsTrainWaggon");
    Call(kSetBuildingAsTrainWaggon, {0, 0});
    EXPECT_EQ(Said(), "");
}

// ---------------------------------------------------------------------------------------------
// Zones, sound sources, input, skip data, patches

TEST_F(ScriptMissionTest, ZonesKnowOnlyTheActorsRegisteredInside)
{
    MWSectorScript zone;
    auto* inside = NewActor<Villain>();
    auto* outsider = NewActor<Villain>();
    RegisterScriptActor(inside);
    RegisterScriptActor(outsider);
    EXPECT_EQ(Call(kIsAnyCharacterInside, {zone.GetHandle()}), 0);
    // Entering is what registers an actor with the zone. The native called next refuses the
    // outsider, so the count stays at 1.
    zone.OnActorEnter(inside);
    EXPECT_EQ(Call(kAddActorToScriptZone, {H(outsider), zone.GetHandle()}), 0);
    EXPECT_EQ(Said(), "Script Error: You tried to add an actor to a script zone who wasn't inside");
    EXPECT_EQ(zone.actorsInside.GetCount(), 1u);
    EXPECT_EQ(Call(kIsAnyCharacterInside, {zone.GetHandle()}), H(inside));
    // A point has a valid handle but is not a sector, so the answer 0 comes with a message, unlike
    // the 0 for an empty zone.
    EXPECT_EQ(Call(kIsAnyCharacterInside, {Point(1, 1).GetHandle()}), 0);
    EXPECT_EQ(Said(), "Script Error: trying to check if any character is inside a location which "
                      "is not a sector.");
    EXPECT_EQ(Call(kIsCharacterInside, {H(inside), 0}), 0);
}

TEST_F(ScriptMissionTest, SoundSourcesNeverHandOutADestroyedOne)
{
    engine->sound = sound.get();
    EXPECT_EQ(Call(kGetSoundSource, {0}), 0);
    sound->soundEnabled = 1;
    if (sound->sourceManager == nullptr)
        sound->sourceManager = std::make_unique<MWSoundSourceManager>(sound.get());
    auto* source = new MWSoundSource(7, 0);
    ASSERT_TRUE(sound->sourceManager->Add(source, false));
    const int32_t slot = sound->sourceManager->IndexOf(source);
    const auto handle = static_cast<int64_t>(source->GetHandle());
    // The script index is one less than the manager's slot: a source in slot 3 is fetched with 2.
    EXPECT_EQ(Call(kGetSoundSource, {slot - 1}), handle);
    EXPECT_EQ(Call(kGetSoundSource, {slot + 5}), 0);
    EXPECT_EQ(Said(), "Trying to get a sound source that has already been destroyed !");
    // Fetched again after the failed lookup, so that this source is certainly the last one fetched
    // when the sound goes off.
    EXPECT_EQ(Call(kGetSoundSource, {slot - 1}), handle);
    // With the sound off, the source fetched last.
    sound->soundEnabled = 0;
    // The index 99 is ignored while the sound is off.
    EXPECT_EQ(Call(kGetSoundSource, {99}), handle);
    EXPECT_EQ(Call(kActivateSoundSource, {handle}), 1);
    sound->soundEnabled = 1;
    EXPECT_EQ(Call(kDestroySoundSource, {handle}), 1);
    sound->soundEnabled = 0;
    // The remembered source has been destroyed, so the answer must be 0 and not its old handle.
    EXPECT_EQ(Call(kGetSoundSource, {slot - 1}), 0);
    EXPECT_EQ(Call(kActivateSoundSource, {handle}), 0);
    sound->soundEnabled = 0;
}

TEST_F(ScriptMissionTest, InputSkipDataPatchesAndTheEmergencyBox)
{
    // Constructing the translator is enough for the natives to reach it; it is passed to none of
    // them. Its flag is the inverse of the script's value: enabled 0 is stored as inputDisabled 1.
    MWGameInputTranslator translator;
    EXPECT_EQ(Call(kGetInputEnabled), 1);
    Call(kSetInputEnabled, {0});
    EXPECT_EQ(translator.inputDisabled, 1);
    EXPECT_EQ(Call(kGetInputEnabled), 0);
    Call(kSetInputEnabled, {1});
    EXPECT_EQ(Call(kGetInputEnabled), 1);

    ScriptStringTable::Strings() = {"Level3", "..", "a\\b"};
    Call(kSetSkipData, {0});
    EXPECT_EQ(engine->skipSaveName, "Data\\Levels\\Briefing\\Level3");
    // Strings 1 and 2 exist but are refused as names, one being a parent directory and the other
    // holding a separator; 3 and -1 lie outside the table.
    for (int32_t index : {1, 2, 3, -1}) {
        // The accepted call left a name here, so it is cleared to show that a refused one writes
        // nothing.
        engine->skipSaveName.clear();
        Call(kSetSkipData, {index});
        EXPECT_EQ(Said(), "Skip data cannot be generated. Auf Wiedersehen !") << index;
        EXPECT_EQ(engine->skipSaveName, "") << index;
    }

    EXPECT_EQ(Call(kIsPatchActive, {0}), 0);
    EXPECT_EQ(Call(kIsPatchActive, {-1}), 0);

    MWPointScript& point = Point(10, 10);
    Call(kForceEmergencyBox, {point.GetHandle()});
    EXPECT_EQ(Said(), "ICH GLAUB, ICH TRÄUM : Trying to force emergency box on a sector that is "
                      "not a motion area !");
    // Only the area was lacking: the same point is accepted once it has one, and the flag is set
    // on that area.
    point.area = &open;
    Call(kForceEmergencyBox, {point.GetHandle()});
    EXPECT_EQ(open.emergencyBox, 1);
}

} // namespace

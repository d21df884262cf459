// Who is inside: script zones raise "EnterZone" and "ExitZone" for actors and their companions
// through a recording level script; buildings wake and put to sleep the actors inside and count
// their occupants; both save their lists.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "Common/GameSettings.h"
#include "Elements/MWElementActorHorse.h"
#include "Elements/MWElementActorHuman.h"
#include "Elements/MWElementActorNPC.h"
#include "Elements/MWSprite.h"
#include "LevelWriter/GeometryRecordWriter.h"
#include "LevelWriter/LevelBytes.h"
#include "Posse/MWBrannock.h"
#include "Posse/MWOlmedo.h"
#include "ScriptAPI/CurrentScriptElement.h"
#include "ScriptAPI/VMCoreCustom.h"
#include "ScriptCompiler/VirtualMachineLIB/VCSimpleVirtualMachine.h"
#include "VCLIBNG/File/VCSearchPath.h"
#include "World/MWEngine.h"
#include "World/MWSectorBuilding.h"
#include "World/MWSectorScript.h"
#include "support/Elements/RecordingNPC.h"
#include "support/ScriptTestSupport.h"
#include "support/TestElement.h"
#include "support/World/LevelBytesFile.h"

using namespace scripttest;

namespace {

// One script event as the recording natives saw it.
struct Event {
    char kind; // 'E' enter, 'X' exit
    // The handle the script received as its argument.
    uint32_t actor;
    // The current script element at the moment the native ran, read separately from the argument
    // so that the two can be checked against each other.
    uint32_t current;
    // Lets whole event lists be compared in one check, order included.
    bool operator==(const Event&) const = default;
};
// Global because the natives are plain functions with nowhere else to keep state. SetUp clears it,
// and tests clear it again between phases.
std::vector<Event> gEvents;

// Runs inside the script call, so it sees the current element that the zone set for this event.
int32_t RecordEnter(const NativeArgumentBlock& arguments)
{
    gEvents.push_back({'E', uint32_t(arguments.Cell(0)), CurrentScriptElement::Get()});
    return 0;
}
int32_t RecordExit(const NativeArgumentBlock& arguments)
{
    gEvents.push_back({'X', uint32_t(arguments.Cell(0)), CurrentScriptElement::Get()});
    return 0;
}

// The zone class: each event hands its argument to its recording native.
ProgramBuilder ZoneScript()
{
    ProgramBuilder p;
    ClassBuilder& zone = p.Class("Zone", 4);
    // Fetches the event's argument, passes it on and calls native 0. That number must match the
    // slot where SetUp binds RecordEnter.
    zone.Function("EnterZone", 4)
        .Op(Q_GETPARAM, Vol(0), 0, 0)
        .Op(Q_NATIVEPARAM, Vol(0))
        .Op(Q_NATIVECALL, 0)
        .Op(Q_RETURN);
    // The same steps with native 1, the slot of RecordExit.
    zone.Function("ExitZone", 4)
        .Op(Q_GETPARAM, Vol(0), 0, 0)
        .Op(Q_NATIVEPARAM, Vol(0))
        .Op(Q_NATIVECALL, 1)
        .Op(Q_RETURN);
    return p;
}

// Writes through save, then reads the bytes back.
template <typename Save>
std::vector<uint8_t> Saved(Save save)
{
    // The process id keeps test runs in parallel from sharing a file.
    const std::string name = "occupancy_" + std::to_string(::getpid()) + ".bin";
    VCFile out;
    EXPECT_EQ(out.Open(name, VCFile::ModeWrite), VCFileNoError);
    EXPECT_TRUE(save(out));
    // Closed before reading back, so that everything written has reached the file.
    out.Close();
    std::vector<uint8_t> bytes = LevelBytes::ReadFile(name);
    std::remove(name.c_str());
    return bytes;
}

// Runs a real script machine on a level script written by SetUp, with a world that has neither
// drawing nor sound. Search paths, the native binder, the script options and the machine are
// shared by the whole process, so TearDown has to put each of them back.
class OccupancyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClearSearchPaths();
        AddSearchPath("");
        // Set before the machine is initialized. The slot numbers are the ones the script's native
        // calls use.
        VMCoreCustom::SetNativeBinder([](ScriptNative* table, int32_t) {
            table[0] = &RecordEnter;
            table[1] = &RecordExit;
        });
        // The script must be on disk before Initialize, which is given its name without the
        // extension.
        ASSERT_TRUE(SCBWriter::SaveFile("zone_level.scb", ZoneScript().Write()));
        ASSERT_TRUE(VCSimpleVirtualMachine::Initialize("zone_level"));
        GameSettings::Current().scriptOptions = 1;
        engine = std::make_unique<MWEngine>(nullptr, nullptr);
        gEvents.clear();
        CurrentScriptElement::Set(0);
    }
    void TearDown() override
    {
        // Zones bound to a script go first, while the world and the script machine still exist.
        zones.clear();
        engine.reset();
        GameSettings::Current().scriptOptions = 0;
        VCSimpleVirtualMachine::Shutdown();
        VMCoreCustom::SetNativeBinder(nullptr);
        ClearSearchPaths();
        std::remove("zone_level.scb");
    }

    // A new element of the world's (deleted with it).
    template <typename T>
    T* Add()
    {
        T* element = new T();
        engine->elementList.push_back(element);
        return element;
    }
    MWElementActorHuman* AddHuman(uint32_t kind)
    {
        auto* human = Add<MWElementActorHuman>();
        human->kind = kind;
        return human;
    }
    // A non-player human as the world makes it.
    MWElementActorNPC* AddNPC(uint32_t kind)
    {
        // The recording class stands in for the NPC, so tests can use it as an ordinary one.
        auto* npc = Add<RecordingNPC<>>();
        npc->kind = kind;
        return npc;
    }
    // Makes a zone owned by the fixture. A scripted zone is bound to the class "Zone" and raises
    // events; a plain one only keeps its list of actors.
    MWSectorScript* MakeZone(bool scripted)
    {
        auto* zone = new MWSectorScript();
        zones.emplace_back(zone);
        if (scripted) {
            zone->hasScript = 1;
            EXPECT_TRUE(zone->Bind("Zone"));
        } else {
            // Without this bit the plain zone's kind is 0x08, which a test checks.
            zone->kindBits &= ~MWSector::kKindEdgeLines;
        }
        zone->IZoneScript::script = zone;
        return zone;
    }
    // The same handle twice: while an element's event runs, that element must also be the current
    // script element.
    static Event Enter(const MWElement* e) { return {'E', e->GetHandle(), e->GetHandle()}; }
    static Event Exit(const MWElement* e) { return {'X', e->GetHandle(), e->GetHandle()}; }

    std::unique_ptr<MWEngine> engine;
    std::vector<std::unique_ptr<MWSectorScript>> zones;
};

TEST_F(OccupancyTest, ZoneEventsFollowTheActorAndItsCompanions)
{
    MWSectorScript* zone = MakeZone(true);
    auto* horse = Add<MWElementActorHorse>();
    MWElementActorHuman* rider = AddHuman(0x07);
    // The rider is never passed to the zone. Its events come from the horse it sits on.
    horse->rider = rider;
    zone->OnActorEnter(horse);
    zone->OnActorLeave(horse);
    // The horse comes before its rider on leaving as well as on entering.
    EXPECT_EQ(gEvents, (std::vector<Event>{Enter(horse), Enter(rider), Exit(horse), Exit(rider)}));
    EXPECT_TRUE(zone->actorsInside.IsEmpty());

    // Olmedo brings his second carried element only in posture 11.
    auto* olmedo = Add<MWOlmedo>();
    MWElementActorHuman* first = AddHuman(0x07);
    MWElementActorHuman* second = AddHuman(0x17);
    olmedo->firstBody = first;
    olmedo->secondBody = second;
    // Posture 11 gives three events, posture 3 only the first two.
    for (uint32_t posture : {11u, 3u}) {
        SCOPED_TRACE(posture);
        gEvents.clear();
        // Emptied so that the second round is again a first entry and not a repeat.
        zone->actorsInside.RemoveAll();
        olmedo->sprite->posture = posture;
        zone->OnActorEnter(olmedo);
        std::vector<Event> expected{Enter(olmedo), Enter(first)};
        if (posture == 11) expected.push_back(Enter(second));
        EXPECT_EQ(gEvents, expected);
    }
    // The previous current element is back after each event.
    EXPECT_EQ(CurrentScriptElement::Get(), 0u);
}

TEST_F(OccupancyTest, RepeatsAreReportedButStillRaiseAndUnscriptedZonesOnlyKeepTheList)
{
    MWElementActorHuman* actor = AddHuman(0x07);
    MWSectorScript* scripted = MakeZone(true);
    scripted->OnActorEnter(actor);
    scripted->OnActorEnter(actor);
    // The second entry raised its event again but did not add the actor twice.
    EXPECT_EQ(scripted->actorsInside.GetCount(), 1u);
    scripted->OnActorLeave(actor);
    scripted->OnActorLeave(actor);
    // The second leave finds nobody on the list and still raises its event, which makes two of
    // each.
    EXPECT_EQ(gEvents, (std::vector<Event>{Enter(actor), Enter(actor), Exit(actor), Exit(actor)}));

    gEvents.clear();
    MWSectorScript* plain = MakeZone(false);
    EXPECT_EQ(plain->kindBits, 0x08u);
    plain->OnActorEnter(actor);
    // Without a script, the list is the only trace of the visit.
    EXPECT_TRUE(plain->FindActor(actor));
    plain->OnActorLeave(actor);
    EXPECT_FALSE(plain->FindActor(actor));
    EXPECT_TRUE(gEvents.empty());
}

TEST_F(OccupancyTest, ContainsActorNeedsLayerAreaAndPolygon)
{
    MWSectorScript* zone = MakeZone(false);
    // A square from 0 to 100. Every case uses y = 50, so x alone decides whether the point is
    // inside.
    for (const VCGeoPoint2D& corner :
         {VCGeoPoint2D(0, 0), VCGeoPoint2D(100, 0), VCGeoPoint2D(100, 100), VCGeoPoint2D(0, 100)})
        zone->AddPoint(corner);
    zone->layer = 1;
    // The zone keeps the area as a number, while a sprite points to a sector. They match when the
    // sector's id is 7.
    zone->motionArea = 7;
    MWSector area;
    area.id = 7;
    MWSector otherArea;
    otherArea.id = 8;
    struct Case {
        float x;
        uint16_t layer;
        MWSector* area;
        bool inside;
    };
    // The first case meets all three conditions and each of the others breaks just one. The last
    // has no area at all, which must answer false.
    for (const Case& c :
         {Case{50, 1, &area, true}, Case{150, 1, &area, false}, Case{50, 0, &area, false},
          Case{50, 1, &otherArea, false}, Case{50, 1, nullptr, false}}) {
        MWElementActorHuman* actor = AddHuman(0x07);
        PlaceAtWorldPoint(*actor, c.x, 50);
        actor->sprite->layer = c.layer;
        actor->sprite->motionArea = c.area;
        EXPECT_EQ(zone->ContainsActor(actor), c.inside) << c.x << " " << c.layer;
    }
}

// A zone record names a 12-byte class: with level scripts loaded the zone binds and greets it,
// without them the name is stepped over and the zone keeps no script.
TEST_F(OccupancyTest, ZoneRecordReadsItsClassNameOnlyWithScripts)
{
    LevelBytes record;
    GeometryRecordWriter::ScriptZone(record, {{0, 0}, {64, 0}, {64, 64}}, 1, 3, "ZoneTwelve12");
    // A two-byte count and three corners of four bytes each make 14 bytes.
    const uint32_t polygon = 2 + 3 * 4;
    // 14 + 5 + 2 + 12 gives 33 bytes, the last 12 being the characters of the class name.
    ASSERT_EQ(record.Size(), polygon + 5 + 2 + 12);
    // The run with scripts has to come first, because the second one shuts the machine down.
    for (bool scripts : {true, false}) {
        SCOPED_TRACE(scripts);
        if (!scripts) VCSimpleVirtualMachine::Shutdown();
        MWSectorScript zone;
        LevelBytesFile in(record.Data());
        // The same length must be consumed either way, or whatever follows the zone in a level
        // would be read from the wrong place.
        EXPECT_EQ(zone.Load(in.file), record.Size());
        EXPECT_EQ(zone.hasScript, scripts ? 1 : 0);
        EXPECT_EQ(zone.layer, 1);
        EXPECT_EQ(zone.motionArea, 3);
    }
}

// Both lists survive a save; an actor that no longer exists is dropped, and the zone's machine
// state is written only while level scripts run.
TEST_F(OccupancyTest, SavedListsRoundTripAndDropVanishedActors)
{
    for (uint8_t scripts : {1, 0}) {
        SCOPED_TRACE(int(scripts));
        // Only the option changes between the rounds. The script machine keeps running in both.
        GameSettings::Current().scriptOptions = scripts;
        MWElementActorHuman* kept = AddHuman(0x07);
        MWElementActorHuman* vanishing = AddHuman(0x17);
        MWSectorScript* zone = MakeZone(true);
        MWSectorBuilding building;
        for (MWElement* actor :
             {static_cast<MWElement*>(kept), static_cast<MWElement*>(vanishing)}) {
            // Put straight on the lists, without the entry methods, so no events are raised and
            // nobody is woken.
            zone->actorsInside.AddTail(actor);
            building.actorsInside.AddTail(actor);
        }
        building.thrownItem = kept;
        const std::vector<uint8_t> zoneBytes = Saved([&](VCFile& f) { return zone->Serialize(f); });
        const std::vector<uint8_t> buildingBytes =
            Saved([&](VCFile& f) { return building.Serialize(f); });
        // Count, two ids and the marker, the machine's state between them with scripts on.
        if (scripts == 0) {
            // 12 bytes: a two-byte count, two ids of four bytes and the two-byte marker.
            EXPECT_EQ(zoneBytes.size(), 2u + 8u + 2u);
        } else {
            EXPECT_GT(zoneBytes.size(), 2u + 8u + 2u);
        }
        // 16 bytes: the same parts plus four for the thrown item's id.
        EXPECT_EQ(buildingBytes.size(), 2u + 8u + 4u + 2u);

        // Taken out of the element list before it is deleted, so that its id no longer resolves
        // and the world doesn't delete it again.
        std::erase(engine->elementList, vanishing);
        delete vanishing;
        // Cleared so that whatever is found afterwards can only have come from the saved bytes.
        zone->actorsInside.RemoveAll();
        building.actorsInside.RemoveAll();
        building.thrownItem = nullptr;
        LevelBytesFile zoneIn(zoneBytes);
        LevelBytesFile buildingIn(buildingBytes);
        ASSERT_TRUE(zone->Serialize(zoneIn.file));
        ASSERT_TRUE(building.Serialize(buildingIn.file));
        // The id of the vanished actor must still be read, even though it is dropped, or the
        // marker after it would be missed.
        EXPECT_EQ(zoneIn.file.Tell(), zoneBytes.size());
        EXPECT_EQ(buildingIn.file.Tell(), buildingBytes.size());
        for (auto* list : {&zone->actorsInside, &building.actorsInside}) {
            ASSERT_EQ(list->GetCount(), 1u);
            EXPECT_EQ(*list->GetAt(0), kept);
        }
        // The thrown item is found again through its saved id.
        EXPECT_EQ(building.thrownItem, kept);
    }
}

TEST_F(OccupancyTest, ShiftedZoneAndBuildingRecordsAnswerFalse)
{
    // With scripts off the zone's record is just a count of 0 and the marker, with no machine
    // state between them.
    GameSettings::Current().scriptOptions = 0;
    MWSectorScript* zone = MakeZone(true);
    MWSectorBuilding building;
    std::vector<uint8_t> zoneBytes = Saved([&](VCFile& f) { return zone->Serialize(f); });
    std::vector<uint8_t> buildingBytes = Saved([&](VCFile& f) { return building.Serialize(f); });
    // The closing marker is the record's last two bytes.
    zoneBytes.back() ^= 0x01;
    // Flipping one bit is certain to change the marker, whatever its value.
    buildingBytes.back() ^= 0x01;
    LevelBytesFile zoneIn(zoneBytes);
    LevelBytesFile buildingIn(buildingBytes);
    EXPECT_FALSE(zone->Serialize(zoneIn.file));
    EXPECT_FALSE(building.Serialize(buildingIn.file));
}

TEST_F(OccupancyTest, BrannockLeavingKeepsTheInsideAwakeOnlyWhileOlmedoIsIn)
{
    struct Case {
        const char* name;
        bool olmedoPresent;
        bool olmedoInside;
        // Whether the guest is still active once Brannock has left.
        uint8_t activeAfter;
    };
    for (const Case& c :
         {Case{"Olmedo inside", true, true, 1}, Case{"Olmedo outside", true, false, 0},
          Case{"no Olmedo", false, false, 0}}) {
        SCOPED_TRACE(c.name);
        MWSectorBuilding building;
        auto* brannock = Add<MWBrannock>();
        engine->brannock = brannock;
        // Cleared because the previous case may have set it, and the last case needs it to be
        // null.
        engine->olmedo = nullptr;
        if (c.olmedoPresent) {
            engine->olmedo = Add<MWOlmedo>();
            // Only this makes the difference between the first two cases: Olmedo exists in both,
            // but is on the building's list in one.
            if (c.olmedoInside) building.AddActor(engine->olmedo);
        }
        MWElementActorHuman* guest = AddHuman(0x07);
        // Added to the list directly, so the guest's active byte changes only through Brannock's
        // coming and going.
        building.actorsInside.AddTail(guest);
        building.AddActor(brannock);
        // The actor remembers the building for as long as he is in it.
        EXPECT_EQ(brannock->enteredSector, &building);
        building.RemoveActor(brannock);
        EXPECT_EQ(brannock->enteredSector, nullptr);
        // IndexOf answers a negative number for an element that is not on the list.
        EXPECT_FALSE(building.actorsInside.IndexOf(brannock, true) >= 0);
        EXPECT_EQ(guest->active, c.activeAfter);
    }
}

TEST_F(OccupancyTest, BrannockOrOlmedoComingInWakesTheHumansThatMayAct)
{
    MWSectorBuilding building;
    struct Case {
        const char* name;
        uint32_t kind;
        uint8_t stunned;
        uint32_t posture;
        uint8_t state;
        uint8_t mayEnterDead;
        bool stuck;
        // The active byte expected after Olmedo has come in.
        uint8_t woken;
    };
    // Being stunned is enough to be woken, unless the posture is 14 or the state is 6. Posture 14
    // doesn't prevent it for an NPC that was allowed in dead, and a stuck projectile wakes an NPC
    // by itself. The plain human, with none of these, stays asleep.
    const Case cases[] = {
        {"stunned", 0x07, 1, 0, 0, 0, false, 1},
        {"stunned but dying", 0x07, 1, 14, 0, 0, false, 0},
        {"stunned in state 6", 0x17, 1, 0, 6, 0, false, 0},
        {"taken in dead", 0x17, 0, 14, 0, 1, false, 1},
        {"stuck projectile", 0x07, 0, 0, 0, 0, true, 1},
        {"player character with a stuck projectile", 0x30F, 0, 0, 0, 0, true, 0},
        {"plain", 0x07, 0, 0, 0, 0, false, 0},
    };
    std::vector<MWElementActorHuman*> humans;
    for (const Case& c : cases) {
        // The permission to enter dead and the attached projectile are members of the NPC class,
        // so the kind decides which class is created and whether the casts below are valid.
        const bool npc = MWElementKind::IsNPC(c.kind);
        MWElementActorHuman* human = npc ? AddNPC(c.kind) : AddHuman(c.kind);
        // Everyone starts asleep, so a 1 afterwards was set by the building.
        human->active = 0;
        human->stunned = c.stunned;
        human->sprite->posture = c.posture;
        human->actorState = c.state;
        if (npc) {
            static_cast<MWElementActorNPC*>(human)->mayEnterBuildingDead = c.mayEnterDead;
            // The human stands in for the projectile, since the case only needs the pointer to be
            // set.
            static_cast<MWElementActorNPC*>(human)->attachedProjectile = c.stuck ? human : nullptr;
        }
        // Bypasses AddActor, so nobody is woken before Olmedo arrives.
        building.actorsInside.AddTail(human);
        humans.push_back(human);
    }
    MWElement* thrown = Add<TestElement>();
    building.thrownItem = thrown;
    auto* olmedo = Add<MWOlmedo>();
    building.AddActor(olmedo);
    for (size_t i = 0; i < humans.size(); ++i)
        EXPECT_EQ(humans[i]->active, cases[i].woken) << cases[i].name;
    EXPECT_EQ(building.thrownItem, thrown); // only Brannock takes it back
    auto* brannock = Add<MWBrannock>();
    building.AddActor(brannock);
    // The thrown item turns into Brannock's dagger and the building lets go of it.
    EXPECT_EQ(brannock->holdsDagger, 1);
    EXPECT_EQ(building.thrownItem, nullptr);
}

TEST_F(OccupancyTest, CountOccupantsPutsHostilesBeforeCivilians)
{
    struct Case {
        const char* name;
        // Posture 14 marks a dead occupant, who is not counted.
        std::vector<std::pair<uint32_t, uint32_t>> inside; // kind, posture
        // 0 means hostiles are inside, 1 means only civilians, and 2 means neither.
        int result;
        // Counts only the group named by the result: with one hostile and one civilian it is 1,
        // not 2.
        uint16_t count;
    };
    const Case cases[] = {
        {"two civilians and a dead hostile", {{0x07, 0}, {0x07, 3}, {0x17, 14}}, 1, 2},
        {"a hostile and a civilian", {{0x17, 0}, {0x07, 0}}, 0, 1},
        {"player characters and a dead civilian", {{0x10F, 0}, {0x07, 14}}, 2, 0},
        {"empty: the count stays", {}, 2, 99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MWSectorBuilding building;
        for (const auto& [kind, posture] : c.inside) {
            MWElementActorHuman* human = AddHuman(kind);
            human->sprite->posture = posture;
            building.actorsInside.AddTail(human);
        }
        // A value no case would count up to, so it shows whether the method wrote anything. Only
        // the empty building leaves it alone; player characters and a dead civilian give 0.
        uint16_t count = 99;
        EXPECT_EQ(building.CountOccupants(count), c.result);
        EXPECT_EQ(count, c.count);
    }
}

} // namespace

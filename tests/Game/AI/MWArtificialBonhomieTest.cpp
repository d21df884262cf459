// The civilian behaviour's routine, on civilians in a one-area world built in code: its level
// record and save record (layout, round trip, hostile records), a prisoner's release, its level
// start and periodic update, the walk along its patrol path with scripted waypoints and
// command bytes, the way back to the routine, and the choice of chat partners at the post.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "AI/MWAIEvent.h"
#include "AI/MWArtificialBonhomie.h"
#include "AI/MWHikingGuide.h"
#include "AI/MWWaypoint.h"
#include "Common/GameSettings.h"
#include "Elements/MWElementActorNPCVillain.h"
#include "Platform/ShellRandom.h"
#include "ScriptCompiler/VirtualMachineLIB/VCSimpleVirtualMachine.h"
#include "support/AI/CivilianTestSupport.h"
#include "support/AI/GoToLevelSupport.h"
#include "support/Elements/ActorTestSupport.h"
#include "support/Elements/RecordingNPC.h"
#include "support/ReportCollector.h"
#include "support/ScriptTestSupport.h"

using namespace actortest;

namespace {

using AI = MWArtificialIntelligence;
using Civilian = CivilianBehaviourNPC;
using ByteList = std::vector<uint8_t>;

// Closes the partner's part of a save record and, a second time, the whole record. Loading checks
// it at both places.
constexpr uint16_t kMarker = 0x7777;
// Stands in a save record for a null partner. IndexOf also returns it for an element that is not
// in the list, so a comparison against a real partner's index cannot pass by accident.
constexpr uint16_t kNoIndex = 54321;
// The x factor of the 16-way directions on the ground.
constexpr float kGroundFactor = 0.5735764f;

// Little-endian bytes.
class Bytes {
public:
    // Returning the builder lets calls be chained. The chain yields a reference to the temporary,
    // so `.data` has to be copied out in the same expression, as the callers do.
    Bytes& U8(uint8_t v)
    {
        data.push_back(v);
        return *this;
    }
    // Low byte first: 0x1234 becomes 0x34, 0x12.
    Bytes& U16(uint16_t v)
    {
        return U8(static_cast<uint8_t>(v & 0xFF)).U8(static_cast<uint8_t>(v >> 8));
    }
    ByteList data;
};

// Waypoint command bytes of one entry (condition) whose table holds the weighted lists.
ByteList CommandBytes(
    const std::vector<std::pair<uint8_t, std::vector<std::pair<uint8_t, ByteList>>>>& entries)
{
    // Three blocks follow each other: the entries, one choice table per entry, then the command
    // lists. Offsets count from the first byte of the data. One entry with two Wait lists puts its
    // table at 2 + 3 = 5 and its lists at 5 + 2 + 6 = 13 and 13 + 2 + 3 = 18, 23 bytes in all.
    Bytes b;
    b.U16(static_cast<uint16_t>(entries.size()));
    // A word for the number of entries, then three bytes per entry: the condition and the offset
    // of its table.
    size_t table = 2 + 3 * entries.size();
    size_t list = table;
    // The lists begin after the last table, so the sizes of all tables must be added up before the
    // first list offset can be written.
    for (const auto& entry : entries) list += 2 + 3 * entry.second.size();
    for (const auto& entry : entries) {
        b.U8(entry.first).U16(static_cast<uint16_t>(table));
        // Must grow by exactly what the next loop writes for this entry, a count word and three
        // bytes per choice, or the following entry would point into the wrong table.
        table += 2 + 3 * entry.second.size();
    }
    for (const auto& entry : entries) {
        b.U16(static_cast<uint16_t>(entry.second.size()));
        for (const auto& choice : entry.second) {
            b.U8(choice.first).U16(static_cast<uint16_t>(list));
            // The two extra bytes are the length word in front of each list. The last loop writes
            // the lists in this same order, which is what makes the offsets right.
            list += 2 + choice.second.size();
        }
    }
    for (const auto& entry : entries)
        for (const auto& choice : entry.second) {
            b.U16(static_cast<uint16_t>(choice.second.size()));
            b.data.insert(b.data.end(), choice.second.begin(), choice.second.end());
        }
    return b.data;
}

// A list of one waypoint command: wait that many ticks.
ByteList Wait(uint16_t ticks) { return Bytes().U8(7).U16(ticks).data; }

// Foretells the roll from 1 to 100 that the next draw will give. Seeding again afterwards puts the
// generator back, so the code under test draws the same number, provided nothing else draws in
// between.
int32_t NextRoll(uint32_t seed)
{
    ShellSeedRandom(seed);
    const int32_t roll = ShellRand() % 100 + 1;
    ShellSeedRandom(seed);
    return roll;
}

// Gives each test a fresh level with one area, and helpers that put a civilian directly into the
// situation to be tested. Walks are not simulated: a test places the civilian where it should have
// arrived and sends the movement event itself.
class CivilianTest : public ActorFixture {
protected:
    void SetUp() override
    {
        ActorFixture::SetUp();
        // A static counter outlives a single test, so a value left behind by an earlier one would
        // carry over.
        AI::gNestingDepth = 0;
        level = std::make_unique<GoToLevel>();
        engine->levelSize = VCGeoVector2D(960, 640);
        yard = level->Area("yard");
        level->Finish();
        // Wait deadlines in the tests are counted from this tick: a wait of 40 ends at 50, a wait
        // of 50 at 60.
        engine->tickCounter = 10;
    }
    void TearDown() override
    {
        // The base fixture is torn down while the guide and the level still exist. They are
        // released only after it.
        ActorFixture::TearDown();
        guide.reset();
        level.reset();
    }

    // A civilian of the routine standing at (x, y) in the yard, facing direction 0, whose
    // sprite has the animations every civilian needs to react.
    Civilian* NewCivilian(float x = 100, float y = 100)
    {
        // The sprite must be placed before SetPostHere, because the post is taken from where the
        // civilian stands at that moment.
        auto* npc = NewActor<Civilian>();
        Place(*npc, x, y);
        npc->hasWeaponAnimations = 1;
        npc->SetPostHere();
        return npc;
    }
    void Place(MWElementActorNPC& npc, float x, float y)
    {
        // The area is assigned last, so that whatever Update does to the sprite, the civilian ends
        // up in the yard.
        npc.sprite->SetPosition(VCGeoPoint2D(x, y));
        npc.sprite->Update();
        npc.sprite->motionArea = yard;
    }
    // Way 0 through the points, in the yard.
    std::vector<MWWaypoint*> MakeWay(const std::vector<VCGeoPoint2D>& points)
    {
        // Each call replaces the guide of the call before, so waypoints handed out earlier should
        // not be used afterwards. The returned list is in way order: element 1 is the waypoint
        // that the walker knows as index 1.
        guide = std::make_unique<MWHikingGuide>();
        auto way = std::make_unique<MWHikingGuide::Way>();
        std::vector<MWWaypoint*> waypoints;
        for (const VCGeoPoint2D& point : points) {
            auto* waypoint = new MWWaypoint;
            waypoint->x = static_cast<int16_t>(point.x);
            waypoint->y = static_cast<int16_t>(point.y);
            waypoint->sector = yard;
            way->push_back(waypoint);
            waypoints.push_back(waypoint);
        }
        guide->ways.push_back(std::move(way));
        return waypoints;
    }
    static void GiveCommands(MWWaypoint& waypoint, const ByteList& bytes)
    {
        // The length and the buffer belong together: the reader has only dataLength to tell where
        // the bytes end. The waypoint owns its copy, so the caller's list may go away.
        waypoint.dataLength = static_cast<uint16_t>(bytes.size());
        waypoint.commands = std::make_unique<uint8_t[]>(bytes.size());
        std::memcpy(waypoint.commands.get(), bytes.data(), bytes.size());
    }
    // A civilian walking way 0 towards waypoint `at`.
    Civilian* Walker(uint8_t at, float x, float y)
    {
        // MakeWay has to come first, since the walker is set on way 0. The state is set last, when
        // the path and the waypoint index are already in place.
        Civilian* npc = NewCivilian(x, y);
        npc->hasPatrolPath = 1;
        npc->patrolWalker.SetWay(0);
        npc->patrolWalker.SetWaypointIndex(at);
        npc->SetState(AI::kStateRoutine, AI::kBehaviourToWaypoint);
        return npc;
    }
    // The event is handled within the call, so a test can check its effects on the next line.
    static void Event(Civilian& npc, int32_t code) { npc.HandleEvent(MWAIEvent::Bare(code)); }

    std::unique_ptr<GoToLevel> level;
    // Obtained from the level and not released here. It is of use only as long as the level
    // exists.
    MWSectorMotionArea* yard = nullptr;
    std::unique_ptr<MWHikingGuide> guide;
};

// ---------------------------------------------------------------------------------------------
// Records.

TEST_F(CivilianTest, TheLevelRecordGivesVoiceSetAttitudeAndAlcohol)
{
    // The choice is not the attitude itself: 0, 1, 2 and 3 give 0, 1, 3 and 4. The top bit does
    // not count, so 0x82 acts like 2, and other values such as 4 or 0xFF give 2, the attitude a
    // civilian has without a record.
    struct Case {
        uint8_t choice;
        int32_t attitude;
    } cases[] = {{0, 0}, {1, 1}, {2, 3}, {3, 4}, {0x82, 3}, {0x80, 0}, {4, 2}, {5, 2}, {0xFF, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int{c.choice});
        Civilian* npc = NewCivilian();
        // Six bytes: the voice set, a reserved word, the attitude choice and the blood alcohol.
        // The two words differ in every byte, so swapped bytes or fields would show.
        const ByteList record = Bytes().U16(0x1234).U16(0xBEEF).U8(c.choice).U8(40).data;
        uint32_t read = 0;
        ASSERT_TRUE(Load(record, [&](VCFile& file) {
            read = npc->LoadBehaviourFromLevel(file);
            return true;
        }));
        EXPECT_EQ(read, 6u);
        EXPECT_EQ(npc->attitude, c.attitude);
        EXPECT_EQ(npc->GetVoiceSet(), 0x1234);
        EXPECT_EQ(npc->reservedLevelWord, 0xBEEF);
        EXPECT_EQ(npc->bloodAlcohol, 40);
    }
    // A record cut anywhere reads nothing into the civilian.
    const ByteList record = Bytes().U16(0x1234).U16(0xBEEF).U8(1).U8(40).data;
    // Even with five of the six bytes present, the fields that could be read must not reach the
    // civilian: it keeps its defaults and the call returns 0.
    for (size_t cut = 1; cut < record.size(); ++cut) {
        SCOPED_TRACE(cut);
        Civilian* npc = NewCivilian();
        // A start value other than 0 proves that the 0 expected below was returned by the loader
        // and was not simply left over.
        uint32_t read = 99;
        Load(ByteList(record.begin(), record.begin() + static_cast<long>(cut)), [&](VCFile& file) {
            read = npc->LoadBehaviourFromLevel(file);
            return true;
        });
        EXPECT_EQ(read, 0u);
        EXPECT_EQ(npc->attitude, 2);
        EXPECT_EQ(npc->GetVoiceSet(), 0);
        EXPECT_EQ(npc->bloodAlcohol, 0);
    }
}

// Saving and loading go through the same SerializeDerived, and the file decides the direction. The
// layout is therefore tested once as bytes and once by reading those bytes back.
class CivilianSaveTest : public CivilianTest {
protected:
    ByteList SaveOf(Civilian& npc)
    {
        return Save([&](VCFile& file) { return npc.SerializeDerived(file); });
    }
    bool LoadInto(Civilian& npc, const ByteList& bytes)
    {
        return Load(bytes, [&](VCFile& file) { return npc.SerializeDerived(file); });
    }
    // Partners are saved as positions in the element list, so the expected bytes have to be looked
    // up in the same list.
    static uint16_t IndexOf(MWEngine& world, const MWElement* element)
    {
        for (size_t i = 0; i < world.elementList.size(); ++i)
            if (world.elementList[i] == element) return static_cast<uint16_t>(i);
        return kNoIndex;
    }
};

TEST_F(CivilianSaveTest, TheRecordHoldsSociableFlagPartnerAndFreeFlagAndComesBack)
{
    Civilian* talker = NewCivilian();
    Civilian* partner = NewCivilian(150, 100);
    // Both flags are set against the 1 that a new civilian has, so the copy can only show 0 if it
    // really read them.
    talker->sociableFlag = 0;
    talker->chatPartner = partner;
    talker->freeFlag = 0;
    const ByteList bytes = SaveOf(*talker);
    EXPECT_EQ(bytes,
              Bytes().U8(0).U16(IndexOf(*engine, partner)).U16(kMarker).U8(0).U16(kMarker).data);

    Civilian* copy = NewCivilian();
    ASSERT_TRUE(LoadInto(*copy, bytes));
    EXPECT_EQ(copy->sociableFlag, 0);
    EXPECT_EQ(copy->chatPartner, partner);
    EXPECT_EQ(copy->freeFlag, 0);

    // No partner is the index that names nothing.
    Civilian* alone = NewCivilian();
    const ByteList none = SaveOf(*alone);
    EXPECT_EQ(none, Bytes().U8(1).U16(kNoIndex).U16(kMarker).U8(1).U16(kMarker).data);
    // Filled in beforehand so that loading must actively clear the partner. The flags too are
    // still 0 from the first load and have to change back to 1.
    copy->chatPartner = partner;
    ASSERT_TRUE(LoadInto(*copy, none));
    EXPECT_EQ(copy->chatPartner, nullptr);
    EXPECT_EQ(copy->sociableFlag, 1);
    EXPECT_EQ(copy->freeFlag, 1);
}

TEST_F(CivilianSaveTest, AForeignPartnerAWrongMarkerAndEveryCutFailTheRecord)
{
    Civilian* talker = NewCivilian();
    Civilian* partner = NewCivilian(150, 100);
    auto* stranger = NewActor<>();
    talker->chatPartner = partner;
    const ByteList good = SaveOf(*talker);
    // Bytes 1 and 2 hold the partner's index, right after the sociable flag.
    const auto withIndex = [&](uint16_t index) {
        ByteList bytes = good;
        bytes[1] = static_cast<uint8_t>(index & 0xFF);
        bytes[2] = static_cast<uint8_t>(index >> 8);
        return bytes;
    };
    // Offset 3 is the low byte of the marker after the partner, and offset 6 the low byte of the
    // closing one. The value 0x76 in place of 0x77 is enough to break either.
    const auto patched = [&](size_t at, uint8_t value) {
        ByteList bytes = good;
        bytes[at] = value;
        return bytes;
    };
    // The first three cases fail while the partner is read and leave none. The last fails only at
    // the closing marker, when the partner has already been taken, so a failed load can still
    // leave the civilian changed.
    struct Case {
        const char* name;
        ByteList bytes;
        const char* report;
        MWElementActorNPC* partner; // what the record leaves
    } cases[] = {
        {"an element that is no NPC", withIndex(IndexOf(*engine, stranger)), "Serialization failed",
         nullptr},
        {"an index past the element list", withIndex(500), "Serialization failed", nullptr},
        {"the partner's marker shifted", patched(3, 0x76), "Serialization failed", nullptr},
        {"the closing marker shifted", patched(6, 0x76), "File has shifted", partner},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReportCollector reports;
        Civilian* copy = NewCivilian();
        EXPECT_FALSE(LoadInto(*copy, c.bytes));
        EXPECT_GE(reports.Count(c.report), 1) << reports.Texts();
        EXPECT_EQ(copy->chatPartner, c.partner);
    }
    // The whole record has eight bytes. The partner's share is complete after 1 + 2 + 2 = 5, so
    // cuts of 5, 6 and 7 bytes fail the load but still leave the partner set.
    for (size_t cut = 1; cut < good.size(); ++cut) {
        SCOPED_TRACE(cut);
        ReportCollector reports;
        Civilian* copy = NewCivilian();
        EXPECT_FALSE(
            LoadInto(*copy, ByteList(good.begin(), good.begin() + static_cast<long>(cut))));
        EXPECT_FALSE(reports.Reports().empty());
        // The partner is taken only once its record is whole.
        EXPECT_EQ(copy->chatPartner, cut >= 5 ? partner : nullptr);
    }
}

// ---------------------------------------------------------------------------------------------
// State changes, level start and the periodic update.

TEST_F(CivilianTest, APrisonerSetFreeTellsItsGuardOnlyWhileItGuards)
{
    // The guard hears of it only when the prisoner leaves state 9 for a different one while the
    // guard itself is in state 5. Going from 9 to 9 is no release, and a civilian coming from
    // state 2 was not a prisoner.
    struct Case {
        int32_t from, to, guardState;
        size_t told;
    } cases[] = {{9, 2, 5, 1}, {9, 8, 5, 1}, {9, 2, 4, 0}, {9, 9, 5, 0}, {2, 8, 5, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to << ", guard " << c.guardState);
        // This guard records the events sent to it, so they can be counted and examined below.
        auto* guard = NewActor<UnfilteredNPC<MWElementActorNPCVillain>>();
        guard->state = c.guardState;
        Civilian* prisoner = NewCivilian();
        prisoner->linkedActor = guard;
        // Written directly, because reaching the starting state through SetState could set off the
        // very reaction that is being tested.
        prisoner->state = c.from;
        prisoner->SetState(c.to, 2);
        EXPECT_EQ(prisoner->state, c.to);
        EXPECT_EQ(prisoner->behaviourCode, 2);
        // Has to stop the test on a mismatch, since the first received event is read right after
        // it.
        ASSERT_EQ(guard->receivedEvents.size(), c.told);
        if (c.told != 0) {
            EXPECT_EQ(guard->receivedEvents[0].code, MWAIEvent::kPrisonerReleased);
            EXPECT_EQ(guard->receivedEvents[0].sourceKind, MWAIEvent::kSourceNone);
        }
    }
}

TEST_F(CivilianTest, LevelStartMakesOnlyInitialAction2SociableAndTakesThePostHere)
{
    for (int32_t action : {0, 1, 2, 3, 7}) {
        SCOPED_TRACE(action);
        Civilian* npc = NewCivilian(200, 150);
        // Direction, health, alert words, awareness and vision mode all get unusual values here,
        // so that each check below proves that the level start took over or reset the value.
        npc->sprite->direction = 5;
        npc->initialAction = action;
        npc->health = 20;
        npc->alertWords[2] = 9;
        npc->awareness[1] = 2;
        npc->visionMode = 6;
        engine->tickCounter = 77;
        npc->StartLevelForNPC();
        EXPECT_EQ(npc->sociableFlag, action == 2 ? 1 : 0);
        EXPECT_EQ(npc->hasPatrolPath, 0);
        EXPECT_EQ(npc->postLocation.x, 200);
        EXPECT_EQ(npc->postLocation.y, 150);
        EXPECT_EQ(npc->postFacing.GetDirection16(1.0f), 5);
        EXPECT_EQ(npc->lastBodyDirection, 5);
        EXPECT_EQ(npc->health, 100);
        EXPECT_EQ(npc->alertWords[2], 0);
        EXPECT_EQ(npc->awareness[1], 0);
        EXPECT_EQ(npc->interestStamp, 77);
        // The routine's vision mode is the one the initial action left.
        EXPECT_EQ(npc->routineVisionMode, npc->visionMode);
    }
    // Starting normally without a way: at the post, waiting for the first chance to chat.
    Civilian* standing = NewCivilian(200, 300);
    // No way is assigned, so the routine falls back to the post, where the running reaction timer
    // brings the first look for company.
    standing->initialAction = 2;
    standing->StartLevelForNPC();
    EXPECT_EQ(standing->behaviourCode, 128);
    EXPECT_EQ(standing->reactionTimerOn, 1);
    EXPECT_EQ(standing->sociableFlag, 1);
    // A way of at least one waypoint is the patrol path, walked from the start.
    MakeWay({{300, 100}});
    Civilian* walker = NewCivilian();
    // Only the way is assigned. Setting hasPatrolPath and heading for the first waypoint is left
    // to the level start.
    walker->patrolWalker.SetWay(0);
    walker->StartLevelForNPC();
    EXPECT_EQ(walker->hasPatrolPath, 1);
    EXPECT_EQ(walker->behaviourCode, AI::kBehaviourToWaypoint);
    EXPECT_EQ(walker->goToTarget.x, 300);
}

TEST_F(CivilianTest, ThePeriodicUpdateKeepsTheDistractionOnlyDuringItsActions)
{
    // Bit 0 of the flags survives during actions 105, 207 and 208 and is cleared during 0 and 3,
    // in whichever phase the update comes. The counted marker depends on the phase instead: only
    // the two cases with phase 0 set it.
    struct Case {
        int32_t action;
        uint8_t phase;
        uint8_t bit;
        uint16_t marker;
    } cases[] = {{0, 0, 0, 1}, {105, 0, 1, 1}, {207, 16, 1, 0}, {208, 64, 1, 0}, {3, 32, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.action << " at " << int{c.phase});
        Civilian* npc = NewCivilian();
        npc->actionCode = c.action;
        // Bit 1 is set as well, to show that clearing the distraction leaves its neighbour alone.
        npc->distractionFlags = 3;
        npc->countedMarker = 0;
        npc->PeriodicUpdate(c.phase);
        EXPECT_EQ(npc->distractionFlags & 1, c.bit);
        EXPECT_EQ(npc->distractionFlags & 2, 2);
        EXPECT_EQ(npc->countedMarker, c.marker);
        EXPECT_EQ(npc->state, AI::kStateRoutine);
    }
    // A stunned civilian becomes passive; a dead one is left alone.
    Civilian* stunned = NewCivilian();
    stunned->stunned = 1;
    stunned->PeriodicUpdate(16);
    EXPECT_EQ(stunned->state, 0);
    EXPECT_EQ(stunned->behaviourCode, AI::kBehaviourPassive);
    Civilian* dead = NewCivilian();
    // Stunned and dead at once, and in phase 0: either the stun or the phase would leave a trace
    // if the check for death did not come first.
    dead->stunned = 1;
    dead->sprite->posture = MWPositionInterface::kPostureDead;
    dead->distractionFlags = 1;
    dead->PeriodicUpdate(0);
    EXPECT_EQ(dead->state, AI::kStateRoutine);
    EXPECT_EQ(dead->distractionFlags, 1);
    EXPECT_EQ(dead->countedMarker, 0);
}

// ---------------------------------------------------------------------------------------------
// The patrol path.

class ScriptedCivilianTest : public CivilianTest {
protected:
    void SetUp() override
    {
        CivilianTest::SetUp();
        using namespace scripttest;
        // "ReachPoint" counts its calls at 4.
        ProgramBuilder p;
        // The function loads 1 and adds it to the object variable at offset 4, so every waypoint
        // bound to the class counts its own calls.
        p.Class("Gate", 8)
            .Function("ReachPoint", 4)
            .Op(Q_LOADI, Vol(0), 0, 1)
            .Op(Q_ADDI, Obj(4), Obj(4), Vol(0))
            .Op(Q_RETURN);
        ASSERT_TRUE(SCBWriter::SaveFile("gate.scb", p.Write()));
        ASSERT_TRUE(VCSimpleVirtualMachine::Initialize("gate"));
        // The settings are shared by all tests, so the options are kept here and put back in
        // TearDown.
        m_scriptOptions = GameSettings::Current().scriptOptions;
    }
    void TearDown() override
    {
        GameSettings::Current().scriptOptions = m_scriptOptions;
        // Releases the guide with its bound waypoints before the virtual machine they are bound to
        // is shut down.
        CivilianTest::TearDown();
        VCSimpleVirtualMachine::Shutdown();
    }
    static int32_t Calls(VMCore& machine)
    {
        int32_t value = 0;
        // Copies the bytes instead of casting the pointer, so neither alignment nor type rules
        // matter.
        std::memcpy(&value, machine.ObjectVariables().At(4), 4);
        return value;
    }
    uint8_t m_scriptOptions = 0;
};

TEST_F(ScriptedCivilianTest, ArrivingAtAScriptedWaypointRaisesReachPointOnlyWithEventsOn)
{
    for (uint8_t options : {uint8_t{1}, uint8_t{0}}) {
        SCOPED_TRACE(int{options});
        GameSettings::Current().scriptOptions = options;
        // A new way for each pass also means a new gate whose counter starts at 0, which is why
        // the expected number of calls can simply be the option, 1 or 0.
        std::vector<MWWaypoint*> way = MakeWay({{100, 100}, {300, 100}, {500, 100}});
        MWWaypoint& gate = *way[1];
        gate.hasScript = 1;
        gate.dataLength = 4;
        ASSERT_TRUE(gate.Bind("Gate"));
        // The waypoint is its own script object: the same object is bound to the class and named
        // as the script to call.
        gate.script = &gate;
        Civilian* npc = Walker(1, 300, 100);
        Event(*npc, MWAIEvent::kMovementDone);
        EXPECT_EQ(Calls(gate), options);
        EXPECT_EQ(npc->behaviourCode, AI::kBehaviourToWaypoint);
        if (options != 0) {
            // The queue is worked off and the walk starts over from the way's first waypoint.
            EXPECT_EQ(npc->patrolWalker.current, 0);
            EXPECT_EQ(npc->goToTarget.x, 100);
        } else {
            // Without script events the civilian stays at the waypoint.
            EXPECT_EQ(npc->patrolWalker.current, 1);
            EXPECT_EQ(npc->goToTarget.x, 0);
        }
    }
}

TEST_F(CivilianTest, CommandBytesRunTheDrawnListOrSendTheCivilianOnWhenNoneIsDrawn)
{
    // Weights of 30 and 70 cover every roll from 1 to 100, so one list is always drawn. With 30
    // and 30 a roll of 61 or more draws none, and the civilian must walk on.
    struct Case {
        uint8_t first, second;
    } cases[] = {{30, 70}, {30, 30}};
    for (const Case& c : cases) {
        for (uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u, 11u, 12u}) {
            SCOPED_TRACE(testing::Message()
                         << int{c.first} << "/" << int{c.second} << " seed " << seed);
            std::vector<MWWaypoint*> way = MakeWay({{100, 100}, {300, 100}, {500, 100}});
            GiveCommands(*way[1], CommandBytes({{0, {{c.first, Wait(40)}, {c.second, Wait(50)}}}}));
            Civilian* npc = Walker(1, 300, 100);
            // Taken after the civilian is set up and directly before the event, so no other draw
            // can come between the seed and the choice of the list.
            const int32_t roll = NextRoll(seed);
            Event(*npc, MWAIEvent::kMovementDone);
            if (roll <= c.first + c.second) {
                // The list's wait holds the civilian at the waypoint.
                EXPECT_EQ(npc->behaviourCode, AI::kBehaviourAtWaypoint);
                EXPECT_EQ(npc->waypointWaitTimerOn, 1);
                // The weights are added up in order. With 30 and 30, a roll of 30 takes the first
                // list and waits until 10 + 40 = 50, while a roll of 45 takes the second and waits
                // until 10 + 50 = 60.
                EXPECT_EQ(npc->waypointWaitDeadline, roll <= c.first ? 50u : 60u);
                // The wait was the only command in the list and has already been taken out,
                // although the civilian is still waiting.
                EXPECT_EQ(npc->commandsLeft, 0);
                EXPECT_EQ(npc->patrolWalker.current, 1);
            } else {
                // On along the way.
                EXPECT_EQ(npc->behaviourCode, AI::kBehaviourToWaypoint);
                EXPECT_EQ(npc->waypointWaitTimerOn, 0);
                EXPECT_EQ(npc->patrolWalker.current, 2);
                EXPECT_EQ(npc->goToTarget.x, 500);
            }
        }
    }
}

TEST_F(CivilianTest, TheWalkersDirectionPicksTheEntryAndNoEntryOrHostileBytesSendItOn)
{
    // Condition 1 matches a civilian walking forward and condition 2 one walking back. The waits
    // differ, so the deadline tells which entry was used.
    const ByteList byDirection = CommandBytes({{1, {{100, Wait(40)}}}, {2, {{100, Wait(50)}}}});
    const ByteList forwardOnly = CommandBytes({{1, {{100, Wait(40)}}}});
    // With one entry the table starts at byte 5, so bytes 5 and 6 are its number of choices. The
    // case cut short loses the last byte of a list whose length word still says 3. Both must be
    // reported once and then treated like a waypoint without commands.
    ByteList pastTheEnd = forwardOnly;
    pastTheEnd[5] = 0xFF; // 65,535 choices
    pastTheEnd[6] = 0xFF;
    struct Case {
        const char* name;
        ByteList bytes;
        bool forward;
        uint32_t deadline; // 0: no list, on along the way
        int reports;
    } cases[] = {
        {"forward entry", byDirection, true, 50, 0},
        {"backward entry", byDirection, false, 60, 0},
        {"no backward entry", forwardOnly, false, 0, 0},
        {"65,535 choices", pastTheEnd, true, 0, 1},
        {"cut inside the list", ByteList(forwardOnly.begin(), forwardOnly.end() - 1), true, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReportCollector reports;
        std::vector<MWWaypoint*> way = MakeWay({{100, 100}, {300, 100}, {500, 100}});
        GiveCommands(*way[1], c.bytes);
        Civilian* npc = Walker(1, 300, 100);
        npc->patrolWalker.forward = c.forward ? 1 : 0;
        Event(*npc, MWAIEvent::kMovementDone);
        EXPECT_EQ(reports.Count("runs past"), c.reports) << reports.Texts();
        if (c.deadline != 0) {
            EXPECT_EQ(npc->behaviourCode, AI::kBehaviourAtWaypoint);
            EXPECT_EQ(npc->waypointWaitDeadline, c.deadline);
        } else {
            EXPECT_EQ(npc->behaviourCode, AI::kBehaviourToWaypoint);
            EXPECT_EQ(npc->waypointWaitTimerOn, 0);
            // From waypoint 1 the way leads on to 500 when walking forward and to 100 when walking
            // back.
            EXPECT_EQ(npc->goToTarget.x, c.forward ? 500 : 100);
        }
    }
}

TEST_F(CivilianTest, AFailedWalkCountsAsArrivingAtAWaypointWithoutData)
{
    std::vector<MWWaypoint*> way = MakeWay({{100, 100}, {300, 100}, {500, 100}});
    // A weight of 100 would make a normal arrival wait here for certain, so the missing wait below
    // shows that a failed walk does not run the commands.
    GiveCommands(*way[1], CommandBytes({{0, {{100, Wait(40)}}}}));
    Civilian* npc = Walker(1, 280, 100);
    npc->walkFlags = 0x80;
    // Raised so that the return to 0 at the end can be seen.
    npc->SetAlertState(1, false);
    Event(*npc, MWAIEvent::kMovementFailed);
    EXPECT_EQ(npc->waypointWaitTimerOn, 0);
    EXPECT_EQ(npc->patrolWalker.current, 2);
    EXPECT_EQ(npc->goToTarget.x, 500);
    // With the same walkFlags, ResumeRoutine asks for 0xC0. Going on after a failed walk adds bit
    // 0x04.
    EXPECT_EQ(npc->goToFlags, 0xC4);
    EXPECT_EQ(npc->behaviourCode, AI::kBehaviourToWaypoint);
    // Nobody of the posse is known: the civilian calms down on the way.
    EXPECT_EQ(npc->alertState, 0);
}

TEST_F(CivilianTest, AWayOfOneWaypointWithinFiveBecomesThePost)
{
    // The limit of five is inclusive: 305 is still at the waypoint at 300, while 306 is not and is
    // sent to the same waypoint again.
    struct Case {
        float x;
        bool becomesPost;
    } cases[] = {{304, true}, {305, true}, {306, false}, {330, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        MakeWay({{300, 100}});
        Civilian* npc = Walker(0, c.x, 100);
        // Far from both the waypoint and the civilian, so a post that has moved cannot be mistaken
        // for the old one.
        npc->postLocation = MWLocation{40, 40, yard, 0};
        Event(*npc, MWAIEvent::kMovementDone);
        if (c.becomesPost) {
            EXPECT_EQ(npc->hasPatrolPath, 0);
            // The new post is where the civilian stands, not the waypoint itself: 304 rather than
            // 300.
            EXPECT_EQ(npc->postLocation.x, c.x);
            // Already there: the civilian settles at its new post at once.
            EXPECT_EQ(npc->behaviourCode, 128);
            EXPECT_EQ(npc->reactionTimerOn, 1);
        } else {
            EXPECT_EQ(npc->hasPatrolPath, 1);
            EXPECT_EQ(npc->postLocation.x, 40);
            EXPECT_EQ(npc->goToTarget.x, 300);
        }
    }
}

TEST_F(CivilianTest, ResumeRoutineTakesTheNearestWaypointAndPassesItWhenTheWayLeadsBack)
{
    // Here current counts from 1, unlike the walker's index. At 200 the waypoints at 100 and 300
    // are equally near and the lower index wins. It lies behind a civilian walking forward, so the
    // walk goes to 300, the second.
    struct Case {
        float x;
        bool forward;
        uint8_t current;
        float target;
    } cases[] = {
        // Exactly between the first two: the first, which lies behind along the way.
        {200, true, 2, 300},
        // Between the last two walking back: the nearer first of them is ahead.
        {400, false, 2, 300},
        // The same walking on: it lies behind.
        {400, true, 3, 500},
        // Before the first, which is ahead.
        {50, true, 1, 100},
        // Within 10 of a waypoint: on to the next.
        {305, true, 3, 500},
        // Beyond the last: back to it.
        {560, true, 3, 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << (c.forward ? " forward" : " backward"));
        MakeWay({{100, 100}, {300, 100}, {500, 100}});
        // Starts at index 0 in every case, so the expected waypoint has to come from the search
        // and not from where the walk was interrupted.
        Civilian* npc = Walker(0, c.x, 100);
        npc->patrolWalker.forward = c.forward ? 1 : 0;
        npc->walkFlags = 0x80;
        npc->SetAlertState(1, false);
        npc->ResumeRoutine();
        EXPECT_EQ(npc->alertState, 0);
        EXPECT_EQ(npc->patrolWalker.current + 1, c.current);
        EXPECT_EQ(npc->goToTarget.x, c.target);
        EXPECT_EQ(npc->goToFlags, 0xC0);
        EXPECT_EQ(npc->behaviourCode, AI::kBehaviourToWaypoint);
    }

    // Without a patrol path: back to the post, free again.
    Civilian* npc = NewCivilian(400, 400);
    npc->postLocation = MWLocation{200, 300, yard, 0};
    // Taken as if by a chat, to show that going back to the post makes the civilian available
    // again.
    npc->freeFlag = 0;
    npc->ResumeRoutine();
    EXPECT_EQ(npc->behaviourCode, 123);
    EXPECT_EQ(npc->goToTarget.x, 200);
    EXPECT_EQ(npc->freeFlag, 1);
}

// ---------------------------------------------------------------------------------------------
// Chat partners.

class ChatTest : public CivilianTest {
protected:
    // A civilian standing at its post, sociable, facing direction `facing`.
    Civilian* AtPost(float x, float y, uint16_t facing)
    {
        Civilian* npc = NewCivilian(x, y);
        npc->sprite->direction = facing;
        // NewCivilian has already set a post, but facing direction 0. It is taken again so that
        // the post includes the new direction.
        npc->SetPostHere();
        npc->SetState(AI::kStateRoutine, 128);
        return npc;
    }
    // The direction in which `from` sees `to`.
    static uint16_t Towards(const MWElementActorNPC& from, const MWElementActorNPC& to)
    {
        return static_cast<uint16_t>(to.sprite->groundPoint.VectorFrom(from.sprite->groundPoint)
                                         .GetDirection16(kGroundFactor));
    }
    // The first seed with which a sociable civilian looks for company at all.
    static uint32_t SeedThatLooks(uint32_t from = 1)
    {
        // About half of all seeds pass, so the search ends quickly. It leaves the generator one
        // draw further on, so the caller has to seed again with the result before sending the
        // event.
        for (uint32_t seed = from;; ++seed) {
            ShellSeedRandom(seed);
            if (ShellRand() % 100 < 50) return seed;
        }
    }
};

TEST_F(ChatTest, TwoPosts50ApartTheFreeOneWalksOverAndChatsOnArrival)
{
    Civilian* first = AtPost(100, 100, 4);
    Civilian* second = AtPost(150, 100, 0);
    // Only the sprite is turned towards the other civilian. The post keeps the direction it was
    // taken with.
    second->sprite->direction = Towards(*second, *first);

    ShellSeedRandom(SeedThatLooks());
    Event(*first, MWAIEvent::kReactionTimer);
    EXPECT_EQ(first->behaviourCode, 131);
    EXPECT_EQ(first->chatPartner, second);
    EXPECT_EQ(first->freeFlag, 0);
    EXPECT_EQ(first->goToTarget.x, 150);
    // The one chosen is not claimed.
    EXPECT_EQ(second->freeFlag, 1);
    EXPECT_EQ(second->behaviourCode, 128);

    // Arrival is played by hand: the civilian is put down 18 short of its partner, and the event
    // reports the walk as finished.
    Place(*first, 132, 100);
    Event(*first, MWAIEvent::kMovementDone);
    EXPECT_EQ(first->behaviourCode, 132);
    EXPECT_EQ(first->visionMode, 7);
    EXPECT_EQ(first->reactionTimerOn, 1);

    // A partner that has left its post by then is given up.
    Civilian* third = AtPost(100, 300, 4);
    Civilian* fourth = AtPost(150, 300, 0);
    fourth->sprite->direction = Towards(*fourth, *third);
    ShellSeedRandom(SeedThatLooks());
    Event(*third, MWAIEvent::kReactionTimer);
    ASSERT_EQ(third->behaviourCode, 131);
    // This partner no longer waits at its post. Its free flag is cleared as well, so that its
    // release by the disappointed visitor can be seen.
    fourth->SetState(AI::kStateRoutine, AI::kBehaviourToWaypoint);
    fourth->freeFlag = 0;
    Place(*third, 132, 300);
    Event(*third, MWAIEvent::kMovementDone);
    EXPECT_EQ(third->behaviourCode, 123);
    EXPECT_EQ(fourth->freeFlag, 1);
    // Giving up leaves the civilian as its own partner, not null. Code that tests chatPartner for
    // null has to reckon with this.
    EXPECT_EQ(third->chatPartner, third);
    EXPECT_EQ(third->goToTarget.x, 100);
}

TEST_F(ChatTest, ACandidateTurningItsBackIsNeverChosen)
{
    // Direction differences 7, 8 and 9 turn the back; 6 and 10 do not.
    for (uint16_t turn : {6, 7, 8, 9, 10}) {
        SCOPED_TRACE(turn);
        int walks = 0;
        // Whether a civilian looks for company is up to chance, so one seed proves nothing. Sixty
        // fixed seeds give a repeatable answer to whether a walk happens at all.
        for (uint32_t seed = 1; seed <= 60; ++seed) {
            Civilian* first = AtPost(100, 100 + 20.0f * seed, 4);
            Civilian* second = AtPost(150, 100 + 20.0f * seed, 0);
            // Directions run from 0 to 15 and wrap around: 12 + 7 = 19 becomes 3.
            second->sprite->direction =
                static_cast<uint16_t>((Towards(*second, *first) + turn) & 15);
            ShellSeedRandom(seed);
            Event(*first, MWAIEvent::kReactionTimer);
            if (first->behaviourCode == 131) ++walks;
            EXPECT_EQ(first->chatPartner, first->behaviourCode == 131 ? second : nullptr);
            // Without this, the pairs of earlier seeds would remain in the list as possible
            // partners for the next one.
            engine->npcList.clear();
        }
        EXPECT_EQ(walks > 0, turn < 7 || turn > 9) << walks;
    }
}

TEST_F(ChatTest, OnlyAFreeSociableCivilianWalksOver)
{
    // Each flag is cleared by itself once, which shows that both are needed. The candidate stays
    // suitable throughout, so only the civilian doing the choosing makes the difference.
    struct Case {
        uint8_t sociable, free;
        bool walks;
    } cases[] = {{1, 1, true}, {1, 0, false}, {0, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "sociable " << int{c.sociable} << " free " << int{c.free});
        int walks = 0;
        for (uint32_t seed = 1; seed <= 40; ++seed) {
            Civilian* first = AtPost(100, 100, 4);
            Civilian* second = AtPost(150, 100, 0);
            second->sprite->direction = Towards(*second, *first);
            first->sociableFlag = c.sociable;
            first->freeFlag = c.free;
            ShellSeedRandom(seed);
            Event(*first, MWAIEvent::kReactionTimer);
            if (first->behaviourCode == 131) ++walks;
            // Not walking over, the civilian waits for its next chance.
            if (first->behaviourCode != 131) {
                EXPECT_EQ(first->reactionTimerOn, 1);
            }
            engine->npcList.clear();
        }
        EXPECT_EQ(walks > 0, c.walks) << walks;
    }

    // Every choice frees the previous partner first.
    Civilian* talker = AtPost(100, 100, 4);
    Civilian* old = AtPost(400, 400, 0);
    talker->chatPartner = old;
    old->freeFlag = 0;
    // An unsociable civilian picks nobody new, so the old partner's release must come before that
    // decision. No seed is needed, as the outcome does not depend on a draw.
    talker->sociableFlag = 0;
    Event(*talker, MWAIEvent::kReactionTimer);
    EXPECT_EQ(old->freeFlag, 1);
    EXPECT_EQ(talker->chatPartner, nullptr);
}

} // namespace

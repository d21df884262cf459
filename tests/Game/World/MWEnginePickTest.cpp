// The world's pickers under the cursor, the selection queries and the door cursor: who is
// asked, who wins, the dagger's reach, postures of the selection and the door-hover counter.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "AI/MWOrder.h"
#include "Elements/MWElementActorNPC.h"
#include "Elements/MWSprite.h"
#include "Posse/GameInput.h"
#include "Posse/MWBrannock.h"
#include "Posse/MWOlmedo.h"
#include "Posse/MWOpal.h"
#include "Posse/MWParson.h"
#include "World/MWConnection.h"
#include "World/MWEngine.h"
#include "World/MWSectorBuilding.h"
#include "World/MWSectorShadow.h"
#include "support/AI/CivilianTestSupport.h"
#include "support/TestElement.h"
#include "support/World/GridTestSupport.h"

namespace {

// An element that accepts the picks it is told to and records who asked it.
class PickElement : public TestElement {
public:
    // The question is logged before it is answered, so a refusal leaves an entry too. Tests can
    // therefore tell an element that was passed over (empty log) from one that was asked and said
    // no. The point is ignored, so the answer does not depend on the cursor.
    bool CanPerformAction(const VCGeoPoint2D&, MWElementActor* actor, int type) override
    {
        asked.push_back({type, actor});
        return accepts;
    }
    struct Ask {
        int type;
        MWElementActor* actor;
    };
    // In order of asking. Nothing clears it, so a test that reuses one element over several picks
    // has to read the last entry.
    std::vector<Ask> asked;
    bool accepts = true;
};

// An NPC that accepts each pick and keeps just the type of the latest one. A lastType still at -1
// means it was not asked, as the pickers pass positive types here.
class PickNpcElement : public CivilianBehaviourNPC {
public:
    bool CanPerformAction(const VCGeoPoint2D&, MWElementActor*, int type) override
    {
        lastType = type;
        return true;
    }
    int lastType = -1;
};

// A posse member that accepts every pick and records the type and who asked.
class PickMember : public MWOpal {
public:
    bool CanPerformAction(const VCGeoPoint2D&, MWElementActor* actor, int type) override
    {
        lastType = type;
        lastActor = actor;
        return accepts;
    }
    int lastType = -1;
    MWElementActor* lastActor = nullptr;
    // Cleared by a test to make the picker move on to the next member. The type and the asker are
    // recorded even then.
    bool accepts = true;
};

// The two kinds differ in bit 0x10 alone: 0x07 | 0x10 is 0x17.
constexpr uint32_t kPickVillainKind = 0x17;
constexpr uint32_t kPickCivilianKind = 0x07;

// Gives each test an engine of its own plus helpers that put elements straight into its lists.
// Table-driven tests call SetUp again for each case, so pointers kept from the previous case must
// not be used after that call.
class EnginePickTest : public ::testing::Test {
protected:
    void SetUp() override { engine = std::make_unique<MWEngine>(nullptr, nullptr); }

    // Appends at the end of elementList, so of two elements the one added later counts as drawn on
    // top. The order of the Add calls is therefore part of what a test sets up.
    template <typename T>
    T* Add()
    {
        T* element = new T();
        engine->elementList.push_back(element);
        return element;
    }
    // The kind is set after the element has joined the list, so whatever depends on it must read
    // it at the time of the pick.
    PickElement* AddPick(uint32_t kind, bool accepts)
    {
        auto* element = Add<PickElement>();
        element->kind = kind;
        element->accepts = accepts;
        return element;
    }
    // Places the NPC in the world and makes sure it is in npcList, the list a test needs filled
    // before it uses the NPC pickers.
    PickNpcElement* AddNpc(uint32_t kind, float x, float y)
    {
        auto* npc = Add<PickNpcElement>();
        npc->kind = kind;
        PlaceAtWorldPoint(*npc, x, y);
        // Guards against a second entry: the NPC ends up listed once, whether or not it was
        // already there at this point.
        if (std::find(engine->npcList.begin(), engine->npcList.end(), npc) == engine->npcList.end())
            engine->npcList.push_back(npc);
        return npc;
    }
    // Brannock goes in first, so he is the one who asks in the pickers and the one the "first
    // selected" queries answer for. Parson sits at index 1.
    void SelectBrannockAndParson()
    {
        engine->brannock = Add<MWBrannock>();
        engine->parson = Add<MWParson>();
        // Comes after both pointers are set, so that the posse list is rebuilt with the two
        // members in place.
        engine->RebuildPosseList();
        engine->selection.AddTail(engine->brannock);
        engine->selection.AddTail(engine->parson);
    }

    std::unique_ptr<MWEngine> engine;
    // One fixed cursor point serves all picks, since the recording elements ignore it. Where
    // distance matters, the tests move the elements instead.
    const VCGeoPoint2D point{100.0f, 100.0f};
};

// The element drawn last wins; the first selected member asks; an empty selection refuses and
// type 3 also ends the action mode.
TEST_F(EnginePickTest, ElementPickersTakeTheTopmostAndNeedASelection)
{
    using Picker = bool (MWEngine::*)(const VCGeoPoint2D&, MWElement**);
    // A pointer to the picker method lets one body run the same checks on several pickers; type is
    // the action type that the asked element must see.
    struct Case {
        const char* name;
        Picker pick;
        int type;
    };
    const Case cases[] = {
        {"type 3", &MWEngine::PickElementType3, 3},
        {"type 6", &MWEngine::PickElementType6, 6},
        {"type 5", &MWEngine::PickElementType5, 5},
        {"type 12", &MWEngine::PickElementType12, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new engine for each picker, so no selection or element from the previous case is left
        // when the empty selection is tested.
        SetUp();
        PickElement* below = AddPick(kPickCivilianKind, true);
        PickElement* above = AddPick(kPickCivilianKind, true);
        AddPick(kPickCivilianKind, false); // refuses, drawn over both
        // Any value but 0 would do. It has to differ from the reset value, so that type 3 ending
        // the mode shows as 0 while the other pickers leave 7.
        engine->currentActionMode = 7;
        MWElement* picked = nullptr;
        // Two elements here would accept, so this refusal comes from the empty selection and not
        // from the elements.
        EXPECT_FALSE((engine.get()->*c.pick)(point, &picked));
        EXPECT_EQ(picked, nullptr);
        EXPECT_EQ(engine->currentActionMode, c.type == 3 ? 0 : 7);

        SelectBrannockAndParson();
        ASSERT_TRUE((engine.get()->*c.pick)(point, &picked));
        EXPECT_EQ(picked, above);
        // The search stops at the first element that accepts, so the lower one is not even asked.
        EXPECT_TRUE(below->asked.empty());
        // Checked before the pick with a null result pointer below, which asks the same element
        // once more.
        ASSERT_EQ(above->asked.size(), 1u);
        EXPECT_EQ(above->asked[0].type, c.type);
        EXPECT_EQ(above->asked[0].actor, engine->brannock);
        EXPECT_TRUE((engine.get()->*c.pick)(point, nullptr)); // no place for the element
    }
}

// The element itself accepts anything, so a false result comes from the picker's own filter on the
// kind. Selection and cursor point are the same in each case.
TEST_F(EnginePickTest, TypeFiveAsksHorsesHumansAndTargetsOnly)
{
    struct Case {
        uint32_t kind;
        bool asked;
    };
    // Kinds are judged as a whole: 0x103 passes, while 0x102 and plain 0x03 do not, so neither bit
    // 0x100 nor the low bits 0x03 are enough alone.
    const Case cases[] = {{0x103, true}, {0x07, true},   {0x17, true},  {0x08, true},
                          {0x18, true},  {0x102, false}, {0x03, false}, {0x00, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        SetUp();
        SelectBrannockAndParson();
        PickElement* element = AddPick(c.kind, true);
        MWElement* picked = nullptr;
        EXPECT_EQ(engine->PickElementType5(point, &picked), c.asked);
        EXPECT_EQ(picked, c.asked ? element : nullptr);
    }
}

TEST_F(EnginePickTest, VillainPickersAskVillainsOnlyAndOlmedoReachesStrictlyWithin1000)
{
    // The civilian would accept too and lies much closer to the origin, where Olmedo is placed
    // later. He is listed before the villain, which matters for the pickers that ask the later NPC
    // first.
    PickNpcElement* civilian = AddNpc(kPickCivilianKind, 200.0f, 0.0f);
    PickNpcElement* villain = AddNpc(kPickVillainKind, 1000.0f, 0.0f);
    MWElement* picked = nullptr;
    ASSERT_TRUE(engine->PickVillainType14(point, &picked));
    EXPECT_EQ(picked, villain);
    EXPECT_EQ(villain->lastType, 14);
    EXPECT_EQ(civilian->lastType, -1);

    // No Olmedo on the level: nobody is near him.
    EXPECT_FALSE(engine->PickVillainNearOlmedo(point, &picked));
    // Standing at the origin, Olmedo is as far from each NPC as that NPC's x: 200 for the
    // civilian, 1000 for the villain.
    engine->olmedo = Add<MWOlmedo>();
    PlaceAtWorldPoint(*engine->olmedo, 0.0f, 0.0f);
    // The limit itself is out of reach. The civilian at 200 is well within it and would accept, so
    // the refusal also shows that he does not count as a villain.
    EXPECT_FALSE(engine->PickVillainNearOlmedo(point, &picked)); // exactly 1000 away
    // One unit closer, 999 against the limit of 1000, is enough.
    PlaceAtWorldPoint(*villain, 999.0f, 0.0f);
    // Still holds the villain from the type 14 pick, so without the reset the check below could
    // pass on the old value.
    picked = nullptr;
    ASSERT_TRUE(engine->PickVillainNearOlmedo(point, &picked));
    EXPECT_EQ(picked, villain);
    EXPECT_EQ(villain->lastType, 3);

    // Type 11 and the caller's type ask anybody, the later NPC first.
    ASSERT_TRUE(engine->PickNpcType11(point, &picked));
    EXPECT_EQ(picked, villain);
    EXPECT_EQ(villain->lastType, 11);
    ASSERT_TRUE(engine->PickNpc(point, 9, &picked));
    EXPECT_EQ(villain->lastType, 9);
}

// Non-human targets are aimed at their position; the reach is measured with the vertical axis
// stretched, halved at night.
TEST_F(EnginePickTest, DaggerReachByDayAndNightAndWithoutBrannock)
{
    // For this kind the aim point is the sprite's world point, so the cases can set the distance
    // exactly by moving that point.
    PickElement* target = AddPick(0x03, true);
    MWElement* picked = nullptr;
    EXPECT_FALSE(engine->PickDaggerTarget(point, &picked)); // no Brannock
    engine->brannock = Add<MWBrannock>();
    PlaceAtWorldPoint(*engine->brannock, 500.0f, 500.0f);
    MWVector3D start;
    // The reach is measured from this body point and not from Brannock's place on the ground. The
    // offsets in the table are added to it, so they hold wherever the body point lies.
    engine->brannock->GetBodyPoint(start, 0);
    struct Case {
        float dx, dy;
        uint8_t night;
        bool reached;
    };
    // By day the limit falls between 345 and 346. Vertical distance counts 1.33 times: an offset
    // of 345 / 1.33, about 259.4, is stretched back to 345 and reached, while 346 / 1.33, about
    // 260.2, is not. At night half the reach, 172.5, lets 172 through and stops 173.
    const Case cases[] = {
        {345.0f, 0.0f, 0, true},          {346.0f, 0.0f, 0, false}, {0.0f, 345.0f / 1.33f, 0, true},
        {0.0f, 346.0f / 1.33f, 0, false}, {172.0f, 0.0f, 1, true},  {173.0f, 0.0f, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy << " night " << int(c.night));
        // The height is taken from the start point, so it adds nothing to the distance and each
        // case varies a single axis.
        target->sprite->worldPoint = MWVector3D(start.x + c.dx, start.y + c.dy, start.z);
        engine->maskFlag = c.night;
        // The target is shared by all cases, so a result left from a reached case must not be
        // mistaken for one from a refused case.
        picked = nullptr;
        EXPECT_EQ(engine->PickDaggerTarget(point, &picked), c.reached);
        EXPECT_EQ(picked, c.reached ? target : nullptr);
        ASSERT_FALSE(target->asked.empty());
        // The log grows over the cases, hence back(): type 7, asked in Brannock's name although
        // nobody is selected.
        EXPECT_EQ(target->asked.back().type, 7);
        EXPECT_EQ(target->asked.back().actor, engine->brannock);
    }
}

// At night a shadow sector round the aim point gives the full reach back; a wall on the line
// refuses the target at any distance.
TEST_F(EnginePickTest, DaggerShadowAtNightAndBlockedLine)
{
    // Integer division gives a grid of 15 by 10. It needs its size and its layer before sectors
    // and obstacles are registered on layer 0.
    ASSERT_TRUE(engine->grid.SetSize(1000 / 64, 700 / 64));
    ASSERT_TRUE(engine->grid.SetLayerCount(1));
    engine->brannock = Add<MWBrannock>();
    PlaceAtWorldPoint(*engine->brannock, 400.0f, 300.0f);
    MWVector3D start;
    engine->brannock->GetBodyPoint(start, 0);
    PickElement* target = AddPick(0x03, true);
    // East: a shadow whose box holds the aim point but whose outline does not.
    const MWVector3D east(start.x + 250.0f, start.y, start.z);
    // Relative to the aim point the corners are (-20,-20), (20,-20) and (-20,10). The box covers x
    // -20 to 20 and y -20 to 10, so it holds (0,0). The slanted edge passes x = 0 at y = -5, which
    // leaves (0,0) outside the triangle. A test of the box alone would wrongly find a shadow here.
    ASSERT_TRUE(engine->grid.RegisterSector(
        MakeSector<MWSectorShadow>(
            MWSector::kKindShadow,
            {{east.x - 20, east.y - 20}, {east.x + 20, east.y - 20}, {east.x - 20, east.y + 10}}),
        0, true));
    // West: in a shadow.
    const MWVector3D west(start.x - 250.0f, start.y, start.z);
    // A rectangle from -20 to 4 across and -20 to 20 down around the aim point, so (0,0) is inside
    // both the box and the outline.
    ASSERT_TRUE(engine->grid.RegisterSector(
        MakeSector<MWSectorShadow>(MWSector::kKindShadow, {{west.x - 20, west.y - 20},
                                                           {west.x + 4, west.y - 20},
                                                           {west.x + 4, west.y + 20},
                                                           {west.x - 20, west.y + 20}}),
        0, true));
    // South, close: behind a wall.
    const MWVector3D south(start.x, start.y + 150.0f, start.z);
    // The wall covers 30 to either side of the line and lies 60 to 80 along it, so it stands
    // between the start and the aim point at 150.
    ASSERT_TRUE(engine->grid.RegisterSightObstacle(
        ReadObstacle(
            BlockRecord(start.x - 30, start.y + 60, start.x + 30, start.y + 80, start.z + 200)),
        0, true));
    // Placed after the last registration and before the first pick; keep a newly added sector or
    // obstacle above it.
    ASSERT_TRUE(engine->grid.CompactTables());

    struct Case {
        const char* name;
        MWVector3D aim;
        uint8_t night;
        bool reached;
    };
    // East and west are both 250 away: within the day reach of about 345 and beyond the night
    // reach of about 172, so at night the shadow alone decides. South is 150 away, within either
    // reach, so the wall is the one reason left for its refusal.
    const Case cases[] = {
        {"east by day", east, 0, true},
        {"east at night", east, 1, false},
        {"west by day", west, 0, true},
        {"west at night, shadow", west, 1, true},
        {"south behind the wall", south, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        target->sprite->worldPoint = c.aim;
        engine->maskFlag = c.night;
        MWElement* picked = nullptr;
        EXPECT_EQ(engine->PickDaggerTarget(point, &picked), c.reached);
        EXPECT_EQ(picked, c.reached ? target : nullptr);
    }
}

// Any posse member can be picked, selected or not, but the question is put in the name of the
// first selected one.
TEST_F(EnginePickTest, PosseMemberPickAsksFromTheEndForTheFirstSelected)
{
    MWElement* picked = nullptr;
    // Posse and selection are both empty here, which must give a refusal.
    EXPECT_FALSE(engine->PickPosseMember(point, 4, &picked));
    auto* first = Add<PickMember>();
    auto* second = Add<PickMember>();
    engine->posseList.AddTail(first);
    engine->posseList.AddTail(second);
    // The selected member is the first of the posse list, so asker and answerer are different
    // members in the first pick.
    engine->selection.AddTail(first);
    ASSERT_TRUE(engine->PickPosseMember(point, 4, &picked));
    EXPECT_EQ(picked, second);
    EXPECT_EQ(second->lastType, 4);
    EXPECT_EQ(second->lastActor, first);
    // The second member accepted, so the walk from the end stopped before it came to the first.
    EXPECT_EQ(first->lastType, -1);
    // With the last member refusing, the walk goes on to the first, who is then asked in his own
    // name.
    second->accepts = false;
    ASSERT_TRUE(engine->PickPosseMember(point, 8, &picked));
    EXPECT_EQ(picked, first);
    first->accepts = false;
    picked = nullptr;
    EXPECT_FALSE(engine->PickPosseMember(point, 8, &picked));
    EXPECT_EQ(picked, nullptr);
}

TEST_F(EnginePickTest, SelectionPostureMixAndStanding)
{
    // The postures are listed in selection order, so the first entry is the one that the standing
    // query looks at.
    struct Case {
        std::vector<int32_t> postures;
        bool mixed;
        bool firstStanding;
    };
    // Mixed does not mean unequal: 10 and 2 differ yet give false, while 0 next to 2, 5 or 10
    // gives true. What counts is standing beside not standing. The first member decides the other
    // query alone, so {0, 2} is standing and {5, 0} is not, and posture 3 passes as standing.
    const Case cases[] = {
        {{}, false, false},    {{0}, false, true},       {{5}, false, false},
        {{0, 0}, false, true}, {{10, 2}, false, false},  {{0, 2}, true, true},
        {{5, 0}, true, false}, {{0, 0, 10}, true, true}, {{3, 4}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.postures.size() << " mixed " << c.mixed);
        SetUp();
        for (int32_t posture : c.postures) {
            auto* member = Add<MWOpal>();
            member->sprite->posture = posture;
            engine->selection.AddTail(member);
        }
        EXPECT_EQ(engine->IsSelectionPostureMixed(), c.mixed);
        EXPECT_EQ(engine->IsFirstSelectedStanding(), c.firstStanding);
    }
}

TEST_F(EnginePickTest, FirstSelectedQueriesAndSeek)
{
    // With nothing selected both queries answer false and do not look for a first member.
    EXPECT_FALSE(engine->IsFirstSelected(MWEngine::kBitBrannock));
    EXPECT_FALSE(engine->IsFirstSelectedInAction6Or10());
    SelectBrannockAndParson();
    EXPECT_TRUE(engine->IsFirstSelected(MWEngine::kBitBrannock));
    EXPECT_FALSE(engine->IsFirstSelected(MWEngine::kBitParson));
    EXPECT_FALSE(engine->IsFirstSelected(MWEngine::kBitOpal)); // no such member

    // The search also moves the list's cursor: it stays on the member found, here index 1, and is
    // invalid after a search that fails. Callers can go on from the cursor only after a true
    // result.
    EXPECT_TRUE(engine->SeekSelected(engine->parson));
    EXPECT_FALSE(engine->selection.CursorInvalid());
    EXPECT_EQ(engine->selection.CursorIndex(), 1);
    // On the level but not selected, so the search runs off the end of the selection.
    auto* opal = Add<MWOpal>();
    EXPECT_FALSE(engine->SeekSelected(opal));
    EXPECT_TRUE(engine->selection.CursorInvalid());

    // The current order's kind counts before the member's own code.
    struct Case {
        int32_t ownCode;
        int32_t orderKind; // -1: no order
        bool inAction;
    };
    // An order hides the member's own code in both directions: own code 6 with order kind 3 gives
    // false, own code 3 with order kind 10 gives true. Without an order the own code decides.
    const Case cases[] = {{6, -1, true}, {10, -1, true}, {7, -1, false},
                          {0, 6, true},  {6, 3, false},  {3, 10, true}};
    MWOrder order;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ownCode << "/" << c.orderKind);
        engine->brannock->actionCode = c.ownCode;
        order.kind = c.orderKind;
        engine->brannock->currentOrder = c.orderKind >= 0 ? &order : nullptr;
        EXPECT_EQ(engine->IsFirstSelectedInAction6Or10(), c.inAction);
    }
    // The order is local to this test while the engine lives on until the fixture is destroyed, so
    // Brannock must not keep the pointer.
    engine->brannock->currentOrder = nullptr;
}

TEST_F(EnginePickTest, SelectionBlockedByPostureOrArea)
{
    SelectBrannockAndParson();
    EXPECT_FALSE(engine->IsSelectionBlocked());
    // Parson is second in the selection, so one blocked member anywhere is enough. Each posture is
    // undone before the next, which shows that the block ends with its cause.
    for (int32_t posture : {9, 4}) {
        engine->parson->SetPosture(posture);
        EXPECT_TRUE(engine->IsSelectionBlocked()) << posture;
        engine->parson->SetPosture(MWPositionInterface::kPostureStanding);
        EXPECT_FALSE(engine->IsSelectionBlocked()) << posture;
    }
    MWSector area;
    // Of the two kinds of area tried here, bit 0x2000 blocks and bit 0x1000 does not. Both members
    // stand, so the area is the sole cause.
    area.kindBits = 0x2000;
    engine->brannock->sprite->motionArea = &area;
    EXPECT_TRUE(engine->IsSelectionBlocked());
    area.kindBits = 0x1000;
    EXPECT_FALSE(engine->IsSelectionBlocked());
    // The sector is a local of this test and ends before the engine does, so the sprite must let
    // go of it.
    engine->brannock->sprite->motionArea = nullptr;
}

TEST_F(EnginePickTest, WatchedOrBeaconElements)
{
    EXPECT_FALSE(engine->HasWatchedOrBeaconElements());
    auto* npc = AddNpc(kPickCivilianKind, 0.0f, 0.0f);
    // Each cause is tried alone: the view cone element is taken away again before the beacon list
    // gets its entry.
    engine->viewConeElement = npc;
    EXPECT_TRUE(engine->HasWatchedOrBeaconElements());
    engine->viewConeElement = nullptr;
    engine->beacon.humans.push_back(npc);
    EXPECT_TRUE(engine->HasWatchedOrBeaconElements());
    engine->beacon.humans.clear();
}

// ---------------------------------------------------------------------------------------------
// Door cursor.

class DoorCursorTest : public EnginePickTest {
protected:
    // Outside is side A and the building side B, so going in is A to B and coming out is B to A.
    // The middle point (300, 300) is where the tests measure a member's nearness from.
    void SetUp() override
    {
        EnginePickTest::SetUp();
        connection.sideA = &outside;
        connection.sideB = &building;
        connection.middlePoint = VCGeoPoint2D(300.0f, 300.0f);
    }
    // The building belongs to the fixture and survives a second SetUp, so its list has to be
    // emptied or it would keep pointing at occupants of the previous engine.
    void TearDown() override { building.actorsInside.RemoveAll(); }
    // A selected member at a place, in a sector.
    MWElementActorPC* Member(uint16_t bit, float x, float y, MWSector* area)
    {
        MWElementActorPC* member = nullptr;
        // The bit must be one of these three. For any other the pointer stays null and is used
        // just below.
        if (bit == MWEngine::kBitParson) member = engine->parson = Add<MWParson>();
        if (bit == MWEngine::kBitOpal) member = engine->opal = Add<MWOpal>();
        if (bit == MWEngine::kBitBrannock) member = engine->brannock = Add<MWBrannock>();
        PlaceAtWorldPoint(*member, x, y);
        member->sprite->motionArea = area;
        engine->selection.AddTail(member);
        // The member is appended to the selection directly, so the mask of shown members has to be
        // brought in step by hand.
        engine->shownSelectionMask = uint16_t(engine->shownSelectionMask | bit);
        return member;
    }
    // Occupants count through the building's list; their place in the world is simply the origin.
    // They are added on top of those already there.
    void Occupant(uint32_t kind)
    {
        auto* npc = AddNpc(kind, 0.0f, 0.0f);
        building.actorsInside.AddTail(npc);
    }

    GameInput record;
    // SetUp sets only its sides and middle point, so lock, permissions and kind carry over between
    // the cases of one test, and each case must set those it depends on.
    MWConnection connection;
    MWSectorMotionArea outside;
    MWSectorBuilding building;
};

TEST_F(DoorCursorTest, NoConnectionResetsTheCounterAndProgress)
{
    // Both start away from 0, so the reset is visible.
    engine->doorHoverCounter = 30;
    engine->cursorProgress = 60.0f;
    EXPECT_EQ(engine->GetDoorCursor(record, nullptr), MWEngine::kCursorDoor);
    EXPECT_EQ(engine->doorHoverCounter, 0);
    EXPECT_EQ(engine->cursorProgress, 0.0f);
}

TEST_F(DoorCursorTest, RestrictedPassagesFollowTheSidePermissions)
{
    struct Case {
        const char* name;
        bool insideMember;
        uint16_t aToB, bToA;
        uint16_t cursor;
    };
    // The permission masks use the connection's own numbering, derived from the member's kind, so
    // the bit is not taken from the engine's kBitOpal.
    const uint16_t opalBit = MWConnection::PlayerBit(MWOpal().kind);
    // The sector the member stands in chooses the mask: from inside, B to A is asked, from
    // outside, A to B. In each pair the bit is moved to the other mask, so reading the wrong side
    // would swap the two cursors.
    const Case cases[] = {
        {"inside, may leave", true, 0, opalBit, MWEngine::kCursorRestrictedMayPass},
        {"inside, may only enter", true, opalBit, 0, MWEngine::kCursorRestricted},
        {"outside, may enter", false, opalBit, 0, MWEngine::kCursorRestrictedMayPass},
        {"outside, may only leave", false, 0, opalBit, MWEngine::kCursorRestricted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Has to come before SetUp, as in the test framework's own order: the occupants go first,
        // then the engine is replaced.
        TearDown();
        SetUp();
        Member(MWEngine::kBitOpal, 0.0f, 0.0f, c.insideMember ? &building : &outside);
        connection.authorisationOn = 1;
        connection.lockedForPlayers = 1;
        connection.authorisationAToB = c.aToB;
        connection.authorisationBToA = c.bToA;
        EXPECT_EQ(engine->GetDoorCursor(record, &connection), c.cursor);
        // Unlocked, the permissions are not asked: a plain door.
        connection.lockedForPlayers = 0;
        EXPECT_EQ(engine->GetDoorCursor(record, &connection), MWEngine::kCursorDoor);
        // Locked with nobody selected: nobody may pass.
        connection.lockedForPlayers = 1;
        // Opal stays on the level with her permission intact; merely not being selected is enough
        // to lose the passage.
        engine->selection.RemoveAll();
        EXPECT_EQ(engine->GetDoorCursor(record, &connection), MWEngine::kCursorRestricted);
    }
}

TEST_F(DoorCursorTest, GatesAndParsonsLocks)
{
    connection.kind = MWConnection::kKindGate;
    // An open gate shows the "may pass" cursor even with nobody selected, where an open default
    // connection shows the plain door.
    EXPECT_EQ(engine->GetDoorCursor(record, &connection), MWEngine::kCursorRestrictedMayPass);
    connection.lockedForPlayers = 1;
    EXPECT_EQ(engine->GetDoorCursor(record, &connection), MWEngine::kCursorRestricted);
    // Parson's presence in the selection replaces the restricted cursor of a locked gate. Which of
    // his two cursors appears then depends on lockPickable alone.
    Member(MWEngine::kBitParson, 0.0f, 0.0f, &outside);
    EXPECT_EQ(engine->GetDoorCursor(record, &connection), MWEngine::kCursorParsonCannot);
    connection.lockPickable = 1;
    EXPECT_EQ(engine->GetDoorCursor(record, &connection), MWEngine::kCursorParsonPicks);
    // The lock-picking cursor is not tied to gates; a locked building or default connection shows
    // it as well.
    for (uint32_t kind : {MWConnection::kKindBuilding, MWConnection::kKindDefault}) {
        connection.kind = kind;
        EXPECT_EQ(engine->GetDoorCursor(record, &connection), MWEngine::kCursorParsonPicks);
    }
    // lockPickable is still set and Parson still selected, but without a lock neither matters.
    connection.lockedForPlayers = 0;
    connection.kind = MWConnection::kKindDefault;
    EXPECT_EQ(engine->GetDoorCursor(record, &connection), MWEngine::kCursorDoor);
}

TEST_F(DoorCursorTest, AMemberInsideShowsTheOccupancyAtOnce)
{
    connection.kind = MWConnection::kKindBuilding;
    // Far from the door at (300, 300), so nearness cannot explain the result: standing in the
    // building's sector is enough, and no hovering is needed. She is not in the building's own
    // list, so the building still counts as empty.
    Member(MWEngine::kBitOpal, 900.0f, 900.0f, &building);
    EXPECT_EQ(engine->GetDoorCursor(record, &connection), MWEngine::kCursorDoorEmpty);
    Occupant(kPickCivilianKind);
    EXPECT_EQ(engine->GetDoorCursor(record, &connection), MWEngine::kCursorDoorCivilians);
    // One villain outweighs the civilian already inside, and the lock switches to the locked form
    // of the same cursor.
    Occupant(kPickVillainKind);
    connection.lockedForPlayers = 1;
    EXPECT_EQ(engine->GetDoorCursor(record, &connection), MWEngine::kCursorLockedVillains);
    // The immediate display adds no tooltip, unlike the one earned by hovering.
    EXPECT_TRUE(engine->titBits.icons.empty());
}

// Still passes near the door fill the progress to 100 at 50; from 70 on the occupancy shows
// and the tooltip with the count is added once.
TEST_F(DoorCursorTest, HoverCounterFillsTheProgressThenShowsTheOccupancy)
{
    connection.kind = MWConnection::kKindBuilding;
    // The larger of the two axis distances counts: 20 across and 30 down make 30. The place used
    // at the end of this test, 41 across, is already too far.
    Member(MWEngine::kBitOpal, 320.0f, 330.0f, &outside); // 30 away at most
    Occupant(kPickVillainKind);
    Occupant(kPickVillainKind);
    Occupant(kPickCivilianKind);
    engine->lastWorldPoint = VCGeoPoint2D(310.0f, 290.0f);
    engine->pickedLayer = 2;
    // With the cursor not yet still the counter stays at 0, however near the member is.
    engine->stillPasses = 0;
    EXPECT_EQ(engine->GetDoorCursor(record, &connection), MWEngine::kCursorDoor);
    EXPECT_EQ(engine->doorHoverCounter, 0);
    // Left at 1 for the whole loop, so the growth comes from the calls themselves, one step per
    // call.
    engine->stillPasses = 1;
    for (uint16_t pass = 1; pass < 70; ++pass) {
        // Cleared before each call to show that the flag is raised anew on each pass.
        record.cursorProgressShown = 0;
        ASSERT_EQ(engine->GetDoorCursor(record, &connection), MWEngine::kCursorDoor) << pass;
        EXPECT_EQ(engine->doorHoverCounter, pass);
        EXPECT_EQ(record.cursorProgressShown, 1);
        // Two points per pass, capped: pass 25 gives 50, pass 50 gives 100, and passes 51 to 69
        // stay at 100.
        EXPECT_EQ(engine->cursorProgress, 2.0f * std::min<uint16_t>(pass, 50)) << pass;
    }
    // The 70th still call. The villains decide the cursor although a civilian is inside too.
    EXPECT_EQ(engine->GetDoorCursor(record, &connection), MWEngine::kCursorDoorVillains);
    ASSERT_EQ(engine->titBits.icons.size(), 1u);
    const auto& tip = engine->titBits.icons[0];
    EXPECT_EQ(tip.kind, 3u);
    // Two of the three occupants are villains, and the civilian is left out of the number.
    EXPECT_EQ(tip.subtype, 2); // the villains
    EXPECT_EQ(tip.layer, 2);
    EXPECT_FLOAT_EQ(tip.point.x, 310.0f);
    // The tip sits 20 above the last world point: 290 - 20.
    EXPECT_FLOAT_EQ(tip.point.y, 270.0f);
    EXPECT_EQ(engine->GetDoorCursor(record, &connection), MWEngine::kCursorDoorVillains);
    EXPECT_EQ(engine->titBits.icons.size(), 1u);

    // The counter stops at its top instead of wrapping to an empty progress.
    engine->doorHoverCounter = UINT16_MAX - 1;
    for (int pass = 0; pass < 3; ++pass)
        EXPECT_EQ(engine->GetDoorCursor(record, &connection), MWEngine::kCursorDoorVillains);
    EXPECT_EQ(engine->doorHoverCounter, UINT16_MAX);

    // The cursor moves: the count restarts.
    engine->stillPasses = 0;
    EXPECT_EQ(engine->GetDoorCursor(record, &connection), MWEngine::kCursorDoor);
    EXPECT_EQ(engine->doorHoverCounter, 0);

    // Nobody near: counter and progress back to 0.
    engine->stillPasses = 5;
    // The cursor is still and the counter is running, so the reset below can come only from the
    // member's distance.
    engine->doorHoverCounter = 20;
    PlaceAtWorldPoint(*engine->opal, 341.0f, 300.0f);
    EXPECT_EQ(engine->GetDoorCursor(record, &connection), MWEngine::kCursorDoor);
    EXPECT_EQ(engine->doorHoverCounter, 0);
    EXPECT_EQ(engine->cursorProgress, 0.0f);
}

TEST_F(DoorCursorTest, CiviliansOnlyGiveTheirCountAndNobodyGivesNoTooltip)
{
    connection.kind = MWConnection::kKindBuildingNoCivilians;
    connection.lockedForPlayers = 1;
    Member(MWEngine::kBitOpal, 300.0f, 300.0f, &outside);
    engine->stillPasses = 1;
    // One short of the threshold, so a single call reaches 70 without repeating the long loop.
    engine->doorHoverCounter = 69;
    EXPECT_EQ(engine->GetDoorCursor(record, &connection), MWEngine::kCursorLockedEmpty);
    EXPECT_TRUE(engine->titBits.icons.empty());
    Occupant(kPickCivilianKind);
    // The previous call moved the counter past 69, so it is set back to cross the threshold a
    // second time, now with somebody inside.
    engine->doorHoverCounter = 69;
    EXPECT_EQ(engine->GetDoorCursor(record, &connection), MWEngine::kCursorLockedCivilians);
    ASSERT_EQ(engine->titBits.icons.size(), 1u);
    // The number of civilians, as there is no villain to count.
    EXPECT_EQ(engine->titBits.icons[0].subtype, 1);
}

} // namespace

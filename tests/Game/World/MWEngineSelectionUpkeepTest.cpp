// The world's selection upkeep and end-of-pass tools: the posse fields of the record, reload,
// box selection and the shooting stance, the examine and watch tools with the beacon, and the
// selected members' range gauge and turning towards the pointer.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "AI/MWSequence.h"
#include "AI/MWSequenceElement.h"
#include "AI/MWStepCommands.h"
#include "Common/GameSettings.h"
#include "Elements/MWElementKind.h"
#include "Elements/MWSprite.h"
#include "Posse/GameInput.h"
#include "Posse/MWBrannock.h"
#include "Posse/MWCheatConsole.h"
#include "Posse/MWFenwu.h"
#include "Posse/MWGameInputTranslator.h"
#include "Posse/MWHollis.h"
#include "Posse/MWOlmedo.h"
#include "Posse/MWOpal.h"
#include "Posse/MWParson.h"
#include "VCLIBNG/Geometry/VCGeoVector2D.h"
#include "World/MWEngine.h"
#include "World/MWSectorMotionArea.h"
#include "World/MWSectorPlane.h"
#include "support/Elements/TestActor.h"
#include "support/TestElement.h"
#include "support/World/GridTestSupport.h"

namespace {

// Short names for the member bits. They pick one member in GetMember, IsSelected and Probe, and
// can be or-ed into a mask for SelectByMask.
constexpr uint16_t kB = MWEngine::kBitBrannock, kP = MWEngine::kBitParson,
                   kH = MWEngine::kBitHollis, kO = MWEngine::kBitOpal;

// A member whose range rating and destination the test decides.
template <typename Base>
class ProbeMember : public Base {
public:
    // Ignores the target, the point and the last flag and answers with the value the test set. The
    // call count lets a test prove that the gauge was not measured at all, which an unchanged
    // rangePercent alone would not show.
    uint16_t GetRangePenalty(MWElement*, const VCGeoPoint2D&, uint32_t mode, bool) override
    {
        ++rangeAsks;
        askedMode = mode;
        return range;
    }
    // Replaces the member's own answer, so a test can make a member count as under way without
    // giving him a real path.
    bool HasDestination() override { return destination; }
    uint16_t range = 0;
    uint32_t rangeAsks = 0;
    uint32_t askedMode = 0;
    bool destination = false;
};

// An element that accepts the pick types it is told to.
class ToolElement : public TestElement {
public:
    // Ignores the point, so an accepting element lies under the pointer wherever the test puts it.
    // Tests can therefore pass any coordinates, such as (10, 10).
    bool CanPerformAction(const VCGeoPoint2D&, MWElementActor* actor, int type) override
    {
        // Latched: once a call has passed an actor the flag stays true, so one check at the end
        // covers the calls before it.
        askedWithActor = askedWithActor || actor != nullptr;
        return type == acceptedType;
    }
    // The tests use 15 for the examine tool and 9 for the watch tool; -1 matches neither, which
    // takes the element out from under the pointer.
    int acceptedType = -1;
    bool askedWithActor = false;
};

// Gives each test a fresh world with six probe members standing apart, plus one input record that
// is handed to the engine pass after pass. Several tests call SetUp again to start a new case,
// which replaces the engine: pointers to members or tools taken before that call must not be used
// after it.
class SelectionUpkeepTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Only one world lives at a time: the old one goes first.
        engine.reset();
        // make_unique builds the new world before the assignment would free the old one. Without
        // the reset above, two worlds would exist at once whenever a test calls SetUp a second
        // time.
        engine = std::make_unique<MWEngine>(nullptr, nullptr);
        // The member fields are typed by the game's classes, but the objects are probes. Probe()
        // relies on that: its unchecked cast is valid because of the classes created here.
        engine->brannock = Add<ProbeMember<MWBrannock>>();
        engine->parson = Add<ProbeMember<MWParson>>();
        engine->hollis = Add<ProbeMember<MWHollis>>();
        engine->opal = Add<ProbeMember<MWOpal>>();
        engine->olmedo = Add<ProbeMember<MWOlmedo>>();
        engine->fenwu = Add<ProbeMember<MWFenwu>>();
        // Each member alone on its own patch of ground, far from the others.
        float x = 1000.0f;
        for (uint16_t bit : MWEngine::kPosseBits) {
            // The places are 500 units apart, starting at x = 1000 and then 1500 for Parson, so a
            // small box around one member cannot catch a neighbour.
            Place(engine->GetMember(bit), VCGeoPoint2D(x, 1000.0f));
            x += 500.0f;
        }
        engine->RebuildPosseList();
        // The settings outlive the engine, so the option is saved here and put back in TearDown. A
        // test that changes it must not call SetUp afterwards, or the changed value would become
        // the saved one.
        savedDebug = GameSettings::Current().debugOptions[3];
    }
    void TearDown() override { GameSettings::Current().debugOptions[3] = savedDebug; }

    // Appends to the end of the element list, which the tool tests treat as the top: what is added
    // first is the bottom-most. The fixture itself does not delete the element.
    template <typename T>
    T* Add()
    {
        T* element = new T();
        engine->elementList.push_back(element);
        return element;
    }
    // Sets the ground point and the picture together, because box selection looks at both. The
    // picture is 30 wide and 70 high and stands on the point: at (1000, 1000) it spans 985 to 1015
    // and 930 to 1000.
    static void Place(MWElementActorPC* member, const VCGeoPoint2D& at)
    {
        member->sprite->groundPoint = at;
        member->sprite->bounds = VCGeoBoundingBox2D(at.x - 15, at.y - 70, at.x + 15, at.y);
    }
    // The cast is not checked, so Base must be the class SetUp created for this bit. The default
    // fits Brannock; for the others the class has to be named, as in Probe<MWHollis>(kH).
    template <typename Base = MWBrannock>
    ProbeMember<Base>* Probe(uint16_t bit)
    {
        return static_cast<ProbeMember<Base>*>(engine->GetMember(bit));
    }
    bool IsSelected(uint16_t bit)
    {
        // A negative index means that the member is not in the selection.
        return engine->selection.IndexOf(engine->GetMember(bit), true) >= 0;
    }
    // The single steps queued since the start: actor, command, count.
    struct Step {
        MWElement* actor;
        int32_t command;
        int32_t count;
        int32_t actionCode;
    };
    // Copies the steps of all sequences the manager holds at the moment. Nothing is taken out, so
    // a second call still shows earlier steps and a count that stays the same means that no step
    // was added.
    std::vector<Step> Steps() const
    {
        std::vector<Step> steps;
        for (const auto& sequence : engine->sequenceManager.sequences)
            for (const auto& step : sequence->elements)
                steps.push_back({step->actor, step->command, step->count, step->actionCode});
        return steps;
    }
    // The default half size of 5 gives a box of 10 by 10: around (1000, 1000) it runs from 995 to
    // 1005 both ways.
    static VCGeoBoundingBox2D BoxAround(const VCGeoPoint2D& at, float half = 5.0f)
    {
        return VCGeoBoundingBox2D(at.x - half, at.y - half, at.x + half, at.y + half);
    }
    ToolElement* AddTool(int acceptedType)
    {
        auto* element = Add<ToolElement>();
        element->acceptedType = acceptedType;
        return element;
    }

    std::unique_ptr<MWEngine> engine;
    // Kept between passes of one test on purpose: the tools write back into it, for instance
    // ending a latch or a mode, and the next pass starts from that.
    GameInput record;
    uint8_t savedDebug = 0;
};

// ---------------------------------------------------------------------------------------------
// Upkeep and reload

TEST_F(SelectionUpkeepTest, PosseFieldsShowHealthGaugeAndControlAndDropMembersOutOfControl)
{
    engine->hollis->health = -20;
    engine->parson->health = 64;
    // The three gauge values cover the three conversions: 1500.7 is above the cap and becomes
    // 1200, 37.9 loses its fraction and becomes 37, and -3 becomes 0.
    engine->opal->gauge = 1500.7f;
    engine->parson->gauge = 37.9f;
    engine->brannock->gauge = -3.0f;
    engine->selection.AddTail(engine->hollis);
    engine->selection.AddTail(engine->opal);
    engine->opal->actorActive = 0;
    // A value that is neither 0 nor 1, so the zeros expected below prove that the slots of members
    // under control are written and not just left alone.
    record.memberOutOfControl.fill(7);

    // Besides filling the record, this call changes the selection: a member found out of control
    // is removed from it.
    engine->FillPosseInput(record);
    // Posse order: Brannock, Parson, Hollis, Opal, Olmedo, Fenwu.
    EXPECT_EQ(record.memberHealth[2], 0) << "negative health shows 0";
    EXPECT_EQ(record.memberHealth[1], 64);
    EXPECT_EQ(record.memberGauge[3], 1200) << "capped";
    EXPECT_EQ(record.memberGauge[1], 37) << "truncated";
    EXPECT_EQ(record.memberGauge[0], 0);
    // Character order: Brannock, Hollis, Parson, Opal, Olmedo, Fenwu.
    const std::array<uint8_t, 6> flags{0, 0, 0, 1, 0, 0};
    // The two orders swap Hollis and Parson, while Opal has index 3 in both. Code that uses an
    // index from one array in the other would mix up slots 1 and 2.
    EXPECT_EQ(record.memberOutOfControl, flags);
    EXPECT_FALSE(IsSelected(kO)) << "out of control leaves the selection";
    // Hollis has negative health but stays selected: the upkeep removes members for lost control,
    // not for lost health.
    EXPECT_TRUE(IsSelected(kH));

    // Back under control: the flag clears; an absent member leaves its slots as they were.
    engine->opal->actorActive = 1;
    // A member can be missing from the world. His slots are then skipped rather than cleared,
    // which the 77 planted in slot 5 shows.
    engine->fenwu = nullptr;
    record.memberHealth[5] = 77;
    engine->FillPosseInput(record);
    EXPECT_EQ(record.memberOutOfControl[3], 0);
    EXPECT_EQ(record.memberHealth[5], 77);
}

TEST_F(SelectionUpkeepTest, ReloadQueuesOneStepForEachMemberThatNeedsIt)
{
    // Brannock's weapon is full, Parson is reloading already, Hollis needs it.
    engine->brannock->magazineSize = 6;
    engine->brannock->roundsLoaded = 6;
    engine->parson->magazineSize = 6;
    engine->parson->roundsLoaded = 2;
    // Action code 137 is the reloading action. Parson has 2 of 6 rounds, so without this code he
    // would be given a step.
    engine->parson->actionCode = 137;
    engine->hollis->magazineSize = 5;
    engine->hollis->roundsLoaded = 0;
    engine->selection.AddTail(engine->brannock);
    EXPECT_FALSE(engine->ReloadSelection()) << "a full weapon needs nothing";
    EXPECT_TRUE(Steps().empty());

    engine->selection.AddTail(engine->parson);
    // The result says whether a selected member lacks rounds, not whether a step was queued.
    // Parson makes it true although he is already busy reloading.
    EXPECT_TRUE(engine->ReloadSelection()) << "counted although it gets no step";
    EXPECT_TRUE(Steps().empty());

    engine->selection.AddTail(engine->hollis);
    EXPECT_TRUE(engine->ReloadSelection());
    const std::vector<Step> steps = Steps();
    // All three are selected now, yet there is one step: Brannock is full at 6 of 6, Parson is
    // reloading, and Hollis with 0 of 5 gets it.
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0].actor, engine->hollis);
    EXPECT_EQ(steps[0].command, MWStepCommand::kReload);
    EXPECT_EQ(steps[0].actionCode, MWActionCode::kFromCommand);
}

// ---------------------------------------------------------------------------------------------
// Box selection

TEST_F(SelectionUpkeepTest, BoxTakesMembersByPositionOrPictureAndSkipsTheUnfit)
{
    // One box over everyone: Brannock by his place, Parson only by his picture's bounds.
    Place(engine->parson, VCGeoPoint2D(1100.0f, 1100.0f));
    // The ground point (1100, 1100) lies outside the box below, but the picture overlaps it from x
    // 1050 to 1060 and y 1010 to 1020. Parson can thus be taken by his picture alone.
    engine->parson->sprite->bounds = VCGeoBoundingBox2D(1050, 1010, 1120, 1100);
    const VCGeoBoundingBox2D box(990, 990, 1060, 1020);
    // A fade in progress with values that differ from the expected ones in all three fields, so
    // the checks below show that taking a member resets them.
    engine->brannock->fading = 1;
    engine->brannock->fadeFalling = 0;
    engine->brannock->fadeSeconds = 0.25f;
    EXPECT_EQ(engine->AddMembersInBox(record, box), 2u);
    EXPECT_TRUE(IsSelected(kB));
    EXPECT_TRUE(IsSelected(kP));
    // The byte is set when the box yields two members; with one member or none it is 0, as the
    // later cases check.
    EXPECT_EQ(engine->boxSelectedGroup, 1);
    EXPECT_EQ(engine->brannock->voiceLineCount, 1u) << "acknowledges";
    EXPECT_EQ(engine->brannock->fading, 0);
    EXPECT_EQ(engine->brannock->fadeFalling, 1);
    EXPECT_EQ(engine->brannock->fadeSeconds, 1.0f);
    // Taken again: still selected once.
    EXPECT_EQ(engine->AddMembersInBox(record, box), 2u);
    // The return value counts the members found in the box, including those already selected,
    // while the selection itself holds no duplicates.
    EXPECT_EQ(engine->selection.GetCount(), 2u);

    // Dead, out of play or out of control (the record's flag): never taken.
    struct Case {
        const char* name;
        void (*spoil)(MWElementActorPC&, GameInput&);
    };
    // The entries are lambdas without captures because spoil is a plain function pointer. Slot 3
    // of the record is Opal's.
    const Case cases[] = {
        {"dead", [](MWElementActorPC& m, GameInput&) { m.health = 0; }},
        {"out of play", [](MWElementActorPC& m, GameInput&) { m.stunned = 1; }},
        {"out of control", [](MWElementActorPC&, GameInput& r) { r.memberOutOfControl[3] = 1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new world for each case, so one spoiled condition does not carry over and the
        // selection starts empty. The spoiling must come after it, on the new Opal.
        SetUp();
        GameInput fresh;
        c.spoil(*engine->opal, fresh);
        EXPECT_EQ(engine->AddMembersInBox(fresh, BoxAround(engine->opal->GetPosition())), 0u);
        EXPECT_TRUE(engine->selection.IsEmpty());
        EXPECT_EQ(engine->boxSelectedGroup, 0);
    }
}

TEST_F(SelectionUpkeepTest, OneMemberTakenAgainRestoresTheModeItLeftWith)
{
    engine->selection.AddTail(engine->opal);
    engine->selection.AddTail(engine->brannock);
    engine->boxSelectedGroup = 1;
    engine->currentActionMode = 16;
    // The right box takes whoever lies in it, whatever the health.
    engine->opal->health = 0;
    // The 0 is not the number of members removed, since Opal does leave the selection here. Her
    // health of 0 does not protect her: the fitness tests apply to adding, not to removing.
    EXPECT_EQ(engine->RemoveMembersInBox(record, BoxAround(engine->opal->GetPosition())), 0u);
    EXPECT_FALSE(IsSelected(kO));
    EXPECT_TRUE(IsSelected(kB));
    // The current mode is stored on the member as she leaves, which is where a later selection of
    // her alone takes it from.
    EXPECT_EQ(engine->opal->rememberedActionMode, 16);
    EXPECT_EQ(engine->boxSelectedGroup, 0);

    engine->opal->health = 100;
    engine->selection.RemoveAll();
    // Cleared so that the 16 expected after the next box can come from Opal's stored mode and
    // nothing else.
    engine->currentActionMode = 0;
    EXPECT_EQ(engine->AddMembersInBox(record, BoxAround(engine->opal->GetPosition())), 1u);
    EXPECT_EQ(engine->currentActionMode, 16);
    EXPECT_EQ(engine->boxSelectedGroup, 0);
    // An empty box leaves the mode and clears the group byte.
    engine->boxSelectedGroup = 1;
    // All members stand around y = 1000, so a box at (50, 50) catches nobody.
    EXPECT_EQ(engine->AddMembersInBox(record, BoxAround(VCGeoPoint2D(50, 50))), 0u);
    EXPECT_EQ(engine->boxSelectedGroup, 0);
    // Still the 16 restored for Opal by the box before: an empty result must not reset the mode.
    EXPECT_EQ(engine->currentActionMode, 16);
}

TEST_F(SelectionUpkeepTest, TwoMembersFollowTheShootingStance)
{
    // Moves Parson to 20 units from Brannock, so that one box from 990 to 1030 holds both and no
    // third member.
    Place(engine->parson, VCGeoPoint2D(1020.0f, 1000.0f));
    const VCGeoBoundingBox2D both(990, 990, 1030, 1010);

    // Mixed: the one in the stance leaves it, mode 0.
    engine->brannock->actorState = 4;
    // State 4 on a member is the shooting stance and mode 1 the matching mode of the selection.
    // Starting from 1 makes the expected 0 a real change.
    engine->currentActionMode = 1;
    EXPECT_EQ(engine->AddMembersInBox(record, both), 2u);
    EXPECT_EQ(engine->currentActionMode, 0);
    std::vector<Step> steps = Steps();
    ASSERT_EQ(steps.size(), 1u);
    // Parson was not in the stance, so he needs no step. Agreement is reached by bringing the one
    // in the stance out, not by putting the other in.
    EXPECT_EQ(steps[0].actor, engine->brannock);
    EXPECT_EQ(steps[0].command, MWStepCommand::kLeaveWeaponStance);
    EXPECT_EQ(steps[0].actionCode, MWActionCode::kFromCommand);

    // Both in the stance: mode 1, no step.
    SetUp();
    // SetUp has put Parson back at his own place, so he has to be moved next to Brannock again.
    Place(engine->parson, VCGeoPoint2D(1020.0f, 1000.0f));
    engine->brannock->actorState = 4;
    engine->parson->actorState = 4;
    EXPECT_EQ(engine->AddMembersInBox(record, both), 2u);
    EXPECT_EQ(engine->currentActionMode, 1);
    EXPECT_TRUE(Steps().empty());

    // Selecting two by mask syncs the same way; an empty selection counts as in the stance.
    SetUp();
    engine->brannock->actorState = 4;
    engine->parson->actorState = 4;
    EXPECT_EQ(engine->SelectByMask(kB | kP), 1);
    EXPECT_EQ(engine->boxSelectedGroup, 1);
    // Parson alone drops the stance. Selecting the same two again has to notice the mix: mode 0,
    // and a step for Brannock, who is still in state 4.
    engine->parson->actorState = 0;
    engine->SelectByMask(kB | kP | MWEngine::kAcknowledgeFlag);
    EXPECT_EQ(engine->currentActionMode, 0);
    EXPECT_EQ(Steps().size(), 1u);
    engine->selection.RemoveAll();
    // Called directly because there is no one to select. With no member outside the stance the
    // condition "all are in it" holds, which gives mode 1.
    engine->SyncShootingMode();
    EXPECT_EQ(engine->currentActionMode, 1);
}

// ---------------------------------------------------------------------------------------------
// Examine and watch tools

TEST_F(SelectionUpkeepTest, ExamineFocusesEveryAcceptingElementUntilARightClick)
{
    // Two elements accept type 15 with one of type 9 between them, which shows that the tool asks
    // for its own type and passes over the rest.
    ToolElement* bottom = AddTool(15);
    AddTool(9);
    ToolElement* top = AddTool(15);
    record.examineMode = 1;
    EXPECT_TRUE(engine->RunWatchAndExamineTools(record, VCGeoPoint2D(10, 10)));
    // Asked from the top down, so the bottom-most one is focused last.
    EXPECT_EQ(engine->trackedElement, bottom);
    // The examine tool asks without an actor: it wants to know what the element is good for, not
    // what a given member can do with it.
    EXPECT_FALSE(top->askedWithActor);

    // Cleared by hand, since the focus of the pass before would otherwise hide whether the click
    // pass sets one.
    engine->trackedElement = nullptr;
    // Bit 0x02 is the right click, bit 0x01 the left one.
    record.mouseEvents = 0x02;
    engine->RunWatchAndExamineTools(record, VCGeoPoint2D(10, 10));
    EXPECT_EQ(record.examineMode, 0);
    EXPECT_EQ(engine->trackedElement, nullptr) << "no focus on a click";
}

// With the inspection debug typed on the command line, the watch tool strikes the person it
// inspects: a marker of kind 4 at its ground point for the debug view and one lethal hit step on
// it. A civilian is spared, and the one struck last is not struck again while the tool stays on
// it; with the debug off nothing is struck.
TEST_F(SelectionUpkeepTest, TheInspectionDebugWatchToolStrikesTheInspectedPersonOnce)
{
    // Added before the civilian and therefore the bottom-most, which is the one the watch tool
    // settles on. The civilian accepts the tool too, so sparing him is really put to the test.
    ToolElement* villain = AddTool(9);
    villain->kind = MWElementKind::kVillain;
    // Gives the villain a ground point of his own, so the marker's position can be told from the
    // pointer's (10, 10).
    PlaceAtWorldPoint(*villain, 300.0f, 200.0f);
    ToolElement* civilian = AddTool(9);
    civilian->kind = MWElementKind::kCivilian;
    GameSettings::Current().debugOptions[3] = 0;
    MWGameInputTranslator translator;
    // The record comes from the real translator with no key pressed, so the test also covers that
    // the latch command alone switches the watch tool on.
    translator.SetCommandState(MWGameInputTranslator::kSetWatchLatched);
    std::array<uint8_t, MWGameInputTranslator::kKeyCount> keys{};
    GameInput watching = translator.TranslateKeys(keys.data());
    ASSERT_EQ(watching.watchMode, 1);
    struct Hit {
        MWElement* actor;
        MWElement* target;
        int32_t command;
        uint16_t a, b;
    };
    // Collects afresh on each call from everything still queued, so a repeated strike would show
    // up as a second entry.
    auto hits = [&] {
        std::vector<Hit> found;
        for (const auto& sequence : engine->sequenceManager.sequences)
            for (const auto& step : sequence->elements)
                found.push_back(
                    {step->actor, step->target, step->command, step->valueA, step->valueB});
        return found;
    };

    engine->RunWatchAndExamineTools(watching, VCGeoPoint2D(10, 10));
    EXPECT_TRUE(hits().empty()) << "struck without the debug";
    EXPECT_EQ(engine->pointerList.GetCount(), 0u);

    MWCheatConsole console(engine.get());
    // The console takes single keys, so the word is fed letter by letter and closed with a
    // carriage return.
    for (char c : std::string("koba\r")) console.OnKey(c);
    ASSERT_TRUE(engine->IsInspectionDebugOn());
    // The first pass strikes; the second and third find the same person under the tool and must
    // add neither a step nor a marker, so both counts stay at 1.
    for (int pass = 0; pass < 3; ++pass) {
        SCOPED_TRACE(pass);
        engine->RunWatchAndExamineTools(watching, VCGeoPoint2D(10, 10));
        const std::vector<Hit> found = hits();
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].actor, villain);
        EXPECT_EQ(found[0].target, nullptr);
        EXPECT_EQ(found[0].command, MWStepCommand::kHitWithoutBlow);
        EXPECT_EQ(found[0].a, 1000);
        EXPECT_EQ(found[0].b, 1000);
        ASSERT_EQ(engine->pointerList.GetCount(), 1u);
        // GetAt gives the address of the list's slot, hence the extra dereference to reach the
        // record.
        const MWEngine::PointerRecord* marker = *engine->pointerList.GetAt(0);
        EXPECT_EQ(marker->kind, 4);
        EXPECT_EQ(marker->position, villain->sprite->groundPoint);
    }
}

TEST_F(SelectionUpkeepTest, WatchInspectsTheBottomMostNpcAndARightClickSuspendsIt)
{
    ToolElement* bottom = AddTool(9);
    AddTool(15);
    ToolElement* top = AddTool(9);
    record.watchMode = 1;
    // Set explicitly, so the checks for "debug off" do not depend on what the settings held before
    // the test.
    GameSettings::Current().debugOptions[3] = 0;
    engine->RunWatchAndExamineTools(record, VCGeoPoint2D(10, 10));
    // Both type 9 elements accept; as they are asked from the top down, the last to accept, the
    // bottom one, stays.
    EXPECT_EQ(engine->viewConeElement, bottom);
    // The view cone follows the tool at all times, whereas the debug element is filled only while
    // the option is on.
    EXPECT_EQ(engine->debugInspectedElement, nullptr);
    engine->ToggleInspectionDebug();
    EXPECT_EQ(GameSettings::Current().debugOptions[3], 1);
    engine->RunWatchAndExamineTools(record, VCGeoPoint2D(10, 10));
    EXPECT_EQ(engine->debugInspectedElement, bottom);
    engine->ToggleInspectionDebug();
    EXPECT_EQ(GameSettings::Current().debugOptions[3], 0);

    // A latched tool's right click only ends the latch.
    record.watchLatched = 1;
    record.mouseEvents = 0x02;
    engine->RunWatchAndExamineTools(record, VCGeoPoint2D(10, 10));
    // The click is used up by the latch, so the inspected element and the suspension must be
    // untouched in this pass.
    EXPECT_EQ(record.watchLatched, 0);
    EXPECT_EQ(engine->viewConeElement, bottom);
    EXPECT_EQ(engine->inspectionSuspended, 0);

    // Right click: forgotten, and nothing is inspected while the pointer stays on it.
    engine->RunWatchAndExamineTools(record, VCGeoPoint2D(10, 10));
    EXPECT_EQ(engine->viewConeElement, nullptr);
    // Remembered although the view cone is empty: this is how the tool can tell that the pointer
    // still rests on the element it was told to drop.
    EXPECT_EQ(engine->lastInspectedElement, bottom);
    EXPECT_EQ(engine->inspectionSuspended, 1);
    // The click is over, yet the suspension holds. It depends on the element under the pointer and
    // not on the button.
    record.mouseEvents = 0;
    engine->RunWatchAndExamineTools(record, VCGeoPoint2D(10, 10));
    EXPECT_EQ(engine->viewConeElement, nullptr);
    EXPECT_EQ(engine->inspectionSuspended, 1);

    // The pointer leaves it (only the top one accepts now): the suspension ends, and the next
    // pass inspects again.
    bottom->acceptedType = -1;
    engine->RunWatchAndExamineTools(record, VCGeoPoint2D(10, 10));
    // Leaving the dropped element costs one pass: it lifts the suspension without inspecting
    // anything, and the pass after that picks up the top element.
    EXPECT_EQ(engine->inspectionSuspended, 0);
    EXPECT_EQ(engine->viewConeElement, nullptr);
    engine->RunWatchAndExamineTools(record, VCGeoPoint2D(10, 10));
    EXPECT_EQ(engine->viewConeElement, top);
    // Hovering nothing keeps the inspected NPC.
    top->acceptedType = -1;
    engine->RunWatchAndExamineTools(record, VCGeoPoint2D(10, 10));
    EXPECT_EQ(engine->viewConeElement, top);
}

// A motion area over the level with a flat block, a ramp and a top seen edge on.
class WatchBeaconTest : public SelectionUpkeepTest {
protected:
    void SetUp() override
    {
        // The world must exist first, because the grid filled below belongs to the engine made
        // there.
        SelectionUpkeepTest::SetUp();
        MWFastFindGrid& grid = engine->grid;
        // Integer division gives 15 by 10.
        ASSERT_TRUE(grid.SetSize(1000 / 64, 700 / 64));
        ASSERT_TRUE(grid.SetLayerCount(1));
        // The area ends at 900 by 600, so a point such as (950, 650) is off it.
        area = MakeSector<MWSectorMotionArea>(0x43, {{0, 0}, {900, 0}, {900, 600}, {0, 600}});
        ASSERT_TRUE(grid.RegisterSector(area, 0, true));
        SightObstacleRecord ramp;
        // The last value of each vertex is the height of the top: 0 along x = 0 and 50 along x =
        // 100, so the ramp rises with x and is level along y.
        ramp.SetVertices({{0, 100, 0, 0}, {100, 100, 0, 50}, {100, 200, 0, 50}, {0, 200, 0, 0}});
        // The box arrays are ordered x, height, y, unlike the vertices: index 1 holds the 50 of
        // height and index 2 the y range from 100 to 200.
        ramp.boxMin[2] = 100;
        ramp.boxMax[0] = 100;
        ramp.boxMax[1] = 50;
        ramp.boxMax[2] = 200;
        rampObstacle = AddObstacle(ramp);
        edgeOn = AddObstacle(BlockRecord(500, 100, 600, 200, 0));
        // Replaces the top's plane with one whose height grows by 1 for each unit of y. At (550,
        // 150) the height formula would then be 155 divided by 1 - 1, that is by zero.
        edgeOn->topTriangle.a = 0;
        edgeOn->topTriangle.b = 1;
        edgeOn->topTriangle.c = 5;
        ASSERT_TRUE(grid.CompactTables());
        record.watchMode = 1;
    }
    MWSightObstacle* AddObstacle(const SightObstacleRecord& r)
    {
        MWSightObstacle* obstacle = ReadObstacle(r);
        obstacle->topSector = obstacle->MakeTopSector();
        // EXPECT rather than ASSERT, because the ASSERT macros return without a value and cannot
        // be used in a function that returns one.
        EXPECT_TRUE(engine->grid.RegisterSector(obstacle->topSector, 0, true));
        EXPECT_TRUE(engine->grid.RegisterSightObstacle(obstacle, 0, true));
        // The grid and the area keep separate records of the obstacle; FindObstacleAt on the area,
        // which the tests use as a precondition, needs this one.
        area->obstacles.AddTail(obstacle);
        return obstacle;
    }
    // The events stay in the shared record after the call. Passing 0 is a pass with the pointer
    // merely standing at the point.
    void Click(uint16_t events, const VCGeoPoint2D& at)
    {
        record.mouseEvents = events;
        engine->RunWatchAndExamineTools(record, at);
    }

    MWSectorMotionArea* area = nullptr;
    MWSightObstacle* rampObstacle = nullptr;
    MWSightObstacle* edgeOn = nullptr;
};

TEST_F(WatchBeaconTest, LeftClickPlacesTheBeaconOnTheGroundOrAnObstacleTop)
{
    // Open ground: height 0, no obstacle.
    Click(0x01, VCGeoPoint2D(300, 400));
    // A reference to the engine's own beacon, so the checks after later clicks read its new state.
    MWBeacon& beacon = engine->beacon;
    EXPECT_EQ(beacon.active, 1);
    EXPECT_EQ(beacon.GetSprite().viewArea, nullptr);
    EXPECT_EQ(beacon.GetSprite().worldPoint.z, 0.0f);
    EXPECT_EQ(beacon.GetSprite().worldPoint.y, 400.0f);
    EXPECT_EQ(beacon.GetSprite().layer, 0);
    EXPECT_EQ(engine->pickedSector, area->id);
    EXPECT_EQ(engine->pickedLayer, 0);
    EXPECT_EQ(beacon.hovered, 1) << "the pointer stands on it";

    // On the ramp: the plane's height, raised into y.
    const VCGeoPoint2D onRamp(60, 150);
    // Makes sure the point really hits the ramp; otherwise the checks below would be testing open
    // ground.
    ASSERT_EQ(area->FindObstacleAt(onRamp), rampObstacle);
    Click(0x01, onRamp);
    const MWTriangle3D& top = rampObstacle->topTriangle;
    // The pointer gives x and a y from which the height is still to be added. With h = a*x + b*(y
    // + h) + c, solving for h gives this quotient. For a slope of a = 0.5 with b = 0 and c = 0,
    // the point (60, 150) gives h = 30 and a world y of 180.
    const float h = (top.a * onRamp.x + top.b * onRamp.y + top.c) / (1.0f - top.b);
    EXPECT_GT(h, 0.0f);
    EXPECT_EQ(beacon.GetSprite().viewArea, rampObstacle);
    EXPECT_FLOAT_EQ(beacon.GetSprite().worldPoint.z, h);
    EXPECT_FLOAT_EQ(beacon.GetSprite().worldPoint.y, onRamp.y + h);

    // A top rising one to one with y (b = 1): height 0, no division by zero.
    const VCGeoPoint2D onEdge(550, 150);
    ASSERT_EQ(area->FindObstacleAt(onEdge), edgeOn);
    Click(0x01, onEdge);
    EXPECT_EQ(beacon.active, 1);
    EXPECT_EQ(beacon.GetSprite().viewArea, edgeOn);
    EXPECT_EQ(beacon.GetSprite().worldPoint.z, 0.0f);
    EXPECT_EQ(beacon.GetSprite().worldPoint.y, onEdge.y);

    // Off every motion area: switched off.
    Click(0x01, VCGeoPoint2D(950, 650));
    EXPECT_EQ(beacon.active, 0);
    // -1 stands for no sector: a click off the areas also clears the result of the earlier picks.
    EXPECT_EQ(engine->pickedSector, -1);
    EXPECT_EQ(beacon.hovered, 0);
}

TEST_F(WatchBeaconTest, ALatchedWatchEndsWithThePlacementAndARightClickNearTheBeaconTakesItUp)
{
    record.watchLatched = 1;
    Click(0x01, VCGeoPoint2D(300, 400));
    EXPECT_EQ(engine->beacon.active, 1);
    EXPECT_EQ(record.watchMode, 0);
    EXPECT_EQ(record.watchLatched, 0);

    // Within 40 units: the beacon goes, the inspection stays.
    record.watchMode = 1;
    ToolElement* npc = AddTool(9);
    // A pass without a click, so that an NPC is under inspection before the right click. The point
    // is 35 units from the beacon, inside the limit of 40.
    Click(0, VCGeoPoint2D(335, 400));
    EXPECT_EQ(engine->viewConeElement, npc);
    EXPECT_EQ(engine->beacon.hovered, 1);
    // The right click has two possible meanings here, and the beacon comes first: it is taken up
    // while the NPC stays inspected.
    Click(0x02, VCGeoPoint2D(335, 400));
    EXPECT_EQ(engine->beacon.active, 0);
    EXPECT_EQ(engine->viewConeElement, npc);
    EXPECT_EQ(engine->inspectionSuspended, 0);

    // 40 units away is not near: the right click forgets the inspected NPC instead.
    Click(0x01, VCGeoPoint2D(300, 400));
    // The distance is exactly 40 and no longer counts as near. The left click before it did not
    // end the tool this time, because the latch is off, so watchMode is still 1.
    Click(0x02, VCGeoPoint2D(340, 400));
    EXPECT_EQ(engine->beacon.active, 1);
    EXPECT_EQ(engine->viewConeElement, nullptr);
    EXPECT_EQ(engine->inspectionSuspended, 1);
}

// ---------------------------------------------------------------------------------------------
// Selection preview

// The 16-way direction of an offset.
uint16_t Wanted(const VCGeoVector2D& offset)
{
    // Uses the library's own direction function, so the tests check which way and how far a member
    // turns, not the numbering of directions. The mask keeps the result within 0 to 15.
    return static_cast<uint16_t>(offset.Normalized().GetDirection16(1.0f) & 15);
}

// The direction one step from `from` towards the offset the shorter way (a tie downwards).
uint16_t OneStepTowards(uint16_t from, const VCGeoVector2D& offset)
{
    const uint16_t wanted = Wanted(offset);
    if (wanted == from) return from;
    // Distances round the circle of 16, masked so they never go negative. From 14 to 1 it is 3 up
    // and 13 down, so the next direction is 15.
    const auto up = static_cast<uint16_t>((wanted - from) & 15);
    const auto down = static_cast<uint16_t>((from - wanted) & 15);
    // Adding 15 is one step down modulo 16 and keeps 0 from going below zero: 0 + 15 gives 15.
    // With both ways 8 steps long the comparison fails and the turn goes down.
    return static_cast<uint16_t>((up < down ? from + 1 : from + 15) & 15);
}

TEST_F(SelectionUpkeepTest, PreviewRunsOnlyInItsModes)
{
    struct Case {
        const char* name;
        uint16_t mode;
        void (*setup)(MWEngine&, GameInput&);
        bool runs;
    };
    const auto none = [](MWEngine&, GameInput&) {};
    // Pairs with the same mode show that some modes also depend on an action code: 16 and 19 need
    // a certain one to run, while 20 is stopped by one.
    const Case cases[] = {
        {"mode 1", 1, none, true},
        {"mode 10", 10, none, true},
        {"mode 24", 24, none, true},
        {"mode 29", 29, none, true},
        {"mode 30", 30, none, true},
        {"mode 0", 0, none, false},
        {"mode 16 aiming the dagger", 16,
         [](MWEngine& e, GameInput&) { e.brannock->actionCode = 181; }, true},
        {"mode 16 otherwise", 16, none, false},
        {"mode 19 with 77", 19, [](MWEngine& e, GameInput&) { e.opal->actionCode = 77; }, true},
        {"mode 19 otherwise", 19, none, false},
        {"mode 20", 20, none, true},
        {"mode 20 with 72", 20, [](MWEngine& e, GameInput&) { e.opal->actionCode = 72; }, false},
        {"cursor 164", 0, [](MWEngine& e, GameInput&) { e.cursorId = 164; }, true},
        {"mode 23 holding", 23,
         [](MWEngine& e, GameInput&) {
             // Cursor 164 is enough to run the preview in mode 0, as the case above shows. Setting
             // it here proves that carrying an element in mode 23 overrides it.
             e.cursorId = 164;
             e.parson->carriedElement = e.opal;
         },
         false},
        {"planning", 1, [](MWEngine&, GameInput& r) { r.planMode = 1; }, false},
    };
    const VCGeoPoint2D point(1600.0f, 1000.0f); // east of Parson
    const VCGeoVector2D offset(100.0f, 0.0f);
    // Five steps above the wanted direction: 5 down against 11 up, so a preview that runs turns
    // one step down and is visible in the direction.
    const auto start = static_cast<uint16_t>((Wanted(offset) + 5) & 15);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        record = GameInput();
        engine->selection.AddTail(engine->parson);
        // With action code 67 a member turns even if the pointer has moved, so the case needs no
        // resting pointer and the facing depends on the mode alone.
        engine->parson->actionCode = 67;
        engine->parson->sprite->direction = start;
        engine->currentActionMode = c.mode;
        // Runs last, so a case can override anything prepared above it.
        c.setup(*engine, record);
        engine->UpdateSelectionPreview(record, point);
        const uint16_t expected = c.runs ? OneStepTowards(start, offset) : start;
        EXPECT_EQ(engine->parson->sprite->direction, expected);
    }
    // Nothing selected: nothing happens.
    SetUp();
    engine->currentActionMode = 1;
    engine->UpdateSelectionPreview(record, VCGeoPoint2D(0, 0));
    EXPECT_EQ(Probe(kB)->rangeAsks, 0u);
}

TEST_F(SelectionUpkeepTest, RangeGaugeIsTheLargestOfTheSelection)
{
    engine->selection.AddTail(engine->brannock);
    engine->selection.AddTail(engine->hollis);
    // The larger value belongs to the member selected second, and the smaller is still asked for;
    // the gauge has to compare both.
    Probe(kB)->range = 30;
    Probe<MWHollis>(kH)->range = 70;
    engine->currentActionMode = 29;
    engine->UpdateSelectionPreview(record, VCGeoPoint2D(5, 5));
    EXPECT_EQ(engine->rangePercent, 70);
    // The member is asked with the selection's current mode, on which his range may depend.
    EXPECT_EQ(Probe(kB)->askedMode, 29u);

    // Over the panel, or in a mode without a gauge, it stays.
    Probe<MWHollis>(kH)->range = 10;
    // With Hollis now at 10, a new measurement would give Brannock's 30. A gauge still at 70
    // therefore means that it was not measured again.
    record.pointerOverPanel = 1;
    engine->UpdateSelectionPreview(record, VCGeoPoint2D(5, 5));
    record.pointerOverPanel = 0;
    engine->currentActionMode = 24;
    engine->UpdateSelectionPreview(record, VCGeoPoint2D(5, 5));
    EXPECT_EQ(engine->rangePercent, 70);
    // The one call is from the first pass. Mode 24 does run the preview, but without asking for
    // ranges.
    EXPECT_EQ(Probe(kB)->rangeAsks, 1u);
}

TEST_F(SelectionUpkeepTest, RestingPointerTurnsIdleMembersByActionCode)
{
    // code is the member's action code and command that of the step he is carrying out. Some codes
    // keep the facing by themselves, others only together with a certain step.
    struct Case {
        const char* name;
        int32_t code;
        int32_t command; // 0: no step
        bool turns;
    };
    // The paired rows matter most: with 8 a shooting step holds the member still and a reload step
    // does not, whereas with 77 the mirror step holds him and a shooting step does not.
    const Case cases[] = {
        {"idle", 0, 0, true},
        {"walking away 3", 3, 0, true},
        {"kept 20", 20, 0, false},
        {"kept 203", 203, 0, false},
        {"reloading 137", 137, 0, false},
        {"8 while shooting", 8, MWStepCommand::kShoot, false},
        {"8 otherwise", 8, MWStepCommand::kReload, true},
        {"55 shining", 55, MWStepCommand::kOpalShineMirror, false},
        {"77 shining", 77, MWStepCommand::kOpalShineMirror, false},
        {"77 shooting", 77, MWStepCommand::kShoot, true},
    };
    const VCGeoPoint2D point(1500.0f, 1400.0f); // below Parson
    const VCGeoVector2D offset(0.0f, 400.0f);
    // Turned away the other way round (a 7-step turn back).
    const auto start = static_cast<uint16_t>((Wanted(offset) + 9) & 15);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        record = GameInput();
        engine->currentActionMode = 1;
        engine->selection.AddTail(engine->parson);
        engine->parson->actionCode = c.code;
        engine->parson->sprite->direction = start;
        // Lives on the stack for one round of the loop, so currentStep has to be cleared before
        // the round ends.
        MWSequenceElement step;
        step.command = c.command;
        if (c.command != 0) engine->parson->currentStep = &step;
        // The pointer counts as resting when the last world point equals the present one. This
        // must follow SetUp, which creates a new engine.
        engine->lastWorldPoint = point;
        engine->UpdateSelectionPreview(record, point);
        // The start is 9 above the wanted direction, which makes 7 steps up and 9 down, so the
        // expected turn is one up. The mode test above covers the way down.
        EXPECT_EQ(engine->parson->sprite->direction,
                  c.turns ? OneStepTowards(start, offset) : start);
        engine->parson->currentStep = nullptr;
    }

    // A moved pointer, the panel or a destination keep the facing; 67 turns regardless.
    SetUp();
    engine->currentActionMode = 1;
    engine->selection.AddTail(engine->parson);
    engine->parson->sprite->direction = start;
    engine->lastWorldPoint = VCGeoPoint2D(1, 1);
    engine->UpdateSelectionPreview(record, point);
    EXPECT_EQ(engine->parson->sprite->direction, start);
    // The pointer rests again, so from here the panel flag is the one thing that holds the member
    // back; the destination is tried the same way after it.
    engine->lastWorldPoint = point;
    record.pointerOverPanel = 1;
    engine->UpdateSelectionPreview(record, point);
    EXPECT_EQ(engine->parson->sprite->direction, start);
    record.pointerOverPanel = 0;
    Probe<MWParson>(kP)->destination = true;
    engine->UpdateSelectionPreview(record, point);
    EXPECT_EQ(engine->parson->sprite->direction, start);
    // The destination is still set and the panel flag comes back on, so code 67 has to overrule
    // both at once.
    engine->parson->actionCode = 67;
    record.pointerOverPanel = 1;
    engine->UpdateSelectionPreview(record, point);
    EXPECT_EQ(engine->parson->sprite->direction, OneStepTowards(start, offset));
}

TEST_F(SelectionUpkeepTest, ARiderTurnsHisHorseInstead)
{
    auto* horse = Add<TestActor>();
    // With a horse set, the turn goes out as a step for the animal instead of a change to the
    // rider's own direction.
    engine->parson->horse = horse;
    engine->parson->actionCode = 68;
    const VCGeoPoint2D point(1000.0f, 1000.0f); // west of Parson
    const uint16_t west = Wanted(VCGeoVector2D(-1.0f, 0.0f));
    // A quarter turn away from the wanted direction, so a turn is clearly needed.
    const auto start = static_cast<uint16_t>((west + 4) & 15);
    engine->parson->sprite->direction = start;
    engine->selection.AddTail(engine->parson);
    engine->currentActionMode = 1;
    engine->UpdateSelectionPreview(record, point);
    EXPECT_EQ(engine->parson->sprite->direction, start) << "the rider does not turn himself";
    const std::vector<Step> steps = Steps();
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0].actor, horse);
    EXPECT_EQ(steps[0].command, MWStepCommand::kTurn);
    // The step carries the final direction at once, unlike a member on foot, who moves one
    // sixteenth per pass.
    EXPECT_EQ(steps[0].count, west);

    // Facing the point already: no step.
    engine->parson->sprite->direction = west;
    engine->UpdateSelectionPreview(record, point);
    // Still the one step from the first pass: a rider who already faces the point must not queue
    // another turn on every pass.
    EXPECT_EQ(Steps().size(), 1u);
}

} // namespace

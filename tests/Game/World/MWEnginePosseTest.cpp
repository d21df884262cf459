// The world's posse queries and selection changes, with members present and absent: action
// availability, item counts, display states, selection by mask and the camera-free orders.
#include <gtest/gtest.h>

#include <memory>

#include "AI/MWSequence.h"
#include "AI/MWSequenceElement.h"
#include "AI/MWStepCommands.h"
#include "Elements/MWElementObject.h"
#include "Elements/MWElementProjectile.h"
#include "Elements/MWSprite.h"
#include "Posse/MWBrannock.h"
#include "Posse/MWFenwu.h"
#include "Posse/MWHollis.h"
#include "Posse/MWOlmedo.h"
#include "Posse/MWOpal.h"
#include "Posse/MWParson.h"
#include "World/MWEngine.h"
#include "World/MWSector.h"
#include "support/World/FullPosse.h"

namespace {

// Short forms for the tables below. They are combined with | into masks, as in kB | kO.
constexpr uint16_t kB = MWEngine::kBitBrannock, kP = MWEngine::kBitParson,
                   kH = MWEngine::kBitHollis, kO = MWEngine::kBitOpal, kL = MWEngine::kBitOlmedo,
                   kF = MWEngine::kBitFenwu;

// Holds one world at a time and lets a test fill it with the whole posse, then take single members
// or items away. Pointers to members end with the world, so they must be fetched again after
// Fresh.
class PosseTest : public ::testing::Test {
protected:
    void SetUp() override { Fresh(); }
    // A new world; the old one goes first, as only one world lives at a time.
    void Fresh()
    {
        engine.reset();
        engine = std::make_unique<MWEngine>(nullptr, nullptr);
    }

    template <typename T>
    T* Add()
    {
        T* element = new T();
        engine->elementList.push_back(element);
        return element;
    }
    // Every member present, every ability on, every item there with a count of its own.
    void AddFullPosse()
    {
        // The counts differ from one another, so a query that reads the wrong item gives a wrong
        // number instead of passing by chance.
        fullposse::Stocks stocks;
        stocks.parsonThrows = 20;
        stocks.parsonRounds = 21;
        stocks.parsonHeals = 7;
        stocks.hollisThrows = 30;
        stocks.opalCards = 40;
        stocks.olmedoBottles = 50;
        stocks.olmedoStones = 51;
        stocks.fenwuPeanuts = 60;
        stocks.fenwuDoses = 61;
        fullposse::AddFullPosse(*engine, stocks);
    }
    // Leaves one member out of the world's posse.
    void Remove(uint16_t bit)
    {
        // Only the world's pointer is cleared; the element itself stays in elementList. Queries
        // must therefore go by the pointer or the posse list.
        switch (bit) {
        case kB: engine->brannock = nullptr; break;
        case kP: engine->parson = nullptr; break;
        case kH: engine->hollis = nullptr; break;
        case kO: engine->opal = nullptr; break;
        case kL: engine->olmedo = nullptr; break;
        case kF: engine->fenwu = nullptr; break;
        }
        // Keeps the posse list in step with the pointers; without it the removed member could
        // still be found by index.
        engine->RebuildPosseList();
    }
    // Appends directly, past the checks of SelectByMask, so the order of the calls is the order of
    // the selection.
    void Select(uint16_t bit) { engine->selection.AddTail(engine->GetMember(bit)); }

    std::unique_ptr<MWEngine> engine;
};

// Each action type with the member it names: available with everything there, not without
// that member, and never with an empty selection.
TEST_F(PosseTest, ActionAvailabilityFollowsTheNamedMember)
{
    struct Case {
        uint16_t type;
        uint16_t member; // 0: the first selected one
        bool available;
    };
    // Opal is the selected one throughout, yet types named for other members are available: the
    // selection only has to be non-empty, and the named member has to be in the posse.
    const Case cases[] = {
        {1, 0, true},   {2, 0, false},  {3, kB, true},  {4, 0, false},  {5, kB, true},
        {6, kH, true},  {7, kB, true},  {8, kL, true},  {9, kP, true},  {10, kP, true},
        {11, kP, true}, {12, kL, true}, {13, kH, true}, {14, kH, true}, {15, kP, true},
        {16, kB, true}, {17, kH, true}, {18, kP, true}, {19, kO, true}, {20, kO, true},
        {21, kO, true}, {22, kO, true}, {23, kL, true}, {24, kL, true}, {25, kF, true},
        {26, kF, true}, {27, kF, true}, {28, kF, true}, {29, 0, false}, {0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        Fresh();
        AddFullPosse();
        EXPECT_FALSE(engine->IsActionAvailable(c.type)); // nothing selected
        Select(kO);
        EXPECT_EQ(engine->IsActionAvailable(c.type), c.available);
        // Types tied to no particular member have nobody to weaken or remove.
        if (c.member == 0) continue;
        // Without the condition's ability or without the member, never.
        engine->GetMember(c.member)->abilityAvailable.fill(0);
        EXPECT_FALSE(engine->IsActionAvailable(c.type));
        // The abilities are given back first, so the next refusal is due to the missing member and
        // not to the abilities.
        engine->GetMember(c.member)->abilityAvailable.fill(1);
        Remove(c.member);
        EXPECT_FALSE(engine->IsActionAvailable(c.type));
    }
}

TEST_F(PosseTest, ActionAvailabilityWantsItemsAndCountsAndTheLevelFlag)
{
    struct Case {
        const char* name;
        uint16_t type;
        // Takes away a single condition. The lambdas capture nothing, which is what lets them
        // convert to a plain function pointer.
        void (*spoil)(MWEngine&);
    };
    // Item and count are separate conditions: a missing template refuses although the count is
    // intact, and a count of 0 refuses although the template is there. A negative count, -3, is
    // treated like none.
    const Case cases[] = {
        {"Brannock not holding", 5, [](MWEngine& e) { e.brannock->holdsWatch = 0; }},
        {"no throwing weapon", 16, [](MWEngine& e) { e.brannock->dagger = nullptr; }},
        {"Parson without heals", 9, [](MWEngine& e) { e.parson->healCount = 0; }},
        {"Hollis without a count", 6, [](MWEngine& e) { e.hollis->throwCount = 0; }},
        {"Opal on a masked level", 19, [](MWEngine& e) { e.maskFlag = 1; }},
        {"Opal without cards", 20, [](MWEngine& e) { e.opal->throwItemCount = 0; }},
        {"Opal without their template", 20, [](MWEngine& e) { e.opal->throwItem = nullptr; }},
        {"Fenwu without companion", 28, [](MWEngine& e) { e.fenwu->companionPresent = 0; }},
        {"Fenwu without peanuts", 27, [](MWEngine& e) { e.fenwu->peanutTemplate = nullptr; }},
        {"Fenwu without lumina doses", 26, [](MWEngine& e) { e.fenwu->luminaDoseCount = 0; }},
        {"Olmedo without bottles", 12, [](MWEngine& e) { e.olmedo->placeCount = 0; }},
        {"Olmedo without stones", 24, [](MWEngine& e) { e.olmedo->throwTemplate = nullptr; }},
        {"Olmedo with a negative stock", 24, [](MWEngine& e) { e.olmedo->throwCount = -3; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        AddFullPosse();
        Select(kB);
        // Without this check a type that was never available would pass the refusal below for the
        // wrong reason.
        ASSERT_TRUE(engine->IsActionAvailable(c.type));
        c.spoil(*engine);
        EXPECT_FALSE(engine->IsActionAvailable(c.type));
    }
}

TEST_F(PosseTest, ItemCountsByIndexAndZeroForAbsentMembers)
{
    struct Case {
        uint16_t index;
        uint16_t member;
        uint16_t count;
    };
    // Counts: Brannock 10/11, Parson 20/21, Hollis 30/31, Opal 40/41, Olmedo 50/51, Fenwu 60/61.
    const Case cases[] = {{0, kH, 30}, {1, 0, 12},  {2, kP, 21},  {3, 0, 5},
                          {4, kP, 7},  {5, kP, 20}, {6, kO, 40},  {7, kF, 61},
                          {8, kF, 60}, {9, kL, 51}, {10, kL, 50}, {11, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        Fresh();
        AddFullPosse();
        auto* held = Add<MWElementObject>();
        held->quantity = 5;
        // Replaces the gun before the selection is made, so indices 1 and 3 have known values to
        // show.
        engine->opal->gun = held;
        engine->opal->roundsLoaded = 12;
        Select(kO);
        EXPECT_EQ(engine->GetItemCount(c.index), c.count);
        if (c.member != 0) {
            Remove(c.member);
            EXPECT_EQ(engine->GetItemCount(c.index), 0);
        } else {
            // For the rows that go by the selection, emptying it plays the part that removing the
            // member plays for the others.
            engine->selection.RemoveAll();
            EXPECT_EQ(engine->GetItemCount(c.index), 0);
        }
    }
}

TEST_F(PosseTest, DisplayStatesByIndex)
{
    AddFullPosse();
    auto* npc = Add<MWElementActorHuman>();
    npc->kind = 0x17;
    engine->beacon.humans = {npc, engine->brannock, npc};
    engine->beacon.cycling = 1;
    engine->beacon.current = 3;
    engine->trackedElement = npc;
    engine->followFlag = 1;
    engine->viewState.zoomPending = {1, 0};
    engine->miscLevelByte = 9;
    engine->tint = 0x1234;
    engine->watchLevelArmed = 1;
    engine->opal->actionCode = 137;
    // Some entries are the values set above: 14 is miscLevelByte 9, 15 the tint 0x1234 and 16 the
    // armed flag. Entry 13 is still 0, although Opal's action code is already 137, as nobody is
    // selected; it turns to 1 below once she is.
    const uint32_t expected[17] = {1, 0, 0, 2, 4, 1, 0, 0, 0, 0, 0, 1, 0, 0, 9, 0x1234, 1};
    for (uint16_t index = 0; index < 17; ++index)
        EXPECT_EQ(engine->QueryState(index), expected[index]) << index;
    // One past the last index answers 0.
    EXPECT_EQ(engine->QueryState(17), 0u);
    Select(kO);
    EXPECT_EQ(engine->QueryState(13), 1u);
    // Index 0 works in reverse: 1 while the beacon is off, 0 once it is active.
    engine->beacon.SetActive(true);
    EXPECT_EQ(engine->QueryState(0), 0u);
}

TEST_F(PosseTest, MemberQueriesAnswerFalseForAbsentMembersAndOtherBits)
{
    AddFullPosse();
    // Values that name no single member: two bits outside the posse, no bit, and 3, which has two
    // bits set. All of them get false or 0.
    for (uint16_t bit : {uint16_t(32), uint16_t(128), uint16_t(0), uint16_t(3)}) {
        EXPECT_FALSE(engine->IsMemberPresent(bit)) << bit;
        EXPECT_FALSE(engine->IsMemberReady(bit));
        EXPECT_FALSE(engine->HasPendingAction(bit));
        EXPECT_FALSE(engine->IsMemberBlocked(bit));
        EXPECT_EQ(engine->GetMemberActionCode(bit), 0);
    }
    // A posture that blocks any member's actions, but among the member queries only Brannock.
    engine->hollis->SetPosture(9);
    engine->brannock->SetPosture(9);
    MWSector building(MWSector::kKindBuilding);
    // Opal is blocked by her area and not by a posture.
    engine->opal->sprite->motionArea = &building;
    EXPECT_FALSE(engine->IsMemberBlocked(kH));
    EXPECT_TRUE(engine->IsActionBlockedFor(engine->hollis));
    EXPECT_TRUE(engine->IsMemberBlocked(kB));
    EXPECT_TRUE(engine->IsMemberBlocked(kO));
    // Her sprite still points at the building; the answer turns false because she is no longer in
    // the posse.
    Remove(kO);
    EXPECT_FALSE(engine->IsMemberBlocked(kO));

    // The alternate action is working a mounted gun: taking one (his step command 61) and
    // leaving it each show their change once.
    EXPECT_FALSE(engine->HasAlternateActionChanged(kH));
    auto* gun = Add<MWElementObject>();
    MWSequenceElement take;
    take.SetTargetAction(1, MWStepCommand::kTakeMachineGun, engine->hollis, gun, 0, 0.0f);
    // Starting the step is enough to put Hollis at the gun; the test needs no sequence manager for
    // it.
    engine->hollis->StartAction(&take, MWElementActor::kStepCommand);
    // Asking uses the change up, so the second identical question gets false. The order of these
    // lines matters: one more query in between would swallow the change.
    EXPECT_TRUE(engine->HasAlternateActionChanged(kH));
    EXPECT_FALSE(engine->HasAlternateActionChanged(kH));
    EXPECT_FALSE(engine->HasAlternateActionChanged(kB));
    EXPECT_TRUE(engine->MemberHasAlternateAction(kH));
    EXPECT_FALSE(engine->MemberHasAlternateAction(kL));
    engine->hollis->LeaveGun();
    EXPECT_TRUE(engine->HasAlternateActionChanged(kH));
    EXPECT_FALSE(engine->MemberHasAlternateAction(kH));
}

TEST_F(PosseTest, SelectByMaskPutsTheLastAddedFirstAndSkipsUnselectableMembers)
{
    AddFullPosse();
    engine->opal->rememberedActionMode = 6;
    // Each member is put in at the head, so Opal, added after Brannock, comes first. With two
    // members the result is 0, although Opal remembers mode 6.
    EXPECT_EQ(engine->SelectByMask(kB | kO), 0);
    ASSERT_EQ(engine->selection.GetCount(), 2u);
    EXPECT_EQ(*engine->selection.GetAt(0), engine->opal);
    EXPECT_EQ(*engine->selection.GetAt(1), engine->brannock);
    EXPECT_EQ(engine->boxSelectedGroup, 1);
    EXPECT_EQ(engine->SelectByMask(0), 0);
    EXPECT_TRUE(engine->selection.IsEmpty());
    EXPECT_EQ(engine->boxSelectedGroup, 0);

    // One member: its action mode becomes the world's, and the spare projectile follows it.
    engine->opal->rememberedActionMode = 6;
    // The flag travels in the same mask but names no member: it asks for the spoken reply, counted
    // once below.
    EXPECT_EQ(engine->SelectByMask(kO | MWEngine::kAcknowledgeFlag), 6);
    EXPECT_EQ(engine->previewProjectile->subtype, 6);
    EXPECT_EQ(engine->opal->voiceLineCount, 1u);
    engine->SelectByMask(0);

    struct Case {
        const char* name;
        void (*spoil)(MWElementActorPC&);
    };
    // Any one of these states alone keeps a member out of a selection by mask.
    const Case cases[] = {{"health 0", [](MWElementActorPC& m) { m.health = 0; }},
                          {"stunned", [](MWElementActorPC& m) { m.stunned = 1; }},
                          {"inactive", [](MWElementActorPC& m) { m.actorActive = 0; }}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        AddFullPosse();
        c.spoil(*engine->hollis);
        engine->SelectByMask(kH | kF);
        // Hollis is dropped without spoiling the call: Fenwu from the same mask is still selected.
        ASSERT_EQ(engine->selection.GetCount(), 1u);
        EXPECT_EQ(*engine->selection.GetAt(0), engine->fenwu);
    }
}

TEST_F(PosseTest, DeselectingHandsBackTheActionModeAndDisablesBlockedMembers)
{
    AddFullPosse();
    engine->SelectByMask(kB | kP | kH);
    engine->currentActionMode = 15;
    // Posture 4 blocks actions, so Parson has to lose his abilities on leaving the selection.
    engine->parson->sprite->posture = 4;
    // Opal is in the mask but not selected; naming her has no effect on the rest.
    engine->DeselectByMask(kP | kO);
    EXPECT_EQ(engine->parson->rememberedActionMode, 15);
    // The abilities are copied away before they are switched off: the saved entry keeps the 1
    // while the live one reads 0, so they can be restored later.
    EXPECT_EQ(engine->parson->abilitiesSaved, 1);
    EXPECT_EQ(engine->parson->abilityAvailable[0], 0);
    EXPECT_EQ(engine->parson->savedAbilities[0], 1);
    // The flag stands for more than one selected member. Brannock and Hollis remain, so it is
    // still 1; after the next removal one is left and it falls to 0.
    EXPECT_EQ(engine->boxSelectedGroup, 1);
    engine->watchLevelArmed = 1;
    // Leaving the selection also disarms the watch level set just above.
    EXPECT_FALSE(engine->DeselectMember(engine->hollis));
    EXPECT_EQ(engine->watchLevelArmed, 0);
    EXPECT_EQ(engine->boxSelectedGroup, 0);
    ASSERT_EQ(engine->selection.GetCount(), 1u);
    EXPECT_EQ(*engine->selection.GetAt(0), engine->brannock);
}

TEST_F(PosseTest, PreparedActionsAreCancelledOrCarriedOutForPresentMembersOnly)
{
    AddFullPosse();
    // The mask 0xFFFF below names Fenwu too, so the call has to get past an absent member.
    Remove(kF);
    engine->hollis->plannedSpecial = 2;
    engine->brannock->SetPlannedAction(new MWSequence());
    // Puts Brannock in a blocking posture, which is why his abilities end up saved and locked
    // below while those of Hollis do not.
    engine->brannock->sprite->posture = 4;
    GameInput record;
    record.planMode = 1;
    record.auxiliaryFlag = 1;
    engine->previewShown = 1;
    record.wheelCaptured = 1;
    engine->parson->plannedSpecial = 0;
    EXPECT_TRUE(engine->ExecutePreparedActions(0xFFFF, record));
    // Brannock's empty plan stays stored; Hollis's hurry ran and is gone.
    EXPECT_TRUE(engine->HasPendingAction(kB));
    EXPECT_EQ(engine->brannock->abilitiesSaved, 1);
    EXPECT_FALSE(engine->HasPendingAction(kH));
    EXPECT_EQ(engine->hollis->abilitiesSaved, 0);
    // One sum for three flags: carrying out the plans ends plan mode and clears the auxiliary flag
    // and the preview.
    EXPECT_EQ(record.auxiliaryFlag + record.planMode + engine->previewShown, 0);
    EXPECT_EQ(record.wheelCaptured, 0);

    engine->hollis->plannedSpecial = 1;
    // Fenwu is absent and Brannock is not named, so Hollis alone loses his plan.
    EXPECT_TRUE(engine->CancelPendingActions(kH | kF));
    EXPECT_FALSE(engine->HasPendingAction(kH));
    EXPECT_TRUE(engine->HasPendingAction(kB));
    // Absent members are skipped; the present ones restart their highlight.
    EXPECT_TRUE(engine->HighlightMembers(kH | kF | kO));
    EXPECT_EQ(engine->hollis->highlightRestarts, 2u); // its own and the camera's
    EXPECT_EQ(engine->opal->highlightRestarts, 2u);
}

TEST_F(PosseTest, PostureOfTheSelectionBySwitchOrByRequest)
{
    AddFullPosse();
    engine->SelectByMask(kB | kO);
    engine->currentActionMode = 10;
    // Opal runs a step of class 8; Brannock lies.
    MWSequenceElement running;
    running.actor = engine->opal;
    running.priority = 8;
    running.state = MWSequenceElement::kRunning;
    engine->opal->currentStep = &running;
    engine->brannock->sprite->posture = MWPositionInterface::kPostureLying;
    // The commands of the steps the switches queued, in order.
    const auto queued = [this] {
        std::vector<int32_t> commands;
        for (const MWSequenceElement* step : engine->sequenceManager.queue)
            commands.push_back(step->command);
        return commands;
    };
    GameInput record;
    // True asks for the low posture, false for walking. Either way the switch queues steps and
    // does not change the postures itself.
    engine->SetSelectionPosture(record, true);
    EXPECT_EQ(engine->currentActionMode, 0);
    // The sneak key cancels Opal's steps from class 8 and lays her down, without the stance
    // step while the mode is off; Brannock already lies.
    EXPECT_EQ(running.state, MWSequenceElement::kCancelled);
    EXPECT_EQ(engine->opal->currentStep, nullptr);
    EXPECT_EQ(queued(), std::vector<int32_t>{71});
    EXPECT_EQ(engine->sequenceManager.queue.front()->actor, engine->opal);
    EXPECT_EQ(engine->sequenceManager.queue.front()->priority, 1);
    // Nothing here runs the queue, so it is emptied by hand; otherwise Opal's step would show up
    // among those of the next switch.
    engine->sequenceManager.queue.clear();
    engine->currentActionMode = 1;
    engine->SetSelectionPosture(record, false);
    // Walking with the mode on: Brannock stands up, then takes the stance (the second group
    // waits for the first).
    EXPECT_EQ(queued(), std::vector<int32_t>{70});
    // The queue holds just the first step, so the stance step, command 58, has to be looked for in
    // the sequence itself.
    EXPECT_EQ(engine->sequenceManager.sequences.back()->GetElementCount(), 2u);
    EXPECT_EQ(engine->sequenceManager.sequences.back()->GetElementAt(1)->command, 58);
    engine->sequenceManager.queue.clear();

    // In plan mode the posture is noted as a plan for each selected member, with an icon for each
    // of the two, and the mode ends with the request.
    record.planMode = 1;
    engine->SetSelectionPosture(record, true);
    EXPECT_EQ(record.planMode, 0);
    EXPECT_EQ(engine->brannock->plannedSpecial, 1);
    EXPECT_EQ(engine->brannock->abilitiesSaved, 0); // standing outside: not locked
    ASSERT_EQ(engine->titBits.icons.size(), 2u);
    EXPECT_EQ(engine->titBits.icons[0].subtype, 35);
    EXPECT_EQ(engine->titBits.icons[0].kind, MWTitBit::kActionIcon);
}

TEST_F(PosseTest, PlayerCharacterByPosseListIndex)
{
    AddFullPosse();
    // Hollis leaves no gap: the members after him move up, so five remain at indices 0 to 4 and
    // index 5 gives null. An index is therefore valid only until the posse changes.
    Remove(kH);
    const MWElementActorPC* expected[] = {engine->brannock, engine->opal,   engine->olmedo,
                                          engine->fenwu,    engine->parson, nullptr};
    for (uint32_t i = 0; i < 6; ++i) EXPECT_EQ(engine->GetPlayerCharacter(i), expected[i]) << i;
}

} // namespace

// The hostile event handler on the shared hostile level: the last event and the history, the
// stimulus class, the tension and suspicion a perceived stimulus brings, the guard's relay of a
// flagged member, which events each state reacts to, the nesting cap; and the stress, the
// suspicion steps, the full alarm and the firing sequence.
#include <gtest/gtest.h>

#include "support/AI/HostileTestSupport.h"

using namespace hostiletest;

namespace {

// Helpers for building the events and objects that the handler is fed. The guards and posse
// members come from the inherited fixture.
class DispatchTest : public HostileFixture {
protected:
    MWAIEvent Stimulus(int32_t type, uint16_t strength = 0, uint16_t index = MWAIEvent::kNoIndex)
    {
        MWAIEvent event = MWAIEvent::Bare(MWAIEvent::kStimulus);
        event.sourceKind = MWAIEvent::kSourceStimulus;
        event.stimulusType = type;
        // For a stimulus the strength travels in the range field.
        event.range = strength;
        event.index = index;
        // Lies 60 units to the right of (100, 100), where most tests put their guard.
        event.location = PlaceAt(160, 100);
        return event;
    }
    MWElementObject* Thing(uint32_t subtype)
    {
        auto* object = new MWElementObject;
        object->kind = MWElementKind::kObject;
        // The subtype is what the classification of event 11 goes by: 6 gives class 9, 12 gives
        // class 11 and 13 gives class 2.
        object->subtype = subtype;
        object->sprite->SetPosition(VCGeoPoint2D(150, 150));
        object->sprite->Update();
        // Put on the engine's list as well, so the object is part of the level and not merely
        // known to the event.
        engine->elementList.push_back(object);
        return object;
    }
};

} // namespace

// ---------------------------------------------------------------------------------------------
// The last event and the history.

TEST_F(DispatchTest, ARefusedEventIsTheLastEventButStaysOutOfTheHistory)
{
    // The fields of the last event are written before the lock is looked at, the history after it.
    // So 41 becomes the last event, while the history still starts with a single 40.
    Gunman* npc = Guard(100, 100);
    npc->state = 12;
    npc->HandleEvent(MWAIEvent::Bare(40));
    npc->locked = 1;
    npc->HandleEvent(MWAIEvent::Bare(41));
    EXPECT_EQ(npc->lastEventCode, 41);
    EXPECT_EQ(npc->stateAtLastEvent, 12);
    EXPECT_EQ(npc->behaviourAtLastEvent, 128);
    EXPECT_EQ(npc->historyCodes[0], 40);
    EXPECT_EQ(npc->historyCounts[0], 1);
}

TEST_F(DispatchTest, TheHistoryCountsRepeatsUpTo1001AndShiftsOnANewCode)
{
    // State 12 has no reactions: only the bookkeeping runs.
    Gunman* npc = Guard(100, 100);
    npc->state = 12;
    // Four more than the limit of 1001, so the count has to stop and not just arrive there.
    for (int i = 0; i < 1005; ++i) npc->HandleEvent(MWAIEvent::Bare(40));
    EXPECT_EQ(npc->historyCodes[0], 40);
    EXPECT_EQ(npc->historyCounts[0], 1001);
    // The history has five places. Five new codes push 40 out completely and leave the newest, 45,
    // in front.
    for (int32_t code : {41, 42, 43, 44, 45}) npc->HandleEvent(MWAIEvent::Bare(code));
    const int32_t codes[5] = {45, 44, 43, 42, 41};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(npc->historyCodes[i], codes[i]);
        EXPECT_EQ(npc->historyCounts[i], 1);
    }
}

// ---------------------------------------------------------------------------------------------
// The stimulus class.

TEST_F(DispatchTest, EachEventGivesItsStimulusClass)
{
    // One guard serves all cases, because ClassifyStimulus is called directly and no reaction
    // changes its state in between.
    Gunman* npc = Guard(100, 100);
    PosseStandIn* talker = Member(200, 100);
    // This action marks the member as talking, which gives the result of event 0 the separate
    // rules tested at the end.
    talker->actionCode = 84;
    PosseStandIn* other = Member(220, 100);
    struct Case {
        const char* name;
        MWAIEvent event;
        uint16_t expected;
    };
    // Gives the events that need an actor or an object their element, with the same source kind
    // for both.
    const auto with = [](int32_t code, MWElement* element) {
        return MWAIEvent::FromElement(code, MWAIEvent::kSourceElement, element);
    };
    // An expected 99 means that the class is left as it was, since no listed event yields that
    // number.
    const Case cases[] = {
        {"a stranger noticed", with(0, other), 10},
        {"a member forgotten", with(2, other), 10},
        {"recognised", MWAIEvent::Bare(1), 10},
        {"full alarm", MWAIEvent::Bare(36), 10},
        {"noise", Stimulus(4), 7},
        {"footsteps of type 8 keep the class", Stimulus(8), 99},
        {"came into sight", Stimulus(10), 3},
        {"type 18", Stimulus(18), 3},
        {"type 12", Stimulus(12), 9},
        {"type 19 keeps the class", Stimulus(19), 99},
        {"attention element", MWAIEvent::Bare(10), 6},
        {"object of kind 6", with(11, Thing(6)), 9},
        {"object of kind 12", with(11, Thing(12)), 11},
        {"object of kind 13", with(11, Thing(13)), 2},
        {"object of kind 0 keeps the class", with(11, Thing(0)), 99},
        {"object of kind 16 keeps the class", with(11, Thing(16)), 99},
        {"an actor has no attention kind", with(11, other), 99},
        {"animal", MWAIEvent::Bare(13), 2},
        {"relay", MWAIEvent::Bare(14), 8},
        {"alarm", MWAIEvent::Bare(22), 3},
        {"civilian report", MWAIEvent::Bare(43), 3},
        {"object alert", MWAIEvent::Bare(23), 9},
        {"horse", MWAIEvent::Bare(29), 1},
        {"unlisted code keeps the class", MWAIEvent::Bare(42), 99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set again for each case; otherwise the class left by the previous one could pass for the
        // right answer.
        npc->stimulusClass = 99;
        npc->ClassifyStimulus(c.event);
        EXPECT_EQ(npc->stimulusClass, c.expected);
    }

    // Alert five resets the priority to the base one.
    npc->currentPriority = 8;
    // Differs from the 8 set before it, so the fall back to the base priority is visible.
    npc->basePriority = 4;
    npc->ClassifyStimulus(MWAIEvent::Bare(35));
    EXPECT_EQ(npc->stimulusClass, 2);
    EXPECT_EQ(npc->currentPriority, 4);

    // A talking player character: class 3 when drunk above 50, or active outdoors with little
    // vigilance; otherwise 10.
    struct Talk {
        uint8_t level;
        bool inHouse;
        uint8_t vigilance;
        uint16_t expected;
    };
    // With 51 of alcohol the place does not matter and the class is 3. At 50 it depends on being
    // outdoors with a vigilance below 90: 89 gives 3, 90 gives 10, and indoors even a vigilance of
    // 10 gives 10.
    for (const Talk& t : {Talk{51, true, 10, 3}, Talk{50, true, 10, 10}, Talk{50, false, 89, 3},
                          Talk{50, false, 90, 10}}) {
        // Packs both numbers into one for the failure message: level 50 with vigilance 89 shows as
        // 89050.
        SCOPED_TRACE(t.level + 1000 * t.vigilance);
        npc->bloodAlcohol = t.level;
        npc->sprite->motionArea = t.inHouse ? house : yard;
        npc->attributes[2] = t.vigilance;
        npc->ClassifyStimulus(with(0, talker));
        EXPECT_EQ(npc->stimulusClass, t.expected);
    }
}

// ---------------------------------------------------------------------------------------------
// What a perceived stimulus adds, and the suspicion steps.

TEST_F(DispatchTest, AStimulusRaisesTensionAndSuspicionByItsType)
{
    // The order of the two members matters. The stimuli below name them by index, 0 for the aiming
    // one and 1 for the idle one.
    PosseStandIn* aiming = Member(300, 100);
    aiming->actionCode = 5;
    PosseStandIn* idle = Member(320, 100);
    (void)idle;
    // A kind of -1 means that no suspicion may rise; otherwise it is the index of the one byte
    // that must hold the given value.
    struct Case {
        const char* name;
        int32_t state;
        MWAIEvent event;
        uint8_t tension;
        int32_t kind;
        uint8_t suspicion;
    };
    // All cases start at a tension of 10. A shot adds 1 in combat and 30 elsewhere, a shout adds
    // 40, and the sight of an aiming member adds 15. In combat the shot brings no suspicion
    // either.
    const Case cases[] = {
        {"a shot in combat", 10, Stimulus(2, 100), 11, -1, 0},
        {"a shot elsewhere", 12, Stimulus(2, 100), 40, 0, 10},
        {"a shout", 12, Stimulus(4, 100), 50, 1, 50},
        {"type 8", 12, Stimulus(8, 100), 10, 7, 20},
        {"type 13", 12, Stimulus(13, 100), 10, 5, 20},
        {"type 14", 12, Stimulus(14, 100), 10, 6, 20},
        {"an aiming member in sight", 12, Stimulus(10, 100, 0), 25, -1, 0},
        {"an idle member in sight", 12, Stimulus(10, 100, 1), 10, -1, 0},
        {"type 6", 12, Stimulus(6, 100), 10, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Gunman* npc = Guard(100, 100);
        // Outside the combat behaviours and in state 12 nothing reacts after the adjustment.
        npc->state = c.state;
        npc->behaviourCode = 190;
        npc->tension = 10;
        npc->HandleEvent(c.event);
        EXPECT_EQ(npc->tension, c.tension);
        // All eight bytes are compared, so a stimulus that raised a neighbouring kind as well
        // would be caught.
        for (int32_t i = 0; i < 8; ++i)
            EXPECT_EQ(npc->suspicion[i], i == c.kind ? c.suspicion : 0) << "byte " << i;
    }
}

TEST_F(DispatchTest, SuspicionRisesByItsStepUpToItsCap)
{
    Gunman* npc = Guard(100, 100);
    // Three raises of each kind.
    const uint8_t after[8][3] = {{10, 20, 30}, {50, 50, 50}, {20, 20, 20}, {20, 40, 40},
                                 {20, 20, 20}, {20, 20, 20}, {20, 40, 60}, {20, 40, 40}};
    // The table shows step and cap together. Kind 3 goes 20, 40, 40 and so has a step of 20 and a
    // cap of 40, while kind 1 reaches its 50 with the first raise.
    for (uint8_t kind = 0; kind < 8; ++kind)
        for (int i = 0; i < 3; ++i) {
            npc->AddSuspicion(kind);
            EXPECT_EQ(npc->suspicion[kind], after[kind][i]) << "kind " << int(kind);
        }
    // Kind 0 stood at 30 after three raises. The fourth brings it to 40 and the fifth must leave
    // it there.
    npc->AddSuspicion(0);
    npc->AddSuspicion(0);
    EXPECT_EQ(npc->suspicion[0], 40);
    // Out of range: nothing.
    npc->AddSuspicion(8);
}

// Both members are noticed with the same event 0 and differ only in the talking action, so that
// alone decides whether the 30 points stay or go.
TEST_F(DispatchTest, ANewlyNoticedMemberClearsSuspicionUnlessHeTalks)
{
    PosseStandIn* talker = Member(300, 100);
    talker->actionCode = 84;
    PosseStandIn* stranger = Member(320, 100);
    for (PosseStandIn* member : {talker, stranger}) {
        Gunman* npc = Guard(100, 100);
        npc->state = 12;
        npc->suspicion.fill(30);
        npc->HandleEvent(MWAIEvent::FromElement(0, MWAIEvent::kSourceElement, member));
        // One byte stands for the whole array, which was filled with the same value.
        EXPECT_EQ(npc->suspicion[3], member == talker ? 30 : 0);
    }
}

// ---------------------------------------------------------------------------------------------
// A guard's relay.

TEST_F(DispatchTest, AGuardsRelayAboutAFlaggedMemberHasNoEffect)
{
    PosseStandIn* member = Member(300, 100);
    // Selects the flag byte that belongs to this member, perMemberBytes[1].
    member->characterIndex = 1;
    struct Case {
        const char* name;
        bool withTarget;
        int32_t guardState;
        size_t bytes;
        bool reacts;
    };
    // The relay is dropped only when the sender is in state 5, has a target and that target's byte
    // is set. Each of the other three cases breaks one of these conditions and must lead to a
    // reaction.
    const Case cases[] = {
        {"flagged member", true, 5, 6, false},
        {"not a guard", true, 2, 6, true},
        {"guard without a target", false, 5, 6, true},
        {"index past the flag bytes", true, 5, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Gunman* guard = Guard(150, 100);
        guard->state = c.guardState;
        guard->behaviourCode = 189;
        guard->targetActor = c.withTarget ? member : nullptr;
        Gunman* npc = Guard(100, 100);
        // With a single byte the index 1 lies past the end. The handler then has to treat the
        // member as not flagged rather than read it.
        npc->perMemberBytes.assign(c.bytes, 0);
        if (c.bytes > 1) npc->perMemberBytes[1] = 1;
        // The relay names the guard and not the member; the member is found through the guard's
        // targetActor.
        MWAIEvent relay = MWAIEvent::FromElement(14, MWAIEvent::kSourceElementAtLocation, guard);
        relay.location = PlaceAt(300, 100);
        npc->HandleEvent(relay);
        // A relay without effect is still entered in the history, unlike an event refused by the
        // lock.
        EXPECT_EQ(npc->historyCodes[0], 14);
        // The reaction admits the relay's class as its priority.
        EXPECT_EQ(npc->currentPriority, c.reacts ? 8 : 0);
    }
}

// ---------------------------------------------------------------------------------------------
// Which events each state reacts to: giving up (26), Hollis's object (23) and full alarm (36)
// are this handler's own reactions.

TEST_F(DispatchTest, EachStateReactsOnlyToItsEvents)
{
    // Where the new pair equals the old one, the event must have been ignored.
    struct Case {
        int32_t state;
        int32_t behaviour;
        int32_t code;
        int32_t newState;
        int32_t newBehaviour;
    };
    // Giving up leads to 11/218 from nearly everywhere, but not from states 0, 11 and 12. In state
    // 10 the behaviour decides: 151 and 188 give up, 150 and 189 just outside them do not. Events
    // 23 and 36 work in states 3 and 4 and leave the other states tried here alone.
    const Case cases[] = {
        {0, 4, 26, 0, 4},       {0, 0, 26, 0, 0},       {1, 0, 26, 11, 218},
        {2, 128, 26, 11, 218},  {3, 19, 26, 11, 218},   {4, 79, 26, 11, 218},
        {5, 189, 26, 11, 218},  {6, 208, 26, 11, 218},  {7, 0, 26, 11, 218},
        {8, 197, 26, 11, 218},  {9, 216, 26, 11, 218},  {10, 151, 26, 11, 218},
        {10, 188, 26, 11, 218}, {10, 150, 26, 10, 150}, {10, 189, 26, 10, 189},
        {11, 219, 26, 11, 219}, {12, 0, 26, 12, 0},     {2, 128, 23, 2, 128},
        {3, 19, 23, 3, 53},     {4, 79, 23, 3, 53},     {5, 189, 23, 5, 189},
        {2, 128, 36, 2, 128},   {3, 19, 36, 10, 167},   {4, 79, 36, 10, 167},
        {1, 0, 36, 1, 0},
    };
    // One object serves all cases. It is only needed by event 23 but is handed along with the
    // others too.
    MWElementObject* object = Thing(20);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.state << "/" << c.behaviour << " event " << c.code);
        Gunman* npc = Guard(100, 100);
        npc->state = c.state;
        npc->behaviourCode = c.behaviour;
        npc->HandleEvent(MWAIEvent::FromElement(c.code, MWAIEvent::kSourceElement, object));
        EXPECT_EQ(npc->state, c.newState);
        EXPECT_EQ(npc->behaviourCode, c.newBehaviour);
    }
}

TEST_F(DispatchTest, AFaintedNPCReactsOnlyToTimerSpecialElementAndAttack)
{
    // The same events in state 0 with and without the faint: event 3 and 39 reach the
    // reactions only outside it (a strong noise gets the NPC up to look).
    for (int32_t behaviour : {4, 0}) {
        // A fresh guard for each behaviour, since the one that gets up has left state 0 for good.
        Gunman* npc = Guard(100, 100);
        npc->state = 0;
        npc->behaviourCode = behaviour;
        npc->HandleEvent(Stimulus(0, 150));
        // Behaviour 4 must keep the NPC in state 0, behaviour 0 must let it leave. The behaviour
        // is added to the message to tell the two apart.
        EXPECT_EQ(npc->state != 0, behaviour != 4) << behaviour;
    }
}

TEST_F(DispatchTest, DeepNestingOnlyEndsTheEventAndIsReportedOnce)
{
    // The flag is static and may still be set from an earlier test, in which case no report would
    // come and the count below would be 0.
    Hostile::gNestingCapReported = false;
    Gunman* npc = Guard(100, 100);
    // Setting the depth by hand spares the test 128 nested events.
    AI::gNestingDepth = Hostile::kNestingCap;
    npc->HandleEvent(MWAIEvent::Bare(26));
    npc->HandleEvent(MWAIEvent::Bare(26));
    EXPECT_EQ(npc->state, 2);
    // The event is still noted as the last one; it is only kept from the reactions.
    EXPECT_EQ(npc->lastEventCode, 26);
    // The depth has to come back to where it was, even when the event is cut short, or the count
    // would drift with every such event.
    EXPECT_EQ(AI::gNestingDepth, Hostile::kNestingCap);
    EXPECT_EQ(reports.Count("Events nested deeper than 128"), 1);
    // The depth is shared by all NPCs and tests, so it must be back at 0 before anything else is
    // handled.
    AI::gNestingDepth = 0;
    // Below the cap the same event is handled.
    npc->HandleEvent(MWAIEvent::Bare(26));
    EXPECT_EQ(npc->state, 11);
}

// ---------------------------------------------------------------------------------------------
// Stress, full alarm and the firing sequence.

TEST_F(DispatchTest, StressRisesByTheAmountDampedByAttribute3)
{
    Gunman* npc = Guard(100, 100);
    struct Case {
        uint8_t stress;
        uint8_t attribute3;
        uint8_t amount;
        uint8_t expected;
    };
    // The amount shrinks by attribute 3 in percent and the sum stops at 100. From 10, an amount of
    // 2 at attribute 50 adds 1 and gives 11; at attribute 100 nothing is added; from 60, an amount
    // of 100 at attribute 20 adds 80 and is cut off at 100.
    for (const Case& c : {Case{99, 0, 2, 100}, Case{99, 100, 2, 99}, Case{10, 50, 2, 11},
                          Case{0, 0, 100, 100}, Case{60, 20, 100, 100}}) {
        npc->stress = c.stress;
        npc->attributes[3] = c.attribute3;
        npc->RaiseStress(c.amount);
        EXPECT_EQ(npc->stress, c.expected) << int(c.stress) << " " << int(c.attribute3);
    }
}

TEST_F(DispatchTest, FullAlarmGrapplesNearTheTargetMansTheGunOrEntersCombat)
{
    struct Case {
        const char* name;
        float targetX;
        bool atGun;
        const char* log;
    };
    // The guard stands at x 600, so the first two cases lie on either side of a limit of 20 units:
    // 19.9 grapples, exactly 20 enters combat. In the third the target is 195 units away and the
    // gun is chosen.
    const Case cases[] = {
        {"19.9 units", 619.9f, false,
         "state 10/178 alert 2 vision 0\nstep 44 #1 a0/0 n0 f0/0 (0,0) v0 c-1 s:- r:- t:pc0\n"
         "events 36\n"},
        {"20 units", 620.0f, false, "state 10/167 alert 2 vision 4\ntimer 6\nevents 36\n"},
        {"at the gun", 900.0f, true,
         "state 10/180 alert 2 vision 6\ntimer 5\nstep 61 #1 a0/0 n0 f0/0 (0,0) v0 c-1 s:- r:- "
         "t:gun\nevents 36\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Gunman* npc = Guard(c.atGun ? 705.0f : 600.0f, 300);
        PosseStandIn* member = Member(c.targetX, 300);
        npc->state = 3;
        npc->behaviourCode = 19;
        npc->targetActor = member;
        if (c.atGun) {
            // Being beside the gun is not enough in this set-up: the guard is also made able to
            // operate it and given it as its object.
            CanOperate(npc);
            npc->operatedObject = gun;
        }
        Mark(npc);
        npc->HandleEvent(MWAIEvent::Bare(36));
        EXPECT_EQ(Joined(Effects(npc)), c.log);
        // The priority check that follows reads character 10 of the log, the middle digit of the
        // behaviour: a 6 as in 167 is combat entry and expects 0, while 178 and 180 expect 10.
        EXPECT_EQ(npc->attitude, 4);
        // The alarm's class becomes the priority; combat entry falls back to the base one.
        EXPECT_EQ(npc->currentPriority, c.log[10] == '6' ? 0 : 10);
        // Emptied so that the next case's member is again the first of the posse and old members
        // do not stand in as targets.
        engine->posseList.RemoveAll();
    }
}

TEST_F(DispatchTest, TheFiringSequenceReloadsAndStepsOutOfAHotCorner)
{
    struct Case {
        const char* name;
        int8_t rounds;
        bool atCorner;
        const char* log;
    };
    // A full weapon needs one step, 150. With 2 rounds left a reload, step 68, comes first. At the
    // hot corner the NPC first moves to (350, 150) with step 23 and then fires with step 164 in
    // place of 150.
    const Case cases[] = {
        {"full, in the open", 6, false, "step 150 #1 a185/0 n0 f0/0 (0,0) v0 c0 s:- r:- t:-\n"},
        {"reloading", 2, false,
         "step 68 #1 a185/0 n0 f0/0 (0,0) v0 c0 s:- r:- t:-\n"
         "step 150 #2 a185/0 n0 f0/0 (0,0) v0 c0 s:- r:- t:-\n"},
        {"at a hot corner", 6, true,
         "step 23 #1 a214/0 n0 f0/0 (350,150) v13 c-1 s:- r:- t:-\n"
         "step 164 #2 a185/0 n0 f0/0 (0,0) v0 c0 s:- r:- t:-\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Gunman* npc = Guard(340, 160);
        PosseStandIn* member = Member(500, 100);
        npc->targetActor = member;
        npc->rounds = c.rounds;
        // The cast gives both branches the common base type, which the conditional operator needs
        // for two different point types.
        npc->combatPoint = c.atCorner ? static_cast<MWCombatPoint*>(corner) : hidePoint;
        Mark(npc);
        npc->BuildFiringSequence();
        const std::vector<std::string> lines = Effects(npc);
        // The first line of the effects is left out of the comparison, so only the queued steps
        // count here.
        EXPECT_EQ(Joined({lines.begin() + 1, lines.end()}), c.log);
        // The rounds stand at 6 as soon as the sequence has been built, also in the case that
        // began with 2.
        EXPECT_EQ(npc->rounds, 6);
        engine->posseList.RemoveAll();
    }
}

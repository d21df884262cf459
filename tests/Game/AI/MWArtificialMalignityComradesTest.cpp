// Hostile NPCs acting together, on villains of the tactical test level: the call for help and
// who hears it, the answer, the greeting and the place told, the search party's leader and
// reserve, the horses shared out, the patrol partner, the stray horse and the guard.
#include <gtest/gtest.h>

#include <vector>

#include "AI/MWArtificialMalignity.h"
#include "AI/MWSpeechStimulus.h"
#include "Elements/MWElementActorHorse.h"
#include "Elements/MWElementActorNPCVillain.h"
#include "Elements/MWSprite.h"
#include "Platform/ShellRandom.h"
#include "World/MWSectorMotionArea.h"
#include "support/AI/TacticalLevelSupport.h"

using namespace tacticaltest;

namespace {

// The pause a called comrade draws first under seed 54.
constexpr uint32_t kCalledPause = 21;

// The villain as the game builds it, with its answers to being on duty and at a usable target
// set by the test; it counts its returns to the routine.
class Soldier : public MWElementActorNPCVillain {
public:
    // The counter replaces the base version, so nothing here puts the NPC back into its routine.
    // Tests read resumes to learn that a return was asked for, and how often.
    void ResumeRoutine() override { ++resumes; }
    bool HandleEvent(const MWAIEvent& event) override
    {
        // The code is noted before the handler runs, so an event the handler ignores still shows
        // up, and nested events appear in the order they arrived.
        codes.push_back(event.code);
        // The qualified name skips virtual dispatch, so these tests run the hostile handler itself
        // and see its real effects on the soldier.
        return MWArtificialMalignity::HandleEvent(event);
    }
    std::vector<int32_t> codes;
    bool IsOnDuty() override { return onDuty; }
    bool IsAtUsableTarget() override { return atUsableTarget; }
    int resumes = 0;
    bool onDuty = true;
    bool atUsableTarget = false;
};

// A comrade that records what it is handed; on duty unless told otherwise.
class Comrade : public Villain {
public:
    bool IsOnDuty() override { return onDuty; }
    // Read afresh at every query, so a test may clear it after the comrade has been placed.
    bool onDuty = true;
};

// Reducing the events to their codes lets one comparison check number, order and codes together: a
// comparison with {45} fails on a missing event as well as on a second one.
std::vector<int32_t> Codes(const std::vector<MWAIEvent>& events)
{
    std::vector<int32_t> codes;
    for (const MWAIEvent& event : events) codes.push_back(event.code);
    return codes;
}

// Each test starts at tick 900 with no speech records and a freshly seeded generator, then places
// its own NPCs. Enlist gives them a common starting point, state routine with behaviour 128 and
// working eyes, so a test only sets what it wants to differ.
class ComradesTest : public TacticalFixture {
protected:
    void SetUp() override
    {
        TacticalFixture::SetUp();
        engine->tickCounter = 900;
        // The records are static and would otherwise carry over from the test before, where they
        // could influence what is spoken here.
        MWSpeechStimulus::gRecords.RemoveAll();
        // Reaction pauses are drawn at random, so a fixed seed is needed for any test that expects
        // an exact deadline.
        ShellSeedRandom(54);
    }
    // The NPC's construction put it on the engine's NPC list.
    template <class T = Soldier>
    T* Enlist(float x, float y, MWSector* area = nullptr)
    {
        T* npc = Stand<T>(x, y, area);
        npc->stepManager = &engine->sequenceManager;
        npc->state = AI::kStateRoutine;
        // Many expectations rely on this value: a comrade still at 128 after an event has not
        // taken up a new behaviour, and the search party and horse tests count such a comrade out.
        npc->behaviourCode = 128;
        Eyes(*npc);
        return npc;
    }
    // Takes the NPC base class so that villains and civilians can both be given sight. Both ranges
    // are 600, farther than the distances between callers and comrades here, so range is not what
    // keeps somebody from seeing; a test that wants a blind NPC clears lookState afterwards.
    static void Eyes(MWElementActorNPC& npc)
    {
        npc.vision.lookState = 1;
        npc.vision.finalRange = 600;
        npc.vision.effectiveRange = 600;
    }
    static MWLocation At(float x, float y, MWSector* area)
    {
        MWLocation place;
        place.x = x;
        place.y = y;
        place.area = area;
        return place;
    }
    // The events of the code the comrade was handed.
    static size_t Count(const Comrade& comrade, int32_t code)
    {
        // Counts a single code rather than all events, so an additional event of another kind does
        // not upset a test about calls.
        size_t n = 0;
        for (const MWAIEvent& event : comrade.receivedEvents) n += event.code == code ? 1 : 0;
        return n;
    }
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Calls for help.

TEST_F(ComradesTest, ACallReachesTheComradesOnDutyWithinTheRadiusThatSeeTheCaller)
{
    auto* caller = Enlist(100, 100);
    // Set on the caller only. The check on near further down shows that the call hands this flag
    // on to the comrade.
    caller->buildingSearchFlag = 1;
    // About 54 units away (50 along x, 20 along y), well within the radius of 200.
    auto* near = Enlist<Comrade>(150, 120);
    // Exactly 200 units away and expected to hear nothing, so the radius itself is already out of
    // reach.
    auto* atRadius = Enlist<Comrade>(300, 100);
    // Only 20 units away, so nothing but being off duty can keep the call from it.
    auto* offDuty = Enlist<Comrade>(120, 100);
    offDuty->onDuty = false;
    // 150 along each axis: within the square, beyond the circle.
    auto* corner = Enlist<Comrade>(250, 250);
    // Hears the call at 60 units but has no reaction set, so its behaviour stays 128. It separates
    // being called from being awaited.
    auto* stays = Enlist<Comrade>(100, 160);
    // Stands close enough to be called and sits on the caller's lists, yet gets no event: it is
    // there to show that civilians are passed over and that old list entries are dropped.
    auto* civilian = Enlist<Civilian>(110, 110);
    // Blind, it is not called; inside a building and first to leave it, it is, unseeing.
    auto* blind = Enlist<Comrade>(130, 100);
    blind->vision.lookState = 0;
    auto* inside = Enlist<Comrade>(140, 100, street);
    street->kindBits |= MWSector::kKindBuilding;
    // The one that takes the call up answers with behaviour 35.
    near->reaction = [near](const MWAIEvent& e) {
        // The behaviour changes while the event is being delivered, because the caller decides
        // from the comrade's behaviour after the call whether to await it.
        if (e.code == 39) near->behaviourCode = 35;
    };
    // All three lists get a stale entry, so that clearing any one of them can be told from its
    // having been empty from the start.
    for (CursorList<MWElementActor*>& list : caller->groupLists) list.AddTail(civilian);

    caller->CallForHelp(200);

    EXPECT_EQ(caller->currentPriority, 9);
    EXPECT_EQ(caller->currentPhrase, 28);
    ASSERT_EQ(Count(*near, 39), 1u);
    // Indexing the first event is allowed because the ASSERT above ends the test if the call did
    // not arrive.
    EXPECT_EQ(near->receivedEvents[0].element, caller);
    EXPECT_EQ(near->receivedEvents[0].sourceKind, MWAIEvent::kSourceElement);
    EXPECT_EQ(near->callerForHelp, caller);
    // The byte is 0 for a comrade that follows somebody else's call. The search party test below
    // shows 1 for the member that is its own leader.
    EXPECT_EQ(near->callerForHelpByte, 0);
    EXPECT_EQ(near->buildingSearchFlag, 1);
    EXPECT_EQ(Count(*stays, 39), 1u);
    EXPECT_EQ(Count(*inside, 39), 1u);
    // Four reasons for silence in one check: the distance of 200, being off duty, a distance of
    // about 212, and being blind.
    for (Comrade* c : {atRadius, offDuty, corner, blind}) EXPECT_EQ(Count(*c, 39), 0u);
    EXPECT_TRUE(civilian->receivedEvents.empty());
    // Only the comrade that took the call up is awaited; the old lists are gone.
    ASSERT_EQ(caller->groupLists[1].GetCount(), 1u);
    // The comrades stays and inside also got event 39 but did not switch to behaviour 35, so they
    // are missing from this list.
    EXPECT_EQ(*caller->groupLists[1].GetAt(0), near);
    EXPECT_TRUE(caller->groupLists[0].IsEmpty() && caller->groupLists[2].IsEmpty());
}

// The comrade is 1 unit away, which is already beyond a radius of 0. Clearing the lists and
// speaking phrase 28 therefore do not depend on anybody being reached.
TEST_F(ComradesTest, ACallOfRadiusZeroCallsNobodyButClearsTheListsAndIsSpoken)
{
    auto* caller = Enlist(100, 100);
    auto* beside = Enlist<Comrade>(101, 100);
    caller->groupLists[0].AddTail(beside);
    caller->groupLists[1].AddTail(beside);
    caller->CallForHelp(0);
    EXPECT_TRUE(beside->receivedEvents.empty());
    for (CursorList<MWElementActor*>& list : caller->groupLists) EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(caller->currentPhrase, 28);
}

// Two effects of a call are covered: the caller's watched actor is taken off the comrade's
// watchers list, and the walk over the engine's NPC list survives a handler that rewrites that
// list.
TEST_F(ComradesTest, ACalledComradeStopsWatchingTheCallersActorAndTheListMayChangeUnderTheCall)
{
    auto* caller = Enlist(100, 100);
    auto* watched = Enlist<Civilian>(400, 400);
    caller->watchedActor = watched;
    auto* first = Enlist<Comrade>(120, 100);
    first->watchers.AddTail(watched);
    // The first comrade's handler empties the engine's list and fills it anew: the call still
    // reaches every comrade that was listed when it began.
    first->reaction = [this](const MWAIEvent&) {
        // The copy is needed to put the same NPCs back in the same order once the handler has
        // wrecked the list.
        std::vector<MWElementActorNPC*> keep = engine->npcList;
        engine->npcList.clear();
        // Clearing the vector makes iterators into it invalid, and growing it to 64 entries may
        // move its storage. A call that kept an iterator across the handler would then be reading
        // through a stale one.
        for (int i = 0; i < 64; ++i) engine->npcList.push_back(nullptr);
        engine->npcList = keep;
    };
    auto* second = Enlist<Comrade>(130, 100);
    caller->CallForHelp(100);
    EXPECT_EQ(Count(*first, 39), 1u);
    // The second comrade is called only after the first one's handler has run, so this is the
    // check that would fail if the walk lost its place.
    EXPECT_EQ(Count(*second, 39), 1u);
    // IndexOf gives -1 for an element that is not on the list.
    EXPECT_EQ(first->watchers.IndexOf(watched, true), -1);
}

// Here the called NPC is a Soldier, so the answer comes from the real handler and not from a
// reaction set by the test. It moves to state 3 with behaviour 35, which is what makes the caller
// await it.
TEST_F(ComradesTest, ACalledComradeTakesTheCallUpThroughItsHandlerOnceAndIsAwaited)
{
    auto* caller = Enlist(100, 100);
    auto* called = Enlist(160, 100);
    // A low starting value makes it visible that the call raises the priority to 9.
    called->currentPriority = 3;
    // Seeded again because placing the two NPCs may already have used up draws. The pause must be
    // the first draw after seeding for kCalledPause to hold.
    ShellSeedRandom(54);
    caller->CallForHelp(200);
    // Comparing the whole list also proves that the call was delivered just once.
    EXPECT_EQ(called->codes, std::vector<int32_t>{39});
    EXPECT_EQ(called->callerForHelp, caller);
    EXPECT_EQ(called->state, 3);
    EXPECT_EQ(called->behaviourCode, 35);
    EXPECT_EQ(called->calledForHelp, 1);
    EXPECT_EQ(called->currentPriority, 9);
    EXPECT_EQ(called->alertState, 1);
    EXPECT_EQ(called->visionMode, 8);
    // The pause of up to 30 ticks its character draws under the seed.
    EXPECT_EQ(called->reactionTimerOn, 1);
    // With the tick counter at 900 and a pause of 21, the deadline is tick 921.
    EXPECT_EQ(called->reactionDeadline, engine->tickCounter + kCalledPause);
    ASSERT_EQ(caller->groupLists[1].GetCount(), 1u);
    EXPECT_EQ(*caller->groupLists[1].GetAt(0), called);
}

// ---------------------------------------------------------------------------------------------
// Comrades met.

TEST_F(ComradesTest, AHailIsAnsweredByTheAreaTheComradeAndItsKind)
{
    // The expected areaItem is read from entry 0 of the yard's connections, so the yard needs at
    // least one connection.
    MWConnection* door = Door("door", {300, 100}, {300, 140});
    {
        SCOPED_TRACE("inside a building area");
        auto* npc = Enlist(100, 100);
        auto* comrade = Enlist<Comrade>(130, 100);
        // The yard is shared by all three blocks, so its bits are saved here and put back right
        // after the hail. Otherwise the two outdoor blocks would also run inside a building.
        const uint32_t bits = yard->kindBits;
        yard->kindBits |= MWSector::kKindBuilding;
        // Cleared first, so that the connection found afterwards can only have been set by the
        // hail.
        npc->areaItem = nullptr;
        npc->OnHailed(comrade);
        yard->kindBits = bits;
        EXPECT_EQ(npc->state, 3);
        EXPECT_EQ(npc->behaviourCode, 62);
        EXPECT_EQ(npc->watchedActor, comrade);
        // Inside a building the NPC notes a way out of the area, and the behaviour is 62 whatever
        // the comrade's kind would have called for outside.
        EXPECT_EQ(npc->areaItem, *yard->connections.GetAt(0));
        EXPECT_EQ(npc->reactionTimerOn, 1);
    }
    {
        SCOPED_TRACE("a villain outside");
        auto* npc = Enlist(100, 100);
        auto* comrade = Enlist<Comrade>(180, 100);
        npc->OnHailed(comrade);
        EXPECT_EQ(npc->behaviourCode, 63);
        EXPECT_EQ(npc->alertState, 1);
        EXPECT_EQ(npc->watchedActor, comrade);
        // The target is the comrade's own x of 180 and the distance of 40 is kept apart from it.
        // It is not subtracted beforehand, which would have given 140.
        EXPECT_EQ(npc->goToDistance, 40);
        EXPECT_FLOAT_EQ(npc->goToTarget.x, 180);
    }
    {
        SCOPED_TRACE("a civilian outside");
        auto* npc = Enlist(100, 100);
        auto* townsman = Enlist<Civilian>(130, 100);
        npc->OnHailed(townsman);
        EXPECT_EQ(npc->behaviourCode, 58);
        EXPECT_EQ(npc->watchedActor, townsman);
        // A civilian's hail leaves the alert state at 0, whereas a villain's raises it to 1.
        EXPECT_EQ(npc->alertState, 0);
    }
    (void)door;
}

// The stamp decides which knowledge wins, and the NPC's state decides whether it also acts on it.
// The same NPC is told three times, so each step builds on what the one before left behind.
TEST_F(ComradesTest, APlaceToldIsTakenUnlessItsStampIsOlder)
{
    auto* npc = Enlist(100, 100);
    auto* teller = Enlist<Comrade>(120, 100);
    npc->interestStamp = 500;
    npc->pointOfInterest = At(10, 10, yard);
    // Stamp 499 is below the remembered 500, so neither the place nor the stamp may change.
    npc->OnToldOfPlace(At(200, 120, yard), 499, teller);
    EXPECT_FLOAT_EQ(npc->pointOfInterest.x, 10);
    EXPECT_EQ(npc->interestStamp, 500);
    // An equal stamp is news enough; in the routine the NPC only remembers it.
    npc->OnToldOfPlace(At(200, 120, yard), 500, teller);
    EXPECT_FLOAT_EQ(npc->pointOfInterest.x, 200);
    // The place was taken, but an NPC in its routine does not set out for it.
    EXPECT_EQ(npc->moving, 0);
    // Searching, it goes there.
    npc->state = 3;
    npc->OnToldOfPlace(At(220, 130, yard), 510, teller);
    // The stamp moves along with the place, from 500 to 510, so the next report is measured
    // against the newer one.
    EXPECT_EQ(npc->interestStamp, 510);
    EXPECT_FLOAT_EQ(npc->goToTarget.x, 220);
    EXPECT_FLOAT_EQ(npc->goToTarget.y, 130);
}

TEST_F(ComradesTest, APlaceShownIsLookedAtUnlessAtAUsableTarget)
{
    auto* npc = Enlist(100, 100);
    auto* shower = Enlist<Comrade>(140, 100);
    // A usable target outranks the place shown: the NPC keeps its state and does not turn to look.
    npc->atUsableTarget = true;
    npc->OnShownPlace(shower, At(300, 300, yard));
    EXPECT_EQ(npc->state, AI::kStateRoutine);
    npc->atUsableTarget = false;
    // Any value other than 0 would do, so that the reset to 0 can be seen.
    npc->investigationKind = 4;
    npc->OnShownPlace(shower, At(300, 300, yard));
    EXPECT_EQ(npc->state, 4);
    EXPECT_EQ(npc->behaviourCode, 118);
    EXPECT_EQ(npc->investigationKind, 0);
    EXPECT_FLOAT_EQ(npc->pointOfInterest.x, 300);
    EXPECT_EQ(npc->visionMode, 8);
}

TEST_F(ComradesTest, AComradeMetIsGreetedOrToldByItsState)
{
    // A sent value of 0 means that the other gets no event. The phrase is checked in every case,
    // since the NPC speaks even when it sends nothing.
    struct Case {
        int32_t otherState, otherBehaviour;
        int32_t sent;
        int32_t behaviour;
        int32_t phrase;
    };
    // The other's state alone does not settle the answer. In state 3, behaviour 19 is told the
    // place with event 44, while behaviour 63 only hears phrase 59. States 1, 2 and 7 are greeted
    // with event 43.
    const Case cases[] = {
        {1, 128, 43, 140, 54}, {2, 128, 43, 140, 54}, {7, 128, 43, 140, 54}, {3, 19, 44, 142, 55},
        {4, 79, 44, 142, 55},  {3, 63, 0, 128, 59},   {5, 189, 0, 128, 59},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "other in " << c.otherState << "/" << c.otherBehaviour);
        // Speech of an earlier case must not count against the phrase expected in this one.
        MWSpeechStimulus::gRecords.RemoveAll();
        auto* npc = Enlist(100, 100);
        auto* other = Enlist<Comrade>(130, 100);
        other->state = c.otherState;
        other->behaviourCode = c.otherBehaviour;
        // The other is put on the list so that its removal in the greeting and telling cases, and
        // its staying in the silent ones, can both be observed.
        npc->targetsInRange.AddTail(other);
        npc->pointOfInterest = At(250, 90, yard);
        npc->interestStamp = 880;
        npc->interestReason = 8;
        npc->OnComradeMet(other);
        // The other is remembered in this slot in every case, even when it is sent nothing.
        EXPECT_EQ(npc->threeElements[1], other);
        EXPECT_EQ(npc->behaviourCode, c.behaviour);
        EXPECT_EQ(npc->currentPhrase, c.phrase);
        if (c.sent == 0) {
            EXPECT_TRUE(other->receivedEvents.empty());
            EXPECT_EQ(npc->targetsInRange.GetCount(), 1u);
            // The silent cases must leave here, because the checks below read the first received
            // event and there is none.
            continue;
        }
        EXPECT_TRUE(npc->targetsInRange.IsEmpty());
        EXPECT_EQ(npc->state, AI::kStateRoutine);
        ASSERT_EQ(Codes(other->receivedEvents), std::vector<int32_t>{c.sent});
        const MWAIEvent& e = other->receivedEvents[0];
        EXPECT_EQ(e.element, npc);
        // Only the telling event carries the place, together with the stamp and reason set on the
        // NPC above. A greeting has no use for them.
        if (c.sent == 44) {
            EXPECT_EQ(e.sourceKind, MWAIEvent::kSourceLocationElementValue);
            EXPECT_FLOAT_EQ(e.location.x, 250);
            EXPECT_EQ(e.stamp, 880);
            EXPECT_EQ(e.reason, 8);
            EXPECT_EQ(e.value, 1);
        }
    }
}

// Both comrades are Soldiers, so this follows the whole path: the meeting sends an event, and the
// receiver's own handler turns it into a behaviour and a destination.
TEST_F(ComradesTest, AGreetedComradeComesOverAndATellingOneIsFollowedThroughTheirHandlers)
{
    auto* npc = Enlist(100, 100);
    npc->pointOfInterest = At(250, 90, yard);
    npc->interestStamp = 880;
    auto* idle = Enlist(180, 100);
    idle->stimulusClass = 0;
    npc->OnComradeMet(idle);
    EXPECT_EQ(idle->codes, std::vector<int32_t>{43});
    EXPECT_EQ(idle->state, 3);
    EXPECT_EQ(idle->behaviourCode, 63);
    EXPECT_EQ(idle->watchedActor, npc);
    // The greeted comrade heads for x 100, where the greeter stands.
    EXPECT_FLOAT_EQ(idle->goToTarget.x, 100);

    auto* searching = Enlist(180, 140);
    searching->state = 3;
    searching->behaviourCode = 19;
    // Older than the 880 the NPC will pass on, so the report counts as news. With a stamp above
    // 880 the place would be refused, as in the test of the told place.
    searching->interestStamp = 870;
    npc->OnComradeMet(searching);
    EXPECT_EQ(searching->codes, std::vector<int32_t>{44});
    EXPECT_EQ(searching->interestStamp, 880);
    EXPECT_FLOAT_EQ(searching->pointOfInterest.x, 250);
    // The searcher goes to the place itself and not to the one who told it.
    EXPECT_FLOAT_EQ(searching->goToTarget.x, 250);
    EXPECT_FLOAT_EQ(searching->goToTarget.y, 90);
}

// ---------------------------------------------------------------------------------------------
// Search parties.

TEST_F(ComradesTest, ARegroupOutsideTheSearchBehavioursAnswersFalseAndChangesNothing)
{
    auto* npc = Enlist(100, 100);
    auto* comrade = Enlist<Comrade>(120, 100);
    // Behaviour 36 is not one of those in which a party is gathered; the tests below use 37, 38
    // and 215, which are. The refusal has to come before any list is touched, so the awaited
    // comrade must stay on list 1.
    npc->behaviourCode = 36;
    npc->currentPriority = 4;
    npc->groupLists[1].AddTail(comrade);
    EXPECT_FALSE(npc->RegroupSearchParty(comrade, true));
    EXPECT_EQ(npc->currentPriority, 4);
    EXPECT_EQ(npc->groupLists[1].GetCount(), 1u);
    EXPECT_TRUE(npc->groupLists[0].IsEmpty());
}

// List 1 holds the awaited, list 0 the squad and list 2 the reserve. Each arrival leaves list 1
// and joins one of the other two, and nobody is led while list 1 still has an entry.
TEST_F(ComradesTest, ComradesJoinTheSquadOrTheReserveAndThePartyWaitsForTheAwaited)
{
    auto* npc = Enlist(100, 100);
    npc->behaviourCode = 37;
    auto* sober = Enlist<Comrade>(120, 100);
    auto* drunk = Enlist<Comrade>(130, 100);
    // Above 50 the comrade counts as drunk and goes to the reserve.
    drunk->bloodAlcohol = 51;
    auto* caller = Enlist<Comrade>(140, 100);
    // A trait7 of 51 also leads to the reserve, but not when the comrade started inside a
    // building. The next comrade has the same trait and differs only in that flag.
    caller->trait7 = 51;
    auto* callerFromInside = Enlist<Comrade>(150, 100);
    callerFromInside->trait7 = 51;
    callerFromInside->inBuildingStart = 1;
    // Never arrives in this test, so the list of the awaited cannot run empty.
    auto* late = Enlist<Comrade>(160, 100);
    for (Comrade* c : {sober, drunk, caller, callerFromInside, late}) npc->groupLists[1].AddTail(c);

    EXPECT_TRUE(npc->RegroupSearchParty(sober, true));
    // The first to arrive is greeted.
    EXPECT_EQ(npc->state, 3);
    EXPECT_EQ(npc->behaviourCode, 38);
    EXPECT_EQ(npc->currentPhrase, 35);
    EXPECT_EQ(npc->watchedActor, sober);
    EXPECT_EQ(npc->currentPriority, 9);
    // Wiped so that a greeting spoken for any of the later arrivals would show up again.
    npc->currentPhrase = AI::kNoPhrase;
    EXPECT_TRUE(npc->RegroupSearchParty(drunk, true));
    EXPECT_TRUE(npc->RegroupSearchParty(caller, true));
    EXPECT_TRUE(npc->RegroupSearchParty(callerFromInside, true));
    EXPECT_EQ(npc->currentPhrase, AI::kNoPhrase);
    // Later arrivals do not draw the NPC's gaze away from the first one.
    EXPECT_EQ(npc->watchedActor, sober);
    ASSERT_EQ(npc->groupLists[0].GetCount(), 2u);
    // The squad is sober followed by callerFromInside, in order of arrival, so the latter has
    // index 1.
    EXPECT_EQ(*npc->groupLists[0].GetAt(1), callerFromInside);
    ASSERT_EQ(npc->groupLists[2].GetCount(), 2u);
    EXPECT_EQ(*npc->groupLists[2].GetAt(0), drunk);
    EXPECT_EQ(*npc->groupLists[2].GetAt(1), caller);
    // One still awaited: nobody is led yet.
    EXPECT_EQ(npc->groupLists[1].GetCount(), 1u);
    // Five were awaited and four came, so one is missing and the order to follow, event 40, has
    // not gone out.
    EXPECT_EQ(Count(*sober, 40), 0u);
}

TEST_F(ComradesTest, TheMostVigilantLeadsAndTheOthersFollowWithinTheBand)
{
    // The last arrival empties the list of the awaited, which starts the choice of a leader, the
    // handing over of the lists and the departure. All checks below look at the result of that one
    // call.
    auto* npc = Enlist(100, 100);
    npc->behaviourCode = 38;
    // With 60 against twice 80 the NPC itself cannot lead, and the tie between the other two has
    // to be settled by their order.
    npc->attributes[2] = 60;
    npc->pointOfInterest = At(400, 300, yard);
    auto* first = Enlist<Soldier>(200, 100);
    first->behaviourCode = 37;
    first->attributes[2] = 80;
    auto* second = Enlist<Soldier>(220, 100);
    second->behaviourCode = 39;
    second->attributes[2] = 80;
    auto* gone = Enlist<Soldier>(240, 100);
    // Back at behaviour 128, this one is no longer searching and has to drop out of the squad.
    gone->behaviourCode = 128;
    auto* reserve = Enlist<Comrade>(260, 100);
    for (Soldier* s : {first, second, gone}) npc->groupLists[0].AddTail(s);
    npc->groupLists[2].AddTail(reserve);
    // Entered on list 0 as well, so a second entry there would show if the arrival were added
    // without looking.
    npc->groupLists[1].AddTail(second);

    // The last awaited comrade arrives (already listed, it joins nothing twice).
    EXPECT_TRUE(npc->RegroupSearchParty(second, false));
    // The squad starts as first, second, gone. Without gone and with the NPC in front it is npc,
    // first, second. Then first, the earlier of the two with 80, swaps with the NPC, which gives
    // first, npc, second.
    std::vector<MWElementActor*> squad;
    for (uint32_t i = 0; i < npc->groupLists[0].GetCount(); ++i)
        squad.push_back(*npc->groupLists[0].GetAt(static_cast<int32_t>(i)));
    // The caller put itself first; the first of the two most vigilant changed place with it.
    EXPECT_EQ(squad, (std::vector<MWElementActor*>{first, npc, second}));
    for (MWElementActorNPC* member :
         {static_cast<MWElementActorNPC*>(npc), static_cast<MWElementActorNPC*>(first),
          static_cast<MWElementActorNPC*>(second)}) {
        EXPECT_EQ(member->callerForHelp, first);
        // The leader names itself as caller with byte 1, and the others point to him with byte 0.
        EXPECT_EQ(member->callerForHelpByte, member == first ? 1 : 0);
        // All members, the leader included, take over the place the NPC was interested in, at x
        // 400.
        EXPECT_FLOAT_EQ(member->pointOfInterest.x, 400);
        EXPECT_EQ(member->vision.lookState, 1);
    }
    // The others get copies of the caller's lists.
    EXPECT_EQ(first->groupLists[0].GetCount(), 3u);
    // The reserve list is handed on too, so each member knows who stayed behind.
    EXPECT_EQ(second->groupLists[2].GetCount(), 1u);
    // The leader stays; the caller and the second keep 35 to 50 from him.
    EXPECT_EQ(first->moving, 0);
    for (MWElementActorNPC* member :
         {static_cast<MWElementActorNPC*>(npc), static_cast<MWElementActorNPC*>(second)}) {
        EXPECT_EQ(member->moving, 1);
        // Measured from (200, 100), where the leader stands. The spot is drawn within a band, so
        // only its distance can be checked, with 0.01 allowed for rounding.
        const VCGeoVector2D apart = member->goToTarget.GetPoint().VectorFrom({200, 100});
        EXPECT_GE(apart.Length(), 35.0f - 0.01f);
        EXPECT_LE(apart.Length(), 50.0f + 0.01f);
    }
    (void)gone;
}

// The only member has behaviour 128 and is dropped, which leaves the squad empty. No comrade
// arrives here, so the null pointer has to be accepted, and the answer is false because there is
// no party to lead.
TEST_F(ComradesTest, APartyWithNobodyLeftSendsTheNPCBackToItsRoutine)
{
    auto* npc = Enlist(100, 100);
    npc->behaviourCode = 215;
    auto* wandered = Enlist<Comrade>(120, 100);
    wandered->behaviourCode = 128;
    npc->groupLists[0].AddTail(wandered);
    EXPECT_FALSE(npc->RegroupSearchParty(nullptr, false));
    EXPECT_EQ(npc->resumes, 1);
    EXPECT_TRUE(npc->groupLists[0].IsEmpty());
}

// ---------------------------------------------------------------------------------------------
// Horses.

TEST_F(ComradesTest, OneHorseForThreeRidersGoesToTheNearestAndTheOthersGetNone)
{
    // The riders are those at behaviour 67: the NPC at x 100, near at 300 and far at 500. The
    // horse at 340 is 240, 40 and 160 units from them, so near gets it.
    auto* npc = Enlist(100, 100);
    npc->behaviourCode = 67;
    auto* near = Enlist<Comrade>(300, 100);
    near->behaviourCode = 67;
    auto* far = Enlist<Comrade>(500, 100);
    far->behaviourCode = 67;
    // Only 20 units from the horse and thus the closest of all, but at behaviour 128 it is not
    // riding and must be left out.
    auto* other = Enlist<Comrade>(320, 100);
    auto* horse = NewActor<MWElementActorHorse>();
    horse->sprite->SetPosition(VCGeoPoint2D(340, 100));
    horse->sprite->Update();
    // The horse is known to far alone. That it still goes to near shows that the riders' horses
    // are put together before they are shared out.
    far->horsesOnTheWay.AddTail(horse);

    npc->ShareOutHorses();
    ASSERT_EQ(Codes(near->receivedEvents), std::vector<int32_t>{45});
    EXPECT_EQ(near->receivedEvents[0].element, horse);
    EXPECT_EQ(near->receivedEvents[0].sourceKind, MWAIEvent::kSourceElement9);
    ASSERT_EQ(Codes(far->receivedEvents), std::vector<int32_t>{45});
    // A rider without a horse gets the event all the same, with a null element, so it learns that
    // there is none for it.
    EXPECT_EQ(far->receivedEvents[0].element, nullptr);
    EXPECT_TRUE(other->receivedEvents.empty());
    // The test put nothing on the NPC's own list, so this entry came from the pooling.
    EXPECT_EQ(npc->horsesOnTheWay.GetCount(), 1u);
}

TEST_F(ComradesTest, WithHorsesEnoughEachRiderTakesItsNearest)
{
    // The NPC stays at behaviour 128 and is not a rider itself, so there are three horses for two
    // riders.
    auto* npc = Enlist(100, 100);
    auto* a = Enlist<Comrade>(300, 100);
    a->behaviourCode = 67;
    auto* b = Enlist<Comrade>(600, 100);
    b->behaviourCode = 67;
    std::vector<MWElementActorHorse*> horses;
    // Rider a at 300 is 310, 10 and 500 units from these, rider b at 600 is 10, 310 and 200. The
    // order is mixed so that handing the horses out by list position would give the wrong pairs.
    for (float x : {610.0f, 290.0f, 800.0f}) {
        auto* horse = NewActor<MWElementActorHorse>();
        horse->sprite->SetPosition(VCGeoPoint2D(x, 100));
        horse->sprite->Update();
        horses.push_back(horse);
        npc->horsesOnTheWay.AddTail(horse);
    }
    npc->ShareOutHorses();
    ASSERT_EQ(a->receivedEvents.size(), 1u);
    EXPECT_EQ(a->receivedEvents[0].element, horses[1]);
    ASSERT_EQ(b->receivedEvents.size(), 1u);
    EXPECT_EQ(b->receivedEvents[0].element, horses[0]);
    ASSERT_EQ(npc->horsesOnTheWay.GetCount(), 1u);
    // The horse at 800 was nobody's nearest. It alone stays on the list, while the two given away
    // are gone from it.
    EXPECT_EQ(*npc->horsesOnTheWay.GetAt(0), horses[2]);
}

// The horse is almost 70000 units away from both riders, too far to be anyone's nearest. Both
// still get their event, with a null element, instead of one of them being sent on that ride.
TEST_F(ComradesTest, AHorseNearNoRiderGoesToNobody)
{
    auto* npc = Enlist(100, 100);
    auto* a = Enlist<Comrade>(300, 100);
    a->behaviourCode = 67;
    auto* b = Enlist<Comrade>(320, 100);
    b->behaviourCode = 67;
    auto* horse = NewActor<MWElementActorHorse>();
    horse->sprite->SetPosition(VCGeoPoint2D(70000, 100));
    horse->sprite->Update();
    npc->horsesOnTheWay.AddTail(horse);
    npc->ShareOutHorses();
    for (Comrade* c : {a, b}) {
        ASSERT_EQ(Codes(c->receivedEvents), std::vector<int32_t>{45});
        EXPECT_EQ(c->receivedEvents[0].element, nullptr);
    }
}

// ---------------------------------------------------------------------------------------------
// The patrol partner, the stray horse, the guard.

TEST_F(ComradesTest, ThePartnerSeenKeepsThePatrolInStep)
{
    // The partner's fields describe where it is on its patrol, and state, behaviour and waits are
    // what the NPC must end up with.
    struct Case {
        const char* name;
        uint16_t synch;
        bool partner, running;
        int32_t partnerState, partnerBehaviour;
        bool partnerRunning;
        uint8_t partnerCurrent, partnerPrevious;
        int32_t state, behaviour;
        bool waits;
    };
    // The synch waypoint is 3. While the partner's commands run, its current waypoint must be 3;
    // otherwise its previous one must be. Hence current 5 with previous 3 makes the NPC wait when
    // the commands run, and current 3 with previous 2 makes it wait when they do not. The first
    // three cases each lack one condition for keeping step and end as a plain sighting.
    const Case cases[] = {
        {"no synch waypoint", 0xFFFF, true, true, 2, 133, true, 3, 2, 4, 117, false},
        {"no partner", 3, false, true, 2, 133, true, 3, 2, 4, 117, false},
        {"commands not running", 3, true, false, 2, 133, true, 3, 2, 4, 117, false},
        {"partner not in its routine", 3, true, true, 3, 19, false, 0, 0, 2, 133, false},
        {"partner at the waypoint", 3, true, true, 2, 133, true, 3, 2, 2, 133, false},
        {"partner just left it", 3, true, true, 2, 122, false, 4, 3, 2, 133, false},
        {"partner elsewhere", 3, true, true, 2, 133, true, 5, 3, 2, 150, true},
        {"partner walking elsewhere", 3, true, true, 2, 122, false, 3, 2, 2, 150, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* npc = Enlist(100, 100);
        auto* partner = Enlist<Comrade>(300, 100);
        // Somebody other than the partner is passed in, which shows that the partner is taken from
        // threeElements and not from the argument.
        auto* seen = Enlist<Comrade>(200, 100);
        npc->synchWaypoint = c.synch;
        npc->threeElements[2] = c.partner ? partner : nullptr;
        npc->commandsRunning = c.running ? 1 : 0;
        // Set to a value other than 0 so that the plain sighting can be seen to clear it.
        npc->alertWords[4] = 77;
        partner->state = c.partnerState;
        partner->behaviourCode = c.partnerBehaviour;
        partner->commandsRunning = c.partnerRunning ? 1 : 0;
        partner->patrolWalker.current = c.partnerCurrent;
        partner->patrolWalker.previous = c.partnerPrevious;
        npc->OnPartnerSeen(seen);
        EXPECT_EQ(npc->state, c.state);
        EXPECT_EQ(npc->behaviourCode, c.behaviour);
        // An NPC that waits enters itself on the partner's list; in the other cases it must not
        // appear there.
        EXPECT_EQ(partner->waitingComrades.IndexOf(npc, true) >= 0, c.waits);
        if (c.behaviour == 117) {
            EXPECT_EQ(npc->alertWords[4], 0);
            EXPECT_EQ(npc->visionMode, 11);
        }
    }
}

TEST_F(ComradesTest, AStrayHorseIsClaimedByTheSoberOrGlancedAt)
{
    // Claiming and glancing exclude each other, so the one flag claims settles the horse, the
    // behaviour and the glance timer alike.
    struct Case {
        const char* name;
        uint8_t alcohol, trait;
        bool inside;
        bool claims;
    };
    // The limits lie between 50 and 51: a trait7 of 50 does not make a caller, 51 does. Starting
    // inside lifts the bar for a caller, and 51 of alcohol rules the claim out regardless of the
    // trait.
    const Case cases[] = {
        {"sober, not a caller", 0, 50, false, true},
        {"sober caller that started inside", 0, 51, true, true},
        {"sober caller outside", 0, 51, false, false},
        {"drunk", 51, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MWSpeechStimulus::gRecords.RemoveAll();
        auto* npc = Enlist(100, 100);
        npc->bloodAlcohol = c.alcohol;
        npc->trait7 = c.trait;
        npc->inBuildingStart = c.inside ? 1 : 0;
        // This class is also what lets the NPC react. The test below gives the same class to an
        // NPC with priority 7, which then only glances.
        npc->stimulusClass = 1;
        auto* horse = NewActor<MWElementActorHorse>();
        horse->sprite->SetPosition(VCGeoPoint2D(200, 100));
        horse->sprite->Update();
        npc->OnStrayHorseSeen(horse);
        EXPECT_EQ(npc->usedHorse == horse, c.claims);
        // The claim is kept on both sides, NPC and horse, and the two must agree.
        EXPECT_EQ(horse->npcClaimant == npc, c.claims);
        EXPECT_EQ(npc->behaviourCode, c.claims ? 148 : 128);
        EXPECT_EQ(npc->glanceTimerOn, c.claims ? 0 : 1);
        if (c.claims) {
            EXPECT_EQ(npc->returnDirection, 666);
            EXPECT_EQ(npc->currentPhrase, 36);
            EXPECT_EQ(npc->reactionTimerOn, 1);
        }
    }
}

// There are two degrees of ignoring. At a usable target or on horseback the NPC does not even
// glance, while one held back by its priority glances but claims nothing.
TEST_F(ComradesTest, AStrayHorseIsIgnoredAtAUsableTargetOnHorsebackOrBehindTheGate)
{
    auto* horse = NewActor<MWElementActorHorse>();
    auto* ridden = NewActor<MWElementActorHorse>();
    auto* usable = Enlist(100, 100);
    usable->atUsableTarget = true;
    auto* rider = Enlist(120, 100);
    // Already mounted, so it has no use for a second horse.
    rider->horse = ridden;
    for (Soldier* npc : {usable, rider}) {
        npc->OnStrayHorseSeen(horse);
        EXPECT_EQ(npc->usedHorse, nullptr);
        EXPECT_EQ(npc->glanceTimerOn, 0);
    }
    auto* searching = Enlist(140, 100);
    searching->state = 3;
    // Priority 7 stands above the stimulus class of 1, so the claim is not admitted.
    searching->currentPriority = 7;
    searching->stimulusClass = 1;
    searching->OnStrayHorseSeen(horse);
    EXPECT_EQ(searching->usedHorse, nullptr);
    EXPECT_EQ(searching->glanceTimerOn, 1);
    // Checked after all three attempts, since any of them could have left a claim behind on the
    // shared horse.
    EXPECT_EQ(horse->npcClaimant, nullptr);
}

TEST_F(ComradesTest, GuardingStartsUnlessAtAUsableTarget)
{
    auto* prisoner = Enlist<Civilian>(150, 100);
    auto* usable = Enlist(100, 100);
    // The refusal comes before the prisoner is stored, so targetActor must still be null.
    usable->atUsableTarget = true;
    usable->StartGuarding(prisoner);
    EXPECT_EQ(usable->targetActor, nullptr);

    auto* quiet = Enlist(100, 100);
    // This starting behaviour leads to the quiet form of guarding: behaviour 195 and no alert,
    // where the routine one below ends at 189 with alert 2.
    quiet->behaviourCode = 152;
    quiet->stimulusClass = 9;
    quiet->StartGuarding(prisoner);
    EXPECT_EQ(quiet->state, 5);
    EXPECT_EQ(quiet->behaviourCode, 195);
    EXPECT_EQ(quiet->targetActor, prisoner);
    EXPECT_EQ(quiet->alertState, 0);

    auto* guard = Enlist(100, 100);
    // The class is taken over as the priority, which is why 9 is expected below.
    guard->stimulusClass = 9;
    guard->StartGuarding(prisoner);
    EXPECT_EQ(guard->state, 5);
    EXPECT_EQ(guard->behaviourCode, 189);
    EXPECT_EQ(guard->currentPriority, 9);
    EXPECT_EQ(guard->alertState, 2);
    EXPECT_EQ(guard->visionMode, 11);
    EXPECT_EQ(guard->reactionTimerOn, 1);
}

// The hostile state changes and the return to the routine on the shared hostile level: what a
// state change lets go of, a freed prisoner's guard, and the way back (actors to check, the
// patrol way, the post, the ride back).
#include <gtest/gtest.h>

#include <memory>

#include "AI/MWHikingGuide.h"
#include "AI/MWSequenceElement.h"
#include "AI/MWWaypoint.h"
#include "Elements/MWElementActorHorse.h"
#include "World/MWSeekPoint.h"
#include "support/AI/HostileTestSupport.h"

using namespace hostiletest;

namespace {

// Each test gets the shared hostile level plus an optional guide. The guide stays null until
// MakeWay is called, so a test that needs a patrol way has to build it before it hands the way
// number to a villain.
class StatesTest : public HostileFixture {
protected:
    void TearDown() override
    {
        // The waypoints point at yard, which belongs to the level, so the guide is let go before
        // the base fixture takes the level down.
        guide.reset();
        HostileFixture::TearDown();
    }
    // Way 0 of a guide of its own, in the yard.
    void MakeWay(const std::vector<VCGeoPoint2D>& points)
    {
        guide = std::make_unique<MWHikingGuide>();
        auto way = std::make_unique<MWHikingGuide::Way>();
        for (const VCGeoPoint2D& point : points) {
            auto* waypoint = new MWWaypoint;
            // The cast drops any fraction, so way points should be given as whole numbers within
            // the 16-bit range.
            waypoint->x = static_cast<int16_t>(point.x);
            waypoint->y = static_cast<int16_t>(point.y);
            waypoint->sector = yard;
            way->push_back(waypoint);
        }
        guide->ways.push_back(std::move(way));
    }
    std::unique_ptr<MWHikingGuide> guide;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// State changes.

TEST_F(StatesTest, AFreedPrisonersGuardHearsOfIt)
{
    // from and to are the prisoner's states before and after the change, guardState is the state
    // the linked guard is in at that moment, and told says whether the guard should be handed
    // anything.
    struct Case {
        int32_t from;
        int32_t to;
        int32_t guardState;
        bool told;
    };
    // The first row meets all three conditions, and each later row breaks one: the prisoner stays
    // in 9, the guard is in 3 instead of 5, or the prisoner was not in 9 to begin with.
    for (const Case& c :
         {Case{9, 2, 5, true}, Case{9, 9, 5, false}, Case{9, 2, 3, false}, Case{3, 2, 5, false}}) {
        Gunman* guard = Guard(150, 100);
        guard->state = c.guardState;
        guard->behaviourCode = 194;
        Gunman* prisoner = Guard(100, 100);
        // The link is set on the prisoner alone, so SetState has to find the guard through it.
        prisoner->linkedActor = guard;
        prisoner->state = c.from;
        prisoner->SetState(c.to, 134);
        EXPECT_EQ(prisoner->state, c.to);
        EXPECT_EQ(prisoner->behaviourCode, 134);
        // The told guard forgets the noise and tells itself the prisoner was seen (38).
        const std::vector<int32_t> told{18, 38};
        // The whole log is compared, so the order counts as well: 18 has to come before 38, and an
        // untold guard must have received nothing at all.
        EXPECT_EQ(guard->handed, c.told ? told : std::vector<int32_t>{})
            << c.from << " to " << c.to << " guard in " << c.guardState;
    }
}

// Every row changes to state 10, so differences in the result come from the behaviour code alone.
// Codes 139 and 223 keep the gun; 167, 175 and 2 drop it, and of these only 175 and 2 also set
// nearMarker.
TEST_F(StatesTest, TheNewBehaviourDecidesWhetherTheNPCStaysAtItsGun)
{
    struct Case {
        int32_t behaviour;
        bool stays;
        bool flagged;
    };
    for (const Case& c : {Case{139, true, false}, Case{223, true, false}, Case{167, false, false},
                          Case{175, false, true}, Case{2, false, true}}) {
        Gunman* npc = Guard(705, 300);
        CanOperate(npc);
        npc->operatedObject = gun;
        // Cleared beforehand, so a 1 found afterwards can only have been set by the state change.
        npc->nearMarker = 0;
        npc->SetState(10, c.behaviour);
        EXPECT_EQ(npc->operatedObject != nullptr, c.stays) << c.behaviour;
        EXPECT_EQ(npc->nearMarker, c.flagged ? 1 : 0) << c.behaviour;
        // In the rows that stay, the villain still holds the gun; it is taken away by hand because
        // the next row gives the same gun to a new villain.
        npc->operatedObject = nullptr;
    }
}

// Three holdings are released under separate rules. The seek point survives only in the row that
// goes on searching, the combat point is lost only on the way from 163 to the routine, and the
// pending decision survives in the changes to states 10 and 5.
TEST_F(StatesTest, AStateChangeReleasesTheSeekPointTheCombatPointAndThePendingDecision)
{
    MWSeekPoint seek(PlaceAt(500, 300));
    struct Case {
        const char* name;
        int32_t oldBehaviour;
        int32_t newState;
        int32_t newBehaviour;
        bool keepsSeekPoint;
        bool keepsCombatPoint;
        bool keepsDecision;
    };
    const Case cases[] = {
        {"searching on", 70, 3, 68, true, true, false},
        {"from the combat point into combat", 129, 10, 164, false, true, true},
        {"from the combat point to the routine", 163, 2, 123, false, false, false},
        {"guarding keeps the decision", 20, 5, 189, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Gunman* npc = Guard(100, 100);
        npc->behaviourCode = c.oldBehaviour;
        // The seek point and the hide point are shared by all rows, and a row may have released
        // them, so both marks are set again on each pass.
        seek.flag = 1;
        npc->currentSeekPoint = &seek;
        hidePoint->inUse = 1;
        npc->combatPoint = hidePoint;
        npc->pendingCombatDecision = 6;
        npc->SetState(c.newState, c.newBehaviour);
        EXPECT_EQ(npc->currentSeekPoint != nullptr, c.keepsSeekPoint);
        // A release has two halves, the villain's pointer and the point's own mark. Both are
        // checked, here and for the combat point, so that letting go of only one of them fails the
        // test.
        EXPECT_EQ(seek.flag, c.keepsSeekPoint ? 1 : 0);
        EXPECT_EQ(npc->combatPoint != nullptr, c.keepsCombatPoint);
        EXPECT_EQ(hidePoint->inUse, c.keepsCombatPoint ? 1 : 0);
        EXPECT_EQ(npc->pendingCombatDecision, c.keepsDecision ? 6 : 0);
        // The seek point is a local of this test and the first row leaves the villain pointing at
        // it, so the pointer is cleared before the point goes away.
        npc->currentSeekPoint = nullptr;
    }
}

// The partner is answered only when the old behaviour is 35 or 36 and the new one lies outside
// that company: 35 to 123 counts, while 35 to 36 and 36 to 37 do not. From 34 nothing is owed to
// the partner.
TEST_F(StatesTest, LeavingAPartnersCompanyLetsThePartnerRegroupWithoutTheNPC)
{
    struct Case {
        int32_t oldBehaviour;
        int32_t newBehaviour;
        bool answered;
    };
    for (const Case& c : {Case{35, 123, true}, Case{36, 9, true}, Case{35, 36, false},
                          Case{36, 37, false}, Case{34, 123, false}}) {
        Gunman* npc = Guard(100, 100);
        Gunman* partner = Guard(150, 100);
        Gunman* straggler = Guard(200, 100);
        partner->behaviourCode = 38;
        partner->groupLists[1].AddTail(npc);
        partner->groupLists[1].AddTail(straggler);
        npc->threeElements[2] = partner;
        npc->behaviourCode = c.oldBehaviour;
        npc->SetState(2, c.newBehaviour);
        // IndexOf gives a negative number for an entry that is not in the list, so below zero
        // means the partner has dropped the villain.
        EXPECT_EQ(partner->groupLists[1].IndexOf(npc, true) < 0, c.answered)
            << c.oldBehaviour << " to " << c.newBehaviour;
        // The straggler stands behind the villain at index 1 and moves up to 0 when the villain is
        // taken out, which shows that only one entry went.
        EXPECT_EQ(partner->groupLists[1].IndexOf(straggler, true), c.answered ? 0 : 1);
        // The villain's own link to the partner stays in every row, even after the partner has
        // dropped it.
        EXPECT_EQ(npc->threeElements[2], partner);
    }
}

TEST_F(StatesTest, AStateChangeLetsGoOfTheClaimedObjectTheLedActorAndTheMemory)
{
    auto* horse = Stand<MWElementActorHorse>(120, 100);
    Gunman* led = Guard(130, 100);
    Gunman* remembered = Guard(140, 100);
    struct Case {
        const char* name;
        int32_t oldBehaviour;
        int32_t newState;
        bool riding;
        bool claimKept;
        bool ledKept;
        bool memoryKept;
    };
    // The claim ends when the old behaviour is 0 or 1, whatever comes next. The led actor is let
    // go from 68, but only on foot. The memory depends on the new state instead: 3 and 10 empty
    // it, while 1, 2 and 4 leave it.
    const Case cases[] = {
        {"claiming, into the routine", 0, 2, false, false, true, true},
        {"claiming too, into a search", 1, 3, false, false, true, false},
        {"leading, on foot, while looking", 68, 4, false, true, false, true},
        {"leading, riding, into combat", 68, 10, true, true, true, false},
        {"other, while alerted", 70, 1, false, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Gunman* npc = Guard(100, 100);
        npc->horse = c.riding ? horse : nullptr;
        // A claim is held from both sides, the horse's npcClaimant and the villain's
        // claimedObject, so both are set here and both are checked after the change.
        horse->npcClaimant = npc;
        horse->reservedUser = nullptr;
        npc->claimedObject = horse;
        npc->ledActor = led;
        auto step = std::make_unique<MWSequenceElement>();
        step->SetCodes(1, 23, led, 0, 0, 185, 0);
        step->priority = 8;
        led->currentStep = step.get();
        npc->attentionList2.AddTail(remembered);
        npc->behaviourCode = c.oldBehaviour;
        npc->SetState(c.newState, 123);
        EXPECT_EQ(npc->claimedObject != nullptr, c.claimKept);
        EXPECT_EQ(horse->npcClaimant != nullptr, c.claimKept);
        EXPECT_EQ(npc->ledActor != nullptr, c.ledKept);
        // Letting go of the led actor also cancels the step that actor is carrying out; when the
        // actor is kept, its step must not be cancelled.
        EXPECT_EQ(step->state == MWSequenceElement::kCancelled, !c.ledKept);
        EXPECT_EQ(npc->attentionList2.IsEmpty(), !c.memoryKept);
        // The step dies at the end of this pass while the led actor is used again in the next one,
        // so the pointer to it must not stay behind.
        led->currentStep = nullptr;
        npc->horse = nullptr;
    }
}

// Leaving behaviour 68 on foot again, but now the led actor is a horse. Besides the villain's
// pointer, the horse's reservedUser has to be cleared, or the horse would stay reserved for a
// villain who no longer leads it.
TEST_F(StatesTest, ALedHorseLosesItsReservation)
{
    auto* horse = Stand<MWElementActorHorse>(120, 100);
    Gunman* npc = Guard(100, 100);
    horse->reservedUser = npc;
    npc->ledActor = horse;
    npc->behaviourCode = 68;
    npc->SetState(2, 123);
    EXPECT_EQ(horse->reservedUser, nullptr);
    EXPECT_EQ(npc->ledActor, nullptr);
}

// ---------------------------------------------------------------------------------------------
// The way back.

TEST_F(StatesTest, ResumeRoutineChecksTheListedActorsOneByOne)
{
    Gunman* npc = Guard(100, 100);
    Gunman* first = Guard(300, 100);
    Gunman* second = Guard(100, 300);
    npc->actorsToCheck.AddTail(first);
    npc->actorsToCheck.AddTail(second);
    // A return with names on the list does not reach the routine. It takes the first entry off,
    // makes it the watched actor and sends the villain there in state 3.
    npc->ResumeRoutine();
    EXPECT_EQ(npc->watchedActor, first);
    EXPECT_EQ(first->checkedCount, 1);
    EXPECT_EQ(npc->state, 3);
    EXPECT_EQ(npc->behaviourCode, 9);
    EXPECT_EQ(npc->visionMode, 9);
    // Only the coordinate that differs from the villain's own (100,100) is checked: x for the
    // first actor, y for the second.
    EXPECT_EQ(npc->pointOfInterest.x, 300);
    EXPECT_EQ(npc->arrivalDistance, 30);
    npc->ResumeRoutine();
    EXPECT_EQ(npc->watchedActor, second);
    EXPECT_EQ(second->checkedCount, 1);
    EXPECT_EQ(npc->pointOfInterest.y, 300);
    EXPECT_TRUE(npc->actorsToCheck.IsEmpty());
}

TEST_F(StatesTest, ResumeRoutineMarksTheComradeMetAndQueuesTheActorsFoundMeanwhile)
{
    Gunman* npc = Guard(100, 100);
    Gunman* comrade = Guard(120, 100);
    Gunman* body = Guard(300, 100);
    Gunman* gone = Guard(300, 300);
    Gunman* listed = Guard(100, 300);
    gone->active = 0;
    // The comrade is already among the checked actors, so the return that marks it must not add it
    // a second time.
    npc->checkedActors.AddTail(comrade);
    npc->threeElements[1] = comrade;
    npc->threeElements[0] = gun;
    npc->actorsToCheck.AddTail(listed);
    // The first return checks the listed actor and leaves the rest for later.
    npc->ResumeRoutine();
    EXPECT_EQ(npc->watchedActor, listed);
    EXPECT_EQ(npc->threeElements[1], comrade);
    // The list holds a repeated body, an inactive actor and one that has already been checked.
    for (Gunman* found : {body, gone, body, listed}) npc->bodiesToCheck.AddTail(found);
    npc->ResumeRoutine();
    EXPECT_EQ(npc->state, 2);
    EXPECT_EQ(npc->checkedActors.GetCount(), 1u);
    EXPECT_EQ(npc->threeElements[1], nullptr);
    EXPECT_EQ(npc->threeElements[0], nullptr);
    EXPECT_TRUE(npc->bodiesToCheck.IsEmpty());
    // Of the four entries two remain: the repeated body is queued once and the inactive actor is
    // dropped, while the listed one is queued again although it was checked before.
    ASSERT_EQ(npc->actorsToCheck.GetCount(), 2u);
    EXPECT_EQ(*npc->actorsToCheck.GetAt(0), body);
    EXPECT_EQ(*npc->actorsToCheck.GetAt(1), listed);
    // The next return goes to check them.
    npc->ResumeRoutine();
    EXPECT_EQ(npc->watchedActor, body);
    EXPECT_EQ(npc->behaviourCode, 9);

    // A villain with no checked actors yet shows the other side: here the comrade is added.
    Gunman* other = Guard(500, 500);
    other->threeElements[1] = comrade;
    other->ResumeRoutine();
    ASSERT_EQ(other->checkedActors.GetCount(), 1u);
    EXPECT_EQ(*other->checkedActors.GetAt(0), comrade);
}

TEST_F(StatesTest, ResumeRoutineChoosesTheWayBack)
{
    MakeWay({{200, 100}, {300, 100}, {400, 100}});
    struct Case {
        const char* name;
        float x;
        bool way;
        bool outside;
        bool standingPost;
        int32_t order;
        bool riding;
        bool returning;
        int32_t behaviour;
        float goalX;
        // 0x40 and 64 are the same number, so the flags set only the standing post apart, with 32.
        uint16_t flags;
    };
    // The post is where the NPC stands at first, (100, 300).
    const Case cases[] = {
        {"5 from the nearest waypoint: on to the next", 295, true, true, false, 0, false, false,
         125, 400, 0x40},
        {"12 before it: to it", 288, true, true, false, 0, false, false, 125, 300, 0x40},
        {"beyond it: to the next", 312, true, true, false, 0, false, false, 125, 400, 0x40},
        {"a way but still inside: the post", 288, true, false, false, 0, false, false, 123, 100,
         64},
        {"to the post", 288, false, false, false, 0, false, false, 123, 100, 64},
        {"a standing post", 288, false, false, true, 0, false, false, 123, 100, 32},
        {"riding back", 288, true, true, false, 0, true, true, 143, 640, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Gunman* npc = Guard(100, 300);
        // The y of 104 puts the villain 4 units off the way. At x 295 it is about 6.4 from the
        // waypoint at 300 and goes on to 400. At 288 and 312 it is about 12.6 away on either side,
        // so there the side decides: 300 from before it, 400 from beyond it.
        npc->sprite->SetPosition(VCGeoPoint2D(c.x, 104));
        npc->sprite->Update();
        npc->state = 3;
        npc->behaviourCode = 19;
        npc->currentPriority = 9;
        npc->basePriority = 2;
        npc->rounds = 1;
        npc->combatDecisionFlag = npc->prisonerNoticeFlag = npc->ambushWatch = 1;
        if (c.way) {
            npc->hasPatrolPath = 1;
            npc->patrolWalker.SetWay(0);
        }
        npc->outsideFlag = c.outside ? 1 : 0;
        npc->postFlag = c.standingPost ? 1 : 0;
        std::unique_ptr<MWElementActorHorse> horse;
        if (c.riding) {
            horse = MakeHorseFor(*npc);
            npc->returnFlag = c.returning ? 1 : 0;
            npc->returnPlace = PlaceAt(640, 100);
        }
        npc->ResumeRoutine();
        EXPECT_EQ(npc->state, 2);
        EXPECT_EQ(npc->behaviourCode, c.behaviour);
        EXPECT_EQ(npc->goToTarget.x, c.goalX);
        // Bit 0x800 is masked out, so the row passes whether or not the call sets it.
        EXPECT_EQ(npc->goToFlags & ~0x800u, c.flags);
        EXPECT_EQ(npc->visionMode, 1);
        EXPECT_EQ(npc->currentPriority, 2);
        // The villain came with one round, so the return has filled it up to six again.
        EXPECT_EQ(npc->rounds, 6);
        EXPECT_EQ(npc->patrolResumed, 1);
        EXPECT_EQ(npc->combatDecisionFlag + npc->prisonerNoticeFlag + npc->ambushWatch, 0);
        // The horse is owned by this pass and is destroyed at its end, so the villain must not
        // keep pointing at it.
        if (horse) npc->horse = nullptr;
    }

    // A stunned NPC is left alone; a standing post under order 1 keeps the NPC where it is.
    Gunman* stunned = Guard(100, 100);
    stunned->stunned = 1;
    stunned->state = 3;
    stunned->ResumeRoutine();
    EXPECT_EQ(stunned->state, 3);
    Gunman* standing = Guard(100, 100);
    standing->postFlag = 1;
    standing->actionCode = 1;
    standing->state = 3;
    standing->behaviourCode = 19;
    standing->ResumeRoutine();
    // Behaviour 19 is kept, whereas the standing post row above, where no order 1 is given, walks
    // back with 123.
    EXPECT_EQ(standing->behaviourCode, 19);
}

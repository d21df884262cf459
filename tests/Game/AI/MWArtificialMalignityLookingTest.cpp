// The hostile behaviour while it goes to look and while it looks about, on the shared hostile
// level: the reactions by behaviour and event, the look-around loop, the posse animal, hold-ups,
// prisoners and the flight to a hiding place.
#include <gtest/gtest.h>

#include "AI/MWAIEvent.h"
#include "AI/MWOrder.h"
#include "AI/MWSequenceElement.h"
#include "World/MWSeekPoint.h"
#include "support/AI/HostileTestSupport.h"
#include "support/Posse/PowderTrailSupport.h"

using namespace hostiletest;

namespace {

// The order of a dying actor.
constexpr int32_t kDyingOrder = 210;

// Drives one villain at a time through single events. A test sets a state and behaviour with Put,
// hands over an event with Send, then reads the new pair with StateOf, and the manager's steps
// with Commands. As the headings of the big table below tell, event 4 is an arrival, 5 a failed
// walk, 6 an ended action and 8 a timer that has run out. State 3 is going to look, 4 is looking
// about, and 2 is the routine.
class LookingTest : public HostileFixture {
protected:
    // The animal's slot is a global that outlives the fixture, so it is emptied here; otherwise a
    // later test would meet the animal of this one.
    void TearDown() override
    {
        AI::gPosseItems[AI::PosseItemFenwusAnimal] = nullptr;
        HostileFixture::TearDown();
    }
    static MWAIEvent Event(int32_t code, MWElement* element = nullptr)
    {
        MWAIEvent event;
        event.code = code;
        event.element = element;
        return event;
    }
    // The villain in the state and behaviour, the timer armed for its behaviour.
    static void Put(Gunman* npc, int32_t state, int32_t behaviour)
    {
        // The three fields are written directly, so no entry step of the behaviour runs: a test
        // gets the bare pair and must set whatever else the reaction reads, such as the target or
        // the watched actor.
        npc->state = state;
        npc->behaviourCode = behaviour;
        npc->timerBehaviour = behaviour;
    }
    // Hands the event to the reactions of the villain's state.
    static void Send(Gunman* npc, int32_t code, MWElement* element = nullptr)
    {
        // An earlier event may have moved the behaviour on since Put, as in the tests that send
        // several events in a row, so the timer is matched to the present behaviour before each
        // one.
        npc->timerBehaviour = npc->behaviourCode;
        npc->HandleEvent(Event(code, element));
    }
    // Joins both numbers, so state 4 with behaviour 84 reads "4/84": one comparison checks the
    // pair, and a failure prints both halves.
    std::string StateOf(Gunman* npc)
    {
        return std::to_string(npc->state) + "/" + std::to_string(npc->behaviourCode);
    }
    // The animal of the posse, standing at the point.
    PosseStandIn* Animal(float x, float y)
    {
        auto* animal = Stand<PosseStandIn>(x, y, nullptr);
        level->names[animal] = "animal";
        // The reactions find the animal through this global slot and not through an argument, so
        // the last animal placed is the one they see.
        AI::gPosseItems[AI::PosseItemFenwusAnimal] = animal;
        return animal;
    }
    // The commands of the steps handed to the manager for the actor since the mark.
    std::vector<int32_t> Commands(MWElement* actor)
    {
        std::vector<int32_t> commands;
        const auto& sequences = Manager().sequences;
        // The mark is an index into the manager's sequences. Whole sequences before it are passed
        // over, and steps of other actors in the later ones are left out, so a test should mark
        // just before the call it examines.
        for (size_t i = stepMark; i < sequences.size(); ++i)
            for (const auto& step : sequences[i]->elements)
                if (step->actor == actor) commands.push_back(step->command);
        return commands;
    }
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Going to look (state 3).

TEST_F(LookingTest, AnActorToCheckFartherThanSixtyUnitsStartsASearchInstead)
{
    // Both sides of the limit: 60 still counts as near and 61 does not. A fresh pair is placed for
    // each distance, so the second round starts without the first one's state.
    for (float distance : {60.0f, 61.0f}) {
        Gunman* npc = Guard(100, 100);
        Gunman* lying = Guard(100 + distance, 100);
        lying->behaviourCode = AI::kBehaviourPassive;
        Put(npc, 3, 9);
        npc->watchedActor = lying;
        Mark(npc);
        Send(npc, 4);
        if (distance <= 60.0f) {
            EXPECT_EQ(StateOf(npc), "4/84");
            EXPECT_EQ(npc->currentPhrase, 32);
            EXPECT_TRUE(SearchesOf(npc).empty());
            // The full list is compared, so this one command must be the only step given to the
            // villain since the mark.
            EXPECT_EQ(Commands(npc), std::vector<int32_t>{153});
        } else {
            EXPECT_EQ(StateOf(npc), "3/9");
            // Asserted rather than expected, because the lines after it index the first search and
            // would read past the end of an empty list.
            ASSERT_EQ(SearchesOf(npc).size(), 1u);
            EXPECT_EQ(SearchesOf(npc)[0].radius, 300);
            EXPECT_EQ(SearchesOf(npc)[0].flags, 2);
            EXPECT_EQ(SearchesOf(npc)[0].value, 666);
            // The search takes the listed actor straight back off the list and walks closer.
            EXPECT_TRUE(npc->actorsToCheck.IsEmpty());
            EXPECT_EQ(npc->watchedActor, lying);
        }
    }
}

TEST_F(LookingTest, TheFirstBodyFoundIsNamedOnce)
{
    // One villain meets both bodies, the second 10 units beside the first. What he keeps from the
    // first meeting, bodySeen among it, is what silences the second.
    Gunman* npc = Guard(100, 100);
    for (int body = 0; body < 2; ++body) {
        Gunman* dead = Guard(120, 100 + 10.0f * static_cast<float>(body));
        dead->actionCode = kDyingOrder;
        Put(npc, 3, 9);
        npc->watchedActor = dead;
        // Phrase 6 from the first round would still stand here. Clearing it lets the second round
        // prove that nothing new was said.
        npc->currentPhrase = AI::kNoPhrase;
        Send(npc, 4);
        EXPECT_EQ(StateOf(npc), "4/83");
        EXPECT_EQ(npc->bodySeen, 1);
        EXPECT_EQ(npc->endOfSearchPhrase, 0);
        EXPECT_EQ(npc->currentPhrase, body == 0 ? 6 : AI::kNoPhrase) << "body " << body;
    }
}

TEST_F(LookingTest, ABodyLookedAtAddsEightBreaksAndRisingFromItUsesOne)
{
    // The count is a byte: 250 + 8 would be 258, so it stops at 254 and falls to 253 on rising.
    // 255 stands for endless and is neither raised nor lowered, which is why the sum must not land
    // on it.
    struct Row {
        uint8_t before, atBody, risen;
    };
    // Endless breaks stay endless; a count near the top stops short of endless.
    for (const Row& row : {Row{0, 8, 7}, Row{3, 11, 10}, Row{250, 254, 253}, Row{255, 255, 255}}) {
        Gunman* npc = Guard(100, 100);
        Gunman* dead = Guard(110, 100);
        dead->actionCode = kDyingOrder;
        // Behaviour 34 finds the body in this link, where behaviour 9 in the tests above uses
        // watchedActor.
        npc->threeElements[0] = dead;
        npc->breakCounter = row.before;
        Put(npc, 3, 34);
        Send(npc, 4);
        // The braces turn the byte into an int for the message; a uint8_t would be streamed as a
        // character.
        EXPECT_EQ(StateOf(npc), "4/106") << int{row.before};
        EXPECT_EQ(npc->breakCounter, row.atBody) << int{row.before};
        Send(npc, 6);
        EXPECT_EQ(StateOf(npc), "4/107") << int{row.before};
        EXPECT_EQ(npc->breakCounter, row.risen) << int{row.before};
    }
}

TEST_F(LookingTest, WalkingToTheTargetStopsToWatchInsideThirtyUnits)
{
    // The limit is strict: 29.9 stops the villain, while exactly 30 keeps him walking in the same
    // behaviour.
    for (float distance : {29.9f, 30.0f}) {
        Gunman* npc = Guard(100, 100);
        PosseStandIn* member = Member(100 + distance, 100);
        Put(npc, 3, 26);
        npc->targetActor = member;
        Send(npc, 4);
        if (distance < 30.0f) {
            EXPECT_EQ(StateOf(npc), "4/101");
            EXPECT_EQ(npc->currentPhrase, 26);
            EXPECT_EQ(npc->visionMode, 7);
            // Deadlines are absolute ticks, so the engine's present tick is taken off to get the
            // length of the wait, here 30.
            EXPECT_EQ(npc->reactionDeadline - engine->tickCounter, 30u);
        } else {
            EXPECT_EQ(StateOf(npc), "3/26");
            EXPECT_NE(npc->moving, 0);
        }
    }
}

TEST_F(LookingTest, AStressedNPCNoLongerFollowsTheAnimal)
{
    // 74 is the highest stress at which he still follows; 75 sends him back to the routine.
    for (uint8_t stress : {74, 75}) {
        Gunman* npc = Guard(100, 100);
        Animal(200, 100);
        Put(npc, 3, 71);
        npc->stress = stress;
        Send(npc, 8);
        if (stress > 74) {
            EXPECT_EQ(npc->state, 2);
        } else {
            EXPECT_EQ(StateOf(npc), "3/72");
            // The animal's place is copied to the villain when he sets out after it, so this must
            // be the x at which the animal was put.
            EXPECT_EQ(npc->animalPlace.x, 200.0f);
            EXPECT_NE(npc->moving, 0);
        }
    }
}

TEST_F(LookingTest, AtASeekPointOnlyTheDirectionsAheadAreLookedIn)
{
    Gunman* npc = Guard(100, 100);
    npc->sprite->direction = 0;
    MWSeekPoint point(PlaceAt(100, 100), 0);
    // Directions run from 0 to 15 round the circle. The sprite faces 0, so 4 and 12 are a quarter
    // turn to either side and still count as ahead, while 8 and 9 lie behind and are dropped.
    point.directions = {0, 4, 8, 9, 12};
    npc->currentSeekPoint = &point;
    Put(npc, 3, 70);
    Send(npc, 4);
    EXPECT_EQ(StateOf(npc), "4/78");
    std::vector<uint16_t> looked;
    const auto& sequences = Manager().sequences;
    ASSERT_FALSE(sequences.empty());
    // One direction has already left the list and become the count of the newest step; the rest
    // wait in lookDirections. Both are gathered and sorted, since the order of the looks is not
    // part of the test.
    looked.push_back(static_cast<uint16_t>(sequences.back()->elements.back()->count));
    for (int32_t i = 0; i < static_cast<int32_t>(npc->lookDirections.GetCount()); ++i)
        looked.push_back(*npc->lookDirections.GetAt(i));
    std::sort(looked.begin(), looked.end());
    EXPECT_EQ(looked, (std::vector<uint16_t>{0, 4, 12}));
    // The seek point is a local of the test body, so the villain's link to it is cut before the
    // body ends and the level is taken down.
    npc->currentSeekPoint = nullptr;

    // Nothing ahead: on to the next seek point.
    Gunman* other = Guard(200, 100);
    other->sprite->direction = 0;
    MWSeekPoint behind(PlaceAt(200, 100), 8);
    // The single direction is the exact opposite of the sprite's 0, so none is left to look in.
    behind.directions = {8};
    other->currentSeekPoint = &behind;
    Put(other, 3, 70);
    Send(other, 4);
    EXPECT_EQ(other->state, 2);
    other->currentSeekPoint = nullptr;
}

TEST_F(LookingTest, AComradesWaypointBecomesThePlaceToLookAt)
{
    Gunman* npc = Guard(100, 100);
    Gunman* comrade = Guard(300, 400);
    // The post differs from the comrade's own place at (300, 400), so the result shows which of
    // the two was used.
    comrade->postLocation = PlaceAt(320, 410);
    Put(npc, 3, 62);
    npc->threeElements[1] = comrade;
    // Any value but 0 would do: it makes the reset checked below visible.
    npc->routineQuestion = 7;
    Send(npc, 4);
    EXPECT_EQ(StateOf(npc), "3/59");
    EXPECT_EQ(npc->pointOfInterest.x, 320.0f);
    EXPECT_EQ(npc->pointOfInterest.y, 410.0f);
    EXPECT_EQ(npc->routineQuestion, 0);
    EXPECT_EQ(npc->reactionDeadline - engine->tickCounter, 1u);
}

TEST_F(LookingTest, AGroupOfOneFacesNobody)
{
    // The list holds the villain himself and nobody else. He goes on to behaviour 40 all the same
    // and waits 45 ticks; AGroupMemberOtherThanTheNPCIsFaced is the counterpart with a second
    // member.
    Gunman* npc = Guard(100, 100);
    npc->groupLists[0].AddTail(npc);
    Put(npc, 3, 26);
    Send(npc, 40);
    EXPECT_EQ(StateOf(npc), "3/40");
    EXPECT_EQ(npc->reactionDeadline - engine->tickCounter, 45u);

    // With the list empty the next behaviour still follows, but no step may reach the manager,
    // since there is nobody to turn to.
    npc->groupLists[0].RemoveAll();
    Put(npc, 3, 41);
    Mark(npc);
    Send(npc, 8);
    EXPECT_EQ(StateOf(npc), "3/42");
    EXPECT_TRUE(Commands(npc).empty());
}

TEST_F(LookingTest, SearchesStartedOnArrivalTakeTheirRadiusAndFlags)
{
    struct Case {
        int32_t behaviour;
        uint16_t radius;
        uint16_t flags;
    };
    // Each arrival behaviour brings its own radius and flags, while the value is 666 for all of
    // them. Behaviour 49 is the one row whose flags are 0.
    for (const Case& c : {Case{16, 300, 2}, Case{17, 100, 6}, Case{18, 150, 6}, Case{65, 300, 2},
                          Case{77, 400, 2}, Case{49, 300, 0}}) {
        Gunman* npc = Guard(100, 100);
        Put(npc, 3, c.behaviour);
        Send(npc, 4);
        ASSERT_EQ(SearchesOf(npc).size(), 1u) << c.behaviour;
        EXPECT_EQ(SearchesOf(npc)[0].radius, c.radius) << c.behaviour;
        EXPECT_EQ(SearchesOf(npc)[0].flags, c.flags) << c.behaviour;
        EXPECT_EQ(SearchesOf(npc)[0].value, 666) << c.behaviour;
    }
}

TEST_F(LookingTest, ADotStepAndItsStampLeadToASearchOf400)
{
    Gunman* npc = Guard(100, 100);
    // Five dots, 10 units apart, from x = 120 to x = 160. The villain is given number 3, at x =
    // 150, so there are dots on both sides of it to tell apart.
    for (int i = 0; i < 5; ++i) {
        const MWLocation place = PlaceAt(120.0f + 10.0f * static_cast<float>(i), 100);
        LayExactDot(engine->powderMarks, place.x, place.y, place.area, place.layer);
    }
    MWPowderDot* dot = engine->powderMarks.GetDotAt(3);
    npc->powderDot = dot;
    Put(npc, 3, 73);
    Mark(npc);
    Send(npc, 4);
    EXPECT_EQ(StateOf(npc), "3/74");
    EXPECT_EQ(Commands(npc), std::vector<int32_t>{161});
    // The stamping is done when the step's action ends and not on arrival, so the dots are checked
    // after this second event.
    Send(npc, 6);
    // The dot and the two laid before it are stamped out; the one after it is not.
    for (uint32_t i = 0; i < 5; ++i)
        EXPECT_EQ(engine->powderMarks.GetDotAt(i)->state, i >= 1 && i <= 3 ? 4 : 0) << i;
    EXPECT_EQ(engine->powderMarks.stampedOut, 1);
    ASSERT_EQ(SearchesOf(npc).size(), 1u);
    EXPECT_EQ(SearchesOf(npc)[0].radius, 400);
    // The link points into the trail, so it goes before the trail is cleared. The part below also
    // needs an empty trail, and the counter is set back with it.
    npc->powderDot = nullptr;
    engine->powderMarks.Clear();
    engine->powderMarks.stampedOut = 0;

    // With no dot laid, behaviour 76 has nothing to walk to.
    Gunman* other = Guard(200, 100);
    Put(other, 3, 76);
    Send(other, 8);
    EXPECT_EQ(other->state, 2);
}

// ---------------------------------------------------------------------------------------------
// Looking about (state 4).

TEST_F(LookingTest, TheLookAroundLoopTurnsToTheOppositeSideEachRound)
{
    Gunman* npc = Guard(100, 100);
    npc->sprite->direction = 0;
    Put(npc, 4, 85);
    // investigationKind serves as the counter of the rounds: three timer events use it up, and
    // each of them turns lookDirection by 8, half of the 16 steps, giving 8, 0 and 8.
    npc->investigationKind = 3;
    npc->lookDirection = 0;
    std::vector<int> directions;
    for (int round = 0; round < 3; ++round) {
        Send(npc, 8);
        // The recording manager does not turn the sprite: the turn is taken as done.
        npc->sprite->direction = npc->lookDirection;
        directions.push_back(npc->lookDirection);
        EXPECT_EQ(StateOf(npc), "4/85");
    }
    EXPECT_EQ(directions, (std::vector<int>{8, 0, 8}));
    EXPECT_EQ(npc->investigationKind, 0);
    // The behaviour's own decision: any other behaviour resumes the routine.
    Send(npc, 8);
    EXPECT_EQ(npc->state, 2);
}

TEST_F(LookingTest, ALookAlreadyFacingTheWayGoesOnAtOnce)
{
    Gunman* npc = Guard(100, 100);
    // The look turns from 0 to 8, where the sprite already faces. With no turn to wait for, the
    // reaction posts the next timer event itself instead of waiting for one.
    npc->sprite->direction = 8;
    Put(npc, 4, 85);
    npc->investigationKind = 1;
    npc->lookDirection = 0;
    Mark(npc);
    Send(npc, 8);
    // The posted 8 finds the counter at 0 and the routine resumes.
    ASSERT_GE(npc->handed.size(), 2u);
    // Entry 0 is the event sent by the test and entry 1 the one the villain posted to himself.
    EXPECT_EQ(npc->handed[1], 8);
    EXPECT_EQ(npc->lookDirection, 8);
    EXPECT_EQ(npc->state, 2);
}

TEST_F(LookingTest, TheMissingComradesLookDependsOnTheSuspicionWord)
{
    Gunman* npc = Guard(100, 100);
    // Counts in how many trials a look was made. Each trial sets every field the look may change,
    // so that one trial does not bear on the next; 255 in lastLookDirection means that no look was
    // made.
    const auto looks = [&](uint16_t word, int trials) {
        int count = 0;
        for (int i = 0; i < trials; ++i) {
            Put(npc, 4, 116);
            npc->investigationKind = 1;
            // Flipping bit 3 gives the opposite direction, so the half turn of the loop ends where
            // the sprite already faces: with the sprite at 4 the look goes from 12 to 4. The
            // decision then falls within this one Send.
            npc->lookDirection = static_cast<uint8_t>(npc->sprite->direction ^ 8);
            npc->alertWords[1] = word;
            npc->lookStep = 0;
            npc->lastLookDirection = 255;
            npc->lookPointCount = 1;
            npc->lookPoints[0] = VCGeoPoint2D(300, 100);
            Send(npc, 8);
            count += npc->lastLookDirection != 255 ? 1 : 0;
        }
        return count;
    };
    EXPECT_EQ(looks(6144, 50), 50);
    // At a chance of one in four, 100 of 400 trials are expected, with a standard deviation of
    // about 8.7. The bounds lie 40 to either side, more than four deviations, so chance alone will
    // hardly fail the test.
    const int quarter = looks(0, 400);
    EXPECT_GT(quarter, 60);
    EXPECT_LT(quarter, 140);

    // Without a remembered point there is nothing to look at.
    Put(npc, 4, 116);
    npc->investigationKind = 1;
    npc->lookPointCount = 0;
    // This is above the 6144 that gave a look in all 50 trials, so it is the missing point, and
    // not the chance, that prevents the look. The word must also keep its value.
    npc->alertWords[1] = 8192;
    npc->lastLookDirection = 255;
    npc->lookStep = 100;
    Send(npc, 8);
    EXPECT_EQ(npc->lastLookDirection, 255);
    EXPECT_EQ(npc->alertWords[1], 8192);
}

TEST_F(LookingTest, AnActorWithinFortyUnitsIsSpokenTo)
{
    // 40 is still near enough to speak. At 41 he goes to behaviour 3/25, whose arrival leads back
    // to 4/94 in the table below, so the distance is tested again once he is there.
    for (float distance : {40.0f, 41.0f}) {
        Gunman* npc = Guard(100, 100);
        Gunman* other = Guard(100 + distance, 100);
        Put(npc, 4, 94);
        npc->watchedActor = other;
        npc->targetActor = other;
        Send(npc, 8);
        if (distance <= 40.0f) {
            EXPECT_EQ(StateOf(npc), "4/95");
            EXPECT_EQ(npc->currentPhrase, 33);
        } else {
            EXPECT_EQ(StateOf(npc), "3/25");
            EXPECT_EQ(npc->alertState, 1);
        }
    }
}

TEST_F(LookingTest, LookingAroundACornerGoesRound)
{
    Gunman* npc = Guard(100, 100);
    Put(npc, 4, 119);
    npc->investigationKind = 1;
    std::vector<std::string> seen;
    for (int i = 0; i < 3; ++i) {
        // Set again before every event, so that all three behaviours of the circle start from the
        // same count.
        npc->investigationKind = 1;
        Send(npc, 8);
        seen.push_back(StateOf(npc));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"4/120", "4/121", "4/119"}));
}

TEST_F(LookingTest, AFinishedActionEndsTheCheckOrSearchesOn)
{
    Gunman* npc = Guard(100, 100);
    Put(npc, 4, 88);
    npc->bodySeen = 0;
    Send(npc, 6);
    EXPECT_EQ(npc->state, 2);
    // The first event has sent him back to the routine, so he is put into the behaviour again;
    // only bodySeen differs between the two halves.
    Put(npc, 4, 88);
    npc->bodySeen = 1;
    Send(npc, 6);
    ASSERT_EQ(SearchesOf(npc).size(), 1u);
    EXPECT_EQ(SearchesOf(npc)[0].flags, 25);
}

TEST_F(LookingTest, EachRowLeadsToItsNextStateAndBehaviour)
{
    // A row: the villain in state / behaviour is handed the event; the state and behaviour it
    // ends in ("2/*" the routine, whatever its behaviour), and what else must hold.
    struct Row {
        int32_t state;
        int32_t behaviour;
        int32_t event;
        const char* after;
        // The ticks until the deadline; 0 means that the row says nothing about the timer, not
        // that it must be off.
        uint32_t timer;
    };
    // Read {3, 21, 8, "3/18", 200} as: behaviour 21 of state 3, on its timer, goes to behaviour 18
    // and sets a deadline 200 ticks ahead.
    const Row rows[] = {
        // Going to look, the timer.
        {3, 13, 8, "3/12", 0},
        {3, 19, 8, "3/16", 0},
        {3, 20, 8, "3/17", 0},
        {3, 21, 8, "3/18", 200},
        {3, 22, 8, "3/23", 0},
        {3, 24, 8, "3/25", 0},
        {3, 35, 8, "3/36", 0},
        {3, 38, 8, "3/39", 30},
        {3, 40, 8, "3/41", 30},
        // No building round the place: the group goes round the place itself.
        {3, 42, 8, "3/49", 0},
        {3, 47, 8, "3/49", 0},
        {3, 48, 8, "3/49", 0},
        {3, 50, 8, "3/51", 0},
        {3, 57, 8, "3/58", 10},
        {3, 61, 8, "2/*", 0},
        {3, 75, 8, "3/76", 0},
        // Going to look, a failed walk.
        // No seek point left: the search ends.
        {3, 16, 5, "2/*", 0},
        {3, 26, 5, "4/97", 10},
        {3, 27, 5, "4/102", 100},
        {3, 99, 5, "2/*", 0},
        // Going to look, an arrival.
        {3, 10, 4, "4/85", 30},
        {3, 12, 4, "4/89", 60},
        {3, 14, 4, "4/91", 10},
        {3, 25, 4, "4/94", 50},
        {3, 51, 4, "4/109", 20},
        {3, 63, 4, "3/64", 20},
        {3, 66, 4, "4/115", 30},
        // Looking about, the counter run out.
        // No seek point left: the search ends.
        {4, 78, 8, "2/*", 0},
        // No missing comrade to look for: back to the routine.
        {4, 116, 8, "2/*", 0},
        {4, 117, 8, "2/*", 0},
        {4, 118, 8, "4/79", 60},
        {4, 79, 8, "2/*", 0},
        // Looking about, an action ended.
        {4, 86, 6, "2/*", 0},
        {4, 87, 6, "4/87", 30},
        {4, 106, 6, "4/107", 0},
        {4, 107, 6, "2/*", 0},
        {4, 90, 6, "2/*", 0},
    };
    for (const Row& row : rows) {
        Gunman* npc = Guard(100, 100);
        PosseStandIn* member = Member(200, 100);
        // Every row gets a target, a linked actor and a place of interest, whether its behaviour
        // reads them or not, so that the rows need no set-up of their own.
        npc->targetActor = member;
        npc->threeElements[0] = member;
        npc->pointOfInterest = PlaceAt(150, 150);
        Put(npc, row.state, row.behaviour);
        // Switched off first, so that a timer found running afterwards was started by the event.
        npc->reactionTimerOn = 0;
        Send(npc, row.event);
        const std::string what = std::to_string(row.state) + "/" + std::to_string(row.behaviour) +
                                 " event " + std::to_string(row.event);
        const std::string after = row.after;
        if (after == "2/*")
            EXPECT_EQ(npc->state, 2) << what;
        else
            EXPECT_EQ(StateOf(npc), after) << what;
        if (row.timer != 0) {
            EXPECT_NE(npc->reactionTimerOn, 0) << what;
            EXPECT_EQ(npc->reactionDeadline - engine->tickCounter, row.timer) << what;
        }
    }
}

TEST_F(LookingTest, AGroupMemberOtherThanTheNPCIsFaced)
{
    Gunman* npc = Guard(100, 100);
    Gunman* other = Guard(200, 100);
    // He is in the list himself and comes first, so the reaction has to pass over him to reach the
    // other. The vision mode goes from 0 to 7 only when somebody is faced.
    npc->groupLists[0].AddTail(npc);
    npc->groupLists[0].AddTail(other);
    Put(npc, 3, 26);
    npc->visionMode = 0;
    Send(npc, 40);
    EXPECT_EQ(StateOf(npc), "3/40");
    EXPECT_EQ(npc->visionMode, 7);
}

// ---------------------------------------------------------------------------------------------
// The posse animal.

TEST_F(LookingTest, AnAnimalWatchedOnceIsOnlyRefreshed)
{
    Gunman* npc = Guard(100, 100);
    Animal(150, 120);
    // With this flag set only the remembered place is renewed: no phrase, no step, and the villain
    // stays in the pair he was placed in.
    npc->animalWatched = 1;
    Mark(npc);
    npc->NoticeAnimal();
    EXPECT_EQ(npc->animalPlace.x, 150.0f);
    EXPECT_EQ(StateOf(npc), "2/128");
    EXPECT_EQ(npc->currentPhrase, AI::kNoPhrase);
    EXPECT_TRUE(Commands(npc).empty());
}

TEST_F(LookingTest, AThirdWatcherFollowsTheAnimalAndAFourthStands)
{
    // The number of others already at behaviour 71. With two the villain makes the third and
    // follows; with three he would be the fourth and stands in 4/110.
    for (int watchers : {2, 3}) {
        Gunman* npc = Guard(100, 100);
        npc->attributes[2] = 40;
        npc->vision.lookState = 1;
        npc->vision.finalRange = 600;
        npc->vision.effectiveRange = 600;
        for (int i = 0; i < watchers; ++i) Put(Guard(110 + 5.0f * i, 110), 3, 71);
        // Every new behaviour forgets the level's links, the animal's among them.
        Animal(160, 100);
        npc->NoticeAnimal();
        // The second notice falls within the first one's hearing: the phrase is not repeated.
        if (watchers == 2) {
            EXPECT_EQ(npc->currentPhrase, 9);
        }
        EXPECT_EQ(StateOf(npc), watchers < 3 ? "3/71" : "4/110") << watchers;
        // Everybody from this round stays in the level. Without the reset they would count as
        // watchers in the next round, beside the three placed there. The list can hold empty
        // places, hence the null test.
        for (MWElementActorNPC* other : engine->npcList)
            if (other != nullptr) other->behaviourCode = 128;
    }
}

TEST_F(LookingTest, ARefusedNoticeOnlyGlances)
{
    Gunman* npc = Guard(100, 100);
    Animal(160, 100);
    Put(npc, 3, 14);
    // Priority and class are set so that the notice is turned down: he keeps his behaviour, and
    // only a glance of 20 ticks is started.
    npc->currentPriority = 10;
    npc->stimulusClass = 2;
    npc->NoticeAnimal();
    EXPECT_EQ(StateOf(npc), "3/14");
    EXPECT_EQ(npc->glanceDeadline - engine->tickCounter, 20u);
}

TEST_F(LookingTest, WatchingCountsTheLooks)
{
    Gunman* npc = Guard(100, 100);
    Animal(160, 100);
    int kept = 0;
    // The villain keeps the count himself: of ten questions five are answered yes. Beginning to
    // watch in earnest does not bring the yes back, as the last line checks.
    for (int i = 0; i < 10; ++i) kept += npc->KeepWatchingAnimal() ? 1 : 0;
    EXPECT_EQ(kept, 5);
    npc->WatchAnimal();
    EXPECT_EQ(StateOf(npc), "3/71");
    EXPECT_EQ(npc->animalWatched, 1);
    EXPECT_FALSE(npc->KeepWatchingAnimal());
}

// ---------------------------------------------------------------------------------------------
// Hold-ups, prisoners and hiding.

TEST_F(LookingTest, AHeldUpCharacterRaisesHisHandsOnce)
{
    // Only a character who is free and has order 0 gets the hands-up step 56. The four other
    // orders and an earlier capture suppress it, yet in every case the villain takes aim with 58
    // and the character counts as held.
    struct Case {
        int32_t order;
        bool held;
        bool handsUp;
    };
    for (const Case& c :
         {Case{0, false, true}, Case{0, true, false}, Case{30, false, false},
          Case{32, false, false}, Case{211, false, false}, Case{271, false, false}}) {
        Gunman* npc = Guard(100, 100);
        PosseStandIn* member = Member(150, 100);
        member->actionCode = c.order;
        if (c.held) member->captiveTaken = 1;
        Mark(npc);
        npc->HoldAtGunpoint(member);
        EXPECT_EQ(Commands(npc), std::vector<int32_t>{58}) << c.order;
        EXPECT_EQ(Commands(member), c.handsUp ? std::vector<int32_t>{56} : std::vector<int32_t>{})
            << c.order << (c.held ? " held" : "");
        EXPECT_EQ(npc->targetActor, member);
        EXPECT_TRUE(member->IsHeld());
        // The link to the captor is checked only for a character who was free before.
        if (!c.held) {
            EXPECT_EQ(member->linkedActor, npc);
        }
    }
}

TEST_F(LookingTest, ThePrisonersPartnerIsToldElseTheNPCItself)
{
    Gunman* npc = Guard(100, 100);
    Gunman* partner = Guard(150, 100);
    // State 9 is what makes the partner the one to be told. Once he is back in state 2, the second
    // call turns to the villain himself.
    partner->state = 9;
    npc->threeElements[2] = partner;
    Mark(npc);
    Mark(partner);
    npc->NotifyPrisonerOrSelf();
    EXPECT_EQ(npc->prisonerNoticeFlag, 1);
    EXPECT_EQ(partner->handed, std::vector<int32_t>{38});
    EXPECT_TRUE(npc->handed.empty());
    partner->state = 2;
    npc->NotifyPrisonerOrSelf();
    // The list holds one entry after two calls, so the first call gave him nothing.
    EXPECT_EQ(npc->handed, std::vector<int32_t>{38});
}

TEST_F(LookingTest, AHidingPlaceIsADoorFirstThenAHidePoint)
{
    Gunman* inside = Guard(350, 300, house);
    inside->SeekHidingPlace(PlaceAt(350, 320, house));
    EXPECT_EQ(StateOf(inside), "8/205");
    EXPECT_EQ(inside->currentPhrase, 57);

    Gunman* outside = Guard(100, 100);
    outside->SeekHidingPlace(PlaceAt(120, 100));
    EXPECT_EQ(outside->state, 8);
    EXPECT_NE(outside->moving, 0);
}

TEST_F(LookingTest, WithNoDoorAwayFromDangerAHidePointIsTakenElseTheOpen)
{
    // Both doors of the house lie towards the danger.
    const MWLocation danger = PlaceAt(320, 250);
    Gunman* npc = Guard(100, 100);
    npc->SeekHidingPlace(danger);
    EXPECT_EQ(StateOf(npc), "8/204");
    // searchPoint keeps the place of the danger, at x = 320, while goToTarget is where he runs, at
    // x = 250.
    EXPECT_EQ(npc->searchPoint.x, 320.0f);
    EXPECT_EQ(npc->goToTarget.x, 250.0f);
    EXPECT_EQ(npc->goToFlags, 0x41);

    // Taking the hide point out of use leaves the second villain, standing next to the first,
    // without the refuge the first one got.
    hidePoint->inUse = 1;
    Gunman* other = Guard(110, 100);
    other->SeekHidingPlace(danger);
    // Neither seek point of the level can be reached from here: the flight goes into the open.
    EXPECT_EQ(StateOf(other), "8/207");
}

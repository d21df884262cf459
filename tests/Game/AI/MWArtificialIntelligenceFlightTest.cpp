// The behaviour's flight to a door or away from a point, the shared point of interest with the
// comrades that would join an investigation, and the placing of a place on a reachable spot, on
// a level built in code with doors and walls.
#include <gtest/gtest.h>

#include <vector>

#include "AI/MWArtificialMalignity.h"
#include "AI/MWSpeechStimulus.h"
#include "Elements/MWCharacterProfile.h"
#include "support/AI/TacticalLevelSupport.h"

using namespace tacticaltest;

namespace {

class FlightTest : public TacticalFixture {
protected:
    static std::vector<int32_t> Codes(const std::vector<MWAIEvent>& events)
    {
        std::vector<int32_t> codes;
        for (const MWAIEvent& event : events) codes.push_back(event.code);
        return codes;
    }
    // Builds a place in the yard without testing whether a body fits there. Passing 0xFFFF as the
    // layer gives a place on no layer.
    MWLocation Place(float x, float y, uint16_t layer = 0)
    {
        MWLocation location;
        location.x = x;
        location.y = y;
        location.area = yard;
        location.layer = layer;
        return location;
    }
    // A villain who joins an investigation: his profile answers the question of joining
    // (trait 6) with yes.
    void MakeWilling(Villain& villain)
    {
        willingProfile.traits[6] = 80;
        // The villain gets a pointer to the fixture's one profile, so all villains made willing
        // share it and a change of its traits affects them all.
        villain.profile = &willingProfile;
    }
    MWCharacterProfile willingProfile;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Flight.

TEST_F(FlightTest, WithADoorTheNPCRunsOutThroughIt)
{
    // The door leads from the yard at (300, 100) to the street at (340, 120). The second point is
    // the far side, where the flight is meant to end.
    MWConnection* door = Door("gate", {300, 100}, {340, 120});
    level->Finish();
    for (bool villainKind : {false, true}) {
        SCOPED_TRACE(villainKind ? "villain" : "civilian");
        // Both kinds are held by their common base, because the flight is the same for them apart
        // from the cry.
        MWArtificialIntelligence* npc =
            villainKind ? static_cast<MWArtificialIntelligence*>(Stand<Villain>(100, 100))
                        : Stand<Civilian>(100, 100);
        // Set to 9 to show that running for a door resets the level to 0; the 4 passed below is
        // not taken over.
        npc->flightLevel = 9;
        npc->commandsRunning = 1;
        npc->FleeToDoor(4, false, 3);
        EXPECT_EQ(npc->state, 8);
        // 205 marks a flight that has a door, 207 in the next test one that found none.
        EXPECT_EQ(npc->behaviourCode, 205);
        EXPECT_EQ(npc->flightLevel, 0);
        EXPECT_EQ(npc->commandsRunning, 0) << "the running reaction stops";
        EXPECT_EQ(npc->visionMode, 2);
        EXPECT_EQ(npc->alertState, 3);
        EXPECT_EQ(npc->currentPhrase, villainKind ? AI::kNoPhrase : 57)
            << "only a civilian cries out";
        // The target is the point beyond the door with its area and layer, so the NPC leaves the
        // yard and does not stop at the threshold.
        EXPECT_EQ(npc->goToTarget.GetPoint(), door->pointB);
        EXPECT_EQ(npc->goToTarget.area, street);
        EXPECT_EQ(npc->goToTarget.layer, door->layerB);
    }
}

TEST_F(FlightTest, WithoutADoorTheFleeingMayStayUnlessTheSearchPointLiesAhead)
{
    // No door is built here. An NPC already fleeing with 205 or 207 may stay as it is, except when
    // it uses a search point that lies in front of it. Facing east from x 100, 50 is behind and
    // 150 ahead.
    struct Case {
        const char* name;
        int32_t behaviour;
        bool useSearchPoint;
        float searchX; // the NPC at (100, 100) faces east
        bool stays;
    } cases[] = {
        {"205 stays", 205, false, 0, true},
        {"207 stays", 207, false, 0, true},
        {"207, the point behind", 207, true, 50, true},
        {"207, the point ahead", 207, true, 150, false},
        {"another behaviour", 50, false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each NPC cries out afresh.
        MWSpeechStimulus::gRecords.RemoveAll();
        auto* npc = Stand<Civilian>(100, 100);
        npc->sprite->direction = 4;
        npc->state = 3;
        npc->behaviourCode = c.behaviour;
        npc->flightLevel = 5;
        npc->searchPoint = VCGeoPoint2D(c.searchX, 100);
        // The level passed is 3 where the NPC stays, below its present 5, and 8 where a new flight
        // begins.
        const bool answer = npc->FleeToDoor(c.stays ? 3 : 8, c.useSearchPoint, 1);
        EXPECT_EQ(npc->useSearchPoint, c.useSearchPoint ? 1 : 0);
        if (c.stays) {
            EXPECT_TRUE(answer);
            EXPECT_EQ(npc->flightLevel, 5) << "the larger level stays";
            EXPECT_EQ(npc->state, 3);
            EXPECT_EQ(npc->behaviourCode, c.behaviour);
            EXPECT_TRUE(npc->handed.empty());
            EXPECT_FALSE(npc->FleeToDoor(0, c.useSearchPoint, 1)) << "the level is the answer";
            // 7 is larger than the 5 held so far and replaces it, while the 3 and the 0 before it
            // did not.
            EXPECT_TRUE(npc->FleeToDoor(7, c.useSearchPoint, 1));
            EXPECT_EQ(npc->flightLevel, 7);
        } else {
            EXPECT_EQ(npc->state, 8);
            EXPECT_EQ(npc->behaviourCode, 207);
            EXPECT_EQ(npc->flightLevel, 8);
            EXPECT_EQ(npc->visionMode, 2);
            EXPECT_EQ(npc->alertState, 1);
            EXPECT_EQ(npc->currentPhrase, 57);
            // With nowhere to run to, the movement is reported as done at once, so the behaviour
            // goes on without waiting for a walk.
            EXPECT_EQ(Codes(npc->handed), std::vector<int32_t>{MWAIEvent::kMovementDone});
        }
    }
}

TEST_F(FlightTest, FleeingFromAPointTakesADoorAwayFromIt)
{
    MWConnection* east = Door("east", {200, 100}, {220, 100});
    MWConnection* west = Door("west", {-100, 100}, {-120, 100});
    level->Finish();
    auto* npc = Stand<Villain>(100, 100);
    // The point at x 150 lies between the NPC at 100 and the east door at 200, so the west door is
    // taken, although it is twice as far away.
    npc->FleeFromPoint(VCGeoPoint2D(150, 100), 2, 1);
    EXPECT_EQ(npc->searchPoint, VCGeoPoint2D(150, 100));
    EXPECT_EQ(npc->useSearchPoint, 1);
    EXPECT_EQ(npc->goToTarget.GetPoint(), west->pointB);
    // Now the point at x 0 lies on the way west and the choice turns round. The second call
    // replaces the target of the flight already under way.
    npc->FleeFromPoint(VCGeoPoint2D(0, 100), 2, 1);
    EXPECT_EQ(npc->goToTarget.GetPoint(), east->pointB);
}

// ---------------------------------------------------------------------------------------------
// The point of interest and the comrades that would join.

TEST_F(FlightTest, PointOfInterestIsSharedWithTheComradesThatWouldJoin)
{
    auto* teller = Stand<Villain>(100, 100);
    auto* willing = Stand<Villain>(200, 100);
    auto* unwilling = Stand<Villain>(300, 100);
    // A dead villain and a civilian are present so that the rows taking all comrades show that
    // neither is ever included.
    Stand<Villain>(400, 100)->sprite->posture = MWPositionInterface::kPostureDead;
    Stand<Civilian>(500, 100);
    MakeWilling(*willing);
    // The teller would join too, but never joins himself.
    MakeWilling(*teller);
    level->Finish();
    // States 1, 2, 3, 4 and 10 take up the new point, while 0, 5 and 11 do not, even when all
    // comrades are asked for.
    struct Case {
        int32_t state;
        bool all;
        bool takesUp;
        std::vector<MWElement*> targets;
    } cases[] = {
        {0, false, false, {}},
        {1, false, true, {willing}},
        {2, false, true, {willing}},
        {3, false, true, {willing}},
        {4, true, true, {willing, unwilling}},
        {5, true, false, {}},
        {10, false, true, {willing}},
        {11, true, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << c.state << (c.all ? " all" : ""));
        teller->state = c.state;
        // An old point and an old target are set in each row. The list must be emptied even in
        // states that refuse the new point, while the old point then stays.
        teller->pointOfInterest = Place(1, 1);
        teller->targetsInRange.AddTail(teller);
        teller->SetTargetsInRange(Place(250, 260), 77, 6, c.all);
        // The stamp and the reason are stored in each state, also where the point itself is not
        // taken up.
        EXPECT_EQ(teller->interestStamp, 77);
        EXPECT_EQ(teller->interestReason, 6);
        EXPECT_EQ(teller->pointOfInterest.x, c.takesUp ? 250.0f : 1.0f);
        EXPECT_EQ(teller->pointOfInterest.y, c.takesUp ? 260.0f : 1.0f);
        std::vector<MWElement*> targets;
        for (int32_t i = 0; i < static_cast<int32_t>(teller->targetsInRange.GetCount()); ++i)
            targets.push_back(*teller->targetsInRange.GetAt(i));
        // Only the comrades whose character answers the reason join, unless all are taken.
        EXPECT_EQ(targets, c.targets);
    }
}

TEST_F(FlightTest, APlaceThatCannotBePlacedKeepsThePointOfInterest)
{
    // Two walls 10 apart, each free towards the other side: no 16-wide body fits between.
    level->Wall({95, 0}, {95, 300});
    level->Wall({105, 300}, {105, 0});
    level->Finish();
    auto* teller = Stand<Villain>(400, 400);
    // A willing comrade stands close by, so an empty list below comes from the failed placing and
    // not from a lack of comrades.
    MakeWilling(*Stand<Villain>(410, 400));
    teller->state = 1;
    teller->pointOfInterest = Place(1, 1);
    struct Case {
        const char* name;
        MWLocation place;
    } cases[] = {
        {"on no layer", Place(400, 200, 0xFFFF)},
        {"between the walls", Place(100, 150)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        teller->targetsInRange.AddTail(teller);
        // All comrades are asked for, yet none is entered, because the place fails before any are
        // gathered.
        teller->SetTargetsInRange(c.place, 12, 3, true);
        EXPECT_EQ(teller->pointOfInterest.x, 1.0f);
        EXPECT_EQ(teller->targetsInRange.GetCount(), 0u);
        EXPECT_EQ(teller->interestStamp, 12);
        EXPECT_EQ(teller->interestReason, 3);
    }
}

TEST_F(FlightTest, APlaceIsPushedOutOfTheWallsByTheBodyOfTheCurrentPosture)
{
    level->Wall({95, 0}, {95, 300}); // free to the east
    level->Finish();
    auto* npc = Stand<Villain>(400, 400);
    MWLocation place = Place(100, 150);
    ASSERT_TRUE(npc->PlaceOnReachableSpot(place));
    // The wall stands at x 95 and half of the 16-wide body is 8, so its middle has to end up
    // beyond 103. The place began at 100, which is too close.
    EXPECT_GT(place.x, 103.0f);
    EXPECT_EQ(place.y, 150.0f);
    // Checks the result with the body itself: the box of the current posture, moved to the new
    // place, must be free on layer 0.
    EXPECT_TRUE(
        level->grid->IsBoxFree(npc->sprite->GetCurrentPosturePosition().Plus(place.GetPoint()), 0));
    // A place with enough room around it is accepted without being shifted.
    MWLocation free = Place(300, 150);
    ASSERT_TRUE(npc->PlaceOnReachableSpot(free));
    EXPECT_EQ(free.GetPoint(), VCGeoPoint2D(300, 150));

    // A body without a box cannot be placed; the place stays as it was.
    npc->sprite->standingBox.Clear();
    MWLocation kept = Place(100, 150);
    EXPECT_FALSE(npc->PlaceOnReachableSpot(kept));
    EXPECT_EQ(kept.GetPoint(), VCGeoPoint2D(100, 150));
}

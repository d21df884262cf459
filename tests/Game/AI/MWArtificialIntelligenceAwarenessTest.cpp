// The NPC's awareness of each posse member and the events its changes post, the member heard
// for the first time, the lookups of the posse by index and awareness (Parson's item past the
// posse), the places the behaviour knows of elements, and the patrol partner chain, on NPCs of
// a recording kind in a world built in code.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "AI/MWAIEvent.h"
#include "AI/MWArtificialIntelligence.h"
#include "Elements/MWElementActorHorse.h"
#include "Elements/MWElementActorNPCCivilian.h"
#include "Elements/MWElementActorNPCVillain.h"
#include "Elements/MWElementObject.h"
#include "Elements/MWElementProjectile.h"
#include "Elements/MWElementTarget.h"
#include "Posse/MWBrannock.h"
#include "Posse/MWElementActorPC.h"
#include "Posse/MWParson.h"
#include "World/MWConnection.h"
#include "World/MWSectorMotionArea.h"
#include "support/Elements/ActorTestSupport.h"
#include "support/Elements/RecordingNPC.h"

using namespace actortest;

namespace {

using AI = MWArtificialIntelligence;
using NPC = RecordingNPC<>;

// A posse member whose alerting action the test sets.
class Member : public MWBrannock {
public:
    // With attitude 3 this answer decides whether SetPCAwareness posts its notices again at an
    // unchanged level: at 1 it hands out code 0 anew when true and nothing when false. With
    // attitude 2 it makes no difference.
    bool IsInAlertingAction() override { return alerting; }
    bool alerting = false;
};

// Keeps the order and number of the events, so comparing the result with an expected list also
// catches a duplicate, a missing or a swapped event.
std::vector<int32_t> Codes(const std::vector<MWAIEvent>& events)
{
    std::vector<int32_t> codes;
    for (const MWAIEvent& event : events) codes.push_back(event.code);
    return codes;
}

class AwarenessTest : public ActorFixture {
protected:
    void SetUp() override
    {
        ActorFixture::SetUp();
        // Differs from the -1 the tests preset in interestStamp, so 500 there shows that the call
        // under test stamped it.
        engine->tickCounter = 500;
        npc = NewActor<NPC>();
    }
    // Joining appends, so the order of the Join calls fixes the posse index: the first member is
    // index 0 in awareness, perceived and lastKnownPlaces, the second is index 1.
    Member* Join(float x, float y)
    {
        Member* member = NewActor<Member>();
        member->sprite->SetPosition(VCGeoPoint2D(x, y));
        engine->posseList.AddTail(member);
        return member;
    }
    // The level links Parson's item, the element that answers past the posse; the level start
    // records it.
    MWElementObject* GiveParsonAnItem()
    {
        // Parson is created but not added to posseList, so the number of members stays as it was
        // and the item's index is that number.
        auto* parson = NewActor<MWParson>();
        engine->parson = parson;
        auto* item = new MWElementObject;
        engine->elementList.push_back(item);
        parson->personalObject = item;
        MWArtificialIntelligence::gPosseItems[MWArtificialIntelligence::PosseItemParson] = item;
        return item;
    }
    static void Place(MWElement& element, float x, float y)
    {
        element.sprite->SetPosition(VCGeoPoint2D(x, y));
    }

    // GoogleTest builds a new fixture for each test, so nothing written to this NPC carries over
    // to another test. Within one test it is reused from row to row, which is why the loops reset
    // the fields they check.
    NPC* npc = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Awareness.

TEST_F(AwarenessTest, AwarenessTransitionsAndTheirEvents)
{
    Member* member = Join(300, 300);
    // The trailing fields have defaults, so a row that stops after its events expects no perceived
    // byte and no stamp, with attitude 0, a member that is not alerting and an undiverted NPC.
    struct Case {
        const char* name;
        int32_t before, level;
        int32_t after;
        std::vector<int32_t> events;
        bool perceived = false;
        bool stamped = false;
        int32_t attitude = 0;
        bool alerting = false;
        bool diverted = false;
    } cases[] = {
        {"noticed far", 0, 1, 1, {0}, true, true},
        {"noticed near", 0, 2, 2, {0, 1}, true, true},
        {"far to near", 1, 2, 2, {1}, true, true},
        {"near is kept on far", 2, 1, 2, {}, true, true},
        {"unchanged", 1, 1, 1, {}, false, true},
        {"forgotten", 2, 0, 0, {2}},
        {"nothing to forget", 0, 0, 0, {}},
        {"fixed: not forgotten", 3, 0, 3, {}},
        {"fixed: not lowered", 3, 1, 3, {}},
        {"straight to fixed", 0, 3, 3, {0}, true, true},
        {"distracted: not forgotten this tick", 1, 0, 1, {}, false, false, 0, false, true},
        {"distracted: still notices", 0, 1, 1, {0}, true, true, 0, false, true},
        {"wary, alerting: noticed anew", 1, 1, 1, {0}, true, true, 3, true},
        {"wary, alerting, near: both again", 2, 2, 2, {0, 1}, true, true, 3, true},
        {"wary, quiet", 1, 1, 1, {}, false, true, 3, false},
        {"alerting, not wary", 1, 1, 1, {}, false, true, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        npc->handed.clear();
        npc->awareness[0] = c.before;
        // Byte and stamp start from values the call would change, so an untouched field can be
        // told from a written one. Unchanged at level 1, for example, leaves the byte at 0 but
        // still moves the stamp from -1 to 500.
        npc->perceived[0] = 0;
        npc->interestStamp = -1;
        npc->attitude = c.attitude;
        npc->attentionDiverted = c.diverted ? 1 : 0;
        member->alerting = c.alerting;
        // Set again in each pass because the row that forgets the member clears it.
        npc->vision.trackedActor = member;
        // Leaving level 0 posts code 0, arriving at 2 posts code 1, and dropping to 0 posts code
        // 2. So 0 to 2 posts 0 then 1, 1 to 2 posts only 1, and 0 to 3 posts only 0. A lower
        // non-zero level does not reduce the old one: 2 with 1 stays 2, without events but still
        // perceived and stamped.
        npc->SetPCAwareness(0, c.level);
        EXPECT_EQ(npc->awareness[0], c.after);
        EXPECT_EQ(Codes(npc->handed), c.events);
        for (const MWAIEvent& event : npc->handed) {
            EXPECT_EQ(event.sourceKind, MWAIEvent::kSourcePlayerCharacter);
            EXPECT_EQ(event.element, member);
        }
        EXPECT_EQ(npc->perceived[0], c.perceived ? 1 : 0);
        EXPECT_EQ(npc->interestStamp, c.stamped ? 500 : -1);
        // Only a member forgotten is no longer tracked.
        const bool forgotten = c.events == std::vector<int32_t>{2};
        EXPECT_EQ(npc->vision.trackedActor, forgotten ? nullptr : member);
    }
}

TEST_F(AwarenessTest, ParsonsItemHasTheAwarenessPlacePastThePosse)
{
    // A single member puts the item at index 1; with two members the same index would name the
    // second one.
    Join(300, 300);
    MWElementObject* item = GiveParsonAnItem();
    // With one member, posse index 1 is already the item's.
    npc->SetPCAwareness(1, 2);
    EXPECT_EQ(npc->awareness[1], 2);
    ASSERT_EQ(Codes(npc->handed), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(npc->handed[0].element, item);
    EXPECT_EQ(npc->CountPCsWithAwareness(2, false), 0) << "the item is not a member";
}

TEST_F(AwarenessTest, AMemberHeardForTheFirstTimeIsAStimulus)
{
    // This member takes index 0, so the one under test gets index 1 and a write to the wrong byte
    // would show in the check after the loop.
    Join(300, 300);
    Member* heard = Join(320, 340);
    struct Case {
        const char* name;
        uint8_t perceivedBefore;
        uint16_t value;
        int32_t awareness;
        bool dead;
        uint8_t perceivedAfter;
        bool posted;
    } cases[] = {
        {"first heard", 0, 5, 0, false, 1, true},
        {"still heard", 1, 5, 0, false, 1, false},
        {"heard, already aware", 0, 5, 1, false, 1, false},
        {"no longer heard", 1, 0, 0, false, 0, false},
        {"not heard", 0, 0, 0, false, 0, false},
        {"dead NPC", 1, 0, 0, true, 1, false},
        {"dead NPC, first heard", 0, 5, 0, true, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        npc->handed.clear();
        npc->perceived[1] = c.perceivedBefore;
        npc->awareness[1] = c.awareness;
        // The dead cases come last: death is final.
        if (c.dead) npc->SetPosture(MWPositionInterface::kPostureDead);
        // The byte becomes 1 for a non-zero value and 0 for zero, and a dead NPC's byte is left
        // alone. The stimulus needs three things at once: the byte was 0, the awareness is 0 and
        // the NPC lives. With byte 0, value 5 and awareness 1, the byte still turns 1 but nothing
        // is posted.
        npc->SetPCInSight(1, c.value);
        EXPECT_EQ(npc->perceived[1], c.perceivedAfter);
        // A failed ASSERT leaves the test, so handed[0] exists whenever the lines below read it.
        ASSERT_EQ(npc->handed.size(), c.posted ? 1u : 0u);
        if (!c.posted) continue;
        const MWAIEvent& event = npc->handed[0];
        EXPECT_EQ(event.code, MWAIEvent::kStimulus);
        EXPECT_EQ(event.sourceKind, MWAIEvent::kSourceStimulus);
        EXPECT_EQ(event.stimulusType, 10);
        EXPECT_EQ(event.range, c.value);
        EXPECT_EQ(event.intensity, 0);
        EXPECT_EQ(event.index, 1);
        EXPECT_EQ(event.actorVisible, 0);
        EXPECT_EQ(event.location.GetPoint(), heard->GetPosition());
    }
    EXPECT_EQ(npc->perceived[0], 0) << "only the member's own byte";
}

TEST_F(AwarenessTest, AKnownMemberEnteringABuildingIsKnownForGood)
{
    // Levels 1 and 2 become 3, while 0 stays 0: a building does not reveal a member the NPC had
    // not noticed. The values repeat so that the places up to index 6 are covered too.
    const int32_t before[] = {0, 1, 2, 3, 0, 1, 2};
    std::copy(std::begin(before), std::end(before), npc->awareness);
    for (int32_t i = 0; i <= AI::kPosseSize; ++i) npc->OnPCEnteredBuilding(i);
    // The array has seven entries, so -1 and 7 lie just outside it on either side and must leave
    // the seven values as they are.
    npc->OnPCEnteredBuilding(-1);
    npc->OnPCEnteredBuilding(7);
    EXPECT_EQ(std::vector<int32_t>(std::begin(npc->awareness), std::end(npc->awareness)),
              (std::vector<int32_t>{0, 3, 3, 3, 0, 3, 3}));
    // And from then on, nothing lowers it.
    npc->SetPCAwareness(1, 0);
    EXPECT_EQ(npc->awareness[1], 3);

    // Every byte starts at 1, so seven zeros afterwards mean that the call reached the whole
    // array, the place past the posse included.
    std::fill(std::begin(npc->perceived), std::end(npc->perceived), 1);
    npc->ClearPCSightFlags();
    EXPECT_EQ(std::count(std::begin(npc->perceived), std::end(npc->perceived), 0), 7);
}

TEST_F(AwarenessTest, ThePosseByIndexAndByAwareness)
{
    EXPECT_EQ(npc->CountPCsWithAwareness(0, false), 0) << "no posse";
    EXPECT_EQ(npc->GetPCByIndex(0), nullptr);
    EXPECT_EQ(npc->GetPCWithAwareness(0, 0), nullptr) << "no posse, no Parson";

    Member* first = Join(300, 300);
    Member* second = Join(310, 300);
    Member* third = Join(320, 300);
    // Only the first three values belong to members: 2, 0 and 2. The 2 at index 3 is the item's
    // place once Parson has one, and the rest have no owner here.
    const int32_t levels[] = {2, 0, 2, 2, 2, 2, 2};
    std::copy(std::begin(levels), std::end(levels), npc->awareness);
    // Entries past the posse do not count.
    EXPECT_EQ(npc->CountPCsWithAwareness(2, false), 2);
    // The second argument inverts the test and counts the members whose level differs: here only
    // the second, at 0. For level 1, which no member has, it counts all three.
    EXPECT_EQ(npc->CountPCsWithAwareness(2, true), 1);
    EXPECT_EQ(npc->CountPCsWithAwareness(1, false), 0);
    EXPECT_EQ(npc->CountPCsWithAwareness(1, true), 3);

    EXPECT_EQ(npc->GetPCByIndex(3), nullptr) << "past the posse without Parson";
    MWElementObject* item = GiveParsonAnItem();
    // Any index from the posse size upwards gives the item, 200 as well as 3, while a negative one
    // gives null.
    struct ByIndex {
        int32_t index;
        MWElement* expected;
    } byIndex[] = {{0, first}, {1, second}, {2, third}, {3, item}, {200, item}, {-1, nullptr}};
    for (const ByIndex& c : byIndex) EXPECT_EQ(npc->GetPCByIndex(c.index), c.expected) << c.index;
    // The number n counts from 0 among the members at that level, in posse order. Level 2 matches
    // first and third, so n = 2 runs out and falls back to the item. The fallback ignores the
    // item's own level: its place holds 2, yet asking for level 1 returns it as well.
    struct ByAwareness {
        int32_t level, n;
        MWElement* expected;
    } byAwareness[] = {{2, 0, first}, {2, 1, third}, {2, 2, item}, {0, 0, second}, {1, 0, item}};
    for (const ByAwareness& c : byAwareness)
        EXPECT_EQ(npc->GetPCWithAwareness(c.level, c.n), c.expected) << c.level << ", " << c.n;
}

// ---------------------------------------------------------------------------------------------
// Places.

TEST_F(AwarenessTest, OnlyPosseMembersAreWhereTheyWereLastSeen)
{
    // Fills index 0, so the next member has index 1 and matches the lastKnownPlaces entry set
    // below.
    Join(300, 300);
    // Stands at (400, 300) while the remembered place is (40, 50), so the result shows which of
    // the two was used.
    Member* member = Join(400, 300);
    Member* outsider = NewActor<Member>();
    Place(*outsider, 500, 510);
    auto* villain = NewActor<RecordingNPC<MWElementActorNPCVillain>>();
    villain->npcIndex = 4;
    Place(*villain, 600, 610);
    auto* thing = new MWElementObject;
    engine->elementList.push_back(thing);
    Place(*thing, 700, 710);
    MWSectorMotionArea yard;
    npc->lastKnownPlaces[1] = MWLocation{40, 50, &yard, 2};
    // An NPC's index would name a posse place: its own place is all the behaviour may know.
    npc->lastKnownPlaces[villain->GetIndex()] = MWLocation{1, 1, nullptr, 0};
    struct Case {
        const char* name;
        MWElement* element;
        VCGeoPoint2D point;
    } cases[] = {
        {"member", member, {40, 50}},
        {"player character outside the posse", outsider, {500, 510}},
        {"villain", villain, {600, 610}},
        {"object", thing, {700, 710}},
        {"nothing", nullptr, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(npc->GetPlaceOf(c.element).GetPoint(), c.point);
    }
    EXPECT_EQ(npc->GetPlaceOf(member).area, &yard);
    EXPECT_EQ(npc->GetPlaceOf(member).layer, 2);
}

TEST_F(AwarenessTest, AnActorInADoorwayIsHeadingForTheSideItsByteNames)
{
    MWSectorMotionArea outside;
    MWSectorMotionArea inside;
    MWConnection door;
    // The two ends differ in point, area and layer, so a result that mixed one side's point with
    // the other's area or layer would fail.
    door.pointA = VCGeoPoint2D(10, 20);
    door.pointB = VCGeoPoint2D(30, 40);
    door.sideA = &outside;
    door.sideB = &inside;
    door.layerA = 1;
    door.layerB = 2;
    Member* walker = NewActor<Member>();
    // Halfway between the two door points, so the walker's own position cannot be mistaken for
    // either end.
    Place(*walker, 20, 30);
    walker->sprite->motionArea = &outside;
    walker->sprite->layer = 1;
    auto* thing = new MWElementObject;
    engine->elementList.push_back(thing);
    Place(*thing, 25, 35);
    // Gives the object a door as well, so its row shows that being in transit is not enough: it
    // keeps its own point, with no area and layer 0.
    thing->sprite->transitConnection = &door;
    struct Case {
        const char* name;
        MWElement* element;
        bool moveTarget;
        uint8_t side;
        VCGeoPoint2D point;
        MWSector* area;
        uint16_t layer;
    } cases[] = {
        {"to side A", walker, true, 0, {10, 20}, &outside, 1},
        {"to side B", walker, true, 1, {30, 40}, &inside, 2},
        {"where it is", walker, false, 1, {20, 30}, &outside, 1},
        {"not an actor", thing, true, 1, {25, 35}, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        walker->sprite->transitConnection = &door;
        walker->sprite->transitSide = c.side;
        const MWLocation place = AI::GetElementLocation(c.element, c.moveTarget);
        EXPECT_EQ(place.GetPoint(), c.point);
        EXPECT_EQ(place.area, c.area);
        EXPECT_EQ(place.layer, c.layer);
    }
    // The door is a local of this test, while the elements are not deleted here; clearing the
    // pointers keeps the sprites from referring to it after the body ends.
    walker->sprite->transitConnection = nullptr;
    thing->sprite->transitConnection = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Partners and behaviour codes.

TEST_F(AwarenessTest, ThePartnerChainIsFollowedWhileEveryoneWaits)
{
    NPC* b = NewActor<NPC>();
    NPC* c = NewActor<NPC>();
    NPC* d = NewActor<NPC>();
    // Slot 2 holds the partner, which makes the chain npc, b, c, d. Each of them has behaviour
    // code 150, the one the walk requires.
    npc->threeElements[2] = b;
    b->threeElements[2] = c;
    c->threeElements[2] = d;
    for (NPC* each : {npc, b, c, d}) each->behaviourCode = 150;
    struct Case {
        const char* name;
        MWElement* element;
        // Counts the links allowed beyond the first: 0 looks at b only, 1 reaches c and 2 reaches
        // d.
        uint16_t count;
        bool found;
        int32_t cCode = 150;
    } cases[] = {
        {"the partner itself", b, 0, true},
        {"one link too far", c, 0, false},
        {"two links", c, 1, true},
        {"three links", d, 2, true},
        {"a partner that does not wait", d, 5, false, 128},
        {"not in the chain", npc, 10, false},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        // Written in every pass, so the 128 that cuts the chain at c in one row does not carry
        // over into the next.
        c->behaviourCode = t.cCode;
        EXPECT_EQ(npc->IsInPartnerChain(t.element, t.count), t.found);
    }
    // A chain that closes on itself ends after count + 1 links.
    c->behaviourCode = 150;
    // Now neither a missing partner nor one that does not wait can stop the walk; only the count
    // does. At 65535 the limit is 65536 links, one more than 16 bits can hold, so a limit kept in
    // 16 bits would wrap to 0.
    d->threeElements[2] = npc;
    auto* absent = new MWElementObject;
    engine->elementList.push_back(absent);
    EXPECT_FALSE(npc->IsInPartnerChain(absent, 65535));
    npc->behaviourCode = 128;
    // The same query succeeded in the first row; only the NPC's own code has changed since.
    EXPECT_FALSE(npc->IsInPartnerChain(b, 0)) << "the NPC itself must wait";
}

TEST_F(AwarenessTest, BehaviourCodesOfTheCombatPointAndTheOperatedThings)
{
    // Includes the neighbours 128, 130, 161 and 166, so a range that is off by one at either end
    // fails.
    for (int32_t code : {128, 129, 130, 161, 162, 163, 164, 165, 166}) {
        npc->behaviourCode = code;
        EXPECT_EQ(npc->IsBehaviour129Or162To165(), code == 129 || (code >= 162 && code <= 165))
            << code;
        // Cleared in each pass, so the size checked below counts only what LeaveBehaviour129 hands
        // over for this code.
        npc->states.clear();
        npc->LeaveBehaviour129();
        ASSERT_EQ(npc->states.size(), code == 129 ? 1u : 0u) << code;
        if (code != 129) continue;
        EXPECT_EQ(npc->states[0].state, AI::kStateRoutine);
        EXPECT_EQ(npc->states[0].behaviourCode, 128);
    }
}

TEST_F(AwarenessTest, TargetCategoriesOfTheElementKinds)
{
    struct Case {
        const char* what;
        MWElement* element;
        int32_t category;
    };
    // Elements made with plain new are put on the engine's list here, then returned as the base
    // pointer the table stores.
    auto keep = [this](MWElement* element) {
        engine->elementList.push_back(element);
        return element;
    };
    const Case cases[] = {
        {"object", keep(new MWElementObject), 2},
        {"projectile", keep(new MWElementProjectile), 2},
        {"horse", NewActor<MWElementActorHorse>(), 1},
        {"villain", NewActor<MWElementActorNPCVillain>(), 1},
        {"civilian", NewActor<MWElementActorNPCCivilian>(), 1},
        {"target", keep(new MWElementTarget), 1},
        {"Brannock", NewActor<MWBrannock>(), 0},
        {"Parson", NewActor<MWParson>(), 0},
    };
    // The lookup is static and takes only the element, so the category depends on its kind and not
    // on which NPC asks: 0 for the player characters, 1 for the horse, the NPCs and the target, 2
    // for the object and the projectile.
    for (const Case& c : cases) EXPECT_EQ(AI::GetTargetCategory(*c.element), c.category) << c.what;
}

} // namespace

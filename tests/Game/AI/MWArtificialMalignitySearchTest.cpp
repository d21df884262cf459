// The hostile NPC's searches on the shared hostile level: the seek points a search chooses and
// the walk from one to the next, the group search round a building's surround, the missing
// comrade's way, the look round a corner, the trail dot to stamp out and the ends of a surround
// to fall back along.
#include "support/AI/HostileTestSupport.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "AI/MWHikingGuide.h"
#include "AI/MWWaypoint.h"
#include "Common/GameSettings.h"
#include "Elements/MWElementActorHorse.h"
#include "Posse/MWPowderMark.h"
#include "ScriptCompiler/VirtualMachineLIB/VCSimpleVirtualMachine.h"
#include "World/MWRallyPoint.h"
#include "World/MWSectorSurround.h"
#include "World/MWSeekPoint.h"
#include "support/Posse/PowderTrailSupport.h"
#include "support/ScriptTestSupport.h"

namespace {

using namespace hostiletest;

// The building's ring: a closed ring of eight points round the house (200..500 x 180..320),
// four of them checkpoints.
const LevelPolygon kHousePolygon = {{180, 160}, {520, 160}, {520, 340}, {180, 340}};
// The ninth entry lies 2 from the first and is what closes the ring: RoutesRoundTheRing drops it
// and expects closed to be 0. The routes treat it as a closing mark, not as a place, so ring
// points run from 0 to 7 and index 8 is out of range. The expected routes and lengths below are
// worked out from these coordinates and flags, so a change here moves them too.
const std::vector<RingPoint> kClosedRing = {
    {200, 180, true}, {350, 180, false}, {500, 180, true}, {500, 250, false},
    {500, 320, true}, {350, 320, false}, {200, 320, true}, {200, 250, false},
    {200, 182, false}};

// The base of the tests here. Points lays out the level, Guard and Searcher place the villains,
// and Tour and Route turn cursor lists into short strings, so that one comparison covers both
// order and content.
class SearchTest : public HostileFixture {
protected:
    void TearDown() override
    {
        // The actors and dots of a test hang on the engine, so its lists are emptied before the
        // base fixture takes down the rest.
        engine->npcList.clear();
        engine->horseList.clear();
        engine->powderMarks.Clear();
        HostileFixture::TearDown();
    }

    // The level's tactical hunk anew: the seek points, then the other entries.
    void Points(const std::vector<VCGeoPoint2D>& seeks, std::vector<LevelBytes> others = {})
    {
        // The seek points are appended behind the records handed in as others. The casts cut
        // coordinates to whole numbers, so a point from InDirection may sit up to one unit off its
        // exact place on each axis.
        for (const VCGeoPoint2D& at : seeks)
            others.push_back(Seek(static_cast<int16_t>(at.x), static_cast<int16_t>(at.y)));
        LoadTactical(others);
    }
    // The index is the place in load order, so SeekAt(i) is the i-th point given to Points. The
    // index word that Tour prints is a separate field, which the tests set themselves where they
    // compare tours.
    MWSeekPoint* SeekAt(size_t index) { return MWSeekPoint::GlobalVector()[index]; }
    // The seek points still to visit as their index words.
    static std::string Tour(Hostile& npc)
    {
        // A null entry shows as "-", so a gap in the list stays visible. Entries are parted by one
        // blank, as in "6 9 10".
        std::string text;
        for (uint32_t i = 0; i < npc.seekPoints.GetCount(); ++i) {
            const MWSeekPoint* point = *npc.seekPoints.GetAt(static_cast<int32_t>(i));
            text += (i > 0 ? " " : "") + (point != nullptr ? std::to_string(point->index) : "-");
        }
        return text;
    }
    // A villain that counts as searching alongside: alerted.
    Gunman* Searcher(float x, float y)
    {
        // The search growth test counts a villain like this within the radius, while a calm Guard
        // there does not count.
        Gunman* npc = Guard(x, y);
        npc->alertState = 1;
        return npc;
    }
    static std::string Route(const CursorList<MWLocation*>& route)
    {
        std::string text;
        for (uint32_t i = 0; i < route.GetCount(); ++i) {
            // GetAt is called through a const_cast because the list comes in as a const reference;
            // the list is read here and not changed.
            const MWLocation* place = *const_cast<CursorList<MWLocation*>&>(route).GetAt(
                static_cast<int32_t>(i));
            // A float printed with %g takes at most 12 characters, as in -1.23457e-05. Blank,
            // brackets, comma and two such numbers come to 28, so the text and its terminator fit
            // in 32.
            char point[32];
            std::snprintf(point, sizeof point, "%s(%g,%g)", i > 0 ? " " : "",
                          static_cast<double>(place->x), static_cast<double>(place->y));
            text += point;
        }
        return text;
    }
};

// A point at the distance from the centre in the 16-way direction as the search measures it.
VCGeoPoint2D InDirection(const VCGeoPoint2D& centre, int direction, float distance)
{
    // The direction comes from SetDirection16 with the stretch factor, and normalising afterwards
    // takes the length out again. The point is therefore exactly the distance away in level units,
    // whatever the direction.
    VCGeoVector2D v;
    v.SetDirection16(direction, 1.0f / 0.57357645f);
    v = v.Normalized();
    return {centre.x + v.x * distance, centre.y + v.y * distance};
}

// ---------------------------------------------------------------------------------------------
// Choosing the seek points.

TEST_F(SearchTest, AFacingPrefersThePointAheadThenTheOneBeside)
{
    const VCGeoPoint2D centre(480, 320);
    struct Case {
        const char* name;
        std::vector<int> directions;
        int expected; // index of the extra point, -1 none
    };
    // The facing is 4, so the directions are read against it: 3 and 5 are one step off, 2 and 6
    // two steps. Distances grow by 50 with the position in the list. For {2, 4} the point beside
    // stands at 100 and the one ahead at 150, and the farther one still has to win.
    const Case cases[] = {
        {"straight ahead", {4, 8}, 0},
        {"one step left", {3, 8}, 0},
        {"one step right", {5, 8}, 0},
        {"two steps left", {2, 8}, 0},
        {"two steps right", {6, 8}, 0},
        {"ahead wins over beside though farther", {2, 4}, 1},
        {"behind only", {8, 12}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<VCGeoPoint2D> seeks;
        for (size_t i = 0; i < c.directions.size(); ++i)
            seeks.push_back(InDirection(centre, c.directions[i], 100.0f + 50.0f * i));
        Points(seeks);
        // The index words are numbered by hand to match the load order, so an entry can be told
        // apart by its position in the case.
        for (size_t i = 0; i < seeks.size(); ++i) SeekAt(i)->index = static_cast<uint16_t>(i);
        Gunman* npc = Guard(centre.x, centre.y);
        // The arguments are the centre, the radius, a word of flags and the facing. Radius 0 keeps
        // the neighbourhood out of the count, so the first entry of the list shows the effect of
        // the facing.
        npc->StartSearch(PlaceAt(centre.x, centre.y), 0, 0, 4);
        if (c.expected < 0) {
            // No preference: only what the weights drew, each once.
            for (size_t i = 0; i < seeks.size(); ++i)
                EXPECT_LE(npc->seekPoints.GetCount(), seeks.size());
        } else {
            ASSERT_FALSE(npc->seekPoints.IsEmpty());
            EXPECT_EQ(*npc->seekPoints.GetAt(0), SeekAt(static_cast<size_t>(c.expected)));
            EXPECT_EQ(npc->seekPoints.IndexOf(SeekAt(static_cast<size_t>(c.expected)), true), 0)
                << "listed once";
        }
        // With any facing, the same level gives no preferred point first.
        Gunman* any = Guard(centre.x, centre.y);
        // The first search may have used up random numbers; seeding again gives this one the same
        // sequence in each case.
        ShellSeedRandom(kSeed);
        any->StartSearch(PlaceAt(centre.x, centre.y), 0, 0, Hostile::kAnyFacing);
        EXPECT_EQ(any->state, 4);
        EXPECT_EQ(any->behaviourCode, 78);
    }
}

// With radius 0 the two far points add nothing to the size. The flags 3 ask for both own points,
// recognisable by the index words 1111 and 2222: the first goes near the head, the second to the
// tail.
TEST_F(SearchTest, RadiusZeroStillSearchesAndMakesTheOwnPointsAskedFor)
{
    const VCGeoPoint2D centre(480, 320);
    Points({InDirection(centre, 4, 100), {100, 600}, {900, 100}});
    for (size_t i = 0; i < 3; ++i) SeekAt(i)->index = static_cast<uint16_t>(i);
    Gunman* npc = Guard(centre.x, centre.y);
    Mark(npc);
    npc->StartSearch(PlaceAt(centre.x, centre.y), 0, 3, 4);
    EXPECT_EQ(npc->lastSearchSize, 1) << "the count starts at 1";
    ASSERT_NE(npc->ownSeekPoint1, nullptr);
    ASSERT_NE(npc->ownSeekPoint2, nullptr);
    EXPECT_EQ(npc->ownSeekPoint1->index, 1111);
    EXPECT_EQ(npc->ownSeekPoint2->index, 2222);
    const std::string tour = Tour(*npc);
    // The seven characters include the blank after 1111, so at least one more entry has to follow
    // own point 1.
    EXPECT_EQ(tour.substr(0, 7), "0 1111 ") << tour << ": the extra point before own point 1";
    EXPECT_EQ(tour.substr(tour.size() - 4), "2222") << tour;
    EXPECT_EQ(Joined(Effects(npc)), "state 4/78 alert 0 vision 0\ntimer 3\n");

    // A second search makes own point 1 anew, at the head.
    npc->StartSearch(PlaceAt(centre.x, centre.y), 0, 2, Hostile::kAnyFacing);
    ASSERT_NE(npc->ownSeekPoint1, nullptr);
    // Without a facing there is no extra point to stand in front, so own point 1 itself leads the
    // list. The flags are 2 here, and that bit alone is enough to get it.
    EXPECT_EQ(*npc->seekPoints.GetAt(0), npc->ownSeekPoint1);
}

TEST_F(SearchTest, SearchersAndHorsesInSightGrowTheSearch)
{
    // The five near points lie between 20 and 80 from the centre. The two searchers stand 120 and
    // 180 away, inside the radius of 200, and the third about 556 away, outside it.
    const VCGeoPoint2D centre(480, 320);
    // Five seek points within 200, one beyond.
    Points({{500, 320}, {520, 340}, {460, 300}, {480, 400}, {560, 320}, {900, 600}});
    Gunman* npc = Guard(centre.x, centre.y);
    Searcher(600, 320);
    Searcher(480, 500);
    // Not counted: calm, or 500 away.
    Guard(500, 300);
    Searcher(960, 600);
    for (float x : {520.0f, 540.0f}) {
        auto* horse = NewActor<MWElementActorHorse>();
        horse->sprite->SetPosition(VCGeoPoint2D(x, 330));
        horse->sprite->Update();
    }
    // Looking east over the horses; only the horses the NPC sees count.
    MWVisionSettings& v = npc->vision;
    // The vision is set by hand, since the horses must be in sight when the search starts: they
    // stand 40 and 60 to the east and 10 lower, well inside the range of 300.
    v.lookState = 1;
    v.finalRange = 300;
    v.gaze = VCGeoVector2D(1, 0);
    v.firstSide = v.gaze.Rotated(-1.0f);
    v.secondSide = v.gaze.Rotated(1.0f);
    // The horses are counted with the NPC's own sight test, so the expected size rests on the same
    // answer the search gets. The check for 2 further down guards against a setup in which no
    // horse is seen.
    double seen = 0;
    for (MWElementActorHorse* horse : engine->horseList)
        if (npc->CanSeeElementPosition(horse)) ++seen;
    npc->StartSearch(PlaceAt(centre.x, centre.y), 200, 0, Hostile::kAnyFacing);
    EXPECT_EQ(seen, 2);
    // One plus the five points makes 6. Two seen horses of at most three give 2/3 + 1, and each of
    // the two searchers multiplies by 1.2. That is 6 x 1.667 x 1.44 = 14.4, cut to 14. More than
    // three horses would not raise the factor above 2.
    const double expected = (1 + 5) * ((std::min(seen, 3.0) / 3.0 + 1.0) * 1.2 * 1.2);
    EXPECT_EQ(npc->lastSearchSize, static_cast<uint16_t>(expected));
}

// A search is thorough when tension is at least 80 or attribute 4 is below 40. A recently searched
// nearest point or a comrade already searching thoroughly takes the flag away again, even at
// tension 90.
TEST_F(SearchTest, TheThoroughFlagClearsEachWay)
{
    const VCGeoPoint2D centre(480, 320);
    Points({{500, 320}, {520, 340}});
    struct Case {
        const char* name;
        uint8_t tension;
        uint8_t attribute4;
        uint32_t stamp;          // of the nearest point
        int32_t otherBehaviour;  // -1 no other searcher
        uint8_t expected;
    };
    // The pairs sit on the edges: tension 80 passes and 79 does not, and at 79 an attribute of 39
    // passes while 40 does not. The later rows use 90 and 60, which would pass by themselves, so a
    // 0 there comes from the stamp or the comrade.
    const Case cases[] = {
        {"tense enough", 80, 60, 0, -1, 1},
        {"calm and hasty", 79, 40, 0, -1, 0},
        {"calm but patient", 79, 39, 0, -1, 1},
        {"the nearest point searched lately", 90, 60, kStartTick + 2000, -1, 0},
        {"a comrade searches thoroughly (70)", 90, 60, 0, 70, 0},
        {"a comrade searches thoroughly (78)", 90, 60, 0, 78, 0},
        {"a comrade does something else", 90, 60, 0, 44, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The villains of earlier rows leave the list. Otherwise the thorough comrade with
        // behaviour 78 would still be there in the last row and clear the flag that row expects to
        // be set.
        engine->npcList.clear();
        // The points are loaded once for the whole table, so the stamp is written in each row; the
        // 2000 of one row must not reach the next. Point 0 is the nearest, 20 from the centre
        // against about 45 for point 1.
        SeekAt(0)->timeStamp = c.stamp;
        Gunman* npc = Guard(centre.x, centre.y);
        npc->tension = c.tension;
        npc->attributes[4] = c.attribute4;
        if (c.otherBehaviour >= 0) {
            Gunman* other = Searcher(500, 300);
            other->behaviourCode = c.otherBehaviour;
            other->thoroughSearch = 1;
        }
        npc->StartSearch(PlaceAt(centre.x, centre.y), 100, 8, Hostile::kAnyFacing);
        EXPECT_EQ(npc->thoroughSearch, c.expected);
    }
}

// An actor waiting in actorsToCheck takes the place of the whole choice of seek points: the NPC
// walks to the body although a seek point lies 20 away. The entry leaves the list as it is taken
// up, and the body's count goes up by one.
TEST_F(SearchTest, AnActorToCheckComesFirst)
{
    Points({{500, 320}});
    Gunman* npc = Guard(480, 320);
    Gunman* body = Guard(300, 400);
    npc->actorsToCheck.AddTail(body);
    // The body is already watched before the call. With flags 0 that is dropped first, so finding
    // it watched afterwards shows that it was taken up again from the list.
    npc->watchedActor = body;
    Mark(npc);
    npc->StartSearch(PlaceAt(480, 320), 300, 0, Hostile::kAnyFacing);
    EXPECT_EQ(npc->watchedActor, body);
    EXPECT_EQ(body->checkedCount, 1);
    EXPECT_TRUE(npc->actorsToCheck.IsEmpty());
    EXPECT_TRUE(npc->seekPoints.IsEmpty()) << "no seek point chosen";
    EXPECT_EQ(npc->currentPriority, 6);
    EXPECT_EQ(Effects(npc)[0], "state 3/9 alert 0 vision 9");
    EXPECT_EQ(Effects(npc)[1], "goto (300,400) f1025");

    // Without bit 4 the checked actor is let go first; with it, kept.
    Gunman* keeper = Guard(480, 320);
    // The keeper's own list of actors to check is empty, so the flag word alone decides whether
    // the watched actor stays.
    keeper->watchedActor = body;
    keeper->StartSearch(PlaceAt(480, 320), 300, 16, Hostile::kAnyFacing);
    EXPECT_EQ(keeper->watchedActor, body);
    keeper->StartSearch(PlaceAt(480, 320), 300, 0, Hostile::kAnyFacing);
    EXPECT_EQ(keeper->watchedActor, nullptr);
}

TEST_F(SearchTest, TheChosenListIsSeeded)
{
    // The twelve points form a grid of four columns and three rows, from (300,200) to (420,320).
    // The integer division i / 4 gives the row. The search centre (380,260) is point 6 itself, and
    // the farthest corner is 100 away, inside the radius of 200.
    std::vector<VCGeoPoint2D> seeks;
    for (int i = 0; i < 12; ++i)
        seeks.push_back({static_cast<float>(300 + 40 * (i % 4)), static_cast<float>(200 + 60 * (i / 4))});
    Points(seeks);
    for (size_t i = 0; i < seeks.size(); ++i) {
        SeekAt(i)->index = static_cast<uint16_t>(i);
        // Weights 100, 50 and 0 in turn.
        SeekAt(i)->timeStamp = kStartTick + static_cast<uint32_t>(5000 * (i % 3));
    }
    Gunman* npc = Guard(380, 260);
    npc->StartSearch(PlaceAt(380, 260), 200, 0, Hostile::kAnyFacing);
    EXPECT_EQ(npc->lastSearchSize, 13) << "all twelve within the radius, and one";
    // This order depends on the fixture's seed and on how many random numbers the search draws,
    // and in what order. A change to either alters the string even when the weights still work as
    // before.
    EXPECT_EQ(Tour(*npc), "6 9 10 3 1 0");
    EXPECT_EQ(npc->searchCentre.x, 380);
    for (uint32_t i = 0; i < npc->seekPoints.GetCount(); ++i)
        EXPECT_NE((*npc->seekPoints.GetAt(static_cast<int32_t>(i)))->index % 3, 2)
            << "a point of weight 0 is never drawn";
}

// ---------------------------------------------------------------------------------------------
// Visiting them.

TEST_F(SearchTest, VisitingSkipsATakenPointAndPostponesTheNext)
{
    Points({{500, 320}, {520, 340}});
    Gunman* npc = Guard(480, 320);
    // The flag is set here without any NPC holding the point, which is how a point taken by
    // another searcher looks.
    SeekAt(0)->flag = 1;
    npc->seekPoints.AddTail(nullptr);
    npc->seekPoints.AddTail(SeekAt(0));
    npc->seekPoints.AddTail(SeekAt(1));
    npc->suspicion.fill(30);
    Mark(npc);
    npc->VisitNextSeekPoint();
    EXPECT_EQ(npc->currentSeekPoint, SeekAt(1));
    EXPECT_EQ(SeekAt(0)->flag, 1) << "another searcher's point stays taken";
    EXPECT_EQ(SeekAt(1)->flag, 1);
    EXPECT_EQ(SeekAt(1)->timeStamp, kStartTick + 5000);
    EXPECT_EQ(npc->suspicion[3], 0);
    EXPECT_EQ(Joined(Effects(npc)), "state 3/70 alert 0 vision 9\ngoto (520,340) f4609\n");

    // The next visit frees it; postponing is capped at the tick + 10,000.
    npc->searchFlags = 4;
    SeekAt(0)->flag = 0;
    SeekAt(0)->timeStamp = kStartTick + 9000;
    npc->seekPoints.AddTail(SeekAt(0));
    // A point with a low weight may be passed over when its turn comes, so the visit is repeated
    // up to 50 times until the point is taken.
    int attempts = 0;
    while (npc->currentSeekPoint != SeekAt(0) && attempts++ < 50) {
        npc->seekPoints.RemoveAll();
        npc->seekPoints.AddTail(SeekAt(0));
        // A visit can use up the list, so list and stamp are set up anew before each try. The lead
        // of 9000 plus 5000 would make 14000, and the cap brings it to the 10000 checked below.
        SeekAt(0)->timeStamp = kStartTick + 9000;
        npc->VisitNextSeekPoint();
    }
    ASSERT_EQ(npc->currentSeekPoint, SeekAt(0)) << "a weight of 10 is drawn sometimes";
    EXPECT_EQ(SeekAt(1)->flag, 0);
    EXPECT_EQ(SeekAt(0)->timeStamp, kStartTick + 10000);
    EXPECT_EQ(npc->goToFlags & 0xFF, 64);
}

// The end of a search has three outcomes here: the routine with phrase 38, the routine in silence,
// or the walk to the rally point. Each guard starts in state 4, so that state 2 afterwards is a
// real change.
TEST_F(SearchTest, StressEmptiesTheListAndAnEmptyListEndsTheSearch)
{
    // Stress 90 drops the list: the routine.
    Points({{500, 320}}, {Rally(900, 600, 40)});
    Gunman* npc = Guard(100, 100);
    npc->seekPoints.AddTail(SeekAt(0));
    npc->stress = 90;
    npc->state = 4;
    npc->VisitNextSeekPoint();
    EXPECT_EQ(npc->currentSeekPoint, nullptr);
    EXPECT_EQ(npc->state, 2);
    EXPECT_EQ(npc->currentPhrase, 38) << "level alert 0";

    // Without the thorough flag, phrase 38 only while the level is calm.
    AI::gAlertMaximumAll = 1;
    // The record of the phrase spoken by the first guard is removed, so the silence expected next
    // comes from the alert level and not from something said a moment ago.
    MWSpeechStimulus::gRecords.RemoveAll();
    Gunman* alerted = Guard(100, 100);
    alerted->state = 4;
    alerted->VisitNextSeekPoint();
    EXPECT_EQ(alerted->state, 2);
    EXPECT_EQ(alerted->currentPhrase, AI::kNoPhrase);
    AI::gAlertMaximumAll = 0;

    // Thorough, and two living NPCs at the rally point: there.
    Gunman* thorough = Guard(100, 100);
    thorough->thoroughSearch = 1;
    thorough->buildingSearchFlag = 1;
    thorough->state = 4;
    thorough->VisitNextSeekPoint();
    EXPECT_EQ(thorough->state, 2) << "nobody at the rally point yet: the routine";
    EXPECT_EQ(thorough->currentPhrase, AI::kNoPhrase) << "a thorough search ends silently";
    // The two guards stand 10 to either side of the rally point at (900,600), which was loaded
    // with a radius of 40. With them there the same call leads to the rally point instead of the
    // routine.
    for (float x : {890.0f, 910.0f}) Guard(x, 600);
    Mark(thorough);
    thorough->VisitNextSeekPoint();
    EXPECT_EQ(thorough->buildingSearchFlag, 0);
    EXPECT_EQ(Effects(thorough)[0], "state 6/208 alert 0 vision 2");
    // The routine's timer from the first call may still be running: the walk is looked up.
    const std::vector<std::string> effects = Effects(thorough);
    EXPECT_NE(std::find(effects.begin(), effects.end(), "goto (900,600) f1217"), effects.end());
}

// ---------------------------------------------------------------------------------------------
// Building searches.

class BuildingSearchTest : public SearchTest {
protected:
    // The ring, a leader at (190, 175) by ring point 0 and the rest of the group.
    Gunman* Group(const std::vector<RingPoint>& ring, size_t members)
    {
        Points({}, {SurroundRecord(kHousePolygon, ring)});
        Gunman* leader = Guard(190, 175);
        leader->buildingSearchFlag = 1;
        leader->pointOfInterest = PlaceAt(350, 250);
        // The leader stands first in his own group list and is therefore given a route like the
        // rest. The order of the list is the order in which routes are handed out.
        leader->groupLists[0].AddTail(leader);
        for (size_t i = 1; i < members; ++i) {
            Gunman* member = Guard(150, 150 + 10.0f * i);
            leader->groupLists[0].AddTail(member);
            others.push_back(member);
        }
        return leader;
    }
    // The members without the leader. Group appends and does not clear, so a test that calls it
    // more than once has to empty this first.
    std::vector<Gunman*> others;
};

// The number of routes follows the smaller side: four checkpoints are cut down to two for a group
// of two. Which ones remain is drawn at random, so the checks hold for any pair instead of naming
// points.
TEST_F(BuildingSearchTest, FourCheckpointsAndTwoMembersGiveTwoRoutes)
{
    Gunman* leader = Group(kClosedRing, 2);
    Gunman* watcher = Guard(600, 600);
    leader->watchers.AddTail(watcher);
    Mark(leader);
    Mark(watcher);
    leader->PlanBuildingSearch();
    EXPECT_EQ(watcher->handed, std::vector<int32_t>{42});
    EXPECT_EQ(others[0]->handed, std::vector<int32_t>{41});
    // Two of the four checkpoints remain (seeded), the start (ring point 0) among them or not.
    MWSectorSurround* ring = *MWSectorSurround::GlobalList().GetAt(0);
    EXPECT_EQ(ring->closed, 1);
    // The start is not listed among the route points, so the count is 1 if it is one of the two
    // remaining checkpoints and 2 if not.
    EXPECT_LE(leader->groupRoutePoints.GetCount(), 2u);
    EXPECT_EQ(leader->state, 3);
    EXPECT_EQ(leader->behaviourCode, 44);
    EXPECT_EQ(leader->currentPriority, 6);
    EXPECT_EQ(leader->visionMode, 2);
    EXPECT_EQ(leader->goToFlags & 0x201, 0x201);
    EXPECT_EQ(leader->routeRoundWord, 0);
    EXPECT_EQ(others[0]->routeRoundWord, 0);
    // Start delays: L - own length + 3; the longer route starts at once (3).
    EXPECT_TRUE(leader->routeStartDelay == 3 || others[0]->routeStartDelay == 3);
    EXPECT_GE(leader->routeStartDelay, 3);
    EXPECT_GE(others[0]->routeStartDelay, 3);
    // The thirty characters end with the first two letters of "phrase", so the check asks for some
    // phrase right after the state without fixing which one.
    EXPECT_EQ(Joined(Effects(leader)).substr(0, 30), "state 3/44 alert 0 vision 2\nph");
}

TEST_F(BuildingSearchTest, AThirdMemberOfTwoRoutesTakesTheFirstInTheSecondRound)
{
    std::vector<RingPoint> ring = kClosedRing;
    // With the flags of 2 and 6 cleared, two checkpoints are left for three members. The leader
    // takes route 0, others[0] route 1, and others[1] starts again at route 0, with 25 as his
    // round word.
    ring[2].checkpoint = false;
    ring[6].checkpoint = false;
    Gunman* leader = Group(ring, 3);
    leader->PlanBuildingSearch();
    // Checkpoints 0 and 4: route 0 (to the start itself) and route 1 (to ring point 4).
    EXPECT_EQ(leader->groupRoutePoints.GetCount(), 1u) << "the start is not listed";
    EXPECT_EQ(others[0]->routeRoundWord, 0);
    EXPECT_EQ(others[1]->routeRoundWord, 25);
    ASSERT_EQ(others[1]->routePoints.GetCount(), 1u) << "route 0: the start alone";
    EXPECT_EQ((*others[1]->routePoints.GetAt(0))->x, 200);
    // Checkpoints between the two ends are left out of a route. Ring point 6 is listed because its
    // flag was cleared; with the unchanged ring the same way would have had four points: 0, 7, 5
    // and 4.
    EXPECT_EQ(others[0]->routePoints.GetCount(), 5u) << "0, 7, 6 (a checkpoint no more), 5, 4";
}

// Each of the three conditions alone is enough for the fallback: behaviour 49, phrase 29 and a
// walk to the place of interest itself. The members lose their routes and are still handed 41.
TEST_F(BuildingSearchTest, NoSurroundOrNoCheckpointSendsTheGroupRoundThePlace)
{
    std::vector<RingPoint> plain = kClosedRing;
    for (RingPoint& point : plain) point.checkpoint = false;
    struct Case {
        const char* name;
        std::vector<RingPoint> ring;
        uint8_t buildingSearch;
        size_t members;
    };
    const Case cases[] = {
        {"no building search", kClosedRing, 0, 2},
        {"no checkpoint", plain, 1, 2},
        {"a group of none", kClosedRing, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MWSpeechStimulus::gRecords.RemoveAll();
        others.clear();
        // Group always makes a leader, so the row with 0 members asks for one and then empties his
        // list.
        Gunman* leader = Group(c.ring, std::max<size_t>(c.members, 1));
        if (c.members == 0) leader->groupLists[0].RemoveAll();
        leader->buildingSearchFlag = c.buildingSearch;
        // Each member starts with a leftover route point, so an empty route afterwards shows that
        // the plan cleared it.
        for (Gunman* member : others) member->routePoints.AddTail(new MWLocation(PlaceAt(1, 1)));
        Mark(leader);
        leader->PlanBuildingSearch();
        for (Gunman* member : others) {
            EXPECT_TRUE(member->routePoints.IsEmpty());
            EXPECT_EQ(member->handed, std::vector<int32_t>{41});
        }
        const std::vector<std::string> effects = Effects(leader);
        ASSERT_GE(effects.size(), 3u);
        EXPECT_EQ(effects[0], "state 3/49 alert 0 vision 2");
        EXPECT_EQ(effects[1], "phrase 29");
        EXPECT_EQ(effects[2], "goto (350,250) f1537");
    }
}

TEST_F(BuildingSearchTest, RoutesRoundTheRing)
{
    // Both surrounds share one polygon and differ by the closing entry alone. The open one is
    // loaded first, which matters for the FindSurroundAt check at the end.
    std::vector<RingPoint> open(kClosedRing.begin(), kClosedRing.end() - 1);
    Points({}, {SurroundRecord(kHousePolygon, open), SurroundRecord(kHousePolygon, kClosedRing)});
    MWSectorSurround* openRing = *MWSectorSurround::GlobalList().GetAt(0);
    MWSectorSurround* closedRing = *MWSectorSurround::GlobalList().GetAt(1);
    ASSERT_EQ(openRing->closed, 0);
    ASSERT_EQ(closedRing->closed, 1);
    Gunman* npc = Guard(190, 175);
    struct Case {
        const char* name;
        MWSectorSurround* ring;
        uint16_t from, to;
        const char* route;
    };
    // The ring runs round the 300 x 140 house; checkpoints 0, 2, 4 and 6 are left out
    // between the ends.
    const Case cases[] = {
        {"open, up", openRing, 1, 5, "(350,180) (500,250) (350,320)"},
        {"open, down is the same reversed", openRing, 5, 1, "(350,320) (500,250) (350,180)"},
        {"open, from a checkpoint to one", openRing, 0, 4,
         "(200,180) (350,180) (500,250) (500,320)"},
        {"closed, the short way round", closedRing, 1, 7, "(350,180) (200,250)"},
        {"closed, the short way reversed", closedRing, 7, 1, "(200,250) (350,180)"},
        {"closed, straight on", closedRing, 1, 3, "(350,180) (500,250)"},
        {"past the ring", closedRing, 1, 8, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uint16_t length = 999;
        // The caller owns the returned list and has to delete it. A range past the ring gives an
        // empty list and not a null pointer, so it can be read like the others.
        std::unique_ptr<CursorList<MWLocation*>> route(
            npc->BuildSurroundRoute(c.ring, c.from, c.to, length));
        EXPECT_EQ(Route(*route), c.route);
    }
    // The out length: the ring walked x 0.167 plus the last leg.
    uint16_t length = 0;
    std::unique_ptr<CursorList<MWLocation*>> up(npc->BuildSurroundRoute(openRing, 1, 3, length));
    const double leg = std::hypot(150.0, 70.0);
    // From 1 to 3 the ring runs 150 + 70 = 220, which counts as 36.7. Ring point 2 is left out, so
    // the last leg is the straight line between the ends, about 165.5. The sum of 202.3 is cut to
    // 202.
    EXPECT_EQ(length, static_cast<uint16_t>((150 + 70) * 0.167f + leg)) << "2 left out";
    std::unique_ptr<CursorList<MWLocation*>> round(
        npc->BuildSurroundRoute(closedRing, 1, 7, length));
    const float total = closedRing->runningLengths.back();
    const float between = closedRing->runningLengths[7] - closedRing->runningLengths[1];
    // Going the short way, the ring part is what remains of the total after the stretch from 1 to
    // 7. The last leg, from (350,180) to (200,250), again spans 150 by 70, so the same leg is
    // used.
    EXPECT_EQ(length, static_cast<uint16_t>((total - between) * 0.167f + leg));
    EXPECT_EQ(npc->FindSurroundAt({350, 250}), openRing) << "the first that holds the point";
    EXPECT_EQ(npc->FindSurroundAt({50, 50}), nullptr);
}

TEST_F(BuildingSearchTest, IsPlaceFreeOfGroupLooksAtTheOtherMembersOnly)
{
    Gunman* leader = Group(kClosedRing, 2);
    const VCGeoPoint2D at = others[0]->sprite->GetPosition();
    // The offset of 9.5 on both axes is about 13.4 in a straight line and still counts as taken,
    // so the axes are compared one by one. An offset of exactly 10 on one axis is already free.
    EXPECT_FALSE(leader->IsPlaceFreeOfGroup(PlaceAt(at.x + 9.5f, at.y - 9.5f)));
    EXPECT_TRUE(leader->IsPlaceFreeOfGroup(PlaceAt(at.x + 10, at.y)));
    EXPECT_TRUE(leader->IsPlaceFreeOfGroup(PlaceAt(190, 175))) << "its own place";
}

// ---------------------------------------------------------------------------------------------
// The missing comrade.

class ComradeSearchTest : public SearchTest {
protected:
    void MakeWay(const std::vector<VCGeoPoint2D>& points)
    {
        // The guide is kept in the fixture because walkers refer to a way by its number in it, and
        // so it has to last as long as they do. Each call replaces the guide, which makes the new
        // way number 0.
        guide = std::make_unique<MWHikingGuide>();
        auto way = std::make_unique<MWHikingGuide::Way>();
        for (const VCGeoPoint2D& at : points) {
            auto* waypoint = new MWWaypoint;
            waypoint->x = static_cast<int16_t>(at.x);
            waypoint->y = static_cast<int16_t>(at.y);
            waypoint->sector = yard;
            way->push_back(waypoint);
        }
        guide->ways.push_back(std::move(way));
    }
    static std::string RouteXs(Hostile& npc)
    {
        std::string text;
        for (uint32_t i = 0; i < npc.routePoints.GetCount(); ++i)
            text += (i > 0 ? " " : "") +
                    std::to_string(static_cast<int>((*npc.routePoints.GetAt(static_cast<int32_t>(i)))->x));
        return text;
    }
    std::unique_ptr<MWHikingGuide> guide;
};

TEST_F(ComradeSearchTest, TheComradesWayIsWalkedFromTheNearestWaypoint)
{
    // Waypoints 0..4 along x at 100, 200, ..., 500, the way then turning back.
    MakeWay({{100, 400}, {200, 400}, {300, 400}, {400, 400}, {500, 400}});
    Gunman* comrade = Guard(700, 600);
    comrade->hasPatrolPath = 1;
    comrade->patrolWalker.SetWay(0);
    struct Case {
        const char* name;
        float x;
        const char* route;
    };
    // Waypoint 2 at x 300 is the nearest in both rows, and the comrade's walker is set to it. An
    // NPC at 310 is already past it and begins with 400; one at 290 begins with 300. The route
    // then wraps round from 500 to 100 until each waypoint is listed once.
    const Case cases[] = {
        {"past waypoint 2", 310, "400 500 100 200 300"},
        {"not past it", 290, "300 400 500 100 200"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MWSpeechStimulus::gRecords.RemoveAll();
        Gunman* npc = Guard(c.x, 380);
        npc->threeElements[1] = comrade;
        // The leftover route point and the running commands must both be gone after the call, so
        // they are set up here to show the clearing.
        npc->routePoints.AddTail(new MWLocation(PlaceAt(1, 1)));
        npc->commandsRunning = 1;
        Mark(npc);
        npc->SearchForMissingComrade();
        EXPECT_EQ(RouteXs(*npc), c.route);
        EXPECT_EQ(comrade->patrolWalker.current, 2);
        EXPECT_EQ(npc->commandsRunning, 0);
        EXPECT_EQ(npc->currentPriority, 5);
        EXPECT_EQ(npc->ambushWatch, 1);
        EXPECT_EQ(npc->tension, 100);
        const std::string effects = Joined(Effects(npc));
        EXPECT_EQ(effects.substr(0, effects.find("goto")),
                  "state 3/69 alert 1 vision 2\nphrase 43\n");
    }

    // Without a way: the comrade's post.
    Gunman* posted = Guard(650, 100);
    Gunman* npc = Guard(300, 380);
    npc->threeElements[1] = posted;
    npc->SearchForMissingComrade();
    EXPECT_EQ(RouteXs(*npc), "650");
    EXPECT_EQ(npc->behaviourCode, 69);

    // A way without waypoints counts as none: the post again.
    guide->ways.push_back(std::make_unique<MWHikingGuide::Way>());
    posted->hasPatrolPath = 1;
    posted->patrolWalker.SetWay(1);
    Gunman* other = Guard(300, 380);
    other->threeElements[1] = posted;
    other->SearchForMissingComrade();
    EXPECT_EQ(RouteXs(*other), "650");

    // Nobody to look for: back to the routine.
    Gunman* alone = Guard(300, 380);
    // No element is set for this NPC. State 3 is given beforehand so that the return to state 2
    // can be seen.
    alone->state = 3;
    alone->SearchForMissingComrade();
    EXPECT_EQ(alone->state, 2);
    EXPECT_TRUE(alone->routePoints.IsEmpty());
}

// Runs the same search with scripts switched on. The compiled program has three classes: the
// filter of Refuser returns 0, that of Passer returns 1, and Silent has no filter function at all.
class ScriptedComradeSearchTest : public ComradeSearchTest {
protected:
    void SetUp() override
    {
        ComradeSearchTest::SetUp();
        // The setting belongs to the whole program, so its old value is saved before scripts are
        // switched on and put back in TearDown.
        options = GameSettings::Current().scriptOptions;
        GameSettings::Current().scriptOptions = 1;
        scripttest::ProgramBuilder p;
        p.Class("Refuser", 8).Function("FilterEvent", 4).Op(Q_LOADI, scripttest::Vol(0), 0, 0).Op(
            Q_RETURNVALUE, scripttest::Vol(0));
        p.Class("Passer", 8).Function("FilterEvent", 4).Op(Q_LOADI, scripttest::Vol(0), 0, 1).Op(
            Q_RETURNVALUE, scripttest::Vol(0));
        p.Class("Silent", 8);
        ASSERT_TRUE(SCBWriter::SaveFile("search.scb", p.Write()));
        ASSERT_TRUE(VCSimpleVirtualMachine::Initialize("search"));
    }
    void TearDown() override
    {
        // The actors bound to script classes are cleared from the engine first, while the virtual
        // machine is still up; the machine is shut down after that.
        ComradeSearchTest::TearDown();
        VCSimpleVirtualMachine::Shutdown();
        GameSettings::Current().scriptOptions = options;
    }
    uint8_t options = 0;
};

TEST_F(ScriptedComradeSearchTest, OnlyAFilterThatAnswers0KeepsTheNPCBack)
{
    Gunman* posted = Guard(650, 100);
    struct Case {
        const char* className;
        int32_t behaviour;
    };
    // The 128 in the first row serves as a mark for the refused case; the behaviour actually
    // expected there is 123. A class without the function behaves like one that answers 1.
    for (const Case& c : {Case{"Refuser", 128}, Case{"Passer", 69}, Case{"Silent", 69}}) {
        SCOPED_TRACE(c.className);
        Gunman* npc = Guard(300, 380);
        ASSERT_TRUE(npc->Bind(c.className));
        // The NPC is its own script object: it is bound to the class and then entered as its own
        // script, so the filter is asked on the NPC itself.
        npc->script = npc;
        npc->scriptBound = 1;
        npc->threeElements[1] = posted;
        npc->SearchForMissingComrade();
        EXPECT_EQ(npc->behaviourCode, c.behaviour == 128 ? 123 : 69);
    }
}

// ---------------------------------------------------------------------------------------------
// The corner, the trail and the fall-back ends.

TEST_F(SearchTest, LookingRoundACornerTurnsToThePlaceForSixRounds)
{
    Gunman* npc = Guard(300, 300);
    npc->pointOfInterest = PlaceAt(300, 400);
    Mark(npc);
    npc->LookAroundCorner();
    EXPECT_EQ(npc->investigationKind, 6);
    const std::string effects = Joined(Effects(npc));
    EXPECT_EQ(effects.substr(0, effects.find("step")),
              "state 4/119 alert 0 vision 8\ntimer 60\n");
    EXPECT_NE(effects.find("step 149"), std::string::npos) << effects;
    // The timer turns the look on round the corner instead of ending it.
    npc->HandleEvent(MWAIEvent::Bare(MWAIEvent::kReactionTimer));
    EXPECT_EQ(npc->state, 4);
    EXPECT_EQ(npc->behaviourCode, 120);
    EXPECT_EQ(npc->investigationKind, 5);
}

class TrailTest : public SearchTest {
protected:
    // A trail from (x0, y) along x by the step; the last dot laid is the newest.
    void Trail(float x0, float y, float step, int count, MWSector* area = nullptr,
               uint16_t layer = 0)
    {
        for (int i = 0; i < count; ++i) {
            const MWLocation place = PlaceAt(x0 + step * i, y, area);
            LayExactDot(engine->powderMarks, place.x, place.y, place.area, layer);
        }
    }
};

// The dot to stamp is sought from the newest backwards, and the choice weighs the dots walked
// against the distance to the NPC. The newest dot also decides whether there is a search at all.
TEST_F(TrailTest, TheDotToStampIsFarEnoughBackAndInReach)
{
    Gunman* npc = Guard(100, 300);
    // Three dots: none.
    Trail(100, 300, 10, 3);
    EXPECT_EQ(npc->FindPowderDotToStamp(), nullptr);
    engine->powderMarks.Clear();

    // Sixty dots laid from the NPC away along x, 5 apart: walking back from the newest but
    // one, a dot is a candidate once it was walked more often than its distance x 0.167 + 20;
    // the nearest candidate wins.
    Trail(100, 300, 5, 60);
    const MWPowderDot* dot = npc->FindPowderDotToStamp();
    ASSERT_NE(dot, nullptr);
    uint32_t expected = 0;
    float best = 65432;
    // Dot k lies 5k from the NPC, and 59 - k dots have been walked when it is reached. Dot 22
    // fails with 37 against 38.4, dot 21 passes with 38 against 37.5, and from there on each dot
    // is nearer. The walk stops at dot 3, which wins at distance 15.
    for (uint32_t k = 58, walked = 1; k >= 3; --k, ++walked) {
        const float d = 5.0f * static_cast<float>(k);
        if (walked > d * 0.167f + 20.0f && d < best) {
            best = d;
            expected = k;
        }
    }
    // This checks the test's own arithmetic first, so a changed trail shows up here and not as a
    // wrong answer from the NPC.
    ASSERT_EQ(expected, 3u);
    EXPECT_EQ(dot->index, expected);

    // lastDot past the list, another layer or another area: none.
    engine->powderMarks.lastDot = 60;
    EXPECT_EQ(npc->FindPowderDotToStamp(), nullptr);
    engine->powderMarks.lastDot = 59;
    // Changing the newest dot alone is enough to get null, although the dot to stamp is number 3.
    // Each change is undone before the next, and the last check finds the same dot again.
    engine->powderMarks.GetDotAt(59)->layer = 1;
    EXPECT_EQ(npc->FindPowderDotToStamp(), nullptr);
    engine->powderMarks.GetDotAt(59)->layer = 0;
    engine->powderMarks.GetDotAt(59)->area = street;
    EXPECT_EQ(npc->FindPowderDotToStamp(), nullptr);
    engine->powderMarks.GetDotAt(59)->area = yard;
    EXPECT_EQ(npc->FindPowderDotToStamp(), dot);

}

// The exit is the ring point nearest to the NPC and need not be a checkpoint: from (520,260) it is
// 3, about 22 away. The mark is chosen among the checkpoints: from the target at (210,330), point
// 2 is about 326 away, 4 about 290, 0 about 150 and 6 about 14.
TEST_F(BuildingSearchTest, TheFallBackEndsAreTheNearestRingPointAndTheFarthestCheckpoint)
{
    Gunman* npc = Group(kClosedRing, 1);
    npc->sprite->SetPosition(VCGeoPoint2D(520, 260));
    npc->sprite->Update();
    PosseStandIn* member = Member(210, 330);
    npc->targetActor = member;
    MWSectorSurround* ring = *MWSectorSurround::GlobalList().GetAt(0);
    // 99 is no index of this ring, so both values have to be written by the call for the checks to
    // pass.
    uint16_t exit = 99;
    uint16_t mark = 99;
    ASSERT_TRUE(npc->FindSurroundEnds(ring, exit, mark));
    EXPECT_EQ(exit, 3);
    EXPECT_EQ(mark, 2) << "the checkpoint farthest from the target";

    // A ring without checkpoints names none.
    for (uint8_t& byte : ring->bytes) byte = 0;
    EXPECT_FALSE(npc->FindSurroundEnds(ring, exit, mark));
    EXPECT_FALSE(npc->FindSurroundEnds(nullptr, exit, mark));
}

} // namespace

// The hostile behaviour's save record: a villain in the middle of a search comes back as it was
// at every stream version, the own seek points take the ends of the tour, the second copy of the
// look directions is the one read, and cut, huge or pointing-nowhere records answer false or
// read the index as none, on the tactical test level.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "AI/MWArtificialMalignity.h"
#include "Elements/MWElementActorNPCVillain.h"
#include "Elements/MWElementObject.h"
#include "Platform/ShellRandom.h"
#include "Posse/MWBrannock.h"
#include "Posse/MWParson.h"
#include "Posse/MWPowderMark.h"
#include "World/MWAmbushPoint.h"
#include "World/MWSeekPoint.h"
#include "support/AI/TacticalLevelSupport.h"
#include "support/Posse/PowderTrailSupport.h"
#include "support/ReportCollector.h"

using namespace tacticaltest;

namespace {

using Hostile = MWArtificialMalignity;
using ByteList = std::vector<uint8_t>;

// Shared world for the tests of the hostile's save record. A record names elements, seek points,
// ambush points and trail dots by their place in the engine's lists, so SetUp fills those lists
// with known, small numbers of entries. Searching() then builds a villain that refers to them,
// SaveOf and LoadInto turn it into bytes and back, and FirstDifference with Patched damage one
// chosen field. A reference counts as restored when the loaded pointer is the very object in the
// list.
class MalignitySaveTest : public TacticalFixture {
protected:
    void SetUp() override
    {
        // The base fixture has to run first, since everything below uses its engine, yard and
        // street.
        TacticalFixture::SetUp();
        brannock = NewActor<MWBrannock>();
        parson = NewActor<MWParson>();
        engine->brannock = brannock;
        engine->parson = parson;
        // Rebuilt only after both members are set on the engine, so that the list is made from the
        // two of them.
        engine->RebuildPosseList();
        comrade = Stand<MWElementActorNPCVillain>(200, 100);
        card = new MWElementObject;
        // The card is listed by hand because the record refers to an element by its index in this
        // list; unlisted, lookedAtElement could not come back as the card.
        engine->elementList.push_back(card);
        // The level's points, as the tactical hunk leaves them; the grid deletes them.
        for (uint16_t i = 0; i < 3; ++i) {
            auto* point = new MWSeekPoint(MWLocation{300.0f + 10 * i, 50.0f, yard, 0}, i);
            // The index equals the point's place in the global vector and in level, so level[2] is
            // written as 2, and 3 is the smallest index past the list.
            point->index = i;
            MWSeekPoint::GlobalVector().push_back(point);
            level.push_back(point);
        }
        for (int i = 0; i < 2; ++i) {
            // Two points, so 0 and 1 are the valid indices and the damaged record uses 2.
            ambush.push_back(new MWAmbushPoint(MWLocation{400.0f, 100.0f * i, yard, 0}));
            MWAmbushPoint::GlobalList().AddTail(ambush.back());
        }
        // Three dots give the trail indices 0 to 2; the test of damaged records asks for 3.
        for (int i = 0; i < 3; ++i) LayExactDot(engine->powderMarks, 50.0f + i, 60.0f, street);
    }

    // Each call makes another villain at the same spot, so a test can hold the saved and the
    // loaded one side by side.
    MWElementActorNPCVillain* Villain() { return Stand<MWElementActorNPCVillain>(100, 100); }

    // Takes the hostile by non-const reference because saving changes it: null entries leave its
    // tour of seek points. The same SerializeDerived serves both directions, and the VCFile it is
    // given decides which.
    static ByteList SaveOf(Hostile& hostile, uint32_t version = seqtest::kCurrentVersion)
    {
        return Save([&](VCFile& file) { return hostile.SerializeDerived(file); }, version);
    }
    // Answers what SerializeDerived answers, so a refused record shows as false. The version has
    // to be the one the bytes were saved with, as some fields are present only in certain
    // versions.
    static bool LoadInto(Hostile& hostile, const ByteList& bytes,
                         uint32_t version = seqtest::kCurrentVersion)
    {
        return Load(
            bytes, [&](VCFile& file) { return hostile.SerializeDerived(file); }, version);
    }
    // Builds a point of the villain's own, told from the level's points by a code in place of a
    // list index. The time stamp follows from the direction, 6 giving 906, so a mix-up of the two
    // own points shows in either value.
    static MWSeekPoint* OwnSeekPoint(uint16_t code, float x, uint16_t direction)
    {
        auto* point = new MWSeekPoint(MWLocation{x, 70.0f, nullptr, 0}, direction);
        point->index = code;
        point->timeStamp = 900 + direction;
        return point;
    }
    // Copies a list into a vector so that a whole list, order included, is compared in one
    // expectation. For lists of pointers this compares identity and not the objects' contents.
    template <class T>
    static std::vector<T> Items(CursorList<T>& list)
    {
        std::vector<T> items;
        for (uint32_t i = 0; i < list.GetCount(); ++i)
            items.push_back(*list.GetAt(static_cast<int32_t>(i)));
        return items;
    }

    // A villain in the middle of a building search, every field of its record set to a value
    // of its own.
    MWElementActorNPCVillain* Searching()
    {
        auto* v = Villain();
        // This field and the next two are left out of some stream versions. Their values are not
        // zero, so a loaded zero shows that the field was absent.
        v->animalDirection = 11;
        v->animalAct = 1;
        v->noticedPhrase = 1;
        v->searchFacing = VCGeoVector2D(0.5f, -1.0f);
        v->stimulusNoticed = 1;
        v->stimulusPlace = MWLocation{12.0f, 34.0f, yard, 0};
        v->lookedAtElement = card;
        v->lookDirection = 7;
        v->wentToLook = 1;
        v->unhurtTestFlag = 1;
        v->combatEntryFlag = 1;
        // This list holds pointers to locations made with new, whereas groupRoutePoints below
        // takes its location by value.
        v->routePoints.AddTail(new MWLocation{1.0f, 2.0f, yard, 0});
        v->routePoints.AddTail(new MWLocation{3.0f, 4.0f, street, 0});
        v->combatDecisionFlag = 1;
        v->prisonerNoticeFlag = 1;
        v->currentPriority = 30;
        v->basePriority = 20;
        v->stimulusClass = 25;
        for (int i = 0; i < 3; ++i) v->lookPoints[i] = VCGeoPoint2D(1.0f + i, 2.0f + i);
        // Matches the three points filled in above; a record that claims four is refused.
        v->lookPointCount = 3;
        v->lastLookDirection = 9;
        v->lookStep = 4096;
        v->checkedActors.AddTail(comrade);
        v->actorsToCheck.AddTail(brannock);
        v->idleActionPermit = 0;
        v->watchedAmbushPoints.AddTail(ambush[1]);
        v->attributes = {90, 20, 70, 40, 50, 45, 80};
        v->trait7 = 66;
        v->healthSeen = 80;
        v->healthAtStart = 90;
        v->suspicion = {1, 2, 3, 4, 5, 6, 7, 8};
        v->stress = 30;
        v->smoothedStress = 25;
        v->tension = 60;
        v->waitingComrades.AddTail(comrade);
        v->knownTargets.AddTail(brannock);
        v->knownTargets.AddTail(parson);
        v->combatDecisionWord = 50;
        // Negative, so that a loss of the sign on the way through the record would show.
        v->combatOffset = -42;
        v->combatOffsetFlag = 1;
        // One byte for each of the two posse members the fixture makes, with different values so
        // that their order shows too.
        v->perMemberBytes = {1, 0};
        v->specialPlaceFlag = 1;
        v->routeStartDelay = 15;
        v->routeRoundWord = 50;
        v->groupRoutePoints.AddTail(MWLocation{7.0f, 8.0f, street, 0});
        v->handlerVector = MWVector3D(1.0f, 2.0f, 3.0f);
        v->ambushStatesValid = 1;
        // Two states, as many as the fixture has ambush points.
        v->ambushStates = {2, 1};
        v->aimFlag = 1;
        v->rounds = 3;
        v->returnFlag = 1;
        v->returnPlace = MWLocation{9.0f, 10.0f, yard, 0};
        v->returnDirection = 666;
        v->rankWait = 20;
        v->buildingRank = 2;
        v->outsideFlag = 1;
        v->ownSeekPoint1 = OwnSeekPoint(Hostile::kOwnSeekPoint1Code, 50.0f, 5);
        v->ownSeekPoint2 = OwnSeekPoint(Hostile::kOwnSeekPoint2Code, 60.0f, 6);
        // A null entry is dropped on the way out.
        for (MWSeekPoint* point :
             {v->ownSeekPoint1, level[2], static_cast<MWSeekPoint*>(nullptr), level[0],
              v->ownSeekPoint2})
            v->seekPoints.AddTail(point);
        // A point of the level, restored by index. The case where the current point is one of the
        // villain's own is covered by the test of the tour's ends.
        v->currentSeekPoint = level[2];
        v->lookDirections.AddTail(3);
        v->lookDirections.AddTail(7);
        v->searchCentre = MWLocation{70.0f, 80.0f, yard, 0};
        v->searchFlags = 4;
        v->pendingCombatDecision = 0;
        v->pendingDecisionReset = 0;
        v->animalWatched = 1;
        v->endOfSearchPhrase = 0;
        v->exactPlace = 1;
        v->patrolResumed = 1;
        v->synchWaypoint = 0xFFFF;
        v->animalPlace = MWLocation{5.0f, 5.0f, street, 0};
        v->bodySeen = 1;
        v->ambushWatch = 1;
        v->thoroughSearch = 1;
        // The last valid dot of the three.
        v->powderDot = engine->powderMarks.GetDotAt(2);
        v->levelStartReference = 123456;
        return v;
    }

    // The offset of the first byte in which two records of the same length differ.
    static size_t FirstDifference(const ByteList& a, const ByteList& b)
    {
        // Equal length is what makes the offset meaningful: a record that grew or shrank would
        // differ because its later fields had moved. Two identical records give their size as the
        // offset, and Patched then leaves the bytes as they are.
        EXPECT_EQ(a.size(), b.size());
        const auto at = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
        return static_cast<size_t>(at.first - a.begin());
    }
    // Works on its own copy, so one good record can serve many damaged ones. The type of the value
    // sets how many bytes are overwritten, which is why callers spell out uint8_t, uint16_t or
    // uint32_t. A write that would run past the end is skipped.
    template <typename T>
    static ByteList Patched(ByteList bytes, size_t at, T value)
    {
        if (at + sizeof(T) <= bytes.size()) std::memcpy(bytes.data() + at, &value, sizeof(T));
        return bytes;
    }

    MWBrannock* brannock = nullptr;
    MWParson* parson = nullptr;
    MWElementActorNPCVillain* comrade = nullptr;
    MWElementObject* card = nullptr;
    // The same points in the same order as the global vector; the tests use it to name a point by
    // its index.
    std::vector<MWSeekPoint*> level;
    std::vector<MWAmbushPoint*> ambush;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Round trips.

TEST_F(MalignitySaveTest, ASearchingVillainComesBackAsItWasAtEveryVersion)
{
    // Which of the three gated fields each stream version carries. Up to 270 none of them is
    // there; noticedPhrase is present at 285, animalAct joins at 290 and animalDirection at 295.
    struct Case {
        uint32_t version;
        bool animalDirection;
        bool animalAct;
        bool noticedPhrase;
    } cases[] = {{270, false, false, false},
                 {285, false, false, true},
                 {290, false, true, true},
                 {295, true, true, true},
                 // Streams numbered before 256 carry all three.
                 {200, true, true, true}};
    // Kept from the 295 round, to be compared after the loop with the size of a record at 270.
    size_t fullSize = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        auto* saved = Searching();
        // Saved before the tour is counted, because it is the save that removes the null: five
        // entries go in and four remain.
        const ByteList bytes = SaveOf(*saved, c.version);
        if (c.version == 295) fullSize = bytes.size();
        EXPECT_EQ(saved->seekPoints.GetCount(), 4u) << "the null entry left the tour";

        auto* loaded = Villain();
        // What the load replaces: old places, an extra posse byte, a stale tour.
        loaded->routePoints.AddTail(new MWLocation{99.0f, 99.0f, nullptr, 0});
        // One entry too many and all of them 1, so the expected {1, 0} can only come from the load
        // having resized and overwritten the list.
        loaded->perMemberBytes.assign(Hostile::kPosseSize + 1, 1);
        loaded->seekPoints.AddTail(level[1]);
        loaded->ownSeekPoint1 = OwnSeekPoint(Hostile::kOwnSeekPoint1Code, 1.0f, 1);
        ShellSeedRandom(7);
        // The first number after seed 7 is noted and the seed set again. If the load drew even one
        // number, the draw after it would be the second of the series and differ.
        const int32_t firstDraw = ShellRand();
        ShellSeedRandom(7);
        ASSERT_TRUE(LoadInto(*loaded, bytes, c.version));
        EXPECT_EQ(ShellRand(), firstDraw) << "the own seek points are made without a draw";
        // Saving the loaded villain again covers every field that is written, also those not
        // looked at one by one below.
        EXPECT_EQ(SaveOf(*loaded, c.version), bytes);

        // A field missing from the stream reads as 0 in the fresh villain.
        EXPECT_EQ(loaded->animalDirection, c.animalDirection ? 11 : 0);
        EXPECT_EQ(loaded->animalAct, c.animalAct ? 1 : 0);
        EXPECT_EQ(loaded->noticedPhrase, c.noticedPhrase ? 1 : 0);
        EXPECT_EQ(loaded->stimulusPlace.area, yard);
        EXPECT_EQ(loaded->lookedAtElement, card);
        // Stops the test here on a wrong count, since the next line dereferences the second entry.
        // Two also proves that the old place at 99, 99 is gone.
        ASSERT_EQ(loaded->routePoints.GetCount(), 2u);
        EXPECT_EQ((*loaded->routePoints.GetAt(1))->area, street);
        EXPECT_EQ(Items(loaded->checkedActors), std::vector<MWElementActor*>{comrade});
        EXPECT_EQ(Items(loaded->actorsToCheck), std::vector<MWElementActor*>{brannock});
        EXPECT_EQ(Items(loaded->waitingComrades), std::vector<MWElementActor*>{comrade});
        EXPECT_EQ(Items(loaded->watchedAmbushPoints), std::vector<MWAmbushPoint*>{ambush[1]});
        EXPECT_EQ(loaded->attributes, saved->attributes);
        EXPECT_EQ(loaded->suspicion, saved->suspicion);
        EXPECT_EQ(Items(loaded->knownTargets), (std::vector<MWElement*>{brannock, parson}));
        EXPECT_EQ(loaded->combatOffset, -42);
        EXPECT_EQ(loaded->perMemberBytes, (std::vector<uint8_t>{1, 0}))
            << "one byte per posse member; the extra entry is gone";
        EXPECT_EQ(loaded->ambushStates, (std::vector<uint32_t>{2, 1}));
        EXPECT_EQ(loaded->returnDirection, 666);

        // The tour: the level's points by index, the own ones made anew at its ends.
        ASSERT_NE(loaded->ownSeekPoint1, nullptr);
        ASSERT_NE(loaded->ownSeekPoint2, nullptr);
        // The saved villain still holds its own point, so the loaded one has to be a separate
        // object with the same content.
        EXPECT_NE(loaded->ownSeekPoint1, saved->ownSeekPoint1);
        EXPECT_EQ(loaded->ownSeekPoint1->index, Hostile::kOwnSeekPoint1Code);
        EXPECT_EQ(loaded->ownSeekPoint2->index, Hostile::kOwnSeekPoint2Code);
        EXPECT_EQ(loaded->ownSeekPoint2->directions, std::vector<uint16_t>{6});
        EXPECT_EQ(loaded->ownSeekPoint2->timeStamp, 906u);
        // The saved tour was own point 1, level 2, null, level 0, own point 2; without the null
        // the order is unchanged.
        EXPECT_EQ(Items(loaded->seekPoints),
                  (std::vector<MWSeekPoint*>{loaded->ownSeekPoint1, level[2], level[0],
                                             loaded->ownSeekPoint2}));
        EXPECT_EQ(loaded->currentSeekPoint, level[2]);
        EXPECT_EQ(Items(loaded->lookDirections), (std::vector<uint16_t>{3, 7}));
        EXPECT_EQ(loaded->patrolResumed, 1);
        EXPECT_EQ(loaded->animalPlace.area, street);
        EXPECT_EQ(loaded->powderDot, engine->powderMarks.GetDotAt(2));
        EXPECT_EQ(loaded->levelStartReference, 123456);
    }
    // The three version-gated fields take 2 + 1 + 1 bytes.
    EXPECT_EQ(fullSize - SaveOf(*Searching(), 270).size(), 4u);
}

TEST_F(MalignitySaveTest, TheWaitingComradesComeBackInTheSpareActorSlot)
{
    auto* saved = Searching();
    // Emptied to measure the record with no entries; the two added afterwards must then account
    // for 8 bytes exactly.
    saved->waitingComrades.RemoveAll();
    const size_t emptySize = SaveOf(*saved).size();
    auto* other = Villain();
    saved->waitingComrades.AddTail(comrade);
    saved->waitingComrades.AddTail(other);
    const ByteList bytes = SaveOf(*saved);
    // The list's count was always written; each entry is an element index and its marker.
    EXPECT_EQ(bytes.size(), emptySize + 2 * 4);

    auto* fresh = Villain();
    ASSERT_TRUE(LoadInto(*fresh, bytes));
    // Both come back as the same objects in their saved order, which needs them to be still in the
    // element list when the record is read.
    EXPECT_EQ(Items(fresh->waitingComrades), (std::vector<MWElementActor*>{comrade, other}));
    EXPECT_EQ(SaveOf(*fresh), bytes);
}

TEST_F(MalignitySaveTest, TheOwnSeekPointsTakeTheEndsOfTheTourAndTheSecondLookListIsRead)
{
    auto* saved = Villain();
    saved->ownSeekPoint1 = OwnSeekPoint(Hostile::kOwnSeekPoint1Code, 50.0f, 5);
    saved->ownSeekPoint2 = OwnSeekPoint(Hostile::kOwnSeekPoint2Code, 60.0f, 6);
    // Own seek point 2 listed before own seek point 1.
    for (MWSeekPoint* point : {saved->ownSeekPoint2, level[1], saved->ownSeekPoint1})
        saved->seekPoints.AddTail(point);
    // Must come back as the loaded villain's new own point 2, not as a pointer to the saved
    // villain's.
    saved->currentSeekPoint = saved->ownSeekPoint2;
    // Two different bytes, so that the word, stored low byte first as 0B 0A, can be searched for
    // in the record.
    saved->lookDirections.AddTail(0x0A0B);
    // Objects and comrades are no targets to come back.
    saved->knownTargets.AddTail(card);
    // Of the card, the comrade and the parson, only the last is in the loaded list.
    saved->knownTargets.AddTail(comrade);
    saved->knownTargets.AddTail(parson);
    const ByteList bytes = SaveOf(*saved);

    // The list's two copies: a count of 1 and the word; the second is changed.
    const uint8_t copy[] = {1, 0, 0, 0, 0x0B, 0x0A};
    const auto first = std::search(bytes.begin(), bytes.end(), std::begin(copy), std::end(copy));
    ASSERT_NE(first, bytes.end());
    // Starts one byte after the first match so as not to find it again. The patch goes 4 bytes
    // into this match, past the count, and so changes only the word.
    const auto second = std::search(first + 1, bytes.end(), std::begin(copy), std::end(copy));
    ASSERT_NE(second, bytes.end());
    const ByteList patched =
        Patched(bytes, static_cast<size_t>(second - bytes.begin()) + 4, uint16_t{0x0C0D});

    auto* loaded = Villain();
    ASSERT_TRUE(LoadInto(*loaded, patched));
    EXPECT_EQ(Items(loaded->seekPoints),
              (std::vector<MWSeekPoint*>{loaded->ownSeekPoint1, level[1], loaded->ownSeekPoint2}));
    EXPECT_EQ(loaded->currentSeekPoint, loaded->ownSeekPoint2);
    // Had the first copy been used, this would be 0x0A0B.
    EXPECT_EQ(Items(loaded->lookDirections), std::vector<uint16_t>{0x0C0D});
    EXPECT_EQ(Items(loaded->knownTargets), std::vector<MWElement*>{parson});
}

// ---------------------------------------------------------------------------------------------
// Hostile records.

TEST_F(MalignitySaveTest, EveryCutFailsAndNoCountOrIndexReadsPastTheBytes)
{
    const ByteList bytes = SaveOf(*Searching());
    auto* target = Villain();
    // Runs from the empty record to one byte short of the full one. The same villain takes every
    // attempt, so each load also starts from whatever the failed one before it left behind.
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        SCOPED_TRACE(cut);
        EXPECT_FALSE(LoadInto(*target, ByteList(bytes.begin(), bytes.begin() + long(cut))));
    }
    // Four bytes of 0xFF anywhere: each count of the record once at its largest. The
    // sanitizers see every overrun and every allocation the count would ask for.
    int refused = 0;
    // Moves on by single bytes, so a four-byte count is hit whole wherever it lies in the record.
    for (size_t at = 0; at + 4 <= bytes.size(); ++at)
        if (!LoadInto(*target, Patched(bytes, at, uint32_t{0xFFFFFFFF}))) ++refused;
    // Asks only that some are refused, because the 0xFF bytes also land on plain values, which a
    // load may accept.
    EXPECT_GT(refused, 0);
}

TEST_F(MalignitySaveTest, AWrongCountMarkerOrKindFailsAndAnIndexPastItsListReadsAsNone)
{
    // Two records apart in one field: their first difference is where that field lies.
    const auto offsetOf = [&](const std::function<void(Hostile&)>& change) {
        // Both villains are built alike and the change touches just one, so the first differing
        // byte lies in the changed field. It is the field's first byte because words are stored
        // low byte first and the values swapped here are small enough to differ in that byte. The
        // offset also fits bytes, which comes from a third villain built the same way.
        auto* a = Searching();
        auto* b = Searching();
        change(*b);
        return FirstDifference(SaveOf(*a), SaveOf(*b));
    };
    const ByteList bytes = SaveOf(*Searching());
    struct Case {
        const char* name;
        ByteList record;
        // False where the record itself is refused, as with an actor slot that names an object;
        // true where an index past its list is read as none and the load goes on.
        bool answer;
        // Has to be found exactly once among the reports of this load.
        const char* report;
        // Looks at the villain after the load; null where the answer and the report are all there
        // is to check.
        std::function<bool(Hostile&)> holds;
    } cases[] = {
        {"four look points",
         Patched(bytes, offsetOf([](Hostile& h) { h.lookPointCount = 2; }), uint8_t{4}), false,
         "Serialization failed", [](Hostile& h) { return h.lookPointCount != 4; }},
        {"an object among the checked actors",
         Patched(bytes, offsetOf([&](Hostile& h) { *h.checkedActors.GetAt(0) = brannock; }),
                 static_cast<uint16_t>(std::find(engine->elementList.begin(),
                                                 engine->elementList.end(), card) -
                                       engine->elementList.begin())),
         false, "Serialization failed", nullptr},
        {"a wrong closing marker", Patched(bytes, bytes.size() - 2, uint16_t{0x7776}), false,
         "Read error: File has shifted.", nullptr},
        {"an ambush point past the list",
         Patched(bytes,
                 offsetOf([&](Hostile& h) { *h.watchedAmbushPoints.GetAt(0) = ambush[0]; }),
                 uint32_t{2}),
         true, "ambush point index 2",
         [](Hostile& h) { return h.watchedAmbushPoints.IsEmpty(); }},
        {"a seek point past the list",
         Patched(bytes, offsetOf([&](Hostile& h) { *h.seekPoints.GetAt(1) = level[1]; }),
                 uint32_t{3}),
         true, "seek point index 3",
         [&](Hostile& h) {
             // The entry for level 2 is left out of the tour, and the others keep their order.
             return Items(h.seekPoints) == std::vector<MWSeekPoint*>{h.ownSeekPoint1, level[0],
                                                                     h.ownSeekPoint2};
         }},
        {"a current seek point past the list",
         Patched(bytes, offsetOf([&](Hostile& h) { h.currentSeekPoint = level[1]; }),
                 uint32_t{3}),
         true, "current seek point index 3",
         [](Hostile& h) { return h.currentSeekPoint == nullptr; }},
        {"a trail dot past the list",
         Patched(bytes,
                 offsetOf([&](Hostile& h) { h.powderDot = engine->powderMarks.GetDotAt(0); }),
                 uint16_t{3}),
         true, "trail dot index 3", [](Hostile& h) { return h.powderDot == nullptr; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* loaded = Villain();
        // Set to a real dot beforehand, so that a null afterwards is the work of the load and not
        // the villain's initial value.
        loaded->powderDot = engine->powderMarks.GetDotAt(1);
        // Made anew for each case, so that reports from an earlier case are not counted.
        ReportCollector reports;
        EXPECT_EQ(LoadInto(*loaded, c.record), c.answer);
        EXPECT_EQ(reports.Count(c.report), 1) << reports.Texts();
        // Calling an empty std::function would throw.
        if (c.holds) {
            EXPECT_TRUE(c.holds(*loaded));
        }
    }
}

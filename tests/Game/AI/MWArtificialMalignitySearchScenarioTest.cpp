// Three villains search the hostile level from the alarm to the rally point: twenty seek
// points, a surround with four checkpoints round the house and a rally point where two sentries
// stand, under the fixed seed. The test only moves the walkers (a tick per 4 units; the steps
// are only recorded here) and fires what the level would: the end of a walk and a due reaction
// timer. Every reaction to them is the villains' own.
// The run is a golden log; a second run is saved midway, its villains scrambled and loaded,
// and the rest of its log must be the first run's.
#include "support/AI/HostileTestSupport.h"

#include <string>
#include <vector>

#include "World/MWRallyPoint.h"
#include "World/MWSectorSurround.h"
#include "World/MWSeekPoint.h"
#include "support/AI/GoldenLogSupport.h"
#include "support/AI/SequenceTestSupport.h"

namespace {

using namespace hostiletest;

constexpr uint32_t kTicks = 3000;
constexpr uint32_t kSaveTick = 1500;
constexpr float kStep = 4.0f;

class SearchScenarioTest : public HostileFixture {
protected:
    void SetUp() override
    {
        HostileFixture::SetUp();
        std::vector<LevelBytes> entries;
        for (int i = 0; i < 20; ++i)
            entries.push_back(Seek(static_cast<int16_t>(60 + 43 * i % 840),
                                   static_cast<int16_t>(60 + 97 * i % 520)));
        entries.push_back(SurroundRecord({{180, 160}, {520, 160}, {520, 340}, {180, 340}},
                                         {{200, 180, true},
                                          {350, 180, false},
                                          {500, 180, true},
                                          {500, 320, true},
                                          {200, 320, true},
                                          {200, 182, false}}));
        entries.push_back(Rally(800, 560, 40));
        LoadTactical(entries);
        for (size_t i = 0; i < MWSeekPoint::GlobalVector().size(); ++i)
            MWSeekPoint::GlobalVector()[i]->index = static_cast<uint16_t>(i);
        // The points are written without a sector; they all lie in the yard, where a walk to
        // them can be planned.
        for (MWSeekPoint* point : MWSeekPoint::GlobalVector()) point->location.area = yard;
        for (int32_t i = 0; i < static_cast<int32_t>(MWRallyPoint::GlobalList().GetCount()); ++i)
            (*MWRallyPoint::GlobalList().GetAt(i))->location.area = yard;
        for (int32_t i = 0; i < static_cast<int32_t>(MWSectorSurround::GlobalList().GetCount()); ++i)
            for (MWLocation& place : (*MWSectorSurround::GlobalList().GetAt(i))->places)
                if (place.area == nullptr) place.area = yard;
        // Two sentries at the rally point (every NPC is listed in the world as it is made).
        for (float x : {790.0f, 810.0f}) Guard(x, 560);
        searchers = {Guard(120, 100), Guard(600, 400), Guard(250, 150)};
    }
    void TearDown() override
    {
        engine->npcList.clear();
        HostileFixture::TearDown();
    }

    // The alarm: two seek-point searches round the alarm's place, and a building search by the
    // third round the house.
    void Alarm()
    {
        const MWLocation alarm = PlaceAt(400, 300);
        searchers[0]->StartSearch(alarm, 400, Hostile::kSearchThorough | Hostile::kSearchOwnPointFirst,
                                  Hostile::kAnyFacing);
        searchers[1]->tension = 90;
        searchers[1]->StartSearch(alarm, 400, Hostile::kSearchThorough, 4);
        Gunman* leader = searchers[2];
        leader->buildingSearchFlag = 1;
        leader->pointOfInterest = alarm;
        leader->groupLists[0].AddTail(leader);
        leader->PlanBuildingSearch();
    }

    // One tick of the three: walks move on, arrivals look, looks that end visit the next place.
    void Tick(std::vector<std::string>& log)
    {
        ++engine->tickCounter;
        for (size_t i = 0; i < searchers.size(); ++i) {
            Gunman* npc = searchers[i];
            const std::string before = Line(i);
            Play(*npc);
            const std::string after = Line(i);
            if (after != before) log.push_back(std::to_string(engine->tickCounter) + " " + after);
        }
    }
    void Play(Gunman& npc)
    {
        if (npc.reactionTimerOn != 0 && engine->tickCounter >= npc.reactionDeadline) {
            npc.reactionTimerOn = 0;
            npc.HandleEvent(MWAIEvent::Bare(MWAIEvent::kReactionTimer));
        }
        if (npc.moving == 0) return;
        const VCGeoPoint2D at = npc.sprite->GetPosition();
        const VCGeoVector2D left = npc.goToTarget.GetPoint().VectorFrom(at);
        if (left.Length() > kStep + npc.goToDistance) {
            const VCGeoVector2D step = left.Normalized();
            npc.sprite->SetPosition(VCGeoPoint2D(at.x + step.x * kStep, at.y + step.y * kStep));
            npc.sprite->Update();
            return;
        }
        npc.sprite->SetPosition(npc.goToTarget.GetPoint());
        npc.sprite->Update();
        npc.HandleEvent(MWAIEvent::Bare(MWAIEvent::kMovementDone));
    }
    std::string Line(size_t i)
    {
        Gunman* npc = searchers[i];
        char text[160];
        const MWSeekPoint* point = npc->currentSeekPoint;
        std::snprintf(text, sizeof text, "v%zu %d/%d seek %d left %u route %u goto (%g,%g)%s",
                      i + 1, npc->state, npc->behaviourCode,
                      point != nullptr ? static_cast<int>(point->index) : -1,
                      static_cast<unsigned>(npc->seekPoints.GetCount()),
                      static_cast<unsigned>(npc->routePoints.GetCount()),
                      static_cast<double>(npc->goToTarget.x), static_cast<double>(npc->goToTarget.y),
                      npc->currentPhrase != AI::kNoPhrase
                          ? (" phrase " + std::to_string(npc->currentPhrase)).c_str()
                          : "");
        return text;
    }

    std::vector<Gunman*> searchers;
};

TEST_F(SearchScenarioTest, ThreeVillainsSearchFromTheAlarmToTheRally)
{
    std::vector<std::string> log;
    Alarm();
    for (uint32_t t = 0; t < kTicks; ++t) {
        // A load seeds the generator from the save; the straight run does the same.
        if (t == kSaveTick) ShellSeedRandom(kSeed + 1);
        Tick(log);
    }
    const std::string text = Joined(log);
    EXPECT_NE(text.find("6/215"), std::string::npos) << "someone reached the rally point";

    goldenlog::CompareWithGolden("HostileSearch.log", text);
}

TEST_F(SearchScenarioTest, ASaveMidwayGoesOnAsTheStraightRun)
{
    // The straight run, then the same with a save and a load at the midpoint.
    std::vector<std::string> straight;
    std::vector<std::string> saved;
    std::vector<std::vector<uint8_t>> records;
    std::vector<std::vector<uint8_t>> pointRecords;
    {
        Alarm();
        for (uint32_t t = 0; t < kTicks; ++t) {
            if (t == kSaveTick) {
                ShellSeedRandom(kSeed + 1);
                straight.push_back("--");
            }
            Tick(straight);
        }
    }
    // The second run on a fresh copy of the level and villains.
    TearDown();
    SetUp();
    Alarm();
    for (uint32_t t = 0; t < kTicks; ++t) {
        if (t == kSaveTick) {
            for (Gunman* npc : searchers)
                records.push_back(
                    Save([&](VCFile& file) { return npc->SerializeDerived(file); }));
            for (MWSeekPoint* point : MWSeekPoint::GlobalVector())
                pointRecords.push_back(Save([&](VCFile& file) { return point->SerializeState(file); }));
            // The hostile record scrambled: what the load must bring back.
            for (Gunman* npc : searchers) {
                npc->seekPoints.RemoveAll();
                npc->routePoints.DeleteAllPayloads();
                npc->lookDirections.RemoveAll();
                npc->currentSeekPoint = nullptr;
                npc->searchFlags = 0;
                npc->thoroughSearch = 0;
                npc->searchCentre = MWLocation{};
            }
            for (size_t i = 0; i < searchers.size(); ++i)
                ASSERT_TRUE(Load(records[i],
                                 [&](VCFile& file) { return searchers[i]->SerializeDerived(file); }));
            for (size_t i = 0; i < pointRecords.size(); ++i)
                ASSERT_TRUE(Load(pointRecords[i], [&](VCFile& file) {
                    return MWSeekPoint::GlobalVector()[i]->SerializeState(file);
                }));
            ShellSeedRandom(kSeed + 1);
            saved.push_back("--");
        }
        Tick(saved);
    }
    const std::string a = Joined(straight);
    const std::string b = Joined(saved);
    ASSERT_NE(a.find("--"), std::string::npos);
    EXPECT_EQ(a.substr(a.find("--")), b.substr(b.find("--")));
}

} // namespace

// Three villains fight two posse members on a level of our level writer, played in the
// mission's run loop with the real sequence manager and the path finder answering at once: a
// gunner mans the mounted gun he stands by, a guard at the building's corner takes the hot corner
// round it and fires from there, and a guard behind a low wall fights from his hide point. The
// members walk where the test sends them (no player input). The game is saved half-way, as the
// corner guard takes his hot corner, and loaded; the second half, with the shots from the
// corner, the gun and the wall, plays again to the same log.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "AI/MWOrder.h"
#include "AI/MWSequenceElement.h"
#include "AI/MWSequenceManager.h"
#include "AI/MWStepCommands.h"
#include "Common/GameSettings.h"
#include "Elements/MWElementObject.h"
#include "Posse/MWElementActorPC.h"
#include "World/MWCombatPoint.h"
#include "support/AI/HostileScenarioSupport.h"

namespace {

using namespace hostilescenario;

constexpr uint32_t kTicks = 3000;
constexpr uint32_t kSaveTick = 1500;

// Names in the NPC list's and the posse's orders.
const std::vector<std::string> kVillains = {"corner", "gunner", "hider"};
const std::vector<std::string> kMembers = {"brannock", "parson"};
constexpr size_t kCorner = 0;
constexpr size_t kGunner = 1;
constexpr size_t kHider = 2;

// Where everything stands. The building's bottom left corner is (1100, 940): its corner makes
// the hot corner, whose arm end on the building's left side the corner guard hides at, out of
// sight of anyone south-east of the corner, stepping out to the corner's place, in sight. The
// gun stands east along the building's front, the low wall further east with the hide points
// behind it. The level is lit as at night: people see each other within about 150 units
// across and 85 up or down.
const LevelRectangle kWall{1560, 1040, 1760, 1048};
constexpr float kWallHeight = 20.0f;
const LevelPoint kCornerArm{1080, 880};
const LevelPoint kCornerPlace{1080, 955};
const LevelPoint kCornerOtherArm{1180, 955};
const LevelPoint kCoverFrom{1625, 1030};
const LevelPoint kCoverTo{1675, 1030};
const VCGeoPoint2D kGun(1370, 1000);

// A posse member's walk: from the tick on, the member walks to the point.
struct Walk {
    uint32_t tick;
    size_t member;
    VCGeoPoint2D to;
};
// Brannock comes up to the building's front from the south-west, where the corner guard sees
// him just before the save, and later walks on towards the gun; Parson comes up to the wall
// once the gun is quiet and paces along it, the guard behind it watching.
std::vector<Walk> Walks()
{
    std::vector<Walk> walks = {{1150, 0, VCGeoPoint2D(1160, 985)},
                               {1600, 0, VCGeoPoint2D(1300, 995)},
                               {2370, 1, VCGeoPoint2D(1560, 1068)}};
    for (uint32_t tick = 2700, i = 0; tick < kTicks; tick += 200, ++i)
        walks.push_back({tick, 1, VCGeoPoint2D(i % 2 == 0 ? 1740 : 1560, 1068)});
    return walks;
}

LevelPlace OnGround(LevelPoint at)
{
    LevelPlace place;
    place.at = at;
    place.areaId = SampleLevel::kGroundArea;
    place.layer = 0;
    return place;
}

// What the fight's log last saw, and which walks were given; saved with the game and put back
// with it.
struct FightMarks {
    size_t walksGiven = 0;
    int32_t gunCount = -1;
    std::vector<int32_t> health;
    std::vector<bool> dying;
};

// What each villain did by his own means, from the run's first pass.
struct Deeds {
    int32_t gunCountAtStart = -1;
    int32_t gunCountLowest = -1;
    bool gunnerFiredTheGun = false;
    int shotsFromTheHotCorner = 0;
    int shotsFromTheHidePoint = 0;
    std::vector<bool> fought = std::vector<bool>(kVillains.size(), false);
};

class ThreeVillainsScenarioTest : public HostileScenarioFixture {
protected:
    static MWElementObject* Gun(MWEngine& world)
    {
        for (MWElement* element : world.elementList)
            if (auto* object = dynamic_cast<MWElementObject*>(element);
                object != nullptr && object->subtype == ObjectRecord::kMachineGunSubtype)
                return object;
        return nullptr;
    }
    static std::string NameOf(MWEngine& world, const MWElement* element)
    {
        for (uint32_t i = 0; i < world.posseList.GetCount() && i < kMembers.size(); ++i)
            if (*world.posseList.GetAt(static_cast<int32_t>(i)) == element) return kMembers[i];
        const auto villains = Villains(world);
        for (size_t i = 0; i < villains.size() && i < kVillains.size(); ++i)
            if (villains[i] == element) return kVillains[i];
        return element == nullptr ? "nobody" : "something";
    }
    // Where a villain fires from: his hot corner (stepping out of it), his hide point (standing
    // on it), or neither.
    static const char* FiringPlace(const MWElementActorNPCVillain& v)
    {
        const MWCombatPoint* point = v.combatPoint;
        if (v.state != 10 || point == nullptr) return "";
        if (point->IsHotCorner()) return v.behaviourCode == 164 ? " from the hot corner" : "";
        const VCGeoPoint2D at = point->GetLocation().GetPoint();
        return at.VectorFrom(v.sprite->groundPoint).Length() < 2.0f ? " from the hide point" : "";
    }

    // The lines of the fight: each shot of a hand weapon (at the moment it leaves the barrel:
    // the firing animation's loop point), each drop of the gun's count, each change of a
    // member's health and his death.
    void LogFight(MWEngine& world, uint32_t tick, std::vector<std::string>& lines, bool loaded)
    {
        char text[200];
        const auto villains = Villains(world);
        for (size_t i = 0; i < villains.size() && i < kVillains.size(); ++i) {
            MWElementActorNPCVillain& v = *villains[i];
            if (v.state == 10 && !loaded) deeds.fought[i] = true;
            const MWOrder* order = v.currentOrder;
            const MWSprite& s = *v.sprite;
            // Shots from the weapon stance (28), the villain's own (8) and from the saddle (17).
            if (order == nullptr || (order->kind != 8 && order->kind != 17 && order->kind != 28) ||
                s.currentAnimation != order->kind || s.currentFrame != s.loopFrame ||
                s.tick != s.loopTick)
                continue;
            const std::string at =
                order->target != nullptr
                    ? NameOf(world, order->target)
                    : "(" + std::to_string(std::lround(order->point.x)) + "," +
                          std::to_string(std::lround(order->point.y)) + ")";
            const char* from = FiringPlace(v);
            std::snprintf(text, sizeof text, "%u %s shoots at %s%s, rounds %d", tick,
                          kVillains[i].c_str(), at.c_str(), from, v.rounds);
            lines.emplace_back(text);
            if (loaded) continue;
            if (i == kCorner && std::string(from) == " from the hot corner")
                ++deeds.shotsFromTheHotCorner;
            if (i == kHider && std::string(from) == " from the hide point")
                ++deeds.shotsFromTheHidePoint;
        }
        if (MWElementObject* gun = Gun(world)) {
            const int32_t count = gun->quantity;
            if (marks.gunCount >= 0 && count < marks.gunCount) {
                std::string shooter = "nobody", target = "nobody";
                for (size_t i = 0; i < villains.size() && i < kVillains.size(); ++i) {
                    if (villains[i]->gun != gun) continue;
                    shooter = kVillains[i];
                    if (villains[i]->currentOrder != nullptr)
                        target = NameOf(world, villains[i]->currentOrder->target);
                    if (!loaded && i == kGunner) deeds.gunnerFiredTheGun = true;
                }
                std::snprintf(text, sizeof text, "%u %s fires the gun at %s, count %d", tick,
                              shooter.c_str(), target.c_str(), count);
                lines.emplace_back(text);
            }
            marks.gunCount = count;
            if (!loaded) {
                if (deeds.gunCountAtStart < 0) deeds.gunCountAtStart = count;
                if (deeds.gunCountLowest < 0 || count < deeds.gunCountLowest)
                    deeds.gunCountLowest = count;
            }
        }
        const uint32_t members = world.posseList.GetCount();
        marks.health.resize(members, 100);
        marks.dying.resize(members, false);
        for (uint32_t i = 0; i < members && i < kMembers.size(); ++i) {
            MWElementActorPC& member = **world.posseList.GetAt(static_cast<int32_t>(i));
            if (member.health != marks.health[i]) {
                std::snprintf(text, sizeof text, "%u %s health %d", tick, kMembers[i].c_str(),
                              member.health);
                lines.emplace_back(text);
                marks.health[i] = member.health;
            }
            const bool dying = member.IsDying();
            if (dying && !marks.dying[i]) {
                std::snprintf(text, sizeof text, "%u %s dies", tick, kMembers[i].c_str());
                lines.emplace_back(text);
            }
            marks.dying[i] = dying;
        }
    }

    // Sends the members on the walks that are due: a go-to step of each, as an order would.
    void GiveWalks(MWEngine& world, uint32_t tick)
    {
        while (marks.walksGiven < walks.size() && walks[marks.walksGiven].tick <= tick) {
            const Walk& walk = walks[marks.walksGiven++];
            if (walk.member >= world.posseList.GetCount()) continue;
            MWElementActorPC* member = *world.posseList.GetAt(static_cast<int32_t>(walk.member));
            auto* step = new MWSequenceElement;
            step->SetPointAction(1, MWStepCommand::kGoTo, member, walk.to, MWActionCode::kWalk,
                                 nullptr, 0.0f, 0, 0);
            world.sequenceManager.AddSingleStep(step);
        }
    }

    ScenarioHook Hook()
    {
        ScenarioHook hook;
        hook.frame = [this](MWGame& game, uint32_t tick, std::vector<std::string>& lines) {
            LogFight(*game.engine, tick, lines, loadedHalf);
            GiveWalks(*game.engine, tick);
        };
        hook.atSave = [this] { marksAtSave = marks; };
        hook.atLoad = [this] {
            marks = marksAtSave;
            loadedHalf = true;
        };
        return hook;
    }

    std::vector<Walk> walks = Walks();
    FightMarks marks, marksAtSave;
    bool loadedHalf = false;
    Deeds deeds;
};

TEST_F(ThreeVillainsScenarioTest, AGunAHotCornerAndAHidePointAgainstTwoMembersSavedHalfWay)
{
    // A member's death would end the mission; here the fight goes on without him.
    GameSettings::Current().skipFailureTests = 1;
    ASSERT_TRUE(AddLowWalls({{kWall, kWallHeight}}));
    ASSERT_TRUE(WriteGunSprite());
    ASSERT_TRUE(WriteFighterSprites());

    ScenarioLevel level;
    AddPosseMember(level, CharacterRecord::kBrannockTypeCode, 960, 1250, 2);
    AddPosseMember(level, CharacterRecord::kParsonTypeCode, 1540, 1300, 0);
    // The corner guard at his post by the corner, looking east along the building's front;
    // the gunner 15 units from the gun, which he mans from the start; the third guard on a
    // hide point behind the wall from the start.
    AddGunhand(level, 1100, 970, 0xFFFF, ScenarioLevel::kGunman, 4);
    AddGunhand(level, 1370, 985, 0xFFFF, ScenarioLevel::kGunman, 12);
    AddGunhand(level, 1650, 1030, 0xFFFF, ScenarioLevel::kRifleman, 8, 7);
    AddMountedGun(level, static_cast<int16_t>(kGun.x), static_cast<int16_t>(kGun.y));
    LevelBytes corner;
    const LevelPlace cornerPoints[3] = {OnGround(kCornerArm), OnGround(kCornerPlace),
                                        OnGround(kCornerOtherArm)};
    GeometryRecordWriter::HotCorner(corner, 3, cornerPoints);
    level.tactical.push_back(corner);
    LevelBytes cover;
    GeometryRecordWriter::Cover(cover, kCoverFrom, OnGround(kCoverTo));
    level.tactical.push_back(cover);

    MWGame& g = Start(level);
    ASSERT_TRUE(g.levelLoaded);
    ASSERT_EQ(Villains(*g.engine).size(), kVillains.size());
    ASSERT_EQ(g.engine->posseList.GetCount(), kMembers.size());
    ASSERT_NE(Gun(*g.engine), nullptr);

    // From the level start the gunner mans the gun and the third guard holds his hide point.
    bool started = false;
    int32_t gunnerAtStart = 0, hiderAtStart = 0;
    bool gunnerHasTheGun = false, hiderHasAHidePoint = false;
    const auto observe = [&](MWGame& game, bool) {
        if (started) return;
        started = true;
        const auto villains = Villains(*game.engine);
        gunnerAtStart = villains[kGunner]->behaviourCode;
        gunnerHasTheGun = villains[kGunner]->operatedObject == Gun(*game.engine);
        hiderAtStart = villains[kHider]->behaviourCode;
        const MWCombatPoint* point = villains[kHider]->combatPoint;
        hiderHasAHidePoint = point != nullptr && !point->IsHotCorner();
    };
    const ScenarioRun run = Play(g, kVillains, kTicks, kSaveTick, Hook(), observe);
    EXPECT_EQ(gunnerAtStart, 139);
    EXPECT_TRUE(gunnerHasTheGun);
    EXPECT_EQ(hiderAtStart, 129);
    EXPECT_TRUE(hiderHasAHidePoint);

    // The save and the load: the second half played again gives the same log.
    ASSERT_TRUE(run.savedAtHalf);
    ASSERT_TRUE(run.loadedBack);
    EXPECT_EQ(run.tickAfterLoad, kSaveTick + 1);
    EXPECT_EQ(run.lastTick, kTicks);
    const std::string fromSave = Joined(run.saved, kSaveTick);
    ASSERT_FALSE(fromSave.empty());
    EXPECT_EQ(Joined(run.loaded), fromSave);

    const std::string log = Joined(run.saved);
    // Each villain fought, and fired by his own means: the gun's count went down under the
    // gunner's hands; the corner guard fired stepping out of his hot corner; the third stood on
    // his hide point when he fired.
    for (size_t i = 0; i < kVillains.size(); ++i)
        EXPECT_TRUE(deeds.fought[i]) << kVillains[i] << "\n" << log;
    EXPECT_TRUE(deeds.gunnerFiredTheGun) << log;
    EXPECT_LT(deeds.gunCountLowest, deeds.gunCountAtStart) << log;
    EXPECT_GE(deeds.shotsFromTheHotCorner, 1) << log;
    EXPECT_GE(deeds.shotsFromTheHidePoint, 1) << log;
    // The save fell as the fight at the corner began: the corner guard shot before it, and
    // every shot by the villains' own means came after it.
    std::string beforeSave;
    for (const LogLine& line : run.saved)
        if (line.tick <= kSaveTick) beforeSave += line.text + "\n";
    EXPECT_NE(beforeSave.find(" corner shoots at brannock"), std::string::npos) << log;
    for (const char* shot : {" corner shoots at brannock from the hot corner",
                             " gunner fires the gun at brannock",
                             " hider shoots at parson from the hide point"})
        EXPECT_NE(fromSave.find(shot), std::string::npos) << shot << "\n" << fromSave;

    CompareWithGolden("ThreeVillains.log", log);
}

} // namespace

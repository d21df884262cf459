// Long hostile scenarios played in the mission's own run loop: a scratch folder with our sample
// data, whose level file keeps the sample level's ground, building, sounds and script but takes
// the test's ways, elements and tactical points; the mission started by MWGame with the path
// finder answering at once, a fixed seed and date; and a step log of the villains (a line
// whenever a villain's state, behaviour, waypoint or alert changes, plus the lines of a hook).
// A run plays its ticks with a quick save (F5) half-way and a quick load (F9) at the end, then
// plays the second half again from the load, so that the two halves' logs can be compared.
// Its golden logs go through support/AI/GoldenLogSupport.h.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "AI/MWArtificialIntelligence.h"
#include "AI/MWPathFinder.h"
#include "Elements/MWElementActorNPCVillain.h"
#include "Elements/MWSprite.h"
#include "Flow/MWGame.h"
#include "LevelWriter/CharacterRecord.h"
#include "LevelWriter/GeometryHunkWriter.h"
#include "LevelWriter/HunkFile.h"
#include "LevelWriter/LevelBytes.h"
#include "LevelWriter/NpcRecord.h"
#include "LevelWriter/ObjectRecord.h"
#include "LevelWriter/RectangleLevel.h"
#include "LevelWriter/SightObstacleRecord.h"
#include "LevelWriter/WaysHunkWriter.h"
#include "Platform/Shell.h"
#include "Profile/MWPlayerProfileManager.h"
#include "SampleData/SampleData.h"
#include "SampleData/SampleHumanSprites.h"
#include "SampleData/SampleLayout.h"
#include "SampleData/SampleLevel.h"
#include "SpriteBuilder/SpriteFileWriter.h"
#include "World/MWEngine.h"
#include "World/MWSaveGameRows.h"
#include "support/AI/GoldenLogSupport.h"
#include "support/Flow/MissionRunFixture.h"
#include "support/ReportCollector.h"
#include "support/SdlEvents.h"

namespace hostilescenario {

using goldenlog::CompareWithGolden;
using goldenlog::GoldenPath;

// ---------------------------------------------------------------------------------------------
// The scenario's level

using Layout = SampleLayout;

// The test's own parts of the level: its ways, its elements in order and its tactical
// entries. Everything else comes from the sample level.
struct ScenarioLevel {
    // The villain profiles of the sample catalogue: a rifleman and a gunman.
    static constexpr int32_t kRifleman = 100;
    static constexpr int32_t kGunman = 101;

    std::vector<WayRecord> ways;
    // Type code and payload of each element record.
    std::vector<std::pair<uint16_t, LevelBytes>> elements;
    // "AI  " entries from GeometryRecordWriter (rally, siesta and seek points, hide points, hot
    // corners); none writes no tactical hunk.
    std::vector<LevelBytes> tactical;

    // A way through the points on the ground area; a waypoint with bytes gets them as its
    // command stream (a branch table). Answers the way's index.
    uint16_t Way(const std::vector<std::pair<int16_t, int16_t>>& points,
                 const std::vector<std::vector<uint8_t>>& streams = {})
    {
        WayRecord way;
        for (size_t i = 0; i < points.size(); ++i) {
            WaypointRecord waypoint =
                WaypointRecord::Commands(points[i].first, points[i].second,
                                         i < streams.size() ? streams[i] : std::vector<uint8_t>{});
            waypoint.sector = SampleLevel::kGroundArea;
            waypoint.layer = 0;
            way.waypoints.push_back(std::move(waypoint));
        }
        ways.push_back(std::move(way));
        return static_cast<uint16_t>(ways.size() - 1);
    }
    // The first posse member at the point.
    void Member(int16_t x, int16_t y, uint8_t direction = 8)
    {
        CharacterRecord member;
        member.sprite = SampleLevel::PersonAt(SampleHumanSprites::Member(), x, y, direction);
        member.startAction = 0;
        elements.emplace_back(CharacterRecord::kBrannockTypeCode, member.Write());
    }
    // A villain of the profile at the point, on the way (0xFFFF: at his post), with the
    // initial action.
    void Villain(int16_t x, int16_t y, uint16_t way, int32_t profile = kRifleman,
                 uint8_t direction = 8, uint16_t initialAction = 0)
    {
        NpcRecord villain;
        villain.sprite = SampleLevel::PersonAt(SampleHumanSprites::Townsman(), x, y, direction);
        villain.behaviour = NpcRecord::VillainPart(profile, 0, 2, 0);
        villain.way = way;
        villain.initialAction = initialAction;
        elements.emplace_back(NpcRecord::kVillainTypeCode, villain.Write());
    }
    void Object(const ObjectRecord& object)
    {
        elements.emplace_back(object.subtype != 0 ? ObjectRecord::TypeCode(object.subtype)
                                                  : ObjectRecord::kPlainTypeCode,
                              object.Write());
    }

    LevelBytes WaysHunk() const { return WaysHunkWriter::Ways(ways); }
    LevelBytes ElementsHunk() const
    {
        LevelBytes b;
        b.U32(SampleLevel::kElementVersion).U16(static_cast<uint16_t>(elements.size()));
        for (const auto& [code, payload] : elements) b.U16(code).Append(payload);
        return b;
    }
};

// The hunks of a level file, in file order; false when the bytes are not a whole run of hunks.
inline bool SplitHunks(const std::vector<uint8_t>& bytes,
                       std::vector<std::pair<std::string, std::vector<uint8_t>>>& hunks)
{
    size_t at = 0;
    while (at < bytes.size()) {
        if (bytes.size() - at < 8) return false;
        const std::string tag(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                              bytes.begin() + static_cast<std::ptrdiff_t>(at + 4));
        const uint32_t length = uint32_t(bytes[at + 4]) | uint32_t(bytes[at + 5]) << 8 |
                                uint32_t(bytes[at + 6]) << 16 | uint32_t(bytes[at + 7]) << 24;
        at += 8;
        if (bytes.size() - at < length) return false;
        hunks.emplace_back(
            tag, std::vector<uint8_t>(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                                      bytes.begin() + static_cast<std::ptrdiff_t>(at + length)));
        at += length;
    }
    return true;
}

// Rewrites the sample level file under the working folder: the sample's hunks stay (its name,
// and with it its script and campaign entry, its ground, building and sounds) but for the ways
// and the elements, which are the scenario's; its tactical hunk is added after the buildings.
// The scenarios' ground: the house's footprint closed to walking and the pond open, the ground
// their fights were set out on (round the pond's corner) before the sample closed the pond.
inline LevelBytes ScenarioGround()
{
    const SampleBox& f = Layout::kFootprint;
    const RectangleLevel level =
        RectangleLevel::FromRectangles(Layout::kWidth, Layout::kHeight, {{f.x0, f.y0, f.x1, f.y1}},
                                       {{8.0f, 8.0f}, {16.0f, 12.0f}});
    return level.MoveHunk();
}

inline bool WriteScenarioLevel(const ScenarioLevel& scenario)
{
    const std::string path = std::string("data/levels/") + Layout::kLevelName + ".mwd";
    std::ifstream in(path, std::ios::binary);
    if (!in.good()) return false;
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    in.close();
    std::vector<std::pair<std::string, std::vector<uint8_t>>> hunks;
    if (!SplitHunks(bytes, hunks)) return false;
    HunkFile level;
    for (const auto& [tag, payload] : hunks) {
        LevelBytes body;
        if (tag == "WAYS")
            body = scenario.WaysHunk();
        else if (tag == "MOVE")
            body = ScenarioGround();
        else if (tag == "ELEM")
            body = scenario.ElementsHunk();
        else
            body.Append(payload);
        level.Hunk(tag, body);
        if (tag == "BUIL" && !scenario.tactical.empty())
            level.Hunk("AI  ", GeometryHunkWriter::Tactical(scenario.tactical));
    }
    return level.Save(path);
}

// ---------------------------------------------------------------------------------------------
// The step log

// A line of the log and the tick it was written at.
struct LogLine {
    uint32_t tick = 0;
    std::string text;
};

inline std::string Joined(const std::vector<LogLine>& lines, uint32_t afterTick = 0)
{
    std::string all;
    for (const LogLine& line : lines)
        if (line.tick > afterTick) all += line.text + "\n";
    return all;
}

// What the log last wrote of a villain.
struct VillainMark {
    int32_t state = -1;
    int32_t behaviour = -1;
    int32_t alert = -1;
    int32_t waypoint = -1;
};

// Lines the scenario adds each frame (shots, health): `frame` appends them for the tick; a
// hook that keeps marks of its own saves them in `atSave` (the world is about to be saved)
// and puts them back in `atLoad` (the world was just loaded back).
struct ScenarioHook {
    std::function<void(MWGame& game, uint32_t tick, std::vector<std::string>& lines)> frame;
    std::function<void()> atSave;
    std::function<void()> atLoad;
};

// What one run gave.
struct ScenarioRun {
    // The first pass up to the last tick, the save in it included.
    std::vector<LogLine> saved;
    // From the load on: the second half played again.
    std::vector<LogLine> loaded;
    bool savedAtHalf = false;
    bool loadedBack = false;
    // The tick the load put back (the save's tick).
    uint32_t tickAfterLoad = 0;
    uint32_t lastTick = 0;
};

inline void FixedDate(SystemTime& date)
{
    date = SystemTime{};
    date.year = 2026;
    date.month = 12;
    date.day = 15;
}

class HostileScenarioFixture : public missionrun::MissionRunFixture {
protected:
    static constexpr uint32_t kSeedClock = 1234;
    static constexpr uint16_t kScreenWidth = 320;
    static constexpr uint16_t kScreenHeight = 240;

    void SetUp() override
    {
        EnterScratchFolder("hostilescenario_");
        std::string failed;
        // Written here, not copied: the writer draws from the program's random generator, and
        // the scenarios' golden logs follow the sequence from where the writer leaves it.
        ASSERT_TRUE(SampleData::Write(".", failed)) << failed;
        GameSettings::Current().hideCursor = 1;
        MWPlayerProfileManager::GetActiveProfile()->activeKeys.LoadKeySet(0);
        StartRunLoopServices();
        // A small screen: the software renderer draws every frame, and the behaviour does not
        // depend on how much of the level is shown.
        savedResolution = MWPlayerProfileManager::GetActiveProfile()->graphicConfig.resolution;
        MWPlayerProfileManager::GetActiveProfile()->graphicConfig.resolution =
            VCGeoVector2D(kScreenWidth, kScreenHeight);
        drawManager = std::make_unique<VCDrawManager>();
        drawManager->Initialize(kScreenWidth, kScreenHeight, 1);
        MWSaveGameRows::gDateSource = FixedDate;
        MWArtificialIntelligence::gSeedClock = [] { return kSeedClock; };
        ScreenCentrePoint = VCGeoPoint2D(kScreenWidth / 2.0f, kScreenHeight / 2.0f);
    }
    void TearDown() override
    {
        MWSaveGameRows::gDateSource = LocalDateTime;
        MWArtificialIntelligence::gSeedClock = savedSeedClock;
        MissionRunFixture::TearDown();
        MWPlayerProfileManager::GetActiveProfile()->graphicConfig.resolution = savedResolution;
    }

    // Writes the scenario's level and builds the mission on it, its path finder answering at
    // once (set before the run starts it).
    MWGame& Start(const ScenarioLevel& scenario)
    {
        EXPECT_TRUE(WriteScenarioLevel(scenario));
        MWGame& g = Make(Layout::kLevelName);
        EXPECT_TRUE(g.levelLoaded);
        if (g.engine != nullptr) g.engine->pathFinder->SetSynchronous(true);
        return g;
    }

    // The villains of the world in the NPC list's order.
    static std::vector<MWElementActorNPCVillain*> Villains(MWEngine& world)
    {
        std::vector<MWElementActorNPCVillain*> villains;
        for (MWElementActorNPC* npc : world.npcList)
            if (auto* villain = dynamic_cast<MWElementActorNPCVillain*>(npc))
                villains.push_back(villain);
        return villains;
    }

    // A villain's line: tick, name, state/behaviour, alert, whole-unit position and waypoint.
    static std::string VillainLine(uint32_t tick, const std::string& name,
                                   MWElementActorNPCVillain& v)
    {
        const VCGeoPoint2D at = v.sprite->groundPoint;
        char line[160];
        std::snprintf(line, sizeof line, "%u %s %d/%d alert %d at (%ld,%ld) waypoint %u", tick,
                      name.c_str(), v.state, v.behaviourCode, v.alertState, std::lround(at.x),
                      std::lround(at.y), static_cast<unsigned>(v.patrolWalker.current));
        return line;
    }

    // Logs the villains (named in the NPC list's order) that changed since their last line.
    void LogVillains(MWEngine& world, const std::vector<std::string>& names,
                     std::vector<LogLine>& log)
    {
        const std::vector<MWElementActorNPCVillain*> villains = Villains(world);
        marks.resize(names.size());
        for (size_t i = 0; i < villains.size() && i < names.size(); ++i) {
            MWElementActorNPCVillain& v = *villains[i];
            VillainMark now;
            now.state = v.state;
            now.behaviour = v.behaviourCode;
            now.alert = v.alertState;
            now.waypoint = v.patrolWalker.current;
            VillainMark& last = marks[i];
            if (now.state == last.state && now.behaviour == last.behaviour &&
                now.alert == last.alert && now.waypoint == last.waypoint)
                continue;
            last = now;
            log.push_back({world.tickCounter, VillainLine(world.tickCounter, names[i], v)});
        }
    }

    // Plays the mission: `ticks` ticks with a quick save after tick `saveAt`, then a quick load
    // and the ticks from the save's to `ticks` again (saveAt 0: the ticks alone). `observe`, when given, sees every frame
    // (the game, and whether the run is in its loaded half).
    ScenarioRun Play(MWGame& g, const std::vector<std::string>& names, uint32_t ticks = 3000,
                     uint32_t saveAt = 1500, const ScenarioHook& hook = {},
                     const std::function<void(MWGame&, bool loaded)>& observe = nullptr)
    {
        ScenarioRun run;
        marks.clear();
        std::vector<VillainMark> marksAtSave;
        bool loaded = false;
        bool loadAsked = false;
        uint32_t lastTick = 0;
        missionrun::gEachFrame = [&](MWGame& game) {
            MWEngine& world = *game.engine;
            const uint32_t tick = world.tickCounter;
            if (loadAsked && !loaded && tick <= lastTick) {
                // The load put the world back to the save: so are the log's marks.
                loaded = true;
                run.loadedBack = true;
                run.tickAfterLoad = tick;
                marks = marksAtSave;
                if (hook.atLoad) hook.atLoad();
            }
            lastTick = tick;
            std::vector<LogLine>& log = loaded ? run.loaded : run.saved;
            LogVillains(world, names, log);
            if (hook.frame) {
                std::vector<std::string> lines;
                hook.frame(game, tick, lines);
                for (std::string& line : lines) log.push_back({tick, std::move(line)});
            }
            if (observe) observe(game, loaded);
            if (saveAt == 0 && tick >= ticks) {
                QuitRequested = true;
            } else if (saveAt != 0 && !loaded && tick == saveAt && !run.savedAtHalf) {
                // Saved in the next frame's pass, before its tick.
                run.savedAtHalf = true;
                marksAtSave = marks;
                if (hook.atSave) hook.atSave();
                Tap(SDL_SCANCODE_F5);
            } else if (saveAt != 0 && !loaded && tick >= ticks && !loadAsked) {
                loadAsked = true;
                Tap(SDL_SCANCODE_F9);
            } else if (loaded && tick >= ticks) {
                QuitRequested = true;
            }
            // A run that never gets there stops all the same.
            if (game.framesRun > 3 * ticks) QuitRequested = true;
            run.lastTick = tick;
        };
        QuitRequested = false;
        EXPECT_EQ(g.Run(), MWGame::kQuit);
        missionrun::gEachFrame = nullptr;
        return run;
    }

    void Tap(SDL_Scancode key)
    {
        input->PushSdlEvent(Key(SDL_KEYDOWN, key));
        input->PushSdlEvent(Key(SDL_KEYUP, key));
    }

    // Every report of the run (the level load's, the behaviour's), for the test to check.
    ReportCollector reports;
    std::vector<VillainMark> marks;
    uint32_t (*savedSeedClock)() = MWArtificialIntelligence::gSeedClock;
    VCGeoVector2D savedResolution;
};

} // namespace hostilescenario

// ---------------------------------------------------------------------------------------------
// Fights: people whose sprites have the animations of a gunfight, a mounted gun, a posse member
// of any type, and low walls to hide behind

namespace hostilescenario {

// The mounted gun's look: a small dark block in every direction, in the characters' folder
// where objects' sprite files lie.
inline constexpr const char* kGunLook = "mounted_gun";
inline bool WriteGunSprite()
{
    SpriteFile file;
    file.frameWidth = 24;
    file.frameHeight = 16;
    file.pictures.push_back(SolidSpritePicture(24, 16, 0x2104));
    SpriteFileProfile profile;
    profile.name = kGunLook;
    profile.hotX = 12;
    profile.hotY = 12;
    profile.firstFactor = 1;
    profile.secondFactor = 16;
    for (uint16_t direction = 0; direction < 16; ++direction) {
        SpriteFileRow row;
        row.pointX = 12;
        row.pointY = 12;
        row.frames.push_back(SpriteFileFrame{});
        profile.rows.push_back(std::move(row));
    }
    file.profiles.push_back(std::move(profile));
    return WriteSpriteFile(file).WriteFile(std::string("data/characters/") + kGunLook + ".mwf");
}

// The looks of people who fight: the sample's figures with the animations of a gunfight added,
// each drawn as the standing pose (dying as lying) with its moment (the shot, the burst) at its
// loop frame: hands up and down, the weapon stance taken and left, shooting standing and from
// the saddle, reloading, being hit and knocked down, dying, the mounted gun taken,
// fired and left, the big gun; and the sidelong step out of a hot corner and back, drawn as the
// walk. Without them the steps that play them end at once and no shot leaves the barrel.
inline SampleHumanLook LookNamed(const SampleHumanLook& base, const char* name)
{
    SampleHumanLook look = base;
    look.name = name;
    return look;
}
inline const SampleHumanLook& GunhandLook()
{
    static const SampleHumanLook look = LookNamed(SampleHumanSprites::Townsman(), "gunhand");
    return look;
}
inline const SampleHumanLook& PosseFighterLook()
{
    static const SampleHumanLook look = LookNamed(SampleHumanSprites::Member(), "posse_fighter");
    return look;
}
inline constexpr uint16_t kFightAnimations[] = {8,  17, 22, 23, 25, 26, 27,  28,  29,  30,  31,
                                                32, 33, 34, 67, 68, 69, 136, 137, 138, 153, 154};
inline constexpr uint16_t kDyingAnimation = 33;
inline constexpr uint16_t kSidelongStepAnimation = 133;
inline bool WriteFighterSprite(const SampleHumanLook& look)
{
    SpriteFile file = SampleHumanSprites::Build(look);
    SpriteFileProfile& profile = file.profiles.front();
    std::vector<SpriteFileRow> standing, lying, walking;
    for (const SpriteFileRow& row : profile.rows) {
        if (row.animation == SampleHumanSprites::kStand) standing.push_back(row);
        if (row.animation == SampleHumanSprites::kLying) lying.push_back(row);
        if (row.animation == SampleHumanSprites::kWalk) walking.push_back(row);
    }
    for (SpriteFileRow row : walking) {
        row.animation = kSidelongStepAnimation;
        profile.rows.push_back(std::move(row));
    }
    ++profile.firstFactor;
    for (const uint16_t animation : kFightAnimations) {
        const std::vector<SpriteFileRow>& from = animation == kDyingAnimation ? lying : standing;
        for (const SpriteFileRow& pose : from) {
            SpriteFileRow row = pose;
            row.animation = animation;
            row.loopFrame = 1;
            row.frames.clear();
            for (uint16_t f = 0; f < 3; ++f) {
                SpriteFileFrame frame = pose.frames[f % pose.frames.size()];
                frame.duration = 3;
                frame.step = 0;
                row.frames.push_back(frame);
            }
            profile.rows.push_back(std::move(row));
        }
        ++profile.firstFactor;
    }
    return WriteSpriteFile(file).WriteFile(std::string("data/characters/") + look.name + ".mwf");
}
inline bool WriteFighterSprites()
{
    return WriteFighterSprite(GunhandLook()) && WriteFighterSprite(PosseFighterLook());
}

// A villain in the gunhand's look (WriteFighterSprites) of the profile at the point, on the way
// (0xFFFF: at his post), with the initial action.
inline void AddGunhand(ScenarioLevel& level, int16_t x, int16_t y, uint16_t way,
                       int32_t profile = ScenarioLevel::kRifleman, uint8_t direction = 8,
                       uint16_t initialAction = 0)
{
    NpcRecord villain;
    villain.sprite = SampleLevel::PersonAt(GunhandLook(), x, y, direction);
    villain.behaviour = NpcRecord::VillainPart(profile, 0, 2, 0);
    villain.way = way;
    villain.initialAction = initialAction;
    level.elements.emplace_back(NpcRecord::kVillainTypeCode, villain.Write());
}

// A mounted gun (a machine gun object) at the ground point, turning through the arc of
// 16-way directions from `first` to `last`; its rounds are the catalogue's.
inline void AddMountedGun(ScenarioLevel& level, int16_t x, int16_t y, uint16_t first = 0,
                          uint16_t last = 15)
{
    ObjectRecord gun;
    gun.sprite.mode = 2;
    gun.sprite.fileName = kGunLook;
    gun.sprite.profileName = kGunLook;
    gun.sprite.left = static_cast<uint16_t>(x - 12);
    gun.sprite.top = static_cast<uint16_t>(y - 12);
    gun.sprite.layer = 0;
    gun.sprite.motionArea = SampleLevel::kGroundArea;
    gun.sprite.held = 0;
    gun.subtype = ObjectRecord::kMachineGunSubtype;
    gun.directionMinimum = first;
    gun.directionMaximum = last;
    level.Object(gun);
}

// A posse member of the character's type code (CharacterRecord's codes) at the point, in the
// posse fighter's look (WriteFighterSprites).
inline void AddPosseMember(ScenarioLevel& level, uint16_t typeCode, int16_t x, int16_t y,
                           uint8_t direction = 8)
{
    CharacterRecord member;
    member.sprite = SampleLevel::PersonAt(PosseFighterLook(), x, y, direction);
    member.startAction = 0;
    level.elements.emplace_back(typeCode, member.Write());
}

// A wall low enough to look and shoot over from behind it standing, high enough to hide the
// feet: blocking for movement, a sight obstacle of its height.
struct LowWall {
    LevelRectangle box;
    float height = 20.0f;
};

// Rewrites the sample level file under the working folder with the walls added to the ground
// (the building's footprint stays) and to the sight obstacles (the building's stays). Call it
// before the scenario's level is written over the same file.
inline bool AddLowWalls(const std::vector<LowWall>& walls)
{
    const std::string path = std::string("data/levels/") + Layout::kLevelName + ".mwd";
    std::ifstream in(path, std::ios::binary);
    if (!in.good()) return false;
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    in.close();
    std::vector<std::pair<std::string, std::vector<uint8_t>>> hunks;
    if (!SplitHunks(bytes, hunks)) return false;

    std::vector<LevelRectangle> blocks;
    std::vector<SightObstacleRecord> sights;
    for (const LowWall& wall : walls) {
        blocks.push_back(wall.box);
        sights.push_back(SampleLevel::BoxObstacle(wall.box.x0, wall.box.y0, wall.box.x1,
                                                  wall.box.y1, wall.height));
    }

    HunkFile level;
    for (const auto& [tag, payload] : hunks) {
        LevelBytes body;
        if (tag == "MOVE")
            body = SampleLevel::Motion(blocks);
        else if (tag == "SGHT")
            body = SampleLevel::Sight(sights);
        else
            body.Append(payload);
        level.Hunk(tag, body);
    }
    return level.Save(path);
}

} // namespace hostilescenario

// Whole levels for the level fuzz target's seeds, so that every hunk reader and every element
// reader is reached: one level of our writer holding every hunk kind (the tactical hunk with its
// eight entry kinds, sights, a building, a bond, a lift, scripts, a patch, a way with a train)
// and every element kind on the target's person "npc", and the sample mission's own level, whose
// background and sprites the target writes beside its own files.
#pragma once

#include "LevelFuzzBackground.h"
#include "LevelWriter/AnimalRecord.h"
#include "LevelWriter/GeometryHunkWriter.h"
#include "LevelWriter/HunkFile.h"
#include "LevelWriter/LevelBytes.h"
#include "LevelWriter/MobileRecord.h"
#include "LevelWriter/NpcRecord.h"
#include "LevelWriter/ObjectRecord.h"
#include "LevelWriter/PatchRecord.h"
#include "LevelWriter/PathGraphWriter.h"
#include "LevelWriter/SightObstacleRecord.h"
#include "LevelWriter/WaysHunkWriter.h"
#include "SampleData/SampleBackground.h"
#include "SampleData/SampleCanvas.h"
#include "SampleData/SampleLevel.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace levelfuzz {

using NamedLevel = std::pair<std::string, std::vector<uint8_t>>;

// The motion areas' ids, in the order the motion hunk makes them.
inline constexpr uint16_t kGround = 0;
inline constexpr uint16_t kUpper = 2;
inline constexpr uint16_t kLiftArea = 3;
// The level's type code of a horse.
inline constexpr uint16_t kHorseTypeCode = 0x0201;

inline LevelPolygon Square(int16_t x0, int16_t y0, int16_t x1, int16_t y1)
{
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

// A way along the ground with a train that lays its railroad on it.
inline LevelBytes TrainWays()
{
    WayRecord track;
    track.waypoints = {WaypointRecord::Commands(40, 100, {}),
                       WaypointRecord::Commands(200, 100, {}),
                       WaypointRecord::Commands(400, 100, {})};
    WayRecord loop;
    loop.waypoints = {WaypointRecord::Commands(40, 100, {}), WaypointRecord::Commands(200, 100, {}),
                      WaypointRecord::Commands(40, 100, {})};
    return WaysHunkWriter::Ways({track, loop});
}

inline MobileRecord Train()
{
    MobileRecord train;
    train.footprint = {{-30, -10}, {30, -10}, {30, 10}, {-30, 10}};
    train.hasSounds = 1;
    train.soundC = 5;
    train.shake = 1;
    train.operable = 1;
    train.operatingX = 40;
    train.startWaypoint = 1;
    train.train = 1;
    train.trackHalfWidth = 12;
    return train;
}

// Layer 0 the ground (id 0, one segment) and a blocking triangle (id 1), layer 1 an upper floor
// (id 2), layer 2 a lift (id 3), all inside the target's background, and an empty path graph.
inline LevelBytes WholeMotion()
{
    using W = GeometryHunkWriter;
    W::MotionLayer ground{{{Square(0, 0, 420, 380), {{{0, 0}, {420, 0}}}}},
                          {{{440, 0}, {500, 0}, {500, 50}}}};
    W::MotionLayer upper{{{Square(100, 100, 300, 160), {}}}, {}};
    W::MotionLayer top{{{Square(440, 100, 500, 160), {}}}, {}};
    LevelBytes motion = W::Motion({ground, upper, top});
    PathGraph().Write(motion);
    return motion;
}

inline SightObstacleRecord Block(int16_t x0, int16_t y0, bool withArea)
{
    SightObstacleRecord r;
    const float x = x0, y = y0;
    r.SetVertices({{x, y, 0, 20}, {x + 40, y, 0, 20}, {x + 40, y + 40, 0, 20}, {x, y + 40, 0, 20}});
    r.boxMin[0] = x;
    r.boxMin[2] = y;
    r.boxMax[0] = x + 40;
    r.boxMax[1] = 20;
    r.boxMax[2] = y + 40;
    r.hasArea = withArea ? 1 : 0;
    r.areaId = kGround;
    return r;
}

// A shop with a door up to the upper floor, and a free-standing gate.
inline LevelBytes WholeBuildings()
{
    ConnectionRecord door;
    door.polygon = Square(150, 120, 170, 140);
    door.a = {{50, 50}, kGround, 0};
    door.middle = {{110, 110}, 0, 0};
    door.b = {{150, 130}, kUpper, 1};
    BuildingRecord shop;
    shop.capacity = 5;
    shop.doors = {door};
    ConnectionRecord gate = door;
    gate.polygon = Square(50, 50, 90, 90);
    gate.doorType = 3;
    return GeometryHunkWriter::Buildings({shop}, {gate});
}

inline LevelBytes WholeLift()
{
    LiftRecord lift;
    lift.type = 3;
    lift.floor5Id = kGround;
    lift.floor4Id = kUpper;
    lift.floor4Layer = 1;
    lift.landing = Square(440, 100, 480, 160);
    lift.gate5[0] = {445, 130};
    lift.gate5[1] = {470, 130};
    lift.gate5[2] = {495, 130};
    lift.gate4[0] = {250, 130};
    lift.gate4[1] = {400, 130};
    lift.gate4[2] = {505, 130};
    lift.riderFacing = 5;
    return GeometryHunkWriter::Lifts({{kLiftArea, lift}});
}

inline LevelBytes WholeScripts()
{
    using R = GeometryRecordWriter;
    LevelBytes point, line, zone;
    R::ScriptPoint(point, {20, 30}, 1, kUpper, 1);
    R::ScriptLine(line, {0, 0}, {100, 100}, 0, kGround, 0);
    R::ScriptZone(zone, Square(10, 10, 60, 60), 0, kGround, "Zone");
    return GeometryHunkWriter::Scripts({point, line, zone});
}

// One entry of each of the tactical hunk's eight kinds.
inline LevelBytes WholeTactical()
{
    using R = GeometryRecordWriter;
    const LevelPlace here{{100, 100}, kGround, 0};
    const LevelPlace corner[3] = {
        {{10, 10}, kGround, 0}, {{60, 10}, 0xFFFF, 0}, {{60, 60}, kGround, 0}};
    LevelBytes siesta, seek, hot, rally, cover, ambush, park, surround;
    R::Siesta(siesta, here, 3);
    R::Seek(seek, here, 2);
    R::HotCorner(hot, 4, corner);
    R::Rally(rally, here, 77);
    R::Cover(cover, {0, 0}, here);
    R::Ambush(ambush, here);
    R::Parking(park, {100, 200}, {200, 200}, kGround, 0);
    R::Surround(surround, Square(0, 0, 50, 50),
                {{{0, 0}, kGround, 1, 1}, {{30, 40}, 0xFFFF, 2, 2}, {{10, 5}, 0xFFFF, 3, 3}});
    return GeometryHunkWriter::Tactical({siesta, seek, hot, rally, cover, ambush, park, surround});
}

// A roof over cells (1, 1) to (3, 2) of the upper floor.
inline LevelBytes WholePatches()
{
    PatchRecord roof;
    roof.x = 1;
    roof.y = 1;
    roof.width = 2;
    roof.layer = 1;
    roof.area = kUpper;
    roof.pixels.assign(128 * 64, 0xF800);
    roof.pictureA = {{64, 64}, {192, 64}, {192, 128}, {64, 128}};
    roof.wallA = {{64, 120}, {192, 120}, {192, 128}, {64, 128}};
    roof.presence = {{60, 60}, {200, 60}, {200, 140}, {60, 140}};
    roof.referenceX = 128;
    roof.referenceY = 96;
    return PatchRecord::Hunk({roof});
}

// A villain, a civilian, an animal, a horse and a saddle, all on the person "npc".
inline LevelBytes WholeElements()
{
    SpritePart person;
    person.fileName = "npc";
    person.profileName = "npc";
    person.standingBox = {0, 0, 8, 12};
    person.lyingBox = {0, 0, 12, 6};
    person.left = 40;
    person.top = 60;
    person.direction = 4;
    NpcRecord villain;
    villain.sprite = person;
    villain.behaviour = NpcRecord::VillainPart(-2, 1, 2, 0);
    villain.way = 0;
    NpcRecord civilian = villain;
    civilian.sprite.left = 80;
    civilian.behaviour = NpcRecord::CivilianPart(4, 1, 30);
    civilian.way = 0xFFFF;
    AnimalRecord horse;
    horse.sprite = person;
    horse.sprite.left = 200;
    horse.sprite.top = 250;
    horse.name = "Horse";
    AnimalRecord deer = horse;
    deer.sprite.left = 300;
    deer.name = "Deer";
    ObjectRecord saddle;
    saddle.sprite = person;
    saddle.sprite.left = 140;
    saddle.sprite.top = 90;
    saddle.sprite.animation = 123;
    saddle.subtype = 11;
    saddle.count = 1;
    const std::vector<std::pair<uint16_t, LevelBytes>> records = {
        {NpcRecord::kVillainTypeCode, villain.Write()},
        {NpcRecord::kCivilianTypeCode, civilian.Write()},
        {kHorseTypeCode, horse.Write()},
        {AnimalRecord::TypeCode(1), deer.Write()},
        {ObjectRecord::TypeCode(11), saddle.Write()}};
    LevelBytes elements;
    elements.U32(28).U16(static_cast<uint16_t>(records.size()));
    for (const auto& [code, bytes] : records) elements.U16(code).Append(bytes);
    return elements;
}

// background: the target's background hunk; misc: a settings hunk.
inline std::vector<NamedLevel> WholeLevels(const LevelBytes& background, const LevelBytes& misc)
{
    using W = GeometryHunkWriter;
    HunkFile every;
    every.Hunk("BGND", background)
        .Hunk("MISC", misc)
        .Hunk("MOVE", WholeMotion())
        .Hunk("SGHT", W::Sights({Block(100, 200, true), Block(200, 200, false)}))
        .Hunk("PAT ", WholePatches())
        .Hunk("BUIL", WholeBuildings())
        .Hunk("BOND", W::Bonds({{{100, 250}, {160, 250}, 1, 0, 0}}))
        .Hunk("LIFT", WholeLift())
        .Hunk("SCRP", WholeScripts())
        .Hunk("AI  ", WholeTactical())
        .Hunk("WAYS", TrainWays())
        .Hunk("CART", MobileRecord::Hunk({Train()}))
        .Hunk("ELEM", WholeElements());
    const std::vector<uint8_t> minimap =
        SampleBackground::PictureRecord(SampleCanvas(4, 3, 0x001F), "minimap.tmp");
    return {{"whole-level", every.Data()}, {"sample-level", SampleLevel::Build(minimap).Data()}};
}

} // namespace levelfuzz

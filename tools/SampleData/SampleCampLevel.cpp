#include "SampleData/SampleCampLevel.h"

#include "LevelWriter/AnimalRecord.h"
#include "LevelWriter/CharacterRecord.h"
#include "LevelWriter/EffectRecord.h"
#include "LevelWriter/GeometryHunkWriter.h"
#include "LevelWriter/NpcRecord.h"
#include "LevelWriter/ObjectRecord.h"
#include "LevelWriter/PathGraphWriter.h"
#include "LevelWriter/RectangleLevel.h"
#include "LevelWriter/ScriptStringsWriter.h"
#include "LevelWriter/WaysHunkWriter.h"
#include "SampleData/SampleBackground.h"
#include "SampleData/SampleCampScript.h"
#include "SampleData/SampleCampSprites.h"
#include "SampleData/SampleDialogue.h"
#include "SampleData/SampleHumanSprites.h"
#include "SampleData/SampleLevel.h"
#include "SampleData/SampleSounds.h"
#include "ScriptCompiler/ScriptTypes/SCBWriter.h"

#include <utility>
#include <vector>

namespace {

using L = SampleLayout;
using S = SampleCampSprites;

const std::string kLevels = "data/levels/";

// The villain profile of the sample catalogue the soldiers take: a rifleman.
constexpr int32_t kRifleman = 100;
// The prisoner's voice set.
constexpr uint16_t kPrisonerVoice = 1;
constexpr uint16_t kAtPost = 0xFFFF;
// The initial action of a man knocked out for the longest time.
constexpr uint16_t kKnockedOutLong = 31;
// 16-way facings.
constexpr uint8_t kFacingUp = 0;
constexpr uint8_t kFacingRight = 4;
constexpr uint8_t kFacingDown = 8;

int16_t I16(int value) { return static_cast<int16_t>(value); }

// An element record: its type code, then its payload.
LevelBytes Typed(uint16_t typeCode, const LevelBytes& payload)
{
    LevelBytes b;
    b.U16(typeCode).Append(payload);
    return b;
}

LevelBytes Member(uint16_t typeCode, const SampleHumanLook& look, LevelPoint at)
{
    CharacterRecord member;
    member.sprite = SampleLevel::PersonAt(look, at.x, at.y, kFacingUp);
    member.startAction = 0;
    return Typed(typeCode, member.Write());
}

// A soldier or the prisoner: on the way (kAtPost: standing at his post), starting with the
// initial action (0: his routine).
LevelBytes Npc(uint16_t typeCode, const SampleHumanLook& look, LevelPoint at, uint8_t facing,
               std::vector<uint8_t> behaviour, uint16_t way, uint16_t initialAction = 0)
{
    NpcRecord npc;
    npc.sprite = SampleLevel::PersonAt(look, at.x, at.y, facing);
    npc.behaviour = std::move(behaviour);
    npc.way = way;
    npc.initialAction = initialAction;
    return Typed(typeCode, npc.Write());
}

LevelBytes Soldier(LevelPoint at, uint16_t way, uint8_t facing)
{
    return Npc(NpcRecord::kVillainTypeCode, S::Soldier(), at, facing,
               NpcRecord::VillainPart(kRifleman, 0, 2, 0), way);
}

// The prisoner lies senseless where the soldiers beat him down: he cannot walk out by himself,
// he must be carried.
LevelBytes Prisoner()
{
    return Npc(NpcRecord::kCivilianTypeCode, S::Prisoner(), SampleCampLevel::kPrisoner, kFacingDown,
               NpcRecord::CivilianPart(kPrisonerVoice, 0, 0), kAtPost, kKnockedOutLong);
}

// The horse's saddle, on it: it names the horse that wears it, which then stands held for a
// rider. It starts in its pose on the standing horse, drawn on the horse's back.
LevelBytes Saddle()
{
    ObjectRecord saddle;
    SpritePart& part = saddle.sprite;
    part.fileName = S::StockName(SampleCampLevel::kSaddleSubtype);
    part.profileName = S::StockName(SampleCampLevel::kSaddleSubtype);
    part.owner = SampleCampLevel::kHorseElement;
    part.left = static_cast<uint16_t>(SampleCampLevel::kHorse.x - S::kKnifeFrameSize / 2);
    part.top = static_cast<uint16_t>(SampleCampLevel::kHorse.y - S::kKnifeFrameSize / 2);
    part.motionArea = SampleLevel::kGroundArea;
    // The standing horse's way and pose.
    part.direction = kFacingRight;
    part.animation = S::SaddleAnimationOf(0);
    saddle.count = 1;
    return Typed(ObjectRecord::TypeCode(SampleCampLevel::kSaddleSubtype), saddle.Write());
}

LevelBytes Horse()
{
    AnimalRecord horse;
    SpritePart& part = horse.sprite;
    part.fileName = S::kHorseName;
    part.profileName = S::kHorseName;
    // The lying footprint (16 by 12) is the horse's standing one.
    part.standingBoxIndex = SampleHumanSprites::kLyingFootprint;
    part.standingBox = {S::kHorseHotX - 8, S::kHorseHotY - 6, S::kHorseHotX + 8, S::kHorseHotY + 6};
    part.lyingBoxIndex = SampleHumanSprites::kLyingFootprint;
    part.lyingBox = part.standingBox;
    part.left = static_cast<uint16_t>(SampleCampLevel::kHorse.x - S::kHorseHotX);
    part.top = static_cast<uint16_t>(SampleCampLevel::kHorse.y - S::kHorseHotY);
    part.motionArea = SampleLevel::kGroundArea;
    part.direction = kFacingRight;
    horse.name = S::kHorseName;
    return Typed(SampleCampLevel::kHorseTypeCode, horse.Write());
}

} // namespace

LevelBytes SampleCampLevel::HeldKnife(LevelPoint thrower)
{
    ObjectRecord knife;
    SpritePart& part = knife.sprite;
    part.fileName = S::kKnifeName;
    part.profileName = S::kKnifeName;
    part.held = 1;
    part.left = static_cast<uint16_t>(thrower.x - S::kKnifeFrameSize / 2);
    part.top = static_cast<uint16_t>(thrower.y - S::kKnifeFrameSize / 2);
    part.motionArea = SampleLevel::kGroundArea;
    part.animation = S::kKnifeLying;
    knife.count = 1;
    return Typed(ObjectRecord::TypeCode(kKnifeSubtype), knife.Write());
}

LevelBytes SampleCampLevel::CarriedStock(uint32_t subtype, uint16_t count)
{
    ObjectRecord stock;
    SpritePart& part = stock.sprite;
    part.fileName = S::StockName(subtype);
    part.profileName = S::StockName(subtype);
    part.held = 1;
    stock.count = count;
    return Typed(ObjectRecord::TypeCode(subtype), stock.Write());
}

const std::vector<const char*>& SampleCampLevel::HunkOrder()
{
    static const std::vector<const char*> order = {"BGND", "MISC", "MOVE", "SGHT", "MASK",
                                                   "MAT ", "LIFT", "BUIL", "SCRP", "WAYS",
                                                   "ELEM", "FXBK", "MSIC", "SND ", "DLGS"};
    return order;
}

const std::vector<std::vector<std::pair<int16_t, int16_t>>>& SampleCampLevel::Rounds()
{
    // The first round goes before the building and past the fire, clear of the pond and of the
    // guard's post; the second along the camp's right side.
    static const std::vector<std::vector<std::pair<int16_t, int16_t>>> rounds = {
        {{1120, 1010}, {1540, 1010}, {1540, 1180}, {1120, 1180}},
        {{1700, 720}, {1900, 720}, {1900, 1180}, {1760, 1180}},
    };
    return rounds;
}

HunkFile SampleCampLevel::Build(const std::vector<uint8_t>& minimapRecord)
{
    HunkFile level;
    level.Hunk("BGND", SampleLevel::Background(minimapRecord, kLevelName))
        .Hunk("MISC", SampleLevel::Misc(SampleLevel::kFullBrightness, false))
        .Hunk("MOVE", Motion())
        .Hunk("SGHT", SampleLevel::Sight())
        .Hunk("MASK", Masks())
        .Hunk("MAT ", SampleLevel::Materials())
        .Hunk("LIFT", Ladder())
        .Hunk("BUIL", Buildings())
        .Hunk("SCRP", Scripts())
        .Hunk("WAYS", Ways())
        .Hunk("ELEM", Elements());
    SampleSounds::AddHunks(level, SampleSounds::Camp()).Hunk("DLGS", SampleDialogue::CampHunk());
    return level;
}

LevelBytes SampleCampLevel::Motion()
{
    std::vector<LevelRectangle> blocks = SampleLevel::Blocks();
    for (const SampleFenceRun& run : kFences) blocks.push_back(SampleLevel::FenceBlock(run));
    const RectangleLevel ground = RectangleLevel::FromRectangles(L::kWidth, L::kHeight, blocks,
                                                                 {{8.0f, 8.0f}, {16.0f, 12.0f}},
                                                                 0.0f, SampleLevel::kSideNodeGap);
    std::vector<GeometryHunkWriter::MotionLayer> layers = ground.MotionLayers();
    const auto box = [](const SampleBox& b) -> LevelPolygon {
        return {{b.x0, b.y0}, {b.x1, b.y0}, {b.x1, b.y1}, {b.x0, b.y1}};
    };
    // The ground's layer, the roof's, then the lift layer with the ladder.
    layers.back().areas = {{box(kLadder), {}}};
    layers.insert(layers.end() - 1, GeometryHunkWriter::MotionLayer{{{box(kRoof), {}}}, {}});
    // The finder keys an area by the node groups of every area before it, which the sector ids
    // follow when each area holds a group for its own outline and one for each obstacle: the
    // ground's outline (the level's edge) has no corners to go round, nor have the roof's and
    // the ladder's, so their groups are empty. The ground's comes after the blocks', which
    // leaves the links as they are.
    PathGraph graph = ground.graph;
    graph.layers.front().front().emplace_back();
    graph.layers.insert(graph.layers.end() - 1, PathGraph::Layer{PathGraph::Area{{}}});
    graph.layers.back() = PathGraph::Layer{PathGraph::Area{{}}};
    LevelBytes out = GeometryHunkWriter::Motion(layers);
    graph.Write(out);
    return out;
}

LevelBytes SampleCampLevel::Masks()
{
    // The ground holds the building's mask; the roof and the ladder none.
    return GeometryHunkWriter::Masks({{SampleLevel::BuildingMask()}, {}, {}});
}

LevelBytes SampleCampLevel::Ladder()
{
    // Climbed from the ground beside the wall, left on the roof's edge.
    constexpr int16_t y = (kLadder.y0 + kLadder.y1) / 2;
    constexpr int16_t middle = (kLadder.x0 + kLadder.x1) / 2;
    LiftRecord ladder;
    ladder.type = kLadderType;
    ladder.floor5Id = SampleLevel::kGroundArea;
    ladder.floor5Layer = 0;
    ladder.floor4Id = kRoofArea;
    ladder.floor4Layer = kRoofLayer;
    ladder.landing = {{kLadder.x0, kLadder.y0},
                      {kLadder.x1, kLadder.y0},
                      {kLadder.x1, kLadder.y1},
                      {kLadder.x0, kLadder.y1}};
    ladder.gate5[0] = {I16(kLadder.x1 + 16), y};
    ladder.gate5[1] = {kLadder.x1, y};
    ladder.gate5[2] = {middle, y};
    ladder.gate4[0] = {I16(kLadder.x0 - 24), y};
    ladder.gate4[1] = {kLadder.x0, y};
    ladder.gate4[2] = {middle, y};
    // Facing the wall, to the left.
    ladder.riderFacing = 12;
    return GeometryHunkWriter::Lifts({{kLadderArea, ladder}});
}

LevelBytes SampleCampLevel::Buildings()
{
    const int16_t doorX = I16((L::kDoor.x0 + L::kDoor.x1) / 2);
    ConnectionRecord door;
    door.doorType = 1; // a building door
    door.lockedForPlayers = 1;
    door.lockPickable = 1;
    door.polygon = SampleLevel::DoorPolygon();
    door.a = {{doorX, I16(L::kDoor.y1 + 18)}, 0, 0};
    door.middle = {{doorX, L::kDoor.y1}, 0, 0};
    door.b = {{doorX, I16(L::kDoor.y1 - 16)}, 0, 0};
    BuildingRecord building;
    building.doors = {door};
    return GeometryHunkWriter::Buildings({building}, {});
}

LevelBytes SampleCampLevel::Scripts()
{
    LevelBytes zone;
    GeometryRecordWriter::ScriptZone(
        zone,
        {{kCamp.x0, kCamp.y0}, {kCamp.x1, kCamp.y0}, {kCamp.x1, kCamp.y1}, {kCamp.x0, kCamp.y1}}, 0,
        SampleLevel::kGroundArea, "");
    return GeometryHunkWriter::Scripts({zone});
}

LevelBytes SampleCampLevel::Ways()
{
    std::vector<WayRecord> ways;
    for (const auto& points : Rounds()) {
        WayRecord way;
        for (size_t i = 0; i < points.size(); ++i) {
            std::vector<uint8_t> commands;
            if (i + 1 == points.size()) commands = SampleLevel::RestartCommands();
            WaypointRecord waypoint =
                WaypointRecord::Commands(points[i].first, points[i].second, commands);
            waypoint.sector = SampleLevel::kGroundArea;
            waypoint.layer = 0;
            way.waypoints.push_back(std::move(waypoint));
        }
        ways.push_back(std::move(way));
    }
    return WaysHunkWriter::Ways(ways);
}

LevelBytes SampleCampLevel::Elements()
{
    LevelBytes b;
    b.U32(SampleLevel::kElementVersion).U16(kElementCount);
    for (const SampleEffect& effect : L::Effects())
        b.U16(EffectRecord::kTypeCode).Append(SampleLevel::EffectPayload(effect));
    b.Append(Member(CharacterRecord::kBrannockTypeCode, S::KnifeThrower(), kKnifeThrower));
    b.Append(Member(CharacterRecord::kOlmedoTypeCode, S::Carrier(), kCarrier));
    b.Append(Member(CharacterRecord::kParsonTypeCode, S::Shooter(), kShooter));
    const auto& rounds = Rounds();
    b.Append(Soldier({rounds[0][0].first, rounds[0][0].second}, 0, kFacingRight));
    b.Append(Soldier({rounds[1][0].first, rounds[1][0].second}, 1, kFacingRight));
    b.Append(Soldier(kGuardPost, kAtPost, kFacingDown));
    b.Append(Prisoner());
    b.Append(Horse());
    b.Append(HeldKnife(kKnifeThrower));
    b.Append(CarriedStock(kFlaskSubtype, kCampFlasks));
    b.Append(CarriedStock(kStoneSubtype, kCampStones));
    b.Append(Saddle());
    return b;
}

std::vector<std::pair<std::string, std::function<bool(const std::string&)>>>
SampleCampLevel::Files(std::function<const SampleCanvas&()> background)
{
    const std::string level = kLevels + kLevelName;
    // The minimap is the camp's painted picture shrunk.
    const std::string minimapName = kLevels + L::kLevelName + ".minimap";
    std::vector<std::pair<std::string, std::function<bool(const std::string&)>>> files = {
        {level + ".mwd",
         [background, minimapName](const std::string& path) {
             const std::vector<uint8_t> minimap = SampleBackground::PictureRecord(
                 SampleBackground::Minimap(background()), minimapName);
             return !minimap.empty() && Build(minimap).Save(path);
         }},
        {level + ".scb",
         [](const std::string& path) {
             return SCBWriter::SaveFile(
                 path, SampleCampScript::Bytes(kPrisonerElement, kGuardElement, kCampLocation));
         }},
        {level + ".stf",
         [](const std::string& path) {
             return ScriptStringsWriter::Write(path, SampleCampScript::Strings());
         }},
        {std::string("data/characters/") + S::kKnifeName + ".mwf",
         [](const std::string& path) {
             return LevelBytes::WriteFile(path, WriteSpriteFile(S::BuildKnife()).bytes);
         }},
        {std::string("data/characters/") + S::kHorseName + ".mwf",
         [](const std::string& path) {
             return LevelBytes::WriteFile(path, WriteSpriteFile(S::BuildHorse()).bytes);
         }},
    };
    for (const uint32_t subtype : S::StockSubtypes())
        files.push_back({std::string("data/characters/") + S::StockName(subtype) + ".mwf",
                         [subtype](const std::string& path) {
                             return LevelBytes::WriteFile(
                                 path, WriteSpriteFile(S::BuildStockItem(subtype)).bytes);
                         }});
    for (const SampleHumanLook* look : S::People())
        files.push_back({std::string("data/characters/") + look->name + ".mwf",
                         [look](const std::string& path) {
                             return LevelBytes::WriteFile(
                                 path, WriteSpriteFile(S::BuildPerson(*look)).bytes);
                         }});
    return files;
}

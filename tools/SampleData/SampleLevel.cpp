/*
 * Builds the sample level's file in memory, hunk by hunk, from the fixed positions in
 * SampleLayout. Build chains the hunk methods in file order; they fill records or write bytes
 * directly, and further blocks, sight obstacles or material zones can be passed to the methods
 * that accept them. The methods keep no changing state between calls, so what ties the hunks
 * together is matching numbers and order: the townsman's element names a way by its index in WAYS,
 * people and waypoints name the ground area by its key, and the element count must agree with the
 * records written after it.
 */
#include "SampleData/SampleLevel.h"

#include "LevelWriter/CharacterRecord.h"
#include "LevelWriter/EffectRecord.h"
#include "LevelWriter/GeometryHunkWriter.h"
#include "LevelWriter/NpcRecord.h"
#include "LevelWriter/RectangleLevel.h"
#include "LevelWriter/SightObstacleRecord.h"
#include "LevelWriter/WaysHunkWriter.h"
#include "SampleData/SampleCampSprites.h"
#include "SampleData/SampleDialogue.h"
#include "SampleData/SampleHumanSprites.h"
#include "SampleData/SampleSounds.h"

#include <cmath>
#include <string>

namespace {

using L = SampleLayout;

// The door's three points: outside on the ground, on the threshold, inside.
constexpr int16_t kDoorX = (L::kDoor.x0 + L::kDoor.x1) / 2;
// Screen y grows downwards, so outside is the larger y. With the door's lower edge at 400 the
// three points lie at 418, 400 and 384, and Buildings stores them in that order as the
// connection's a, middle and b.
constexpr LevelPoint kDoorOutside{kDoorX, L::kDoor.y1 + 18};
constexpr LevelPoint kDoorMiddle{kDoorX, L::kDoor.y1};
constexpr LevelPoint kDoorInside{kDoorX, L::kDoor.y1 - 16};

// Arithmetic on int16_t yields int, which a brace list will not narrow without a cast. The range
// is not checked, so callers must stay within 16 bits.
int16_t I16(int value) { return static_cast<int16_t>(value); }

// The waypoint command that sends the walker on to another waypoint.
constexpr uint8_t kJumpToWaypoint = 2;

} // namespace

// This list is separate from the chain in Build, which does not consult it: a hunk added or moved
// there has to be added or moved here too.
const std::vector<const char*>& SampleLevel::HunkOrder()
{
    static const std::vector<const char*> order = {"BGND", "MISC", "MOVE", "SGHT", "MASK",
                                                   "MAT ", "BUIL", "WAYS", "SCRP", "ELEM",
                                                   "FXBK", "MSIC", "SND ", "DLGS"};
    return order;
}

HunkFile SampleLevel::Build(const std::vector<uint8_t>& minimapRecord)
{
    HunkFile level;
    level.Hunk("BGND", Background(minimapRecord))
        .Hunk("MISC", Misc())
        .Hunk("MOVE", Motion())
        .Hunk("SGHT", Sight())
        .Hunk("MASK", Masks())
        .Hunk("MAT ", Materials())
        .Hunk("BUIL", Buildings())
        .Hunk("WAYS", Ways())
        .Hunk("SCRP", Scripts())
        .Hunk("ELEM", Elements());
    // The sound hunks come from SampleSounds and have to go in between ELEM and DLGS to match
    // HunkOrder.
    SampleSounds::AddHunks(level, SampleSounds::Ridge()).Hunk("DLGS", SampleDialogue::Hunk());
    return level;
}

LevelBytes SampleLevel::Background(const std::vector<uint8_t>& minimapRecord, const char* picture)
{
    const std::string name = picture;
    LevelBytes b;
    // The name is written as a 16-bit length and then its bare characters, with no terminating
    // zero; the minimap record follows directly, so the length is what tells where it starts.
    b.U32(kBackgroundVersion).U16(static_cast<uint16_t>(name.size()));
    for (char c : name) b.U8(static_cast<uint8_t>(c));
    return b.Append(minimapRecord);
}

LevelBytes SampleLevel::Misc(uint8_t levelByte, bool night)
{
    LevelBytes b;
    // Frame cache setting, the level's light vector (tenths), the three view-cone colours.
    b.U32(kMiscVersion).U8(40).I16(-20).I16(10);
    for (uint32_t colour : {0x30A040u, 0xE0C030u, 0xE04020u}) b.U32(colour);
    // A spare byte, the alert time base, the hearing coefficient, the mask byte (the engine
    // reads it as the night flag too), the level byte (the percentage of
    // their colours that the people's pictures keep), no tint, no ambient switch.
    b.U8(0).U16(300).F32(1.0f).U8(night ? 1 : 0).U8(levelByte).U32(0).U8(0);
    return b;
}

std::vector<LevelRectangle> SampleLevel::Blocks()
{
    const SampleBox& f = L::kFootprint;
    const SampleBox& p = L::kPond;
    // The footprint and the pond are the fixed 2 in kBlockCount, and the fences supply the rest.
    // Another block added here needs that constant raised as well.
    std::vector<LevelRectangle> blocks = {{f.x0, f.y0, f.x1, f.y1}, {p.x0, p.y0, p.x1, p.y1}};
    for (const SampleFenceRun& run : L::kFences) blocks.push_back(FenceBlock(run));
    return blocks;
}

LevelRectangle SampleLevel::FenceBlock(const SampleFenceRun& run)
{
    // Up to the posts' feet along x, round the stakes along y: those who stand below a fence
    // stand in front of it, their feet clear of its posts.
    if (run.y0 == run.y1) return {run.x0, I16(run.y0 - 4), run.x1, run.y0};
    // Taken for every run that is not level, and it uses x0 alone, so runs must go straight along
    // x or straight along y. A run at x 200 closes 198 to 202, while a level one at y 300 closes
    // 296 to 300.
    return {I16(run.x0 - 2), run.y0, I16(run.x0 + 2), run.y1};
}

MaterialZoneRecord SampleLevel::PondWater()
{
    // Sixteen points on the water's ellipse.
    const SampleBox& p = L::kPond;
    // Dividing by 2.0f keeps the half when the box's edges add up to an odd number; rounding waits
    // until the finished points.
    const float cx = (p.x0 + p.x1) / 2.0f, cy = (p.y0 + p.y1) / 2.0f;
    MaterialZoneRecord water;
    water.material = kWaterMaterial;
    for (int k = 0; k < 16; ++k) {
        // The step is a sixteenth of a full turn in radians. Point 0 is the ellipse's right end,
        // point 4 its lowest on the screen, point 8 its left end; the first point is not repeated
        // at the end.
        const float a = k * 0.39269908f;
        water.polygon.push_back({I16(std::lround(cx + p.Width() / 2.0f * std::cos(a))),
                                 I16(std::lround(cy + p.Height() / 2.0f * std::sin(a)))});
    }
    return water;
}

LevelBytes SampleLevel::Materials(const std::vector<MaterialZoneRecord>& more)
{
    GeometryHunkWriter::MaterialGroup group;
    group.zones = more;
    // The pond goes last, so zones passed in keep their own indices from 0 and the pond's index is
    // the number of them.
    group.zones.push_back(PondWater());
    return GeometryHunkWriter::Materials({group});
}

LevelBytes SampleLevel::Motion(const std::vector<LevelRectangle>& blocks)
{
    // The level's own blocks come first, so they keep the same places in the list whatever further
    // blocks a caller adds.
    std::vector<LevelRectangle> all = Blocks();
    all.insert(all.end(), blocks.begin(), blocks.end());
    const RectangleLevel level = RectangleLevel::FromRectangles(
        L::kWidth, L::kHeight, all, {{8.0f, 8.0f}, {16.0f, 12.0f}}, 0.0f, kSideNodeGap);
    return level.MoveHunk();
}

SightObstacleRecord SampleLevel::BoxObstacle(float x0, float y0, float x1, float y1, float top)
{
    SightObstacleRecord r;
    // Four corners round the rectangle, each with its bottom at 0 and its top at the given height.
    // The box below is taken straight from the arguments, so x0 and y0 must be the smaller ones.
    r.SetVertices(
        {{x0, y0, 0.0f, top}, {x1, y0, 0.0f, top}, {x1, y1, 0.0f, top}, {x0, y1, 0.0f, top}});
    // Corners in file order x, z, y.
    r.boxMin[0] = x0;
    r.boxMin[1] = 0.0f;
    r.boxMin[2] = y0;
    r.boxMax[0] = x1;
    r.boxMax[1] = top;
    r.boxMax[2] = y1;
    return r;
}

LevelBytes SampleLevel::Sight(const std::vector<SightObstacleRecord>& more)
{
    const SampleBox& f = L::kFootprint;
    // The building is obstacle 0 and further ones count from 1, the reverse of Materials, where
    // the additions come first.
    std::vector<SightObstacleRecord> all = {
        BoxObstacle(float(f.x0), float(f.y0), float(f.x1), float(f.y1), L::kBuildingTop)};
    all.insert(all.end(), more.begin(), more.end());
    return GeometryHunkWriter::Sights(all);
}

MaskRecord SampleLevel::BuildingMask()
{
    const SampleBox& box = L::kMaskBox;
    MaskRecord mask;
    mask.flags = 0x1 | 0x2;
    // The building's front edge: whatever stands above it lies behind the building.
    const std::pair<uint16_t, uint16_t> left{static_cast<uint16_t>(box.x0),
                                             static_cast<uint16_t>(box.y1)};
    const std::pair<uint16_t, uint16_t> right{static_cast<uint16_t>(box.x1),
                                              static_cast<uint16_t>(box.y1)};
    mask.footProfile = {left, right};
    mask.pointProfile = {left, right};
    mask.x = static_cast<uint16_t>(box.x0);
    mask.y = static_cast<uint16_t>(box.y0);
    mask.width = static_cast<uint16_t>(box.Width());
    mask.height = static_cast<uint16_t>(box.Height());
    std::vector<std::vector<uint8_t>> rows;
    for (int y = box.y0; y < box.y1; ++y) {
        // One bit per pixel, rounded up to whole bytes: a box 13 wide takes 2 bytes a row, and the
        // unused low bits of the last byte stay 0.
        std::vector<uint8_t> row((box.Width() + 7) / 8, 0);
        for (int x = box.x0; x < box.x1; ++x)
            if (L::IsBuildingPixel(x, y)) {
                const int at = x - box.x0;
                // The leftmost pixel is the highest bit. Pixel 10 of a row falls in byte 1 as 0x80
                // >> 2, which is 0x20. The shift binds tighter than the OR, so no brackets are
                // needed.
                row[at / 8] = static_cast<uint8_t>(row[at / 8] | 0x80 >> (at % 8));
            }
        rows.push_back(std::move(row));
    }
    mask.data = MaskRecord::EncodeRows(rows);
    return mask;
}

LevelBytes SampleLevel::Masks()
{
    // Layer 0 (the ground) holds the building's mask; layer 1 (lifts) none.
    return GeometryHunkWriter::Masks({{BuildingMask()}, {}});
}

LevelPolygon SampleLevel::DoorPolygon()
{
    const SampleBox& d = L::kDoor;
    // The corners run round the box from the top left; swapping two neighbours would make the
    // outline cross itself.
    return {{d.x0, d.y0}, {d.x1, d.y0}, {d.x1, d.y1}, {d.x0, d.y1}};
}

LevelBytes SampleLevel::Buildings()
{
    ConnectionRecord door;
    door.doorType = 1; // a building door
    door.polygon = DoorPolygon();
    door.a = {kDoorOutside, 0, 0};
    door.middle = {kDoorMiddle, 0, 0};
    door.b = {kDoorInside, 0, 0};
    BuildingRecord building;
    building.doors = {door};
    return GeometryHunkWriter::Buildings({building}, {});
}

LevelBytes SampleLevel::EffectPayload(const SampleEffect& effect)
{
    EffectRecord record;
    record.spriteFile = effect.name;
    record.profile = effect.name;
    record.x = static_cast<uint16_t>(effect.left);
    record.y = static_cast<uint16_t>(effect.top);
    record.height = effect.height;
    // Drawn plainly (not blended), active, drawn whatever the detail option says.
    record.blend = 0;
    record.active = 1;
    record.alwaysDrawn = 1;
    return record.Write();
}

std::vector<uint8_t> SampleLevel::RestartCommands()
{
    LevelBytes b;
    // One entry for either walking direction, pointing at a table of one sure choice, pointing
    // at a list of one command: on to waypoint 0.
    b.U16(1).U8(0).U16(5);
    b.U16(1).U8(100).U16(10);
    b.U16(3).U8(kJumpToWaypoint).U16(0);
    return b.Data();
}

LevelBytes SampleLevel::Ways() { return WaysHunkWriter::Ways({RoundsWay(L::Rounds())}); }

WayRecord SampleLevel::RoundsWay(const std::vector<std::pair<int16_t, int16_t>>& points)
{
    WayRecord rounds;
    for (size_t i = 0; i < points.size(); ++i) {
        std::vector<uint8_t> commands;
        // Comparing i + 1 rather than size() - 1 avoids unsigned wrap-around. Only the last
        // waypoint gets commands, the others an empty list; a single point would jump to itself,
        // and no points give a way without waypoints.
        if (i + 1 == points.size()) commands = RestartCommands();
        WaypointRecord waypoint =
            WaypointRecord::Commands(points[i].first, points[i].second, commands);
        waypoint.sector = kGroundArea;
        waypoint.layer = 0;
        rounds.waypoints.push_back(std::move(waypoint));
    }
    return rounds;
}

LevelBytes SampleLevel::MemberElement(uint16_t typeCode, const SampleHumanLook& look, int16_t x,
                                      int16_t y, uint8_t direction)
{
    CharacterRecord member;
    member.sprite = PersonAt(look, x, y, direction);
    member.startAction = 0;
    LevelBytes b;
    return b.U16(typeCode).Append(member.Write());
}

LevelBytes SampleLevel::NpcElement(uint16_t typeCode, const SampleHumanLook& look, int16_t x,
                                   int16_t y, uint8_t direction, std::vector<uint8_t> behaviour,
                                   uint16_t way)
{
    NpcRecord npc;
    npc.sprite = PersonAt(look, x, y, direction);
    npc.behaviour = std::move(behaviour);
    npc.way = way;
    npc.initialAction = 0;
    LevelBytes b;
    return b.U16(typeCode).Append(npc.Write());
}

const std::vector<const SampleHumanLook*>& SampleLevel::People()
{
    // Pointers to the shared looks, not copies, because BuildPerson tells the townsman from the
    // members by address.
    static const std::vector<const SampleHumanLook*> people = {&SampleHumanSprites::Member(),
                                                               &SampleHumanSprites::SecondMember(),
                                                               &SampleHumanSprites::Townsman()};
    return people;
}

SpriteFile SampleLevel::BuildPerson(const SampleHumanLook& look)
{
    // The comparison is by identity, not content: a copy of the townsman's look would be built as
    // a posse member.
    return SampleCampSprites::BuildPerson(look, &look != &SampleHumanSprites::Townsman());
}

SpritePart SampleLevel::PersonAt(const SampleHumanLook& look, int16_t x, int16_t y,
                                 uint8_t direction)
{
    using H = SampleHumanSprites;
    SpritePart part;
    part.mode = 0;
    part.fileName = look.name;
    part.profileName = look.name;
    part.standingBoxIndex = H::kStandingFootprint;
    part.standingBox = {H::kStandingBox[0], H::kStandingBox[1], H::kStandingBox[2],
                        H::kStandingBox[3]};
    part.lyingBoxIndex = H::kLyingFootprint;
    part.lyingBox = {H::kLyingBox[0], H::kLyingBox[1], H::kLyingBox[2], H::kLyingBox[3]};
    // The record stores the picture's top left corner, so the hot spot is taken off the ground
    // point. The fields are unsigned: a point nearer to the left or top edge than the hot spot
    // would wrap round to a huge value.
    part.left = static_cast<uint16_t>(x - H::kHotX);
    part.top = static_cast<uint16_t>(y - H::kHotY);
    part.layer = 0;
    part.motionArea = SampleLevel::kGroundArea;
    part.viewArea = 0;
    part.projection = 0;
    part.direction = direction;
    return part;
}

LevelBytes SampleLevel::MemberPayload()
{
    CharacterRecord member;
    // Facing down the screen, towards the viewer.
    member.sprite = PersonAt(SampleHumanSprites::Member(), L::kMemberX, L::kMemberY, 8);
    member.startAction = 0;
    return member.Write();
}

LevelBytes SampleLevel::SecondMemberPayload()
{
    CharacterRecord member;
    member.sprite =
        PersonAt(SampleHumanSprites::SecondMember(), L::kSecondMemberX, L::kSecondMemberY, 8);
    member.startAction = 0;
    return member.Write();
}

LevelBytes SampleLevel::Scripts()
{
    const SampleBox& z = L::kDoorStep;
    LevelBytes zone;
    GeometryRecordWriter::ScriptZone(zone, {{z.x0, z.y0}, {z.x1, z.y0}, {z.x1, z.y1}, {z.x0, z.y1}},
                                     0, kGroundArea, "");
    return GeometryHunkWriter::Scripts({zone});
}

LevelBytes SampleLevel::TownsmanPayload()
{
    NpcRecord townsman;
    // The same list that Ways turns into waypoints, so he starts on waypoint 0 of his way. The
    // list must not be empty, since front() needs an element.
    const auto& first = L::Rounds().front();
    // Facing left, along his first leg.
    townsman.sprite = PersonAt(SampleHumanSprites::Townsman(), first.first, first.second, 12);
    townsman.behaviour = NpcRecord::CivilianPart(kTownsmanVoice, 0, 0);
    // An index into the ways hunk. Ways writes a single way, so 0 is the only one that exists.
    townsman.way = kRoundsWay;
    // At his routine: walking his way.
    townsman.initialAction = 0;
    return townsman.Write();
}

LevelBytes SampleLevel::Elements()
{
    LevelBytes b;
    // The 3 stands for the three people appended after the effects. Another element needs it
    // raised, or the count will disagree with the records that follow.
    b.U32(kElementVersion).U16(static_cast<uint16_t>(L::Effects().size() + 3));
    for (const SampleEffect& effect : L::Effects())
        b.U16(EffectRecord::kTypeCode).Append(EffectPayload(effect));
    // Each record is preceded by its type code, which the payload methods leave out; MemberElement
    // and NpcElement return the two already joined.
    b.U16(CharacterRecord::kBrannockTypeCode).Append(MemberPayload());
    b.U16(CharacterRecord::kParsonTypeCode).Append(SecondMemberPayload());
    b.U16(NpcRecord::kCivilianTypeCode).Append(TownsmanPayload());
    return b;
}

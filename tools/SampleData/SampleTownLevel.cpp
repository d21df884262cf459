/*
 * Puts together the town mission's level and lists the output files that belong to it. Positions,
 * lamps and ways are kept in a few shared functions, from which the picture, the light zones and
 * the elements are all derived, so they agree on the places. Build writes the hunks in a fixed
 * order, and each hunk has a function that returns its bytes. Much of the data is linked by
 * number: a walker names his way by index and the house its villain by place, so the order of a
 * list is part of the format. Files pairs each path with a function that writes it.
 */
#include "SampleData/SampleTownLevel.h"

#include "LevelWriter/CharacterRecord.h"
#include "LevelWriter/EffectRecord.h"
#include "LevelWriter/GeometryHunkWriter.h"
#include "LevelWriter/NpcRecord.h"
#include "LevelWriter/ScriptStringsWriter.h"
#include "LevelWriter/WaysHunkWriter.h"
#include "SampleData/SampleBackground.h"
#include "SampleData/SampleCampLevel.h"
#include "SampleData/SampleCampSprites.h"
#include "SampleData/SampleDialogue.h"
#include "SampleData/SampleLevel.h"
#include "SampleData/SampleNightLevel.h"
#include "SampleData/SampleSounds.h"
#include "SampleData/SampleTownBackground.h"
#include "SampleData/SampleTownSprites.h"
#include "ScriptCompiler/ScriptTypes/SCBWriter.h"

#include <utility>

namespace {

using L = SampleLayout;
using T = SampleTownSprites;
using C = SampleCampSprites;

// The villain profiles of the sample catalogue: the soldiers' rifleman and the villain's gunman.
constexpr int32_t kRiflemanProfile = 100;
constexpr int32_t kGunmanProfile = 101;
constexpr uint16_t kTownsfolkVoice = 1;
// Passed in place of a way's index for those who walk no round.
constexpr uint16_t kStandsAtPost = 0xFFFF;
// 16-way facings.
constexpr uint8_t kFaceUp = 0;
// Facings count clockwise from up, so a quarter turn is 4 steps.
constexpr uint8_t kFaceRight = 4;
constexpr uint8_t kFaceDown = 8;
constexpr uint8_t kFaceLeft = 12;

// Narrows without a check; the caller has to keep coordinates within 16 bits.
int16_t Short(int value) { return static_cast<int16_t>(value); }

LevelPolygon Rectangle(const SampleBox& b)
{
    // Corners run clockwise on the map from the top left, as y grows downwards.
    return {{b.x0, b.y0}, {b.x1, b.y0}, {b.x1, b.y1}, {b.x0, b.y1}};
}

// A lantern hung `height` over its ground point, as the door's lantern hangs.
SampleEffect StreetLamp(int16_t groundX, int16_t groundY)
{
    // Copies the last layout effect, so the door's lantern has to stay last in that list. Only the
    // position is changed; picture, hot point and height are the lantern's.
    SampleEffect lamp = L::Effects().back();
    lamp.left = Short(groundX - lamp.hotX);
    // Takes off both the hot point and the hanging height, so that the ground point comes out at
    // groundY again.
    lamp.top = Short(groundY - lamp.hotY - lamp.height);
    return lamp;
}

LevelBytes Member(uint16_t typeCode, const SampleHumanLook& look, LevelPoint at)
{
    return SampleLevel::MemberElement(typeCode, look, at.x, at.y, kFaceUp);
}

LevelBytes Person(uint16_t typeCode, const SampleHumanLook& look, LevelPoint at, uint8_t facing,
                  std::vector<uint8_t> behaviour, uint16_t way)
{
    // The behaviour bytes arrive by value and are moved on, so the caller's temporary is not
    // copied.
    return SampleLevel::NpcElement(typeCode, look, at.x, at.y, facing, std::move(behaviour), way);
}

LevelBytes Soldier(LevelPoint at, uint16_t way, uint8_t facing)
{
    return Person(NpcRecord::kVillainTypeCode, C::Soldier(), at, facing,
                  NpcRecord::VillainPart(kRiflemanProfile, 0, 2, 0), way);
}

LevelBytes Townsfolk(const SampleHumanLook& look, LevelPoint at, uint8_t facing, uint16_t way)
{
    return Person(NpcRecord::kCivilianTypeCode, look, at, facing,
                  NpcRecord::CivilianPart(kTownsfolkVoice, SampleTownLevel::kFrightened, 0), way);
}

LevelPoint First(const std::vector<std::pair<int16_t, int16_t>>& way)
{
    // Places a walker on the first point of his round. The way must have a point, since front() on
    // an empty one is undefined.
    return {way.front().first, way.front().second};
}

} // namespace

const std::vector<LevelPoint>& SampleTownLevel::PosseCorner()
{
    // Six places, one for each member, used by index in Elements; the first one also places the
    // knife.
    static const std::vector<LevelPoint> corner = {{200, 1400}, {250, 1410}, {300, 1400},
                                                   {350, 1410}, {400, 1400}, {450, 1410}};
    return corner;
}

const std::vector<const char*>& SampleTownLevel::HunkOrder()
{
    // Has to follow the order in which Build adds the hunks, sounds and dialogue included. Names
    // are four characters long, filled up with spaces.
    static const std::vector<const char*> order = {"BGND", "MISC", "MOVE", "SGHT", "MASK",
                                                   "MAT ", "AI  ", "SCRP", "WAYS", "ELEM",
                                                   "BUIL", "FXBK", "MSIC", "SND ", "DLGS"};
    return order;
}

const std::vector<SampleEffect>& SampleTownLevel::StreetLamps()
{
    // Made on the first call and kept, so later calls return the same two lamps.
    static const std::vector<SampleEffect> lamps = {StreetLamp(700, 1250), StreetLamp(1500, 1250)};
    return lamps;
}

std::vector<LevelPoint> SampleTownLevel::Lights()
{
    std::vector<LevelPoint> lights;
    // The door's lantern comes first, then the street lamps. They are named one by one, so a
    // further lamp has to be added here too, or it would hang without its pool and its lit zone.
    for (const SampleEffect& lamp : {L::Effects().back(), StreetLamps()[0], StreetLamps()[1]})
        lights.push_back({Short(lamp.GroundX()), Short(lamp.GroundY())});
    return lights;
}

// The index of a way is what Elements passes on: 0 and 1 for the soldiers' rounds, 2 for the
// townsman. A new way belongs at the end, or those numbers shift.
const std::vector<std::vector<std::pair<int16_t, int16_t>>>& SampleTownLevel::Ways()
{
    // The first round goes past the fire, right of the guard's post; the second along the
    // town's right side; the townsman walks the street.
    static const std::vector<std::vector<std::pair<int16_t, int16_t>>> ways = {
        {{1400, 1010}, {1580, 1010}, {1580, 1180}, {1400, 1180}},
        {{1700, 720}, {1900, 720}, {1900, 1180}, {1760, 1180}},
        {{600, 1300}, {1000, 1300}},
    };
    return ways;
}

HunkFile SampleTownLevel::Build(const std::vector<uint8_t>& minimapRecord)
{
    HunkFile level;
    // The calls are chained, and their order is the order of the hunks in the file; HunkOrder
    // lists the same sequence.
    level.Hunk("BGND", SampleLevel::Background(minimapRecord, kLevelName))
        .Hunk("MISC", Misc())
        .Hunk("MOVE", SampleLevel::Motion())
        .Hunk("SGHT", SampleLevel::Sight())
        .Hunk("MASK", SampleLevel::Masks())
        .Hunk("MAT ", LightZones())
        .Hunk("AI  ", Tactical())
        .Hunk("SCRP", Scripts())
        .Hunk("WAYS", WaysHunk())
        .Hunk("ELEM", Elements())
        .Hunk("BUIL", Buildings());
    // The sound hunks are added to the same level, and the dialogue follows as the last hunk.
    SampleSounds::AddHunks(level, SampleSounds::Town()).Hunk("DLGS", SampleDialogue::TownHunk());
    return level;
}

LevelBytes SampleTownLevel::Misc() { return SampleLevel::Misc(SampleNightLevel::kDarkening); }

LevelBytes SampleTownLevel::LightZones()
{
    // The lanterns' squares and the dark zones: zones of the shadow material on the ground, in
    // one group that belongs to no sight obstacle, with the pond's water.
    std::vector<MaterialZoneRecord> lit;
    // Uses the same points as the painted pools of light, so a zone lies where the picture is
    // bright.
    for (const LevelPoint& light : Lights())
        lit.push_back(SampleNightLevel::LitZone(
            SampleNightLevel::LightSquare(light.x, light.y, kLanternHalfSide)));
    // Dark boxes go through the same record builder as the lanterns' squares and follow them in
    // the list.
    for (const SampleBox& dark : kDarkZones)
        lit.push_back(SampleNightLevel::LitZone(Rectangle(dark)));
    return SampleLevel::Materials(lit);
}

LevelBytes SampleTownLevel::Tactical()
{
    LevelBytes rally;
    // The record writers append to the byte buffer they are given, so each record starts with an
    // empty one.
    GeometryRecordWriter::Rally(rally, {kRally, SampleLevel::kGroundArea, 0}, kRallyRadius);
    return GeometryHunkWriter::Tactical({rally});
}

LevelBytes SampleTownLevel::Scripts()
{
    LevelBytes square, door, start, lane, post;
    GeometryRecordWriter::ScriptZone(square, Rectangle(kSquare), 0, SampleLevel::kGroundArea, "");
    GeometryRecordWriter::ScriptPoint(door, kDoorPoint, 0, SampleLevel::kGroundArea, 0);
    GeometryRecordWriter::ScriptPoint(start, kStartPoint, 0, SampleLevel::kGroundArea, 0);
    GeometryRecordWriter::ScriptZone(lane, Rectangle(kLane), 0, SampleLevel::kGroundArea, "");
    GeometryRecordWriter::ScriptPoint(post, kVillainPost, 0, SampleLevel::kGroundArea, 0);
    // This list alone fixes the order of the records: square, door, start, lane, post. The order
    // in which they were filled above does not matter.
    return GeometryHunkWriter::Scripts({square, door, start, lane, post});
}

LevelBytes SampleTownLevel::WaysHunk()
{
    std::vector<WayRecord> ways;
    // One record for each way in unchanged order, so the way numbers in the elements hold for this
    // hunk.
    for (const auto& points : Ways()) ways.push_back(SampleLevel::RoundsWay(points));
    return WaysHunkWriter::Ways(ways);
}

LevelBytes SampleTownLevel::Elements()
{
    LevelBytes b;
    // The count is written before the elements and is a constant, so it must be raised with every
    // element added: it is the number of layout effects plus 21, for 2 lamps, 6 members, 3
    // soldiers, 2 townsfolk, the villain, 6 stocks and the knife.
    b.U32(SampleLevel::kElementVersion).U16(kElementCount);
    // Effects come first. Their type code is written here, while the helpers for people return
    // whole elements.
    for (const SampleEffect& effect : L::Effects())
        b.U16(EffectRecord::kTypeCode).Append(SampleLevel::EffectPayload(effect));
    for (const SampleEffect& lamp : StreetLamps())
        b.U16(EffectRecord::kTypeCode).Append(SampleLevel::EffectPayload(lamp));
    const std::vector<LevelPoint>& corner = PosseCorner();
    b.Append(Member(CharacterRecord::kBrannockTypeCode, C::KnifeThrower(), corner[0]));
    b.Append(Member(CharacterRecord::kParsonTypeCode, C::Shooter(), corner[1]));
    b.Append(Member(CharacterRecord::kHollisTypeCode, T::Binder(), corner[2]));
    b.Append(Member(CharacterRecord::kOpalTypeCode, T::Gambler(), corner[3]));
    b.Append(Member(CharacterRecord::kOlmedoTypeCode, C::Carrier(), corner[4]));
    b.Append(Member(CharacterRecord::kFenwuTypeCode, T::Tracker(), corner[5]));
    // Both walkers start on the first point of the way whose number they are given; change the
    // point and the number together.
    b.Append(Soldier(First(Ways()[0]), 0, kFaceRight));
    b.Append(Soldier(First(Ways()[1]), 1, kFaceRight));
    b.Append(Soldier(kGuardPost, kStandsAtPost, kFaceDown));
    b.Append(Townsfolk(T::Townsman(), kTownsman, kFaceRight, 2));
    b.Append(Townsfolk(T::Townswoman(), kTownswoman, kFaceLeft, kStandsAtPost));
    // Twelfth of the actors, after six members, three soldiers and two townsfolk. kVillainElement
    // has to match this place, as the house and the script both use it.
    b.Append(Person(NpcRecord::kVillainTypeCode, T::Villain(), kVillain, kFaceDown,
                    NpcRecord::VillainPart(kGunmanProfile, 0, 2, 0), kStandsAtPost));
    using Camp = SampleCampLevel;
    // The stocks stand behind all the actors, so adding one leaves the actors' numbers alone.
    b.Append(Camp::CarriedStock(Camp::kFlaskSubtype, kFlasks));
    b.Append(Camp::CarriedStock(Camp::kDynamiteSubtype, kDynamite));
    b.Append(Camp::CarriedStock(Camp::kCardsSubtype, kCards));
    b.Append(Camp::CarriedStock(Camp::kStoneSubtype, kStones));
    b.Append(Camp::CarriedStock(Camp::kPeanutsSubtype, kPeanuts));
    b.Append(Camp::CarriedStock(Camp::kLuminaSubtype, kLumina));
    // Brannock's knife after the stocks, so that every other element keeps its place.
    b.Append(Camp::HeldKnife(corner[0]));
    return b;
}

LevelBytes SampleTownLevel::Buildings()
{
    // The middle of the door, with halves cut off; all three points of the passage share it.
    const int16_t doorX = Short((L::kDoor.x0 + L::kDoor.x1) / 2);
    ConnectionRecord door;
    door.doorType = 1; // a building door
    door.polygon = SampleLevel::DoorPolygon();
    // The passage runs straight up the map: 18 below the door's lower edge, on the edge, and 16
    // above it.
    door.a = {{doorX, Short(L::kDoor.y1 + 18)}, 0, 0};
    door.middle = {{doorX, L::kDoor.y1}, 0, 0};
    door.b = {{doorX, Short(L::kDoor.y1 - 16)}, 0, 0};
    BuildingRecord house;
    house.doors = {door};
    // The villain by his place among the actors, which follow the effects.
    house.actors = {static_cast<uint16_t>(kVillainElement - kFirstActorElement)};
    return GeometryHunkWriter::Buildings({house}, {});
}

// Nothing is painted or written until a returned function is called with a path; each one reports
// success as true or false. The background function is copied into the two that need it, so it
// runs only with them.
std::vector<std::pair<std::string, std::function<bool(const std::string&)>>>
SampleTownLevel::Files(std::function<const SampleCanvas&()> background)
{
    const std::string level = std::string("data/levels/") + kLevelName;
    // The background hunk names the town's own night picture; the minimap is made from it.
    const std::string minimapName = level + ".minimap";
    std::vector<std::pair<std::string, std::function<bool(const std::string&)>>> files = {
        {SampleTownBackground::kPictureFile,
         [background](const std::string& path) {
             // Also called for the minimap below. The picture comes back by reference, so its
             // owner has to keep it alive while the function runs.
             return SampleBackground::SavePicture(background(), path);
         }},
        {level + ".mwd",
         [background, minimapName](const std::string& path) {
             const std::vector<uint8_t> minimap = SampleBackground::PictureRecord(
                 SampleBackground::Minimap(background()), minimapName);
             // An empty minimap record counts as failure, and the level is then neither built nor
             // saved.
             return !minimap.empty() && Build(minimap).Save(path);
         }},
        {level + ".scb",
         [](const std::string& path) {
             // Gets the same villain number as the house in Buildings, so script and building mean
             // the same man.
             return SCBWriter::SaveFile(path, SampleTownScript::Bytes(kVillainElement, kLocations));
         }},
        {level + ".stf",
         [](const std::string& path) {
             return ScriptStringsWriter::Write(path, SampleTownScript::Strings());
         }},
    };
    // One file for each person's look. The functions hold the pointer and not a copy, so the looks
    // must outlive the returned list.
    for (const SampleHumanLook* look : T::People())
        files.push_back({std::string("data/characters/") + look->name + ".mwf",
                         [look](const std::string& path) {
                             return LevelBytes::WriteFile(path,
                                                          WriteSpriteFile(T::Build(*look)).bytes);
                         }});
    return files;
}

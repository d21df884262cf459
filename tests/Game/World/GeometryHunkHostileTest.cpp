// Hostile geometry hunks: a bad id, index, count or layer of every kind, hunks cut at every byte
// with the next hunk's bytes behind them, hunks in the wrong order, a level that runs out of
// sector ids, and whole levels that must fail their load. Under the sanitizers, with no block
// over 64 MB allowed (see CMakeLists.txt).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "LevelWriter/PathGraphWriter.h"
#include "VCLIBNG/Picture/VCPictureSixteen.h"
#include "World/MWMask.h"
#include "World/MWPatch.h"
#include "support/World/EngineTestSupport.h"
#include "support/World/GeometryLevelSupport.h"

namespace geometrytest {
namespace {

using W = GeometryHunkWriter;
using R = GeometryRecordWriter;
using Reader = uint32_t (MWFastFindGrid::*)(VCFile&);

// Must stay above the ids the standard motion hunk gives out. Level resets the id counter before
// loading, so those ids are the same in each case.
constexpr uint16_t kNoSuchId = 99;
// Used as a layer number that no place in the level may have. The mask case reaches the same
// number by position, with a mask in the fifth list.
constexpr uint16_t kPastLayers = 4;

// A sound obstacle with a 40 x 40 footprint, 20 high, standing in the ground area. Passing another
// area id makes that id its one fault.
SightObstacleRecord Block(uint16_t areaId = kGroundArea)
{
    SightObstacleRecord r;
    r.SetVertices({{100, 200, 0, 20}, {140, 200, 0, 20}, {140, 240, 0, 20}, {100, 240, 0, 20}});
    // The box counts its axes differently from the vertices: index 2 takes their second
    // coordinate, 200 to 240, and index 1 their height, up to 20. The lower bound at index 1 keeps
    // the record's default.
    r.boxMin[0] = 100;
    r.boxMin[2] = 200;
    r.boxMax[0] = 140;
    r.boxMax[1] = 20;
    r.boxMax[2] = 240;
    r.hasArea = 1;
    r.areaId = areaId;
    return r;
}

// A sound door between the ground area on layer 0 and the upper area on layer 1. It is built anew
// on each call, so a case can spoil its copy without touching the others.
ConnectionRecord Door()
{
    ConnectionRecord c;
    c.polygon = Square(50, 50, 90, 90);
    c.a = {{50, 50}, kGroundArea, 0};
    c.b = {{150, 130}, kUpperArea, 1};
    return c;
}

// A sound lift between the same two areas. Both must have been loaded by the motion hunk before a
// lift hunk with this record can be read.
LiftRecord Lift()
{
    LiftRecord l;
    l.floor5Id = kGroundArea;
    l.floor4Id = kUpperArea;
    l.floor4Layer = 1;
    l.landing = Square(440, 100, 480, 160);
    return l;
}

// Turns a writing function into the bytes it writes, so that entries can be listed inside the
// braces of a hunk. The function runs at once and is not kept, so capturing locals by reference is
// fine.
LevelBytes Entry(const std::function<void(LevelBytes&)>& write)
{
    LevelBytes b;
    write(b);
    return b;
}

// An 8 x 1 mask whose single row is one byte with its 8 bits set. The index refers to the
// obstacles of the sight hunk, so whether this mask is sound depends on what was read before: with
// one obstacle loaded, 0 is good and 1 is not.
MaskRecord ElevatedMask(uint16_t obstacleIndex)
{
    MaskRecord m;
    m.flags = MWMask::kFlagPointProfile | MWMask::kFlagElevated;
    m.pointProfile = {{0, 10}, {8, 10}};
    m.obstacleIndex = obstacleIndex;
    m.width = 8;
    m.height = 1;
    m.data = MaskRecord::EncodeRows({{0xFF}});
    return m;
}

// One hunk read after the level's motion hunk (and its sight hunk when asked).
struct HostileHunk {
    const char* what;
    // The motion reader does not fit this type, as it takes a path finder too; it goes through
    // Level::ReadMotion instead.
    Reader reader;
    LevelBytes payload;
    // Set for hunks that name an obstacle. Level then loads one obstacle first, which gets index
    // 0.
    bool afterSight = false;
};

// Reads the hunk on a fresh grid after its prerequisites; the payload alone lies in the file
// before `tail`, and the reads are bounded by its end.
class Level {
public:
    // By default the grid has its size and the standard motion areas but no obstacles. Turning off
    // motion or sized leaves out a prerequisite, which is how the order test builds its cases.
    explicit Level(bool motion = true, bool sight = false, bool sized = true)
    {
        // Sector ids come from a counter shared by all grids. Without the reset, kGroundArea,
        // kLift and the others would name the right sectors in the first Level alone.
        MWSector::ResetIdCounter();
        if (sized) {
            EXPECT_TRUE(grid.SetSize(15, 10));
        }
        // The actor list stays empty, so a building record that names an actor has nothing to
        // refer to.
        grid.SetWorldLists(nullptr, &actors);
        if (motion) {
            const LevelBytes move = StandardMotion();
            LevelBytesFile in(move.Data());
            EXPECT_EQ(grid.LoadMotionHunk(in.file, nullptr), move.Size());
        }
        if (sight) {
            // Read through the same bounded path as the hunks under test. A wrong size here points
            // to the setup and not to the case.
            const LevelBytes obstacles = W::Sights({Block()});
            EXPECT_EQ(Read(&MWFastFindGrid::LoadSightHunk, obstacles), obstacles.Size());
        }
    }
    // Returns what the reader returns: the bytes consumed or kHunkFailed. The tail is in the file
    // but beyond the limit, so a reader that ignored the limit would find plausible bytes there
    // instead of the end of the file.
    uint32_t Read(Reader reader, const LevelBytes& payload, const std::vector<uint8_t>& tail = {})
    {
        std::vector<uint8_t> bytes = payload.Data();
        bytes.insert(bytes.end(), tail.begin(), tail.end());
        LevelBytesFile in(bytes);
        // Has to be a named object that lives until the reader returns, since the bound holds for
        // its lifetime.
        const MWRecordReader::Limit limit(static_cast<uint32_t>(payload.Size()));
        const uint32_t consumed = (grid.*reader)(in.file);
        // Checked for failed reads too: a reader may give up, but not after it has taken bytes of
        // the next hunk.
        EXPECT_LE(in.file.Tell(), payload.Size());
        return consumed;
    }
    uint32_t ReadMotion(const LevelBytes& payload)
    {
        // There is no tail and no limit here: the file holds the payload alone, so its end is the
        // bound.
        LevelBytesFile in(payload.Data());
        return grid.LoadMotionHunk(in.file, &finder);
    }

    MWFastFindGrid grid;
    MWPathFinder finder;
    MWParkingAttendant parkings;
    // The grid is handed the address of this list, so it has to stay with the grid.
    std::vector<MWElementActor*> actors;
};

// Every hostile hunk below, each one fault in an otherwise sound hunk.
std::vector<HostileHunk> HostileHunks()
{
    std::vector<HostileHunk> h;
    // This helper and the door one start from a sound record, let the caller spoil one field and
    // wrap the result in a hunk, so that the spoiled field is the only reason to fail.
    auto lift = [](std::function<void(LiftRecord&)> spoil) {
        LiftRecord l = Lift();
        spoil(l);
        return W::Lifts({{kLift, l}});
    };
    auto door = [](std::function<void(ConnectionRecord&)> spoil) {
        ConnectionRecord c = Door();
        spoil(c);
        return W::Buildings({}, {c});
    };
    auto tactical = [](std::function<void(LevelBytes&)> write) {
        return W::Tactical({Entry(write)});
    };
    // The two places divide the faults: one has an unknown id on a good layer, the other a good id
    // on a bad layer.
    const LevelPlace badArea{{10, 10}, kNoSuchId, 0};
    const LevelPlace badLayer{{10, 10}, kGroundArea, kPastLayers};
    // Here the id of the lift's own sector is wrong, while the next cases keep kLift and spoil the
    // floors inside the record.
    h.push_back({"lift id", &MWFastFindGrid::LoadLiftHunk, W::Lifts({{kNoSuchId, Lift()}})});
    h.push_back({"lift floor id", &MWFastFindGrid::LoadLiftHunk,
                 lift([](LiftRecord& l) { l.floor5Id = kNoSuchId; })});
    // The id exists but belongs to the wrong kind of sector, so a lookup that merely finds
    // something is not enough.
    h.push_back({"lift floor not walkable", &MWFastFindGrid::LoadLiftHunk,
                 lift([](LiftRecord& l) { l.floor4Id = kBlocking; })});
    h.push_back({"lift floor layer", &MWFastFindGrid::LoadLiftHunk,
                 lift([](LiftRecord& l) { l.floor4Layer = 3; })});
    h.push_back(
        {"lift type", &MWFastFindGrid::LoadLiftHunk, lift([](LiftRecord& l) { l.type = 4; })});
    // The record is reused for three cases. Each hunk is written out when it is pushed, and the
    // previous fault is mended before the next is made, so the order of these lines matters.
    JumpRecord jump;
    jump.areaId = kNoSuchId;
    h.push_back({"jump area", &MWFastFindGrid::LoadJumpHunk, W::Jumps({jump})});
    jump.areaId = kGroundArea;
    jump.layer = kPastLayers;
    h.push_back({"jump layer", &MWFastFindGrid::LoadJumpHunk, W::Jumps({jump})});
    jump.layer = 0;
    // The count promises 65535 vertices, but the record carries none.
    jump.vertexCount = 0xFFFF;
    h.push_back({"jump vertex count", &MWFastFindGrid::LoadJumpHunk, W::Jumps({jump})});
    h.push_back({"obstacle area", &MWFastFindGrid::LoadSightHunk, W::Sights({Block(kNoSuchId)})});
    h.push_back({"door side A", &MWFastFindGrid::LoadBuildingHunk,
                 door([](ConnectionRecord& c) { c.a.sectorId = kNoSuchId; })});
    h.push_back({"door side B", &MWFastFindGrid::LoadBuildingHunk,
                 door([](ConnectionRecord& c) { c.b.sectorId = kNoSuchId; })});
    h.push_back({"door side not an area", &MWFastFindGrid::LoadBuildingHunk,
                 door([](ConnectionRecord& c) { c.b.sectorId = kBlocking; })});
    h.push_back({"door side layer", &MWFastFindGrid::LoadBuildingHunk,
                 door([](ConnectionRecord& c) { c.a.layer = kPastLayers; })});
    // Even the lowest index is bad here, as the motion hunk is all that was read before.
    h.push_back({"door picture", &MWFastFindGrid::LoadBuildingHunk,
                 door([](ConnectionRecord& c) { c.patchIndex = 0; })});
    BuildingRecord building;
    // Any actor index would do, because the world's actor list given to the grid is empty.
    building.actors = {5};
    h.push_back(
        {"building actor", &MWFastFindGrid::LoadBuildingHunk, W::Buildings({building}, {})});
    // The actor is taken out again so that the door is the fault. The door sits inside the
    // building this time, not in the hunk's separate list of doors as in the cases above.
    building.actors = {};
    building.doors = {Door()};
    building.doors[0].a.sectorId = kNoSuchId;
    h.push_back({"building door", &MWFastFindGrid::LoadBuildingHunk, W::Buildings({building}, {})});
    h.push_back({"rally area", &MWFastFindGrid::LoadTacticalHunk,
                 tactical([&](LevelBytes& b) { R::Rally(b, badArea, 0); })});
    h.push_back({"siesta layer", &MWFastFindGrid::LoadTacticalHunk,
                 tactical([&](LevelBytes& b) { R::Siesta(b, badLayer, 0); })});
    h.push_back({"seek area", &MWFastFindGrid::LoadTacticalHunk,
                 tactical([&](LevelBytes& b) { R::Seek(b, badArea, 0); })});
    h.push_back({"cover area", &MWFastFindGrid::LoadTacticalHunk, tactical([&](LevelBytes& b) {
                     R::Cover(b, {0, 0}, badArea);
                 })});
    h.push_back({"ambush layer", &MWFastFindGrid::LoadTacticalHunk,
                 tactical([&](LevelBytes& b) { R::Ambush(b, badLayer); })});
    // The bad place is the second of three, so a reader that checks just the first or the last
    // point would let it through.
    h.push_back({"hot corner area", &MWFastFindGrid::LoadTacticalHunk, tactical([&](LevelBytes& b) {
                     const LevelPlace points[3] = {{}, badArea, {}};
                     R::HotCorner(b, 3, points);
                 })});
    h.push_back({"parking area", &MWFastFindGrid::LoadTacticalHunk, tactical([&](LevelBytes& b) {
                     R::Parking(b, {0, 0}, {9, 0}, kNoSuchId, 0);
                 })});
    h.push_back({"surround entry", &MWFastFindGrid::LoadTacticalHunk, tactical([&](LevelBytes& b) {
                     R::Surround(b, Square(0, 0, 9, 9), {{{0, 0}, kNoSuchId, 0, 0}});
                 })});
    h.push_back({"tactical type", &MWFastFindGrid::LoadTacticalHunk,
                 tactical([&](LevelBytes& b) { b.U8(9); })});
    // Declares 65535 entries and then holds a single byte, so the reader has to stop at the end of
    // the payload and not trust the count.
    h.push_back({"tactical count", &MWFastFindGrid::LoadTacticalHunk,
                 LevelBytes().U32(2).U16(0xFFFF).U8(3)});
    h.push_back(
        {"scripted point area", &MWFastFindGrid::LoadScriptHunk,
         W::Scripts({Entry([](LevelBytes& b) { R::ScriptPoint(b, {}, 0, kNoSuchId, 0); })})});
    h.push_back(
        {"scripted point layer", &MWFastFindGrid::LoadScriptHunk,
         W::Scripts({Entry([](LevelBytes& b) { R::ScriptPoint(b, {}, kPastLayers, 0, 0); })})});
    h.push_back({"scripted line layer", &MWFastFindGrid::LoadScriptHunk,
                 W::Scripts({Entry([](LevelBytes& b) {
                     R::ScriptLine(b, {}, {5, 5}, kPastLayers, 0, 0);
                 })})});
    h.push_back(
        {"zone layer", &MWFastFindGrid::LoadScriptHunk, W::Scripts({Entry([](LevelBytes& b) {
             R::ScriptZone(b, Square(0, 0, 9, 9), kPastLayers, 0, "");
         })})});
    h.push_back({"zone class name past the payload", &MWFastFindGrid::LoadScriptHunk,
                 W::Scripts({Entry([](LevelBytes& b) {
                     R::ScriptZone(b, Square(0, 0, 9, 9), 0, 0, "");
                     // Patches a byte that the writer has already put down, at offset 22. The
                     // offset fits the record written for a square with four corners, so a change
                     // of polygon or of ScriptZone's layout has to be followed here. The length of
                     // 65535 added next has no characters behind it.
                     b.bytes[2 + 16 + 4] = 1;
                     b.U16(0xFFFF);
                 })})});
    // The material is given to obstacle 0, but no sight hunk has been read, so there is no
    // obstacle yet.
    h.push_back({"material obstacle", &MWFastFindGrid::LoadMaterialHunk,
                 W::Materials({{0, {{1, 0, 0, 0, 0, Square(0, 0, 9, 9)}}}})});
    // The obstacle index is 0xFFFF, so this case needs no sight hunk and the layer is left as the
    // one fault.
    h.push_back({"shadow layer", &MWFastFindGrid::LoadMaterialHunk,
                 W::Materials({{0xFFFF, {{8, 0, 0, 0, kPastLayers, Square(0, 0, 9, 9)}}}})});
    h.push_back({"mask obstacle", &MWFastFindGrid::LoadMaskHunk, W::Masks({{ElevatedMask(0)}})});
    // One obstacle is loaded, so index 1 is the first one past the end, where a check that is off
    // by one would show.
    h.push_back({"mask obstacle past the list", &MWFastFindGrid::LoadMaskHunk,
                 W::Masks({{ElevatedMask(1)}}), true});
    // Masks are grouped by layer, and four empty groups push this one to layer 4. Obstacle 0 does
    // exist here, so the layer alone is wrong.
    h.push_back({"mask layer", &MWFastFindGrid::LoadMaskHunk,
                 W::Masks({{}, {}, {}, {}, {ElevatedMask(0)}}), true});
    h.push_back({"bond obstacle", &MWFastFindGrid::LoadBondHunk,
                 W::Bonds({{{0, 0}, {9, 9}, 0, 2, 0}}), true});
    h.push_back({"bond layer", &MWFastFindGrid::LoadBondHunk,
                 W::Bonds({{{0, 0}, {9, 9}, 0, 0, kPastLayers}})});
    // This count and the one below it have no records behind them. Under the cap on block size,
    // room reserved blindly for a large count could show up as well.
    h.push_back(
        {"obstacle count", &MWFastFindGrid::LoadSightHunk, LevelBytes().U32(6).U16(0xFFFF)});
    h.push_back({"building count", &MWFastFindGrid::LoadBuildingHunk,
                 LevelBytes().U32(4).U16(0xFFFF).U16(0)});
    return h;
}

TEST(GeometryHunkHostileTest, EveryBadIdIndexCountOrLayerFailsItsHunk)
{
    for (const HostileHunk& hunk : HostileHunks()) {
        SCOPED_TRACE(hunk.what);
        // A new level for each hunk, so that whatever a failed read left behind cannot make the
        // next one fail.
        Level level(true, hunk.afterSight);
        EXPECT_EQ(level.Read(hunk.reader, hunk.payload), MWFastFindGrid::kHunkFailed);
    }
}

// Sound hunks of every reader, cut at every byte with the rest of the payload behind the cut
// as another hunk would be: every cut fails its hunk and no read passes it.
TEST(GeometryHunkHostileTest, EveryCutOfEveryHunkFails)
{
    // These records fill their optional parts, such as a door inside the building and vertices in
    // the jump, so that cuts also fall inside nested lists.
    BuildingRecord building;
    building.doors = {Door()};
    const LevelPlace here{{100, 100}, kGroundArea, 0};
    const LevelPlace corner[3] = {here, here, here};
    JumpRecord jump;
    jump.areaId = kGroundArea;
    // Written separately from the list below and not derived from it, so the two have to agree for
    // the hunk to be sound.
    jump.vertexCount = 2;
    jump.vertices = {{1, 2, 3, 4, 5}, {6, 7, 8, 9, 10}};
    jump.polygon = Square(0, 0, 40, 40);
    MaskRecord mask = ElevatedMask(0);
    // The bond, mask and material hunks are read after the sight hunk, because they refer to its
    // obstacle 0.
    const std::vector<HostileHunk> sound = {
        {"BUIL", &MWFastFindGrid::LoadBuildingHunk, W::Buildings({building}, {Door()})},
        {"BOND", &MWFastFindGrid::LoadBondHunk, W::Bonds({{{0, 0}, {9, 9}, 1, 0, 0}}), true},
        {"JUMP", &MWFastFindGrid::LoadJumpHunk, W::Jumps({jump})},
        {"LIFT", &MWFastFindGrid::LoadLiftHunk, W::Lifts({{kLift, Lift()}})},
        {"MASK", &MWFastFindGrid::LoadMaskHunk, W::Masks({{mask}}), true},
        {"MAT ", &MWFastFindGrid::LoadMaterialHunk,
         W::Materials(
             {{0, {{1, 0, 0, 0, 0, Square(0, 0, 9, 9)}, {8, 0, 0, 0, 1, Square(0, 0, 9, 9)}}}}),
         true},
        {"SGHT", &MWFastFindGrid::LoadSightHunk, W::Sights({Block()})},
        {"SCRP", &MWFastFindGrid::LoadScriptHunk,
         W::Scripts(
             {Entry([](LevelBytes& b) { R::ScriptPoint(b, {}, 0, 0, 0); }),
              Entry([](LevelBytes& b) {
                  R::ScriptLine(b, {}, {5, 5}, 0, 0, 0);
              }),
              Entry([](LevelBytes& b) { R::ScriptZone(b, Square(0, 0, 9, 9), 0, 0, "Zone"); })})},
        {"AI  ", &MWFastFindGrid::LoadTacticalHunk,
         W::Tactical({Entry([&](LevelBytes& b) { R::HotCorner(b, 3, corner); }),
                      Entry([&](LevelBytes& b) {
                          R::Surround(b, Square(0, 0, 9, 9), {{{0, 0}, 0, 0, 0}});
                      }),
                      Entry([&](LevelBytes& b) { R::Seek(b, here, 1); }), Entry([&](LevelBytes& b) {
                          R::Parking(b, {0, 0}, {9, 0}, 0, 0);
                      })})},
    };
    for (const HostileHunk& hunk : sound) {
        SCOPED_TRACE(hunk.what);
        {
            // The whole hunk has to load first. If it were faulty, each of its cuts would fail for
            // that reason and prove nothing.
            Level whole(true, hunk.afterSight);
            ASSERT_EQ(whole.Read(hunk.reader, hunk.payload), hunk.payload.Size());
        }
        const std::vector<uint8_t>& all = hunk.payload.Data();
        // Runs from an empty payload up to one byte short of the whole: a hunk of 30 bytes is read
        // 30 times, with 0 to 29 bytes of it inside the limit.
        for (size_t cut = 0; cut < all.size(); ++cut) {
            Level level(true, hunk.afterSight);
            LevelBytes prefix;
            prefix.Append(std::vector<uint8_t>(all.begin(), all.begin() + static_cast<long>(cut)));
            // Prefix and rest together are the sound hunk again, so a reader that runs past the
            // cut would succeed and be caught by the expectation below.
            const std::vector<uint8_t> rest(all.begin() + static_cast<long>(cut), all.end());
            EXPECT_EQ(level.Read(hunk.reader, prefix, rest), MWFastFindGrid::kHunkFailed)
                << "cut at " << cut;
        }
    }
    // The motion hunk itself, on a grid that has only its size.
    const LevelBytes motion = StandardMotion();
    for (size_t cut = 0; cut < motion.Size(); ++cut) {
        // Built without motion, because a second motion hunk is refused whatever it holds and the
        // cuts would then fail for the wrong reason.
        Level level(false);
        LevelBytes prefix;
        prefix.Append(motion.Prefix(cut));
        EXPECT_EQ(level.ReadMotion(prefix), MWFastFindGrid::kHunkFailed) << "cut at " << cut;
    }
}

TEST(GeometryHunkHostileTest, HunksBeforeWhatTheyNeedFailCleanly)
{
    // Here the payloads are sound and the state of the grid is the fault. A null reader stands for
    // the motion hunk, which is read by ReadMotion.
    struct Case {
        const char* what;
        bool sized;
        bool motion;
        Reader reader;
        LevelBytes payload;
    };
    // The scripted point carries 0xFFFF, the id that means none, so it does not fail for want of a
    // sector but for want of layers.
    const Case cases[] = {
        {"motion before the background", false, false, nullptr, StandardMotion()},
        {"a second motion hunk", true, true, nullptr, StandardMotion()},
        {"obstacles before the layers", true, false, &MWFastFindGrid::LoadSightHunk,
         W::Sights({Block()})},
        {"bond lines before the layers", true, false, &MWFastFindGrid::LoadBondHunk,
         W::Bonds({{{0, 0}, {9, 9}, 0, 0, 0}})},
        {"scripted points before the layers", true, false, &MWFastFindGrid::LoadScriptHunk,
         W::Scripts({Entry([](LevelBytes& b) { R::ScriptPoint(b, {}, 0, 0xFFFF, 0); })})},
        {"lifts before their sectors", true, false, &MWFastFindGrid::LoadLiftHunk,
         W::Lifts({{kLift, Lift()}})},
        {"doors before their areas", true, false, &MWFastFindGrid::LoadBuildingHunk,
         W::Buildings({}, {Door()})},
        {"buildings before the layers", true, false, &MWFastFindGrid::LoadBuildingHunk,
         W::Buildings({BuildingRecord{}}, {})},
        {"a mask naming an obstacle before the obstacles", true, true,
         &MWFastFindGrid::LoadMaskHunk, W::Masks({{ElevatedMask(0)}})},
        {"materials naming an obstacle before the obstacles", true, true,
         &MWFastFindGrid::LoadMaterialHunk,
         W::Materials({{0, {{1, 0, 0, 0, 0, Square(0, 0, 9, 9)}}}})},
        {"tactical areas before the motion hunk", true, false, &MWFastFindGrid::LoadTacticalHunk,
         W::Tactical({Entry([](LevelBytes& b) {
             R::Rally(b, {{0, 0}, kGroundArea, 0}, 0);
         })})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The constructor takes motion, sight, sized, while the table lists sized before motion;
        // swapping two of these flags would still compile.
        Level level(c.motion, false, c.sized);
        const uint32_t consumed =
            c.reader == nullptr ? level.ReadMotion(c.payload) : level.Read(c.reader, c.payload);
        EXPECT_EQ(consumed, MWFastFindGrid::kHunkFailed);
    }
    // A second sight hunk would make a second ground.
    Level level(true, true);
    // The hunk is empty, so nothing in it can be at fault; being the second one is enough to fail.
    EXPECT_EQ(level.Read(&MWFastFindGrid::LoadSightHunk, W::Sights({})),
              MWFastFindGrid::kHunkFailed);
}

TEST(GeometryHunkHostileTest, LevelNeedingSectorId65535Fails)
{
    // A single area, which takes a single id, so the number of ids used up beforehand decides what
    // that id is.
    const LevelBytes motion = W::Motion({{{{Square(0, 0, 9, 9), {}}}, {}}});
    for (const uint32_t taken : {65534u, 65535u}) {
        Level level(false);
        // Creating a sector takes an id from the counter and deleting it does not give the id
        // back. After 65534 rounds ids 0 to 65533 are gone and the area gets 65534; one round more
        // and it would get 65535, which means none.
        for (uint32_t i = 0; i < taken; ++i) delete new MWSector();
        const uint32_t consumed = level.ReadMotion(motion);
        if (taken == 65534u) {
            // The last id that is not "none".
            ASSERT_EQ(consumed, motion.Size());
            EXPECT_NE(level.grid.GetSector(65534), nullptr);
        } else {
            EXPECT_EQ(consumed, MWFastFindGrid::kHunkFailed);
        }
    }
    // Past the wrap, a new id would land on a live one.
    Level level(false);
    // 65539 sectors: a 16-bit counter would have wrapped round and stand at 3, looking quite
    // ordinary, so the reader must notice that the ids ran out and not just compare the next one
    // with 65535.
    for (uint32_t i = 0; i < 65536u + 3u; ++i) delete new MWSector();
    EXPECT_EQ(level.ReadMotion(motion), MWFastFindGrid::kHunkFailed);
}

// A picture of one colour, written as the level's background would be.
class PlainPicture : public VCPictureSixteen {
public:
    PlainPicture(uint16_t width, uint16_t height)
    {
        // The cast makes the product a size_t; two large uint16_t values would otherwise be
        // multiplied as int and could overflow.
        std::vector<uint16_t> pixels(size_t(width) * height, 0x07E0);
        SetPixels(kFormatRGB565, width, height, pixels.data(), pixels.size() * 2);
    }
};

// Whole levels through the world's load: each hostile hunk fails the load.
class GeometryLevelLoadTest : public enginetest::EngineFixture {
protected:
    // A 1000 x 700 background (or the size given) and its minimap.
    static LevelBytes Background(uint16_t width, uint16_t height)
    {
        EXPECT_TRUE(PlainPicture(width, height)
                        .Save(std::string(enginetest::kLevelsFolder) + "/ground.mwm"));
        PlainPicture minimap(2, 2);
        EXPECT_TRUE(minimap.Save(std::string(enginetest::kLevelsFolder) + "/minimap.bin"));
        LevelBytes payload;
        // 6 is the length of "ground", the base name of the picture saved above.
        payload.U32(4).U16(6);
        for (char ch : std::string("ground")) payload.U8(static_cast<uint8_t>(ch));
        payload.Append(
            LevelBytes::ReadFile(std::string(enginetest::kLevelsFolder) + "/minimap.bin"));
        return payload;
    }
};

TEST_F(GeometryLevelLoadTest, HostileLevelsFailTheLoad)
{
    // One background serves the whole table, so it is written once, before the cases are built.
    const LevelBytes wide = Background(1000, 700);
    struct Case {
        const char* what;
        HunkFile level;
        // What LoadLevel should return.
        bool loads;
    };
    std::vector<Case> cases;
    // A level that loads needs the path graph after the motion areas: an empty one here.
    LevelBytes motionAndGraph = StandardMotion();
    PathGraph().Write(motionAndGraph);
    // The control: it shows that the background and the lift used in this table do load, so a
    // refusal is not down to them.
    cases.push_back({"sound",
                     HunkFile()
                         .Hunk("BGND", wide)
                         .Hunk("MOVE", motionAndGraph)
                         .Hunk("LIFT", W::Lifts({{kLift, Lift()}})),
                     true});
    cases.push_back({"motion before the background",
                     HunkFile().Hunk("MOVE", StandardMotion()).Hunk("BGND", wide), false});
    cases.push_back({"bad lift id",
                     HunkFile()
                         .Hunk("BGND", wide)
                         .Hunk("MOVE", StandardMotion())
                         .Hunk("LIFT", W::Lifts({{kNoSuchId, Lift()}})),
                     false});
    cases.push_back({"unknown tactical type",
                     HunkFile()
                         .Hunk("BGND", wide)
                         .Hunk("MOVE", StandardMotion())
                         .Hunk("AI  ", W::Tactical({LevelBytes().U8(12)})),
                     false});
    cases.push_back({"a hunk saying more than it holds",
                     HunkFile()
                         .Hunk("BGND", wide)
                         .Hunk("MOVE", StandardMotion())
                         .HunkDeclaring("SGHT", 5, W::Sights({Block()})),
                     false});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case overwrites the same level file, so it has to be loaded before the next one is
        // written.
        WriteLevel("hostile", c.level);
        EXPECT_EQ(MakeEngine().LoadLevel("hostile"), c.loads);
    }
    // A 40 x 40 background has no whole cell.
    const LevelBytes tiny = Background(40, 40);
    WriteLevel("tiny", HunkFile().Hunk("BGND", tiny).Hunk("MOVE", StandardMotion()));
    EXPECT_FALSE(MakeEngine().LoadLevel("tiny"));
}

} // namespace
} // namespace geometrytest

// Save games of the whole mission: written, loaded into the level loaded again and written once
// more to the same bytes; headers that leave the world alone or refuse it; an older layout;
// hostile files answering false; a failed write that keeps the previous save.
#include "support/Posse/CharacterLevelSupport.h"
#include "support/Profile/SaveGameTestSupport.h"
#include "support/TestElement.h"
#include "support/World/EngineTestSupport.h"

#include "VCLIBNG/File/VCFile.h"

#include "AI/BroadcastEventToNPCs.h"
#include "AI/MWArtificialIntelligence.h"
#include "AI/MWPathFinder.h"
#include "AI/MWPathRequest.h"
#include "Elements/MWElementProjectile.h"
#include "Platform/RwFile.h"
#include "Posse/GameInput.h"
#include "Posse/MWBrannock.h"
#include "Posse/MWParson.h"
#include "Profile/MWPlayerProfileManager.h"
#include "ScriptAPI/ScriptSequenceRecording.h"
#include "UI/MWMenu.h"
#include "VCLIBNG/Input/VCThreadedInput.h"
#include "World/MWSaveGameRows.h"
#include "World/MWSectorRailroad.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <unistd.h>

using namespace enginetest;

namespace {

constexpr const char* kLevel = "savelevel";
constexpr const char* kOtherLevel = "otherlevel";

void FixedDate(SystemTime& out) { out = SystemTime{2026, 12, 1, 14, 13, 5, 9, 0}; }
// The behaviour's random seed, drawn from the clock by every save.
uint32_t FixedSeedClock() { return 20261201; }

// Offsets of a save written by the fixture: the header is fixed by the level name's length.
size_t HeaderBytes(const std::string& level)
{
    return 4 + 4 + 2 + level.size() + 1 + 12 + 160 * 120 * 2 + 16 + 2 + 2 * 10 + 2;
}
// Rows 8 to 27.
constexpr size_t kRowsTo27 = 381;

size_t Find(const std::vector<uint8_t>& bytes, const std::string& tag, size_t from = 0)
{
    const auto at = std::search(bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.end(),
                                tag.begin(), tag.end());
    return at == bytes.end() ? std::string::npos : static_cast<size_t>(at - bytes.begin());
}

// The behaviour's shared state opens with the covering noise: its place (x, y, layer, no area)
// and marker, then its type.
std::vector<uint8_t> CoveringNoiseOpening()
{
    const MWBroadcastEvent& noise = gCoveringNoise;
    const uint16_t none = 0xFFFF;
    const uint16_t marker = 0x7777;
    std::vector<uint8_t> bytes;
    const auto put = [&bytes](const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        bytes.insert(bytes.end(), b, b + n);
    };
    put(&noise.place.x, 4);
    put(&noise.place.y, 4);
    put(&noise.place.layer, 2);
    put(&none, 2);
    put(&marker, 2);
    put(&noise.type, 4);
    return bytes;
}

void PutU32(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    std::memcpy(bytes.data() + at, &value, 4);
}

// Where each element's save record starts, in file order (the spare projectile's first); for an
// actor, the element's part after the actor's own record. An element record ends with its
// reserved flag and word, the empty mask sector and the marker; it starts 24 bytes before that
// tail.
// Where each projectile's record starts, found by its end when it has no target and no path
// (a none reference, a zero count and the marker), 60 bytes on in a current save.
std::vector<size_t> ProjectileRecords(const std::vector<uint8_t>& bytes)
{
    const std::vector<uint8_t> tail = {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0x77, 0x77};
    std::vector<size_t> starts;
    for (auto at = bytes.begin();
         (at = std::search(at, bytes.end(), tail.begin(), tail.end())) != bytes.end();
         at += static_cast<std::ptrdiff_t>(tail.size())) {
        const auto start = static_cast<size_t>(at - bytes.begin());
        if (start >= 60 && std::all_of(bytes.begin() + static_cast<std::ptrdiff_t>(start - 60),
                                       bytes.begin() + static_cast<std::ptrdiff_t>(start - 54),
                                       [](uint8_t b) { return b == 0; }))
            starts.push_back(start - 60);
    }
    return starts;
}

std::vector<size_t> ElementStates(const std::vector<uint8_t>& bytes)
{
    // The record ends with its reserved flag (0), its script actor id (0xFFFF when unregistered,
    // else its small index in the level file), the empty mask sector and the marker.
    const std::vector<uint8_t> tail = {0xFF, 0xFF, 0x77, 0x77};
    std::vector<size_t> starts;
    for (auto at = bytes.begin();
         (at = std::search(at, bytes.end(), tail.begin(), tail.end())) != bytes.end();
         at += static_cast<std::ptrdiff_t>(tail.size())) {
        const auto end = static_cast<size_t>(at - bytes.begin());
        if (end < 27) continue;
        const bool unregistered = bytes[end - 2] == 0xFF && bytes[end - 1] == 0xFF;
        if (bytes[end - 3] != 0 || !(unregistered || bytes[end - 1] == 0)) continue;
        // The record opens with the element's id, which counts the records from 0.
        const size_t start = end - 3 - 24;
        uint32_t id;
        std::memcpy(&id, bytes.data() + start, 4);
        if (id == starts.size()) starts.push_back(start);
    }
    return starts;
}

class SaveGameTest : public EngineFixture {
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        MWSaveGameRows::gDateSource = FixedDate;
        m_seedClock = MWArtificialIntelligence::gSeedClock;
        MWArtificialIntelligence::gSeedClock = FixedSeedClock;
        suffix = std::to_string(::getpid());
        // Brannock, Parson, a projectile and an object that play copies.
        HunkFile level;
        EXPECT_TRUE(charactertest::WriteCharacterSprite());
        level.Hunk(
            "ELEM",
            ElementPayload(
                {{CharacterRecord::kBrannockTypeCode, charactertest::Character(100, 100).Write()},
                 {CharacterRecord::kParsonTypeCode, charactertest::Character(150, 100).Write()},
                 {0x1101, ObjectRecord(1, 2)},
                 {0x1103, ObjectRecord(1, 1)}}));
        WriteLevel(kLevel, level);
        WriteLevel(kOtherLevel, level);
    }
    void TearDown() override
    {
        for (const std::string& name : written) std::filesystem::remove_all(name);
        MWSaveGameRows::gDateSource = LocalDateTime;
        MWArtificialIntelligence::gSeedClock = m_seedClock;
        EngineFixture::TearDown();
    }

    std::string SaveName(const std::string& base)
    {
        for (const std::string& name : {base + "_" + suffix, Stored(base + "_" + suffix)}) {
            written.push_back(name);
            written.push_back(name + ".tmp");
        }
        return base + "_" + suffix;
    }

    // Where a save written by that name lies: behind the active profile's prefix, as the file
    // layer names it on disk.
    static std::string Stored(const std::string& name)
    {
        return RwNormalisePath(
            (MWPlayerProfileManager::GetActiveProfile()->GetFilePrefix() + name).c_str());
    }

    MWEngine& LoadWorld(const char* level = kLevel)
    {
        MWEngine& world = MakeEngine();
        EXPECT_TRUE(world.LoadLevel(level));
        world.levelSize = VCGeoVector2D(4000.0f, 3000.0f);
        return world;
    }

    // A mission that has run a while: every kind of state a save must bring back.
    void Play(MWEngine& world)
    {
        world.tickCounter = 1234;
        world.playSeconds = 56;
        world.ambientCounter = 7;
        world.cameraPosition = {300.0f, 200.0f};
        // The camera still coasting left and down.
        world.viewState.scrollIndex = {7, 3};
        world.viewState.scrollBackwards = {1, 0};
        world.scriptTextShown = 1;
        world.scriptText = u"Hello";
        world.scriptTextId = 0;
        world.mode5WalkStyle = 9;
        world.stashedSelection = 0x21;
        // A load sets the grid's flag (the next drawn frame looks at the obstacles again).
        world.grid.obstaclesChanged = 1;
        world.scriptGlobals = {5, -3, 9};
        world.selection.AddTail(world.parson);
        world.selection.AddTail(world.brannock);
        // Every tick recomputes the characters' noise records, as a load does again.
        world.parson->UpdateFootstepNoise();
        world.brannock->UpdateFootstepNoise();
        // Two elements made during play, copies of the level's projectile and object.
        auto* thrown = new MWElementProjectile;
        thrown->CopyAppearance(true, world.elementList[2]);
        world.elementList.push_back(thrown);
        auto* bottle = new MWElementObject;
        bottle->CopyAppearance(true, world.elementList[3]);
        world.elementList.push_back(bottle);
        // A wait step, a camera travel and a failed path request waiting for its step.
        auto* wait = new MWSequenceElement;
        wait->count = 3;
        world.sequenceManager.AddSingleStep(wait);
        world.waitList.AddTail(wait);
        auto* travel = new MWSequenceElement;
        world.sequenceManager.AddSingleStep(travel);
        world.cameraTravelStep = travel;
        auto* request = new MWPathRequest;
        request->actor = world.brannock;
        request->step = wait;
        request->failureTick = 1200;
        world.failedPathRequests.AddTail(request);
        world.SortElementsForDrawing();
    }

    std::vector<uint8_t> Save(MWEngine& world, const std::string& name, GameInput* input)
    {
        EXPECT_TRUE(world.SaveOrLoadGame(name, input, true));
        return LevelBytes::ReadFile(Stored(name));
    }

    std::string suffix;
    std::vector<std::string> written;

private:
    uint32_t (*m_seedClock)() = nullptr;
};

TEST_F(SaveGameTest, WriteLoadWriteGivesTheSameBytes)
{
    for (bool withRecord : {false, true}) {
        SCOPED_TRACE(withRecord);
        GameInput record;
        record.actionMode = 7;
        record.zoomOut = 1;
        record.watchMode = 1;
        GameInput* input = withRecord ? &record : nullptr;
        MWEngine* world = &LoadWorld();
        Play(*world);
        world->pathFinder->Start();
        const uint32_t loaded = world->loadedElementCount;
        const uint32_t copyId = world->elementList.back()->id;
        const std::vector<uint8_t> first = Save(*world, SaveName("first"), input);
        EXPECT_TRUE(world->pathFinder->running);
        const int32_t counters[] = {MWOrder::gCounter, MWSequence::gCounter,
                                    MWSequenceElement::gCounter};

        // The level loaded again, then the save read over it.
        world = &LoadWorld();
        // The order passes of the world read over: nothing of them survives the load.
        world->holdCommitted = world->swallowNextClick = world->clickPending = 1;
        world->savedActionMode = 9;
        world->stillPasses = 5;
        world->pickedSector = 3;
        world->heldTarget = world->brannock;
        GameInput readBack;
        readBack.auxiliaryFlag = 1;
        ASSERT_TRUE(
            world->SaveOrLoadGame(SaveName("first"), withRecord ? &readBack : nullptr, false));
        EXPECT_EQ(world->tickCounter, 1234u);
        ASSERT_EQ(world->selection.GetCount(), 2u);
        EXPECT_EQ(*world->selection.GetAt(0), world->parson);
        EXPECT_EQ(*world->selection.GetAt(1), world->brannock);
        EXPECT_EQ(world->cameraPosition, VCGeoPoint2D(300.0f, 200.0f));
        EXPECT_EQ(world->viewState.scrollIndex, (std::array<uint16_t, 2>{7, 3}));
        EXPECT_EQ(world->viewState.scrollBackwards, (std::array<uint8_t, 2>{1, 0}));
        ASSERT_EQ(world->elementList.size(), loaded + 2);
        EXPECT_NE(world->FindElementById(copyId), nullptr);
        ASSERT_EQ(world->waitList.GetCount(), 1u);
        EXPECT_EQ((*world->waitList.GetAt(0))->count, 3);
        ASSERT_NE(world->cameraTravelStep, nullptr);
        ASSERT_EQ(world->failedPathRequests.GetCount(), 1u);
        EXPECT_EQ((*world->failedPathRequests.GetAt(0))->step, *world->waitList.GetAt(0));
        EXPECT_EQ((*world->failedPathRequests.GetAt(0))->actor, world->brannock);
        EXPECT_EQ(world->scriptGlobals, (std::vector<int32_t>{5, -3, 9}));
        EXPECT_EQ(world->stashedSelection, 0x21);
        EXPECT_EQ(world->scriptText, u"Hello");
        EXPECT_EQ(world->restoreModePending, 1);
        EXPECT_EQ(world->holdCommitted + world->swallowNextClick + world->clickPending, 0);
        EXPECT_EQ(world->savedActionMode, 0);
        EXPECT_EQ(world->stillPasses, 0);
        EXPECT_EQ(world->pickedSector, -1);
        EXPECT_EQ(world->heldTarget, nullptr);
        if (withRecord) {
            EXPECT_EQ(readBack.actionMode, 7);
            EXPECT_EQ(readBack.zoomOut, 1);
            EXPECT_EQ(readBack.watchMode, 1);
            EXPECT_EQ(readBack.auxiliaryFlag, 0);
        }
        // Each loaded sequence and step took a serial before its saved one replaced it: two
        // of each were loaded, and no order. Back at the saved values, the save is the same.
        EXPECT_EQ(MWOrder::gCounter, counters[0]);
        EXPECT_EQ(MWSequence::gCounter, counters[1] + 2);
        EXPECT_EQ(MWSequenceElement::gCounter, counters[2] + 2);
        MWOrder::gCounter = counters[0];
        MWSequence::gCounter = counters[1];
        MWSequenceElement::gCounter = counters[2];
        GameInput again = readBack;
        const std::vector<uint8_t> second =
            Save(*world, SaveName("second"), withRecord ? &again : nullptr);
        ASSERT_EQ(second.size(), first.size());
        const auto differ = std::mismatch(first.begin(), first.end(), second.begin());
        EXPECT_EQ(differ.first, first.end())
            << "first difference at " << (differ.first - first.begin());
    }
}

// The save lists read what the engine wrote: level, date and title, without the world.
TEST_F(SaveGameTest, ASaveListEntryReadsTheWrittenHeader)
{
    MWEngine& world = LoadWorld();
    const std::string name = SaveName("listed");
    Save(world, name, nullptr);
    // The entry finds the file behind its registry's prefix, as the engine stored it.
    savetest::Registry registry(MWPlayerProfileManager::GetActiveProfile()->GetFilePrefix());
    MWCustomSaveGame entry(&registry, 0, 0);
    entry.fileName = name;
    entry.LoadHeader();
    EXPECT_EQ(entry.headerLoaded, 1);
    EXPECT_EQ(entry.levelName, kLevel);
    EXPECT_EQ(entry.title, u"Quick Save");
    EXPECT_EQ(entry.GetDateText(), u"14/12/2026 13:05:09");
}

// A save request from the save page titles the next save once; any other request leaves the
// quick-save title and stays pending.
TEST_F(SaveGameTest, TheNamedSaveRequestTitlesOneSave)
{
    MWEngine& world = LoadWorld();
    MWMenu menu;
    savetest::Registry registry(MWPlayerProfileManager::GetActiveProfile()->GetFilePrefix());
    const auto titleOf = [&](const std::string& name) {
        MWCustomSaveGame entry(&registry, 0, 0);
        entry.fileName = name;
        entry.LoadHeader();
        return entry.title;
    };
    menu.request = MenuRequestNamedSave;
    menu.pendingTitle = u"Before the raid";
    Save(world, SaveName("named"), nullptr);
    EXPECT_EQ(titleOf(SaveName("named")), u"Before the raid");
    EXPECT_EQ(menu.request, MenuRequestNone);
    Save(world, SaveName("after"), nullptr);
    EXPECT_EQ(titleOf(SaveName("after")), u"Quick Save");
    menu.request = MenuRequestLoad;
    Save(world, SaveName("loading"), nullptr);
    EXPECT_EQ(titleOf(SaveName("loading")), u"Quick Save");
    EXPECT_EQ(menu.request, MenuRequestLoad);
}

TEST_F(SaveGameTest, HeadersThatLeaveTheWorldOrRefuseIt)
{
    MWEngine& other = LoadWorld(kOtherLevel);
    const std::vector<uint8_t> otherSave = Save(other, SaveName("other"), nullptr);
    MWEngine& world = LoadWorld();
    const std::vector<uint8_t> good = Save(world, SaveName("good"), nullptr);
    std::vector<uint8_t> badMagic = good;
    badMagic[0] = 'X';

    struct Case {
        const char* what;
        std::vector<uint8_t> bytes; // empty: no file at all
        bool answer;
    };
    const Case cases[] = {
        {"another level's save", otherSave, true},
        {"bad magic", badMagic, false},
        {"no file", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = SaveName("header");
        std::filesystem::remove(name);
        if (!c.bytes.empty()) {
            ASSERT_TRUE(LevelBytes::WriteFile(name, c.bytes));
        }
        world.tickCounter = 77;
        world.scriptTextId = 5;
        EXPECT_EQ(world.SaveOrLoadGame(name, nullptr, false), c.answer);
        EXPECT_EQ(world.tickCounter, 77u);
        EXPECT_EQ(world.scriptTextId, 5u);
    }
}

// A version-280 file lacks rows 28 and 29 and the grid's obstacle part.
// A script's sequence recording left open when a game is loaded named the world that was left:
// the load drops it, so a later end of the recording hands the manager nothing.
TEST_F(SaveGameTest, ALoadDropsAnOpenScriptRecording)
{
    MWEngine& world = LoadWorld();
    const std::string name = SaveName("recording");
    ASSERT_TRUE(world.SaveOrLoadGame(name, nullptr, true));
    ASSERT_TRUE(ScriptNatives::StartSequence());
    ASSERT_NE(GetSequenceStepLevel(), 0);
    ASSERT_TRUE(world.SaveOrLoadGame(name, nullptr, false));
    EXPECT_EQ(GetSequenceStepLevel(), 0);
    const size_t sequences = world.sequenceManager.sequences.size();
    EXPECT_FALSE(ScriptNatives::EndSequence());
    EXPECT_EQ(world.sequenceManager.sequences.size(), sequences);
}

// A load shows the saved cursor at once: the special ones (147 to 153) stand still and raise the
// input's flag, any other animates.
TEST_F(SaveGameTest, ALoadSetsTheSavedCursor)
{
    const struct {
        uint16_t id;
        uint8_t animate, special;
    } cases[] = {{146, 1, 0}, {147, 0, 1}, {150, 0, 1}, {153, 0, 1}, {154, 1, 0}, {113, 1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        MWEngine& writer = LoadWorld();
        writer.cursorId = c.id;
        const std::string name = SaveName("cursor" + std::to_string(c.id));
        ASSERT_TRUE(writer.SaveOrLoadGame(name, nullptr, true));

        MWEngine& world = LoadWorld();
        VCThreadedInput input;
        input.SetCursor(110, c.animate == 0 ? 1 : 0);
        ASSERT_EQ(gSpecialCursor, 0);
        ASSERT_TRUE(world.SaveOrLoadGame(name, nullptr, false));
        EXPECT_EQ(world.cursorId, c.id);
        EXPECT_EQ(input.GetCursorId(), c.id);
        EXPECT_EQ(input.GetAnimate(), c.animate);
        EXPECT_EQ(gSpecialCursor, c.special);
    }
    // Without an input the load goes on all the same.
    MWEngine& world = LoadWorld();
    EXPECT_TRUE(world.SaveOrLoadGame(SaveName("cursor147"), nullptr, false));
    EXPECT_EQ(world.cursorId, 147);
}

// The storm's rain is saved with the engine: the flash ticks, the rain offset and the tile list,
// which every save and load empties and marks renewed, so a save writes no tile; a file that
// holds tiles gives them back.
TEST_F(SaveGameTest, TheRainOffsetAndTilesAreSavedWithTheFlashTicks)
{
    MWEngine& writer = LoadWorld();
    writer.firstFlashTick = 0x13572468;
    writer.secondFlashTick = 0x2468ACE1;
    writer.rainOffset = 13;
    writer.rainTiles = {1, 2, 3};
    writer.rainTilesRenewed = 0;
    std::vector<uint8_t> bytes = Save(writer, SaveName("rain"), nullptr);
    EXPECT_TRUE(writer.rainTiles.empty());
    EXPECT_EQ(writer.rainTilesRenewed, 1);
    // The flash ticks, the offset (u16) and the tile count (u32) side by side.
    const std::vector<uint8_t> row = {0x68, 0x24, 0x57, 0x13, 0xE1, 0xAC, 0x68,
                                      0x24, 13,   0,    0,    0,    0,    0};
    const auto found = std::search(bytes.begin(), bytes.end(), row.begin(), row.end());
    ASSERT_NE(found, bytes.end()) << "the offset follows the flash ticks, no tile written";
    const auto at = static_cast<size_t>(found - bytes.begin());

    const struct {
        const char* what;
        std::vector<uint16_t> tiles;
    } cases[] = {{"as saved", {}}, {"a file with tiles", {4, 0, 2}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> file = bytes;
        PutU32(file, at + 10, static_cast<uint32_t>(c.tiles.size()));
        const auto* tileBytes = reinterpret_cast<const uint8_t*>(c.tiles.data());
        file.insert(file.begin() + static_cast<std::ptrdiff_t>(at + 14), tileBytes,
                    tileBytes + c.tiles.size() * 2);
        const std::string name = SaveName("rainread");
        ASSERT_TRUE(LevelBytes::WriteFile(name, file));
        MWEngine& world = LoadWorld();
        world.rainTiles = {3, 3, 3, 3};
        world.rainTilesRenewed = 0;
        ASSERT_TRUE(world.SaveOrLoadGame(name, nullptr, false));
        EXPECT_EQ(world.rainOffset, 13);
        EXPECT_EQ(world.rainTiles, c.tiles);
        EXPECT_EQ(world.rainTilesRenewed, 1);
        EXPECT_EQ(world.firstFlashTick, 0x13572468u);
        EXPECT_EQ(world.secondFlashTick, 0x2468ACE1u);
    }
}

TEST_F(SaveGameTest, OlderVersionIsReadFromRow30)
{
    MWEngine& writer = LoadWorld();
    writer.travelEnd = {40.0f, 50.0f};
    writer.mode5WalkStyle = 11;
    std::vector<uint8_t> bytes = Save(writer, SaveName("old"), nullptr);
    const size_t row28 = HeaderBytes(kLevel) + kRowsTo27;
    bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(row28),
                bytes.begin() + static_cast<std::ptrdiff_t>(row28 + 8));
    const std::vector<uint8_t> gridTail = {0x77, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77,
                                           0x77, 0,    0,    0,    0x77, 0x77};
    const size_t grid = Find(bytes, std::string(gridTail.begin(), gridTail.end()));
    ASSERT_NE(grid, std::string::npos);
    bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(grid + 8),
                bytes.begin() + static_cast<std::ptrdiff_t>(grid + 11));
    // Version 280 projectile records lack the cruise height and the floor count (6 bytes): here
    // the aiming projectile's (the level's dynamite is a stock item).
    const std::vector<size_t> projectiles = ProjectileRecords(bytes);
    ASSERT_EQ(projectiles.size(), 1u);
    for (auto at = projectiles.rbegin(); at != projectiles.rend(); ++at)
        bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(*at),
                    bytes.begin() + static_cast<std::ptrdiff_t>(*at + 6));
    // Version 280 element records start at colour 3: they lack the id.
    const std::vector<size_t> states = ElementStates(bytes);
    ASSERT_EQ(states.size(), 5u);
    for (auto at = states.rbegin(); at != states.rend(); ++at)
        bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(*at),
                    bytes.begin() + static_cast<std::ptrdiff_t>(*at + 4));
    PutU32(bytes, 4, 280);
    const std::string name = SaveName("old");
    ASSERT_TRUE(LevelBytes::WriteFile(name, bytes));

    MWEngine& world = LoadWorld();
    ASSERT_TRUE(world.SaveOrLoadGame(name, nullptr, false));
    EXPECT_EQ(world.saveVersion, 280u);
    EXPECT_EQ(world.mode5WalkStyle, 3u); // row 29 is not in the file: the default stays
    EXPECT_EQ(world.travelEnd, VCGeoPoint2D(40.0f, 50.0f));
}

TEST_F(SaveGameTest, HostileSavesAnswerFalse)
{
    MWEngine& writer = LoadWorld();
    Play(writer);
    const std::vector<uint8_t> good = Save(writer, SaveName("hostile"), nullptr);
    std::vector<std::pair<std::string, std::vector<uint8_t>>> cases;
    auto patched = [&](const std::string& what, size_t at, std::vector<uint8_t> values) {
        ASSERT_LT(at + values.size(), good.size()) << what;
        std::vector<uint8_t> bytes = good;
        std::copy(values.begin(), values.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
        cases.emplace_back(what, bytes);
    };
    const std::vector<uint8_t> all = {0xFF, 0xFF, 0xFF, 0xFF};
    // Every neighbour's part, out of place (the waypoint scripts' failure is only reported).
    // The portrait panel's block has no tag: the mission object's tests patch it.
    // The overlay, trail and dialogue blocks carry no tags. Each is written alone for its
    // length; the beacon's and the ground marks' blocks name nothing through the save's
    // registries, so together they are found by their bytes, and the others follow them.
    auto blockOf = [&](const std::function<bool(VCFile&)>& write) {
        const std::string blockName = "block.bin";
        VCFile file;
        file.version = writer.saveVersion;
        EXPECT_EQ(file.Open(blockName.c_str(), VCFile::ModeWrite), 0);
        EXPECT_TRUE(write(file));
        file.Close();
        return LevelBytes::ReadFile(blockName);
    };
    std::vector<uint8_t> overlays = blockOf([&](VCFile& f) { return writer.beacon.Serialize(f); });
    const size_t beaconBytes = overlays.size();
    const std::vector<uint8_t> marks =
        blockOf([&](VCFile& f) { return writer.groundMarks.Serialize(f); });
    overlays.insert(overlays.end(), marks.begin(), marks.end());
    const size_t trailBytes =
        blockOf([&](VCFile& f) { return writer.powderMarks.Serialize(f); }).size();
    const size_t iconBytes = blockOf([&](VCFile& f) { return writer.titBits.Serialize(f); }).size();
    const auto found = std::search(good.begin(), good.end(), overlays.begin(), overlays.end());
    ASSERT_NE(found, good.end());
    const size_t beaconEnd = static_cast<size_t>(found - good.begin()) + beaconBytes;
    const size_t trailAt = beaconEnd + marks.size();
    const size_t iconsAt = trailAt + trailBytes;
    ASSERT_EQ(good[iconsAt - 2], 0x77);
    ASSERT_EQ(good[iconsAt - 1], 0x77);
    patched("beacon marker", beaconEnd - 2, {0x76});
    patched("ground marks marker", trailAt - 2, {0x76});
    patched("trail marker", iconsAt - 2, {0x76});
    // The path finder's requests close the save with their own marker.
    patched("path finder marker", good.size() - 2, {0x76});
    const size_t header = HeaderBytes(kLevel);
    patched("header marker", header - 2, {0x76});
    const std::vector<size_t> states = ElementStates(good);
    ASSERT_EQ(states.size(), 7u); // the spare, four of the level, two made during play
    const size_t spare = states[0];
    // The state of an element that is no actor (the projectile of the level): up to the next
    // element's state, less the object record that opens it (no frightened animals).
    constexpr size_t kObjectRecordBytes = 62;
    const size_t stateBytes = states[4] - states[3] - kObjectRecordBytes;
    const size_t firstState = states[1];
    // Brannock's record opens with his own part (two bytes, two element references, marker),
    // then the player character's part (no plans, no jump path), then
    // the human's own part (its fields, links, repulsive point, sector and marker), then the
    // actor's (no recorded sequence, no bond path), then the element's state.
    constexpr size_t kBrannockPart = 12;
    constexpr size_t kCharacterPart = 115;
    constexpr size_t kJumpPathCount = 75;
    constexpr size_t kHumanPart = 52;
    constexpr size_t kActorRecordBytes = 106;
    const size_t actorRecord = firstState - kActorRecordBytes;
    const size_t humanRecord = actorRecord - kHumanPart;
    const size_t characterRecord = humanRecord - kCharacterPart;
    const size_t brannockRecord = characterRecord - kBrannockPart;
    patched("element marker", brannockRecord - 2, {0x76});
    patched("Brannock's marker", characterRecord - 2, {0x76});
    patched("jump path count", characterRecord + kJumpPathCount, all);
    patched("character's marker", humanRecord - 2, {0x76});
    patched("human's marker", actorRecord - 2, {0x76});
    patched("actor's own marker", firstState - 2, {0x76});
    patched("element's own marker", firstState + 29, {0x76});
    // Rows 48 and 49: n and the two play-made elements of 10 bytes.
    const size_t row48 = brannockRecord - 2 - 20 - 4;
    patched("element count", row48, all);
    patched("type code not made again", row48 + 4, {0x02, 0x11});
    patched("debug markers", spare + stateBytes + 8, {0xFF, 0xFF});
    patched("path requests", spare + stateBytes + 8 + 2, {0xFF, 0xFF});
    patched("selection", states.back() + stateBytes, all);
    // The dialogue window's block follows the tooltip icons': playing, dialogue, line and the
    // panel's box. A playing dialogue that the level does not have fails it.
    const size_t dialogue = iconsAt + iconBytes;
    patched("dialogue not in the level", dialogue, {1, 0xFF, 0xFF});
    patched("line not in the level", dialogue, {1});
    // The menu's block follows: an empty objective list, two bytes.
    const size_t menu = dialogue + 1 + 2 + 2 + 16;
    patched("menu objectives past the end", menu, {0xFF, 0xFF});
    patched("script globals", menu + 2, all);
    patched("wait list", menu + 2 + 4 + 12, all);
    const std::vector<uint8_t> opening = CoveringNoiseOpening();
    const size_t statics =
        static_cast<size_t>(std::search(good.begin() + static_cast<std::ptrdiff_t>(menu),
                                        good.end(), opening.begin(), opening.end()) -
                            good.begin());
    patched("view list", statics - 1 - 4, all); // emptied by every save
    patched("behaviour statics' first marker", statics + 12, {0x76});
    // Truncations: every byte outside the thumbnail's pixels.
    const size_t pixels = 4 + 4 + 2 + std::strlen(kLevel) + 1 + 12;
    for (size_t cut = 0; cut < good.size(); ++cut) {
        if (cut > pixels && cut < pixels + 160 * 120 * 2 - 1 && cut % 997 != 0) continue;
        cases.emplace_back("cut at " + std::to_string(cut),
                           std::vector<uint8_t>(good.begin(), good.begin() + cut));
    }

    MWEngine& world = LoadWorld();
    world.pathFinder->Start();
    const std::string name = SaveName("bad");
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        ASSERT_TRUE(LevelBytes::WriteFile(name, bytes));
        EXPECT_FALSE(world.SaveOrLoadGame(name, nullptr, false));
        // A failed load leaves the path finder stopped.
        EXPECT_FALSE(world.pathFinder->running);
    }
    // A save made while level scripts were off, read while they are on.
    ASSERT_TRUE(LevelBytes::WriteFile(name, good));
    GameSettings::Current().scriptOptions = 1;
    EXPECT_FALSE(world.SaveOrLoadGame(name, nullptr, false));
    GameSettings::Current().scriptOptions = 0;
    // The world still takes a sound save afterwards.
    ASSERT_TRUE(LevelBytes::WriteFile(name, good));
    EXPECT_TRUE(world.SaveOrLoadGame(name, nullptr, false));
}

// An actor runs only its own steps: a save whose current or waiting step acts for another actor
// is refused; the same save as written loads.
TEST_F(SaveGameTest, AStepOfAnotherActorIsRefused)
{
    MWEngine& writer = LoadWorld();
    Play(writer);
    // Serials that no other field of the save holds (bytes below 0x80, as the search compares
    // them as characters).
    constexpr int32_t kBrannockRuns = 0x5E3C1B01, kBrannockWaits = 0x5E3C1B02;
    constexpr int32_t kParsonRuns = 0x5E3C1B03;
    auto step = [&writer](MWElementActor* actor, int32_t serial) {
        auto* made = new MWSequenceElement;
        made->actor = actor;
        writer.sequenceManager.AddSingleStep(made);
        made->serial = serial;
        return made;
    };
    writer.brannock->currentStep = step(writer.brannock, kBrannockRuns);
    writer.brannock->currentStep->waiting = step(writer.brannock, kBrannockWaits);
    writer.parson->currentStep = step(writer.parson, kParsonRuns);
    const std::vector<uint8_t> good = Save(writer, SaveName("steps"), nullptr);

    // The first mention of a step's serial: Brannock's current step in his record, the step
    // waiting behind it in his current step's links.
    auto swapped = [&good](int32_t from, int32_t to) {
        std::vector<uint8_t> bytes = good;
        const std::string tag(reinterpret_cast<const char*>(&from), 4);
        const size_t at = Find(bytes, tag);
        EXPECT_NE(at, std::string::npos);
        if (at != std::string::npos) PutU32(bytes, at, static_cast<uint32_t>(to));
        return bytes;
    };
    const std::pair<const char*, std::vector<uint8_t>> cases[] = {
        {"current step", swapped(kBrannockRuns, kParsonRuns)},
        {"waiting step", swapped(kBrannockWaits, kParsonRuns)},
    };
    MWEngine& world = LoadWorld();
    const std::string name = SaveName("foreign");
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        ASSERT_TRUE(LevelBytes::WriteFile(name, bytes));
        EXPECT_FALSE(world.SaveOrLoadGame(name, nullptr, false));
    }
    ASSERT_TRUE(LevelBytes::WriteFile(name, good));
    ASSERT_TRUE(world.SaveOrLoadGame(name, nullptr, false));
    ASSERT_NE(world.brannock->currentStep, nullptr);
    EXPECT_EQ(world.brannock->currentStep->serial, kBrannockRuns);
    ASSERT_NE(world.brannock->currentStep->waiting, nullptr);
    EXPECT_EQ(world.brannock->currentStep->waiting->actor, world.brannock);
    ASSERT_NE(world.parson->currentStep, nullptr);
    EXPECT_EQ(world.parson->currentStep->actor, world.parson);
}

// An element whose state cannot be written: the write fails part-way.
class FailingElement : public TestElement {
public:
    bool Serialize(VCFile&) override { return false; }
};

TEST_F(SaveGameTest, FailedWriteKeepsThePreviousSave)
{
    MWEngine& world = LoadWorld();
    const std::string name = SaveName("kept");
    const std::vector<uint8_t> previous = Save(world, name, nullptr);
    world.tickCounter = 999;

    // Part-way: the rows up to the elements went out.
    auto* failing = new FailingElement;
    world.elementList.push_back(failing);
    world.loadedElementCount += 1;
    EXPECT_FALSE(world.SaveOrLoadGame(name, nullptr, true));
    EXPECT_EQ(LevelBytes::ReadFile(Stored(name)), previous);
    EXPECT_FALSE(std::filesystem::exists(Stored(name) + ".tmp"));
    world.elementList.pop_back();
    world.loadedElementCount -= 1;
    delete failing;

    // At once: the temporary file cannot be made.
    std::filesystem::create_directories(Stored(name) + ".tmp/blocked");
    EXPECT_FALSE(world.SaveOrLoadGame(name, nullptr, true));
    EXPECT_EQ(LevelBytes::ReadFile(Stored(name)), previous);
}

TEST_F(SaveGameTest, RailroadRidersByIdUnknownOnesSkipped)
{
    MWEngine& world = LoadWorld();
    MWSectorRailroad railroad;
    auto* stranger = new RecordObject; // not in the world's lists
    railroad.AddElement(world.brannock);
    railroad.AddElement(stranger);
    railroad.AddElement(world.parson);
    const std::string name = SaveName("rail");
    {
        VCFile out;
        ASSERT_EQ(out.Open(name, VCFile::ModeWrite), 0);
        ASSERT_TRUE(railroad.Serialize(out));
    }
    delete stranger;
    railroad.elements.RemoveAll();
    railroad.AddElement(world.parson);
    VCFile in;
    ASSERT_EQ(in.Open(name, VCFile::ModeRead), 0);
    ASSERT_TRUE(railroad.Serialize(in));
    ASSERT_EQ(railroad.elements.GetCount(), 2u);
    EXPECT_EQ(*railroad.elements.GetAt(0), world.brannock);
    EXPECT_EQ(*railroad.elements.GetAt(1), world.parson);
}

TEST_F(SaveGameTest, OlderVersionsSkipToTheirFirstRow)
{
    const std::pair<uint32_t, int> table[] = {
        {255, 28}, {256, 40}, {257, 38}, {259, 38}, {260, 37}, {263, 37}, {264, 36},
        {267, 36}, {268, 35}, {271, 35}, {272, 32}, {276, 32}, {277, 31}, {279, 31},
        {280, 30}, {281, 29}, {293, 29}, {294, 28}, {295, 28},
    };
    for (const auto& [version, row] : table)
        EXPECT_EQ(MWSaveGameRows::FirstRowAfterScriptTextShown(version), row) << version;
}

} // namespace

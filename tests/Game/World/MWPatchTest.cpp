// Picture patches on a level built in memory: the two exchanges cancel out, locks, presence,
// door states, registration in the grid, the save record and hostile "PAT " records.
#include "Elements/MWSprite.h"
#include "LevelWriter/MaskRecord.h"
#include "LevelWriter/PatchRecord.h"
#include "support/GLTestFixture.h"
#include "support/TestElement.h"
#include "support/World/LevelBytesFile.h"

#include "Elements/MWElementFX.h"
#include "Elements/MWSpriteRow.h"
#include "Sound/MWSound.h"
#include "VCLIBNG/Draw/VCDrawManager.h"
#include "World/MWConnection.h"
#include "World/MWEngine.h"
#include "World/MWLine.h"
#include "World/MWMask.h"
#include "World/MWPatch.h"
#include "World/MWSectorPatch.h"
#include "World/MWSightObstacle.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Each test describes a patch as a PatchRecord, turns it into a payload and sends it through the
// engine's own LoadPatchHunk, then drives the loaded patch with Update, Toggle, Restore, Serialize
// or the actor calls. Results are read from the patch, from the grid, or as whole snapshots of the
// background surface compared pixel by pixel. The fixture builds the draw manager first and the
// engine on top of it, and takes them down in reverse. Geometry that a record names by index must
// be registered before the record is loaded, and effects must be in the element list by then.
constexpr uint16_t kLevelWidth = 512;
constexpr uint16_t kLevelHeight = 384;
// Layers 0 to 2 are ordinary ones. The grid also answers layer 3, the interior one, so loops over
// the layers include this value and a record's layer is first out of range at kLayers + 1.
constexpr uint16_t kLayers = 3;

// Gives neighbouring pixels different values, 131 apart across and 7919 apart down, so a copy
// shifted by one pixel shows up. The sum is cut to 16 bits: pixel (64, 64) gives 515205, stored as
// 56453.
uint16_t BackgroundPixel(int x, int y) { return static_cast<uint16_t>(x * 131 + y * 7919 + 5); }

// A reacting roof over cells (1, 1) to (3, 2), with every polygon the record can carry.
PatchRecord RoofRecord()
{
    PatchRecord r;
    // Position and size are in cells of 64 pixels: cell (1, 1) with size 2 by 1 becomes a box at
    // pixel (64, 64) that is 128 wide and 64 high. The pixel count below has to match that size.
    r.x = 1;
    r.y = 1;
    r.width = 2;
    r.height = 1;
    r.layer = 1;
    // Full red in 5-6-5 format: the top five bits set, green and blue zero.
    r.pixels.assign(128 * 64, 0xF800);
    r.pictureA = {{64, 64}, {192, 64}, {192, 128}, {64, 128}};
    r.pictureB = {{70, 70}, {180, 70}, {180, 120}};
    r.wallA = {{64, 120}, {192, 120}, {192, 128}, {64, 128}};
    r.wallB = {{64, 64}, {70, 64}, {70, 128}};
    // Reaches a little past the picture on every side, 60 to 200 across against 64 to 192, and 60
    // to 140 down against 64 to 128.
    r.presence = {{60, 60}, {200, 60}, {200, 140}, {60, 140}};
    r.second = {{64, 64}, {100, 64}, {100, 100}};
    r.referenceX = 128;
    r.referenceY = 96;
    return r;
}

// Holds a small world with a known background and the helpers that load patches into it. One test
// also calls SetUp and TearDown itself to get a fresh world per case, so the pair must work
// repeatedly.
class PatchTest : public GLTestFixture {
protected:
    void SetUp() override
    {
        manager = std::make_unique<VCDrawManager>();
        // The manager must be running before the engine is given its pointer and before the
        // background surface is created from it.
        manager->Initialize(64, 48, 0);
        engine = std::make_unique<MWEngine>(manager.get(), &sound);
        engine->backgroundSurface = manager->CreateSurface(kLevelWidth, kLevelHeight, 0);
        WriteSurface(engine->backgroundSurface, BackgroundPixel);
        engine->levelSize = VCGeoVector2D(kLevelWidth, kLevelHeight);
        // 512 / 64 by 384 / 64 gives 8 by 6 cells, so a box starting in row 1 may be at most 5
        // cells high.
        ASSERT_TRUE(engine->grid.SetSize(kLevelWidth / 64, kLevelHeight / 64));
        ASSERT_TRUE(engine->grid.SetLayerCount(kLayers));
    }
    void TearDown() override
    {
        // The engine was handed a raw pointer to the manager, so it goes first.
        engine.reset();
        manager.reset();
    }

    // Fills a surface from a function of x and y. The pitch is in bytes and a pixel takes two,
    // hence the division by 2 when stepping from row to row.
    template <typename F>
    void WriteSurface(VCSurfaceId id, F value)
    {
        VCViewport view;
        ASSERT_TRUE(manager->LockViewport(id, view, kVCLockWrite));
        for (int y = 0; y < view.height; ++y)
            for (int x = 0; x < view.width; ++x)
                view.pixels[y * (view.pitch / 2) + x] = value(x, y);
        manager->ReleaseViewport(view);
    }
    // Returns a copy, so a snapshot stays as it was when the surface changes later. Callers index
    // it as y * width + x. The lock is checked with EXPECT because ASSERT cannot be used in a
    // function that returns a value.
    std::vector<uint16_t> ReadSurface(VCSurfaceId id)
    {
        VCViewport view;
        EXPECT_TRUE(manager->LockViewport(id, view, kVCLockRead));
        std::vector<uint16_t> out(view.pixels, view.pixels + size_t(view.width) * view.height);
        manager->ReleaseViewport(view);
        return out;
    }
    std::vector<uint16_t> Background() { return ReadSurface(engine->backgroundSurface); }

    // Reads a "PAT " payload of the records through the world's reader: the bytes it answers.
    uint32_t LoadHunk(const LevelBytes& payload)
    {
        // The answer is either the number of bytes consumed or MWEngine::kHunkFailed; callers
        // compare it with one of the two.
        LevelBytesFile in(payload.Data());
        EXPECT_TRUE(in.opened);
        return engine->LoadPatchHunk(in.file);
    }
    // Loads one record and returns the newest patch in the grid's table, or null if the table is
    // empty. Earlier patches stay in the table, so a test may call this several times. Callers
    // don't delete the result.
    MWPatch* Load(const PatchRecord& record)
    {
        const LevelBytes payload = PatchRecord::Hunk({record});
        // A reader that stops early or runs on would put the next hunk out of step, so the whole
        // payload must be consumed.
        EXPECT_EQ(LoadHunk(payload), payload.Size());
        return engine->grid.GetPatchTable().empty() ? nullptr : engine->grid.GetPatchTable().back();
    }
    // An effect element whose sprite has the patch's three animations, each a row of three
    // one-tick frames.
    MWElementFX* AddEffect()
    {
        auto* effect = new MWElementFX();
        MWSprite& sprite = *effect->sprite;
        // Animations other than the patch's three have no row.
        sprite.firstRows.assign(MWSprite::kAnimationCount, MWSprite::kNoRow);
        for (uint32_t animation : {MWPatch::kAnimationReleased, MWPatch::kAnimationApplied,
                                   MWPatch::kAnimationTransition}) {
            // Taken before the row is added, so it is the index the new row is about to get.
            sprite.firstRows[animation] = static_cast<uint16_t>(sprite.rows.Size());
            auto row = std::make_unique<MWSpriteRow>();
            for (int frame = 0; frame < 3; ++frame) {
                MWSpriteFrame one;
                // With three frames of one tick each, a transition ends well within the ten
                // updates a test allows it.
                one.duration = 1;
                row->frames.PushBack(one);
            }
            // Done once all three frames are in the row.
            row->ComputeStepLength();
            sprite.rows.PushBack(std::move(row));
        }
        // The element list takes the effect over. A record refers to it by its index in this list,
        // so a test that needs the index reads the list's size before calling AddEffect.
        engine->elementList.push_back(effect);
        return effect;
    }

    // Declared before the engine, which is given its address, so it is destroyed after the engine.
    MWSound sound;
    std::unique_ptr<VCDrawManager> manager;
    std::unique_ptr<MWEngine> engine;
};

TEST_F(PatchTest, RecordLoadsAllItsPartsAndHoldsThePicture)
{
    PatchRecord record = RoofRecord();
    // The record stores the opposite of what the patch keeps: 0 here becomes locked = 1.
    record.notLocked = 0;
    record.kindVariant = 2;
    MWPatch* patch = Load(record);
    ASSERT_NE(patch, nullptr);
    EXPECT_EQ(patch->position, VCGeoPoint2D(64, 64));
    EXPECT_EQ(patch->width, 128);
    EXPECT_EQ(patch->height, 64);
    EXPECT_EQ(patch->locked, 1);
    EXPECT_EQ(patch->reacting, 1);
    EXPECT_EQ(patch->initialReacting, 1);
    EXPECT_EQ(patch->layer, 1);
    EXPECT_EQ(patch->referencePoint, VCGeoPoint2D(128, 96));
    ASSERT_NE(patch->presencePolygon, nullptr);
    // Variant 2 gives 0x104. Variant 0 would add 0x80, as the registration test shows.
    EXPECT_EQ(patch->presencePolygon->kindBits, 0x104u);
    ASSERT_NE(patch->secondPolygon, nullptr);
    EXPECT_EQ(patch->secondPolygon->kindBits, 0x04u);
    // The second polygon points back to the patch it belongs to.
    EXPECT_EQ(patch->secondPolygon->patch, patch);
    ASSERT_NE(patch->picturePolygons[0], nullptr);
    // A freshly loaded patch is released, so the first picture polygon is active and the second is
    // not.
    EXPECT_EQ(patch->picturePolygons[0]->active, 1);
    EXPECT_EQ(patch->picturePolygons[1]->active, 0);
    // The picture decodes into red within the JPEG's error.
    const std::vector<uint16_t> picture = ReadSurface(patch->picture);
    ASSERT_EQ(picture.size(), 128u * 64u);
    // Index 64 * 32 + 64 is 2112, which is row 16, column 64 of a picture 128 pixels wide. Red may
    // fall short of its maximum of 31 by 2.
    EXPECT_GE((picture[64 * 32 + 64] >> 11) & 31, 29);
    // The low 11 bits hold green and blue. 0x0C3 is green 6 with blue 3, so green can be at most 6
    // of 63.
    EXPECT_LE(picture[64 * 32 + 64] & 0x7FF, 0x0C3u);
}

// However the patch goes back to the released state, the two exchanges cancel out.
TEST_F(PatchTest, ApplyThenReleaseLeavesTheBackgroundByteIdentical)
{
    struct Case {
        const char* name;
        bool animated;
        std::function<void(MWPatch&)> release;
    };
    const Case cases[] = {
        {"update", false, [](MWPatch& p) { p.Update(); }},
        {"restore", false, [](MWPatch& p) { p.Restore(); }},
        // The release's transition has begun: the update already put the background back.
        {"restore during a release", true,
         [](MWPatch& p) {
             // With an animation, this update only starts the release: applied stays 1 until the
             // transition ends, though the pixels are already exchanged. Restore must therefore
             // clear the state without exchanging them a second time.
             p.Update();
             ASSERT_EQ(p.applied, 1);
             ASSERT_EQ(p.transitionRunning, 1);
             p.Restore();
         }},
    };
    // Taken once for all cases. Each case has to return the background to this state, as the next
    // one starts from it.
    const std::vector<uint16_t> before = Background();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PatchRecord record = RoofRecord();
        if (c.animated) {
            record.animated = 1;
            record.animateOnSwitch = 1;
            // The effect is added on the next line, so the current size is its index.
            record.element = static_cast<uint16_t>(engine->elementList.size());
            AddEffect();
        }
        MWPatch* patch = Load(record);
        ASSERT_NE(patch, nullptr);
        patch->Update();
        if (c.animated) {
            // The transition runs until the effect's animation ends and switches the patch.
            EXPECT_EQ(patch->applied, 0);
            EXPECT_EQ(patch->element->sprite->currentAnimation, MWPatch::kAnimationTransition);
            // The effect is ticked, not the patch: the end of its animation is what switches the
            // patch. The limit of ten keeps a transition that never ends from hanging the test.
            for (int tick = 0; tick < 10 && patch->applied == 0; ++tick) patch->element->Update();
            EXPECT_EQ(patch->transitionRunning, 0);
        }
        ASSERT_EQ(patch->applied, 1);
        const std::vector<uint16_t> applied = Background();
        // Without this check, a patch that never touched the background would pass the final
        // comparison too.
        EXPECT_NE(applied, before);
        // The patch now keeps the covered background, pixel for pixel.
        const std::vector<uint16_t> kept = ReadSurface(patch->picture);
        // The box starts at pixel (64, 64), so kept pixel (0, 0) must equal background pixel (64,
        // 64). ASSERT stops at the first difference instead of reporting up to 8192 of them.
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 128; ++x)
                ASSERT_EQ(kept[y * 128 + x], BackgroundPixel(64 + x, 64 + y));
        c.release(*patch);
        EXPECT_EQ(patch->applied, 0);
        EXPECT_EQ(Background(), before);
    }
}

TEST_F(PatchTest, LockedPatchStaysAppliedAndStopsReacting)
{
    PatchRecord record = RoofRecord();
    record.notLocked = 0;
    MWPatch* patch = Load(record);
    ASSERT_NE(patch, nullptr);
    // The first update still applies a locked patch, and it is this switch that clears reacting.
    patch->Update();
    ASSERT_EQ(patch->applied, 1);
    EXPECT_EQ(patch->reacting, 0);
    const std::vector<uint16_t> applied = Background();
    // Neither an update nor a direct toggle may move the patch now, so state and pixels are
    // compared after both.
    patch->Update();
    patch->Toggle();
    EXPECT_EQ(patch->applied, 1);
    EXPECT_EQ(Background(), applied);
}

// The element re-link's presence rule: the second character leaving releases the roof.
TEST_F(PatchTest, RoofIsReleasedByTheLastCharacterLeaving)
{
    MWPatch* patch = Load(RoofRecord());
    ASSERT_NE(patch, nullptr);
    TestElement first, second;
    // Update switches the patch whichever way it stands, so it is called only for a patch not yet
    // applied. Otherwise the second character entering would release the roof.
    auto enter = [&](MWElement& who) {
        patch->OnActorEnter(&who);
        if (patch->applied == 0) patch->Update();
    };
    // The actor is taken off the list first; only then does an empty list mean that nobody is left
    // inside.
    auto leave = [&](MWElement& who) {
        patch->OnActorLeave(&who);
        if (patch->applied != 0 && patch->actorsInside.IsEmpty()) patch->Update();
    };
    enter(first);
    enter(second);
    enter(second); // reported, not added twice
    EXPECT_EQ(patch->actorsInside.GetCount(), 2u);
    leave(first);
    EXPECT_EQ(patch->applied, 1);
    // The second character is still listed, so a repeated leave must not empty the list or release
    // the roof.
    leave(first); // reported, nothing changes
    EXPECT_EQ(patch->applied, 1);
    leave(second);
    EXPECT_EQ(patch->applied, 0);
}

TEST_F(PatchTest, AlternateBytesLockAndUnlockTheDoor)
{
    MWPatch* patch = Load(RoofRecord());
    ASSERT_NE(patch, nullptr);
    MWConnection door;
    patch->door = &door;
    // The first byte ends up in the door's lockedForPlayers, as the checks after the first update
    // show.
    const uint8_t alternate[4] = {1, 0, 0, 0};
    std::copy(alternate, alternate + 4, patch->alternateDoorBytes);
    patch->Update();
    EXPECT_EQ(door.lockedForPlayers, 1);
    EXPECT_EQ(door.lockPickable + door.closedToHostiles + door.closedToCivilians, 0);
    // The second switch undoes the first: the door gets its unlocked state back and the patch
    // holds the locking byte for the next time.
    patch->Update();
    EXPECT_EQ(door.lockedForPlayers, 0);
    EXPECT_EQ(patch->alternateDoorBytes[0], 1);
}

TEST_F(PatchTest, StatesSwitchTheirGeometry)
{
    // Two masks on layer 0 and one obstacle: the record names them from 0.
    for (int i = 0; i < 2; ++i) {
        // The smallest useful mask: one row of eight pixels.
        MaskRecord maskRecord;
        maskRecord.width = 8;
        maskRecord.height = 1;
        maskRecord.data = MaskRecord::EncodeRows({{0xFF}});
        LevelBytes bytes;
        maskRecord.Write(bytes);
        LevelBytesFile in(bytes.Data());
        auto* mask = new MWMask();
        ASSERT_GT(mask->LoadFromLevel(in.file, engine->grid), 0);
        // Registered before the patch is loaded, because the record finds its masks by layer and
        // index. The loop gives them indices 0 and 1 on layer 0.
        ASSERT_TRUE(engine->grid.RegisterMask(mask, 0, true));
    }
    auto* obstacle = new MWSightObstacle();
    ASSERT_TRUE(engine->grid.RegisterSightObstacle(obstacle, 0, true));
    PatchRecord record = RoofRecord();
    // Each pair is a layer and an index: mask 0 belongs to the released state, mask 1 to the
    // applied one.
    record.masksReleased = {{0, 0}};
    record.masksApplied = {{0, 1}};
    record.obstaclesApplied = {0};
    MWPatch* patch = Load(record);
    ASSERT_NE(patch, nullptr);
    MWMask* released = engine->grid.GetBuildMask(0, 0);
    MWMask* applied = engine->grid.GetBuildMask(0, 1);
    EXPECT_EQ(released->enabled, 1);
    // Loading already switches off the geometry of the applied state, before any update.
    EXPECT_EQ(applied->enabled, 0);
    EXPECT_EQ(obstacle->enabled, 0);
    patch->Update();
    EXPECT_EQ(released->enabled, 0);
    EXPECT_EQ(applied->enabled, 1);
    EXPECT_EQ(obstacle->enabled, 1);
    for (uint32_t i = 0; i < patch->sectorsReleased.GetCount(); ++i)
        EXPECT_EQ((*patch->sectorsReleased.GetAt(int32_t(i)))->active, 0);
    for (uint32_t i = 0; i < patch->sectorsApplied.GetCount(); ++i)
        EXPECT_EQ((*patch->sectorsApplied.GetAt(int32_t(i)))->active, 1);
}

TEST_F(PatchTest, RegisterPutsOneWallPerLayerAndEdgesOnlyForKindVariant0)
{
    struct Case {
        uint8_t kindVariant;
        uint32_t presenceKind;
        bool edgeLines;
    };
    for (const Case c : {Case{0, 0x184, true}, Case{3, 0x104, false}}) {
        SCOPED_TRACE(int(c.kindVariant));
        // A new world for each case, so the counts below don't include the patch of the case
        // before.
        TearDown();
        SetUp();
        PatchRecord record = RoofRecord();
        record.kindVariant = c.kindVariant;
        MWPatch* patch = Load(record);
        ASSERT_NE(patch, nullptr);
        EXPECT_EQ(patch->presencePolygon->kindBits, c.presenceKind);
        // Picture polygon, then one wall per layer.
        ASSERT_EQ(patch->sectorsReleased.GetCount(), 1u + kLayers);
        ASSERT_EQ(patch->sectorsApplied.GetCount(), 1u + kLayers);
        // The tables are compacted before the layers' lists are read.
        ASSERT_TRUE(engine->grid.CompactTables());
        // Runs up to and including kLayers to cover the interior layer, which must get no walls.
        for (uint16_t layer = 0; layer <= kLayers; ++layer) {
            const GridLayer* entry = engine->grid.GetLayer(layer);
            int walls = 0, edges = 0;
            for (MWSector* sector : entry->sectors)
                if (sector->kindBits == MWPatch::kWallKind) ++walls;
            for (MWLine* line : entry->lines)
                if ((line->kindBits & MWLine::kKindPatchEdge) != 0) ++edges;
            // Each layer below the interior one gets the released and the applied wall.
            EXPECT_EQ(walls, layer < kLayers ? 2 : 0) << layer;
            // Four lines, as many as the presence polygon has corners, and only on the patch's own
            // layer.
            EXPECT_EQ(edges, layer == record.layer && c.edgeLines ? 4 : 0) << layer;
            EXPECT_EQ(entry->patches.count, layer == record.layer ? 1 : 0);
        }
    }
}

TEST_F(PatchTest, LoadingASaveReappliesAnAppliedPatchAndLeavesItReacting)
{
    PatchRecord record = RoofRecord();
    // Starts as not reacting, so the 1 found after reading comes from the load and not from the
    // record.
    record.reacting = 0;
    MWPatch* patch = Load(record);
    ASSERT_NE(patch, nullptr);
    TestElement inside;
    // The saved list can only be resolved to elements the world holds, so this one is in the
    // element list and the one on the stack is not.
    engine->elementList.push_back(new TestElement());
    MWElement* saved = engine->elementList.back();
    patch->OnActorEnter(saved);
    patch->OnActorEnter(&inside); // not in the world: dropped on reading
    patch->Update();
    const std::vector<uint16_t> applied = Background();
    engine->saveVersion = 295;

    // The process id keeps test runs in parallel from sharing a file.
    const std::string name = "patch_save_" + std::to_string(::getpid()) + ".bin";
    VCFile out;
    ASSERT_EQ(out.Open(name, VCFile::ModeWrite), VCFileNoError);
    // One method serves both directions: here the file is open for writing, below for reading.
    ASSERT_TRUE(patch->Serialize(out));
    out.Close();
    const std::vector<uint8_t> bytes = LevelBytes::ReadFile(name);
    std::remove(name.c_str());

    patch->Restore(); // as before every load
    ASSERT_EQ(patch->applied, 0);
    LevelBytesFile in(bytes);
    ASSERT_TRUE(patch->Serialize(in.file));
    EXPECT_EQ(in.file.Tell(), bytes.size());
    // Restore had put the background back, so reading has to apply the patch again, pixels
    // included.
    EXPECT_EQ(patch->applied, 1);
    EXPECT_EQ(patch->reacting, 1);
    EXPECT_EQ(Background(), applied);
    ASSERT_EQ(patch->actorsInside.GetCount(), 1u);
    EXPECT_EQ(*patch->actorsInside.GetAt(0), saved);
}

// Every hostile record fails the load through the reader's own path, and so does every cut.
TEST_F(PatchTest, HostileRecordsFailTheHunk)
{
    struct Case {
        const char* name;
        std::function<void(PatchRecord&)> spoil;
    };
    // The effect becomes element 0 and the plain element 1, so index 2 is the first one out of
    // range and index 1 names something that is not an effect.
    AddEffect();
    engine->elementList.push_back(new TestElement());
    // The box cases go by the 8 by 6 grid: from row 1, a height of 6 would end at row 7. No masks
    // or obstacles are registered here, so even index 0 is missing.
    const Case cases[] = {
        {"element index = count",
         [&](PatchRecord& r) {
             r.animated = 1;
             r.element = static_cast<uint16_t>(engine->elementList.size());
         }},
        {"not an effect",
         [](PatchRecord& r) {
             r.animated = 1;
             r.element = 1;
         }},
        {"x = 65535", [](PatchRecord& r) { r.x = 65535; }},
        {"box past the bottom", [](PatchRecord& r) { r.height = 6; }},
        {"empty box",
         [](PatchRecord& r) {
             // The picture keeps a width of its own, so the box is empty while the JPEG is not.
             r.width = 0;
             r.pictureWidth = 64;
         }},
        {"JPEG of another size", [](PatchRecord& r) { r.pictureWidth = 64; }},
        {"missing mask",
         [](PatchRecord& r) {
             r.masksApplied = {{0, 0}};
         }},
        {"mask on a layer past the grid",
         [](PatchRecord& r) {
             r.masksReleased = {{9, 0}};
         }},
        {"missing obstacle", [](PatchRecord& r) { r.obstaclesReleased = {0}; }},
        {"layer past the grid", [](PatchRecord& r) { r.layer = kLayers + 1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts from a good record each time, so a case fails for its own change alone.
        PatchRecord record = RoofRecord();
        c.spoil(record);
        EXPECT_EQ(LoadHunk(PatchRecord::Hunk({record})), MWEngine::kHunkFailed);
    }
    // A failed record must leave no patch behind in the grid.
    EXPECT_TRUE(engine->grid.GetPatchTable().empty());

    const LevelBytes whole = PatchRecord::Hunk({RoofRecord()});
    // Tries lengths 0, 3, 6 and so on, stopping short of the whole payload, which would load.
    for (size_t cut = 0; cut < whole.Size(); cut += 3) {
        LevelBytes part;
        part.Append(whole.Prefix(cut));
        ASSERT_EQ(LoadHunk(part), MWEngine::kHunkFailed) << cut;
    }
    EXPECT_TRUE(engine->grid.GetPatchTable().empty());
}

} // namespace

// Effect elements on the shared GL window, from records of our level writer and sprite files of
// our sprite builder: the level record and the saved background, the detail option, zoom
// rectangles, the single-pixel frame that puts the background back, the tick with and without
// a patch, saves per version range, effects outside the level and a whole level load.
#include "Elements/MWElementFX.h"
#include "Common/GameSettings.h"
#include "Common/MWSaveRecord.h"
#include "LevelWriter/EffectRecord.h"
#include "LevelWriter/HunkFile.h"
#include "LevelWriter/LevelBytes.h"
#include "Profile/MWPlayerProfileManager.h"
#include "Sound/MWSound.h"
#include "SpriteBuilder/SpriteFileWriter.h"
#include "VCLIBNG/Draw/VCDrawManager.h"
#include "VCLIBNG/File/VCFile.h"
#include "VCLIBNG/File/VCSearchPath.h"
#include "VCLIBNG/Picture/VCPictureSixteen.h"
#include "View/MWShadowPolygon.h"
#include "World/MWEngine.h"
#include "World/MWPatch.h"
#include "support/Elements/EffectTestSupport.h"
#include "support/GLTestFixture.h"
#include "support/ReportCollector.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace effecttest;

TEST_F(EffectTest, LevelRecordPlacesTheEffectAndSavesTheBackgroundUnderIt)
{
    EffectRecord record = Record(100, 50);
    record.blend = 2;
    record.active = 0;
    record.alwaysDrawn = 1;
    uint32_t consumed = 0;
    MWElementFX* effect = Load(record, &consumed);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(consumed, record.Size());
    EXPECT_EQ(consumed, 2u + 2u + 2u + 2u + 6u + 3u);
    EXPECT_EQ(effect->kind, 0u);
    EXPECT_EQ(effect->drawMode, 0);
    EXPECT_EQ(effect->active, 0);
    EXPECT_EQ(effect->alwaysDrawn, 1);
    EXPECT_EQ(effect->backgroundSaved, 0);
    EXPECT_EQ(effect->sprite->topLeft, VCGeoPoint2D(100, 50));
    EXPECT_EQ(effect->sprite->previousGroundPoint, VCGeoPoint2D(100, 50));
    // The picture surface has the sprite file's frame size.
    ASSERT_NE(effect->pictureSurface, MWElement::kNoSurface);
    EXPECT_EQ(manager->GetSurfaceWidth(static_cast<VCSurfaceId>(effect->pictureSurface)), 6);
    EXPECT_EQ(manager->GetSurfaceHeight(static_cast<VCSurfaceId>(effect->pictureSurface)), 4);
    // The box covers every picture of the sprite; the saved background is what lies under it.
    EXPECT_EQ(effect->box.min, VCGeoPoint2D(0, 0));
    EXPECT_EQ(effect->box.max, VCGeoPoint2D(6, 4));
    ASSERT_NE(effect->savedBackground, MWElement::kNoSurface);
    const std::vector<uint16_t> saved = Read(static_cast<VCSurfaceId>(effect->savedBackground));
    ASSERT_EQ(saved.size(), 24u);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            ASSERT_EQ(saved[size_t(y) * 6 + size_t(x)], BackgroundPixel(100 + x, 50 + y));

    // Only blend byte 1 blends; a raised effect has no box and no saved background.
    record.blend = 1;
    EXPECT_EQ(Load(record)->drawMode, MWElementFX::kDrawBlended);
    MWElementFX* raised = Load(Record(100, 50, 5));
    ASSERT_NE(raised, nullptr);
    EXPECT_FALSE(raised->box.IsValid());
    EXPECT_EQ(raised->savedBackground, MWElement::kNoSurface);

    // A sprite file that cannot be used refuses the record.
    EffectRecord missing = Record(100, 50);
    missing.spriteFile = "ghost";
    EXPECT_EQ(Load(missing), nullptr);
    EXPECT_TRUE(BackgroundUntouched());
}

// Outside the level's bounds the box is empty or starts left of the top-left: reported, and no
// saved background (its size would wrap to a huge surface); the effect still loads and draws.
TEST_F(EffectTest, EffectOutsideTheLevelIsReportedAndSavesNoBackground)
{
    const struct {
        const char* name;
        EffectRecord record;
        bool reported;
    } cases[] = {
        {"inside", Record(100, 50), false},
        {"cut by the right edge", Record(252, 50), false},
        {"right of the level", Record(400, 50), true},
        {"below the level", Record(10, 300), true},
        {"picture left of the top-left", Record(100, 50, 0, "wide"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReportCollector reports;
        MWElementFX* effect = Load(c.record);
        ASSERT_NE(effect, nullptr);
        EXPECT_EQ(reports.Count(MWElementFX::kLeftLevel), c.reported ? 1 : 0);
        EXPECT_EQ(effect->savedBackground == MWElement::kNoSurface, c.reported);
        if (!c.reported) {
            EXPECT_LE(effect->box.max.x + c.record.x, kLevelWidth);
        }
        // Nothing of it breaks the frame: without a saved background nothing is put back.
        effect->backgroundSaved = 1;
        effect->sprite->currentFrame = 1;
        effect->RestoreBackground();
        EXPECT_EQ(effect->backgroundSaved, c.reported ? 1 : 0);
        ClearView();
        effect->Draw(static_cast<int32_t>(view), 1.0f, {96, 48, 160, 96}, 0, 0);
    }
    EXPECT_TRUE(BackgroundUntouched());
}

// A ground effect with the always-drawn byte clear is optional decoration: with the detail
// option off it is neither drawn nor painted. Always-drawn, raised and patched effects draw.
TEST_F(EffectTest, DetailOptionTable)
{
    MWPatch patch;
    const struct {
        const char* name;
        uint8_t detail;
        uint16_t height;
        uint8_t alwaysDrawn;
        bool withPatch;
        bool drawn;
        bool painted;
    } cases[] = {
        {"detail on, ground", 1, 0, 0, false, true, true},
        {"detail on, always drawn", 1, 0, 1, false, true, true},
        {"detail off, ground", 0, 0, 0, false, false, false},
        {"detail off, ground, always drawn", 0, 0, 1, false, true, false},
        {"detail off, raised", 0, 5, 0, false, true, true},
        {"detail off, with a patch", 0, 0, 0, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EffectRecord record = Record(100, 50, c.height);
        record.alwaysDrawn = c.alwaysDrawn;
        MWElementFX* effect = Load(record);
        ASSERT_NE(effect, nullptr);
        if (c.withPatch) effect->patch = &patch;
        Profile().graphicConfig.optionByte0 = c.detail;

        ClearView();
        const VCGeoBoundingBox2D visible(96, 40, 160, 88);
        // One tick starts the first frame, whose sound the draw reports.
        effect->Update();
        MWElementEvent* event = effect->Draw(static_cast<int32_t>(view), 1.0f, visible, 0, 0);
        // The red picture lands at (4, 10) of the view, whole: a raised effect's top-left is
        // its record's x and y too.
        EXPECT_EQ(DrawnPixels(), c.drawn ? 24 : 0);
        if (c.drawn) {
            EXPECT_EQ(Read(view)[size_t(10) * kViewWidth + 4], kRed);
            // The first frame carries a sound: the element's own record reports it.
            ASSERT_EQ(event, &effect->eventRecord);
            EXPECT_EQ(event->type, MWElementEvent::kSound);
        } else {
            EXPECT_EQ(event, nullptr);
        }

        effect->PaintIntoBackground(engine->backgroundSurface, 1.0f, visible);
        EXPECT_EQ(effect->backgroundSaved, c.painted ? 1 : 0);
        EXPECT_EQ(BackgroundAt(100, 50) == kRed, c.painted);
        if (c.painted) {
            EXPECT_EQ(BackgroundAt(105, 53), kRed);
            EXPECT_EQ(BackgroundAt(106, 50), BackgroundPixel(106, 50));
        }
        Write(engine->backgroundSurface, BackgroundPixel);
    }

    // An inactive effect never draws.
    MWElementFX* inactive = Load(Record(100, 50));
    inactive->active = 0;
    ClearView();
    EXPECT_EQ(inactive->Draw(static_cast<int32_t>(view), 1.0f, {96, 40, 160, 88}, 0, 0), nullptr);
    EXPECT_EQ(DrawnPixels(), 0);
}

TEST_F(EffectTest, ZoomRectanglesTable)
{
    MWElementFX effect;
    effect.box = VCGeoBoundingBox2D(0, 0, 10, 8);
    effect.sprite->topLeft = VCGeoPoint2D(100, 50);
    effect.sprite->validFlags |= MWPositionInterface::kTopLeftValid;
    // The placed box is (100, 50) - (110, 58).
    const struct {
        const char* name;
        VCGeoBoundingBox2D view;
        float zoom;
        bool visible;
        VCGeoBoundingBox2D source, destination;
    } cases[] = {
        {"1, whole", {0, 0, 640, 480}, 1.0f, true, {0, 0, 10, 8}, {100, 50, 110, 58}},
        {"1, odd cut", {103, 51, 640, 480}, 1.0f, true, {3, 1, 10, 8}, {0, 0, 7, 7}},
        {"1, cut right and below", {0, 0, 107, 55}, 1.0f, true, {0, 0, 7, 5}, {100, 50, 107, 55}},
        {"2, odd cut", {101, 47, 400, 300}, 2.0f, true, {1, 0, 10, 8}, {0, 6, 18, 22}},
        {"2, whole", {99, 49, 400, 300}, 2.0f, true, {0, 0, 10, 8}, {2, 2, 22, 18}},
        // Odd view coordinates start one source pixel later.
        {"0.5, odd offsets", {97, 45, 600, 500}, 0.5f, true, {1, 1, 9, 7}, {2, 3, 6, 6}},
        {"0.5, even offsets", {98, 46, 600, 500}, 0.5f, true, {0, 0, 8, 6}, {1, 2, 5, 5}},
        {"0.5, cut at odd", {101, 51, 600, 500}, 0.5f, true, {1, 1, 9, 7}, {0, 0, 4, 3}},
        {"outside", {200, 200, 300, 300}, 1.0f, false, {}, {}},
        {"touching only", {110, 0, 200, 100}, 2.0f, false, {}, {}},
        {"0.5, a single pixel", {109, 50, 200, 100}, 0.5f, false, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VCGeoBoundingBox2D source, destination;
        ASSERT_EQ(effect.ComputeZoomRects(c.view, c.zoom, source, destination), c.visible);
        if (!c.visible) continue;
        EXPECT_EQ(source.min, c.source.min);
        EXPECT_EQ(source.max, c.source.max);
        EXPECT_EQ(destination.min, c.destination.min);
        EXPECT_EQ(destination.max, c.destination.max);
    }
    // No box, nothing visible.
    effect.box.Clear();
    VCGeoBoundingBox2D source, destination;
    EXPECT_FALSE(effect.ComputeZoomRects({0, 0, 640, 480}, 1.0f, source, destination));
}

// The view cone paints a ground effect under it again each time it is drawn; what the effect
// covered goes back first, so nothing builds up, and a cone elsewhere paints nothing.
TEST_F(EffectTest, ViewConePaintsGroundEffectsWithoutBuildingUp)
{
    MWElementFX* effect = Load(Record(100, 50));
    ASSERT_NE(effect, nullptr);
    ASSERT_NE(effect->savedBackground, MWElement::kNoSurface);
    MWShadowPolygon cone;
    cone.viewBox = VCGeoBoundingBox2D(96, 48, 160, 96);
    cone.surfacesBox = VCGeoBoundingBox2D(300, 300, 400, 400);
    effect->DrawInShadowPolygon(engine->backgroundSurface, &cone, 1.0f);
    EXPECT_TRUE(BackgroundUntouched());
    cone.surfacesBox = VCGeoBoundingBox2D(90, 40, 200, 100);
    for (const uint8_t tint : {0, 1}) {
        effect->tintOption = tint;
        effect->DrawInShadowPolygon(engine->backgroundSurface, &cone, 1.0f);
        const uint16_t once = BackgroundAt(103, 52);
        if (tint == 0) {
            EXPECT_EQ(once, kRed);
        }
        for (int i = 0; i < 3; ++i)
            effect->DrawInShadowPolygon(engine->backgroundSurface, &cone, 1.0f);
        EXPECT_EQ(BackgroundAt(103, 52), once) << int(tint);
    }
}

// Painted into the background, the effect keeps what it covered; once its picture is a single
// pixel it puts that back, into the level's background and the view alike.
TEST_F(EffectTest, SinglePixelFrameRestoresTheBackground)
{
    MWElementFX* effect = Load(Record(100, 50));
    ASSERT_NE(effect, nullptr);
    const VCGeoBoundingBox2D visible(96, 48, 160, 96);
    for (const char* way : {"painting", "drawing", "patch switch"}) {
        SCOPED_TRACE(way);
        effect->sprite->currentFrame = 0;
        effect->PaintIntoBackground(engine->backgroundSurface, 1.0f, visible);
        ASSERT_EQ(effect->backgroundSaved, 1);
        ASSERT_EQ(BackgroundAt(103, 52), kRed);
        effect->sprite->currentFrame = 1;
        ASSERT_TRUE(effect->sprite->IsSinglePixelFrame());
        ClearView();
        if (way == std::string("painting")) {
            effect->PaintIntoBackground(engine->backgroundSurface, 1.0f, visible);
        } else if (way == std::string("drawing")) {
            effect->Draw(static_cast<int32_t>(view), 1.0f, visible, 0, 0);
            // The view shows the saved background where the effect was, and nothing else.
            const std::vector<uint16_t> shown = Read(view);
            EXPECT_EQ(DrawnPixels(), 24);
            EXPECT_EQ(shown[2 * kViewWidth + 4], BackgroundPixel(100, 50));
            EXPECT_EQ(shown[5 * kViewWidth + 9], BackgroundPixel(105, 53));
        } else {
            effect->RestoreBackground();
        }
        EXPECT_EQ(effect->backgroundSaved, 0);
        EXPECT_TRUE(BackgroundUntouched());
    }
    // At zoom 2 the saved background lands doubled.
    effect->sprite->currentFrame = 0;
    effect->PaintIntoBackground(engine->backgroundSurface, 1.0f, visible);
    effect->sprite->currentFrame = 1;
    ClearView();
    effect->Draw(static_cast<int32_t>(view), 2.0f, VCGeoBoundingBox2D(98, 49, 130, 73), 0, 0);
    EXPECT_EQ(DrawnPixels(), 96);
    EXPECT_EQ(Read(view)[2 * kViewWidth + 4], BackgroundPixel(100, 50));
    EXPECT_TRUE(BackgroundUntouched());
}

// The tick: forwards without a patch; with a patch whose transition runs while it is applied,
// backwards, and the end of that animation completes the switch.
TEST_F(EffectTest, UpdateAdvancesAndEndsAPatchTransition)
{
    MWElementFX* effect = Load(Record(100, 50));
    ASSERT_NE(effect, nullptr);
    // Frames of one tick each: 0 -> 0 (tick 0) -> 0 (tick 1) -> 1.
    const auto frameAfter = [&](int ticks) {
        for (int i = 0; i < ticks; ++i) EXPECT_TRUE(effect->Update());
        return effect->sprite->currentFrame;
    };
    EXPECT_EQ(frameAfter(3), 1);
    effect->active = 0;
    EXPECT_EQ(frameAfter(5), 1);
    effect->active = 1;

    MWPatch patch;
    effect->patch = &patch;
    patch.applied = 1;
    patch.transitionRunning = 1;
    patch.locked = 1; // the switch then leaves the patch applied and touches no geometry
    effect->sprite->currentFrame = 1;
    effect->sprite->tick = 0;
    // Backwards: 1 -> 0 after its duration; the end of the animation is frame 0 used up.
    frameAfter(2);
    EXPECT_EQ(effect->sprite->currentFrame, 0);
    EXPECT_EQ(patch.transitionRunning, 1);
    frameAfter(1);
    EXPECT_EQ(patch.transitionRunning, 0);
    EXPECT_EQ(patch.applied, 1);
    // Without the transition the patch's effect plays forwards again.
    EXPECT_EQ(frameAfter(1), 1);
}

class EffectSaveTest : public EffectTest {
protected:
    std::vector<uint8_t> Save(MWElementFX& effect, uint32_t version)
    {
        VCFile file;
        EXPECT_EQ(file.Open("save.bin", VCFile::ModeWrite), VCFileNoError);
        file.version = version;
        EXPECT_TRUE(effect.Serialize(file));
        file.Close();
        return LevelBytes::ReadFile("save.bin");
    }
    bool Restore(MWElementFX& effect, const std::vector<uint8_t>& bytes, uint32_t version)
    {
        EXPECT_TRUE(LevelBytes::WriteFile("restore.bin", bytes));
        VCFile file;
        EXPECT_EQ(file.Open("restore.bin", VCFile::ModeRead), VCFileNoError);
        file.version = version;
        return effect.Serialize(file);
    }
};

TEST_F(EffectSaveTest, FlagsPerVersionRangeAndCutsFailCleanly)
{
    const struct {
        uint32_t version;
        // Bytes between the patch reference and the marker: always drawn, background saved.
        std::vector<uint8_t> flags;
    } cases[] = {
        {0x0FF, {1, 1}}, {0x100, {}},  {0x105, {}},     {0x10A, {}},     {0x10B, {1}},
        {0x110, {1}},    {0x11B, {1}}, {0x11C, {1, 1}}, {0x127, {1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        MWElementFX* saved = Load(Record(100, 50));
        ASSERT_NE(saved, nullptr);
        saved->alwaysDrawn = 1;
        saved->backgroundSaved = 1;
        const std::vector<uint8_t> bytes = Save(*saved, c.version);
        std::vector<uint8_t> head = {0xFF, 0xFF};
        head.insert(head.end(), c.flags.begin(), c.flags.end());
        head.push_back(0x77);
        head.push_back(0x77);
        ASSERT_GT(bytes.size(), head.size());
        EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + head.size()), head);

        // Read back into the same element: the flags the version carries come back.
        saved->alwaysDrawn = 0;
        saved->backgroundSaved = 0;
        ASSERT_TRUE(Restore(*saved, bytes, c.version));
        EXPECT_EQ(saved->alwaysDrawn, c.flags.size() == 2 ? 1 : 0);
        EXPECT_EQ(saved->backgroundSaved, c.flags.empty() ? 0 : 1);

        // Every cut fails through the record's own path (once per layout of the record).
        if (c.version != 0x0FF && c.version != 0x105 && c.version != 0x110) continue;
        for (size_t cut = 0; cut < bytes.size(); ++cut) {
            ReportCollector reports;
            ASSERT_FALSE(Restore(*saved, {bytes.begin(), bytes.begin() + cut}, c.version))
                << "cut at " << cut;
        }
    }
}

TEST_F(EffectSaveTest, ShiftedMarkerOrUnknownPatchAnswersFalse)
{
    MWElementFX* effect = Load(Record(100, 50));
    ASSERT_NE(effect, nullptr);
    std::vector<uint8_t> bytes = Save(*effect, 0x127);
    {
        std::vector<uint8_t> shifted = bytes;
        shifted[4] = 0x76;
        ReportCollector reports;
        EXPECT_FALSE(Restore(*effect, shifted, 0x127));
        EXPECT_EQ(reports.Count(MWSaveRecord::kShifted), 1);
    }
    // A patch index that names no patch of the level.
    bytes[0] = 3;
    bytes[1] = 0;
    EXPECT_FALSE(Restore(*effect, bytes, 0x127));
}

// A level's view cone paints into the background only the ground effects drawn plain (blend
// byte 0); one drawn blended stays out of it.
TEST_F(EffectTest, TheViewConePaintsOnlyTheLevelsPlainEffects)
{
    EffectRecord plain = Record(100, 50);
    plain.blend = 0;
    EffectRecord blended = Record(30, 120);
    blended.blend = 1;
    ReportCollector reports;
    ASSERT_TRUE(LoadTwoEffectLevel("fxcone", plain, blended, reports));
    ASSERT_EQ(engine->elementList.size(), 2u);
    MWShadowPolygon cone;
    cone.viewBox = VCGeoBoundingBox2D(0, 0, kLevelWidth, kLevelHeight);
    cone.surfacesBox = VCGeoBoundingBox2D(0, 0, kLevelWidth, kLevelHeight);
    engine->DrawEffectsInViewCone(&cone);
    EXPECT_EQ(BackgroundAt(103, 52), kRed);
    EXPECT_EQ(BackgroundAt(33, 122), BackgroundPixel(33, 122));
}

// A whole level: background, then an element hunk whose effect record our level writer made;
// the default element table makes it an effect and the hunk's length matches exactly.
TEST_F(EffectTest, LevelLoadCreatesEffectsFromTheirTypeCode)
{
    EffectRecord ground = Record(100, 50);
    EffectRecord raised = Record(30, 20, 12);
    raised.alwaysDrawn = 1;
    ReportCollector reports;
    ASSERT_TRUE(LoadTwoEffectLevel("fxlevel", ground, raised, reports));
    ASSERT_EQ(engine->elementList.size(), 2u);
    auto* first = dynamic_cast<MWElementFX*>(engine->elementList[0]);
    auto* second = dynamic_cast<MWElementFX*>(engine->elementList[1]);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->typeCode, EffectRecord::kTypeCode);
    EXPECT_EQ(second->alwaysDrawn, 1);
    EXPECT_EQ(second->sprite->worldPoint.z, 12.0f);
    // The ground effect kept the level's background under its box.
    ASSERT_NE(first->savedBackground, MWElement::kNoSurface);
    EXPECT_EQ(Read(static_cast<VCSurfaceId>(first->savedBackground))[0], BackgroundPixel(100, 50));
    EXPECT_EQ(second->savedBackground, MWElement::kNoSurface);
    EXPECT_EQ(reports.Count(MWElementFX::kLeftLevel), 0);
}

} // namespace

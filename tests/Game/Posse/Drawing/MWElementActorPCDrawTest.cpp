// A posse member drawn on the shared GL window: its picture, half seen while invisible, cross-
// faded with its move ghost, the ghost of its planned aim, its silhouette inside a building, its
// fade; and the outline of what the inspected NPC sees of it, in bands standing and round the
// seen points lying.
#include "AI/MWSequenceElement.h"
#include "AI/MWStepCommands.h"
#include "Elements/MWElementActorNPC.h"
#include "Elements/MWSprite.h"
#include "Posse/MWBrannock.h"
#include "Posse/MWCheatConsole.h"
#include "Sound/MWSound.h"
#include "World/MWEngine.h"
#include "World/MWSectorMotionArea.h"
#include "support/DrawTestSupport.h"
#include "support/Elements/MemoryViewportSupport.h"
#include "support/Elements/RecordingNPC.h"
#include "support/Elements/SpriteDrawSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using frametest::kKey;
// RGB 565 values far enough apart to tell figure, ground and outline by an exact compare: the
// ground is pure green and the outline pure red. Count and RowsWith match whole pixels, so a
// blended pixel counts as none of them.
constexpr uint16_t kFigure = 0x3333, kGround = 0x07E0, kOutline = 0xF800;
constexpr int kWidth = 64, kHeight = 48;
constexpr int kFigureHeight = 36, kFigureTop = 6;

// An NPC whose view cone has a plain colour.
class Inspected : public RecordingNPC<> {
public:
    Inspected() { vision.lookState = 1; }
};

// Each test sets fields of the character by hand, calls Draw or Highlight, and reads the screen
// surface back. What it draws stays on the screen until the next Fill, so a test that looks at a
// second draw alone has to fill with the ground first.
class PCDrawTest : public DrawManagerTest {
protected:
    void SetUp() override
    {
        // The base comes first because its manager is handed to the engine, the character and the
        // sprite, and makes the two work surfaces below.
        DrawManagerTest::SetUp();
        engine = std::make_unique<MWEngine>(manager.get(), &sound);
        pc = std::make_unique<MWBrannock>();
        pc->drawManager = manager.get();
        pc->grid = nullptr;
        // All three colours are the same, so counting kOutline finds the outline whichever of them
        // the draw picks.
        pc->colour1 = pc->colour2 = pc->colour3 = kOutline;
        const uint16_t X = kFigure;
        // A figure 8 wide and 36 high, at (20, 6): every line has both edges.
        std::vector<uint16_t> pixels;
        // Columns 2 to 5 hold the figure and the two on either side the transparent key. With the
        // corner at x = 20 the figure fills screen columns 22 to 25, and column 21 still shows the
        // ground.
        for (int y = 0; y < kFigureHeight; ++y)
            for (int x = 0; x < 8; ++x) pixels.push_back(x >= 2 && x <= 5 ? X : kKey);
        const uint32_t figure = frametest::AddPicture(holder, 8, kFigureHeight, pixels);
        frametest::ShowPictures(*pc->sprite, holder, {figure}, {0, 0}, {20, kFigureTop});
        // The aiming animations are the one row.
        pc->sprite->firstRows.assign(MWSprite::kAnimationCount, MWSprite::kNoRow);
        // Animations 143 and 144 lead to row 0 and the others to no row. The planned aim needs one
        // of these to have a picture to show.
        pc->sprite->firstRows[143] = 0;
        pc->sprite->firstRows[144] = 0;
        pc->sprite->drawManager = manager.get();
        pc->pictureSurface = static_cast<int32_t>(manager->CreateSurface(8, kFigureHeight, 0));
        pc->outlineSurface = static_cast<int32_t>(manager->CreateSurface(12, kFigureHeight, 0));
        // Untouched and the blend checks both take this plain ground as the starting state of the
        // screen.
        manager->Fill(kVCScreenSurfaceId, nullptr, kGround, 0);
        // The switch is global and outlives the fixture, so it is cleared here and again in
        // TearDown. Otherwise the test that sets it to 1 would leave later characters half seen.
        PosseInvisibilitySwitch() = 0;
    }
    void TearDown() override
    {
        PosseInvisibilitySwitch() = 0;
        // The reverse of SetUp: the character goes while the engine and the draw manager it points
        // to still exist, then the engine, then what the base made.
        pc.reset();
        engine.reset();
        DrawManagerTest::TearDown();
    }
    // Callers pass flag 0x80000000 to draw him as selected, which is what starts a fade; the
    // default 0 draws him unselected.
    MWElementEvent* Draw(uint32_t flags = 0)
    {
        return pc->Draw(kVCScreenSurfaceId, 1.0f, Box(), 0, flags);
    }
    void Highlight() { pc->DrawVisibilityHighlight(Box(), 1.0f); }
    static VCGeoBoundingBox2D Box() { return VCGeoBoundingBox2D(0, 0, kWidth, kHeight); }
    // Screen pixel at (x, y).
    uint16_t At(const std::vector<uint16_t>& screen, int x, int y)
    {
        // The pixels lie row after row without padding: (22, 20) is entry 20 * 64 + 22 = 1302.
        return screen[y * kWidth + x];
    }
    size_t Count(uint16_t colour)
    {
        const std::vector<uint16_t> screen = Read(kVCScreenSurfaceId);
        return static_cast<size_t>(std::count(screen.begin(), screen.end(), colour));
    }
    // The rows of the screen holding the colour.
    std::vector<int> RowsWith(uint16_t colour)
    {
        // Rows come out in rising order, each once because the inner loop stops at its first hit.
        // So front() is the top row of a colour, back() the bottom one, and size() the number of
        // rows it touches.
        const std::vector<uint16_t> screen = Read(kVCScreenSurfaceId);
        std::vector<int> rows;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (At(screen, x, y) == colour) {
                    rows.push_back(y);
                    break;
                }
        return rows;
    }
    bool Untouched() { return Count(kGround) == size_t(kWidth * kHeight); }

    // The engine is given the address of this object, so it is declared ahead of the engine and
    // destroyed after it.
    MWSound sound;
    std::unique_ptr<MWEngine> engine;
    MWFrameHolder holder;
    std::unique_ptr<MWBrannock> pc;
};

// ---------------------------------------------------------------------------------------------
// The picture.

TEST_F(PCDrawTest, ThePictureIsDrawnWhereTheCharacterStands)
{
    EXPECT_EQ(Draw(), nullptr);
    const std::vector<uint16_t> screen = Read(kVCScreenSurfaceId);
    EXPECT_EQ(At(screen, 22, 20), kFigure);
    EXPECT_EQ(At(screen, 21, 20), kGround);
    // Four columns by 36 rows, 144 pixels: the figure ends at row 41 of 48, so nothing of it is
    // cut off.
    EXPECT_EQ(Count(kFigure), 4u * kFigureHeight);
}

TEST_F(PCDrawTest, InvisibleItIsHalfSeen)
{
    PosseInvisibilitySwitch() = 1;
    Draw();
    EXPECT_EQ(Count(kFigure), 0u);
    const std::vector<uint16_t> screen = Read(kVCScreenSurfaceId);
    EXPECT_TRUE(Near565(At(screen, 22, 20), Mix565(kFigure, kGround, 0.5f), 2));
}

TEST_F(PCDrawTest, TheMoveGhostCrossFadesWithTheCharacter)
{
    // Placed elsewhere from (40, 20), the character leaves its ghost there for the full length.
    // Off any level it is not moved: its picture is shown at (20, 6) as the fixture puts it.
    pc->sprite->SetPosition(VCGeoPoint2D(40, 20));
    MWSequenceElement place;
    place.command = MWStepCommand::kPlaceAtPoint;
    place.point = VCGeoPoint2D(300, 20);
    // Handling the placement is what starts the ghost. It keeps the old place, so the ghost is
    // looked for at x = 42, two columns into the picture at 40.
    pc->HandleSequenceCommand(&place);
    pc->sprite->topLeft = VCGeoPoint2D(20, kFigureTop);
    pc->sprite->validFlags |= MWPositionInterface::kTopLeftValid;
    ASSERT_EQ(pc->previewTicks, MWElementActorPC::kPreviewLength);
    // 15 draws on, a quarter of the ghost is left.
    for (int i = 0; i < 15; ++i) Draw();
    ASSERT_EQ(pc->previewTicks, 5);
    // The 15 draws have piled up on the screen. Without a fresh ground the next blend would mix
    // with their pixels and not with plain green.
    manager->Fill(kVCScreenSurfaceId, nullptr, kGround, 0);
    Draw();
    // The draw uses the count before lowering it: 5 of 20 ticks gives the ghost 0.25 and the
    // character the remaining 0.75, and then 4 are left.
    EXPECT_EQ(pc->previewTicks, 4);
    const std::vector<uint16_t> screen = Read(kVCScreenSurfaceId);
    EXPECT_TRUE(Near565(At(screen, 42, 20), Mix565(kFigure, kGround, 0.25f), 2)) << "ghost";
    EXPECT_TRUE(Near565(At(screen, 22, 20), Mix565(kFigure, kGround, 0.75f), 2)) << "itself";
    EXPECT_FLOAT_EQ(pc->sprite->topLeft.x, 20.0f) << "back in its place";

    // Restored from a save without its length, the ghost still fades out.
    pc->previewTotal = 0;
    manager->Fill(kVCScreenSurfaceId, nullptr, kGround, 0);
    Draw();
    // The ghost's share is its ticks divided by the total, so a total of 0 needs its own handling.
    // The count must still go from 4 to 3, or the ghost would stay for good.
    EXPECT_EQ(pc->previewTicks, 3);
}

TEST_F(PCDrawTest, ThePlannedAimShowsOnceAtHalfOpacity)
{
    // The pending mark asks for one showing and the draw clears it. The aim is drawn with its
    // corner at the planned point (40, 30), clear of the figure's own columns 22 to 25.
    pc->plannedTargetPending = 1;
    pc->plannedTargetPoint = VCGeoPoint2D(40, 30);
    pc->plannedTargetFlag = 1;
    Draw();
    EXPECT_EQ(pc->plannedTargetPending, 0);
    std::vector<uint16_t> screen = Read(kVCScreenSurfaceId);
    EXPECT_TRUE(Near565(At(screen, 42, 30), Mix565(kFigure, kGround, 0.5f), 2));
    EXPECT_EQ(At(screen, 22, 20), kFigure);
    // Showing the aim must leave the sprite's row and corner as they were, since the character
    // himself is drawn from the same sprite at (20, 6).
    EXPECT_EQ(pc->sprite->currentRow, 0);
    EXPECT_FLOAT_EQ(pc->sprite->topLeft.x, 20.0f);

    manager->Fill(kVCScreenSurfaceId, nullptr, kGround, 0);
    Draw();
    screen = Read(kVCScreenSurfaceId);
    EXPECT_EQ(At(screen, 42, 30), kGround) << "shown once";
}

TEST_F(PCDrawTest, InsideABuildingOnlyTheSilhouetteUnlessCarried)
{
    MWSectorMotionArea building{MWSector::kKindWalkable | MWSector::kKindBuilding};
    pc->sprite->motionArea = &building;
    Draw();
    EXPECT_EQ(Count(kFigure), 0u);
    EXPECT_GT(Count(kOutline), 0u);
    // With one of these action codes not even the silhouette is drawn, though he is still inside
    // the building.
    for (const int32_t action : {108, 109, 110}) {
        SCOPED_TRACE(action);
        manager->Fill(kVCScreenSurfaceId, nullptr, kGround, 0);
        pc->actionCode = action;
        Draw();
        EXPECT_TRUE(Untouched());
    }
    // The area is a local of this test, while the character lives until TearDown. The pointer is
    // cleared before the area goes out of scope.
    pc->sprite->motionArea = nullptr;
}

TEST_F(PCDrawTest, AHiddenCharacterIsNotDrawn)
{
    pc->active = 0;
    pc->relocationPending = 1;
    EXPECT_EQ(Draw(), nullptr);
    EXPECT_TRUE(Untouched());
    // The pending relocation is used up even by a draw that shows nothing, so it can't linger
    // until he is active again.
    EXPECT_EQ(pc->relocationPending, 0);
}

TEST_F(PCDrawTest, WithoutWorkPicturesNothingIsDrawnInto)
{
    // Ghost, planned aim, highlight, fade and silhouette are all asked for below while both work
    // surfaces are absent. Each has to give up without writing to the screen.
    pc->pictureSurface = MWElement::kNoSurface;
    pc->outlineSurface = MWElement::kNoSurface;
    // A move ghost runs: the character was placed elsewhere from (40, 20).
    pc->sprite->SetPosition(VCGeoPoint2D(40, 20));
    MWSequenceElement place;
    place.command = MWStepCommand::kPlaceAtPoint;
    place.point = VCGeoPoint2D(300, 20);
    pc->HandleSequenceCommand(&place);
    ASSERT_GT(pc->previewTicks, 0);
    pc->plannedTargetPending = 1;
    pc->visiblePart = {1, 1, 1};
    engine->viewConeElement = nullptr;
    // Drawn as selected, so that a fade is asked for too before Highlight looks for something to
    // outline.
    Draw(0x80000000u);
    Highlight();
    EXPECT_TRUE(Untouched());
    MWSectorMotionArea building{MWSector::kKindWalkable | MWSector::kKindBuilding};
    pc->sprite->motionArea = &building;
    Draw();
    EXPECT_TRUE(Untouched());
    pc->sprite->motionArea = nullptr;
}

// ---------------------------------------------------------------------------------------------
// The fade.

TEST_F(PCDrawTest, SelectionStartsAFadeThatRunsOut)
{
    Draw(0x80000000u);
    EXPECT_EQ(pc->fading, 1);
    EXPECT_EQ(pc->fadeTicks, 20);
    EXPECT_EQ(pc->fadeTicksLeft, 20);
    // The draw that starts the fade only sets it up: 20 ticks, none used yet. Counting begins with
    // the next draw.
    EXPECT_EQ(pc->fadePercent, 100) << "falling from full";
    Draw(0x80000000u);
    EXPECT_EQ(pc->fadeTicksLeft, 19);
    // The numbers fit a range of 60 percent spread over the length: 60 / 20 = 3 a tick, so 100
    // becomes 97 with 19 ticks left.
    EXPECT_EQ(pc->fadePercent, 97);
    for (int i = 0; i < 19; ++i) Draw(0x80000000u);
    EXPECT_EQ(pc->fadeTicksLeft, 0);
    EXPECT_EQ(pc->fading, 1) << "still selected: no new fade";
    // fading stays 1 for as long as he is drawn selected, which holds off a second fade. A draw
    // without the flag clears it, and the next selection can start one.
    Draw();
    EXPECT_EQ(pc->fading, 0);

    // A rising fade of level 0.5, started by an order.
    pc->fadeSeconds = 0.5f;
    pc->fadeFalling = 0;
    pc->fadeTicksLeft = 10;
    Draw();
    EXPECT_EQ(pc->fadeTicks, 10);
    // Rising, the same range starts from 40, and ten ticks make steps of 60 / 10 = 6, hence 46 on
    // the next draw.
    EXPECT_EQ(pc->fadePercent, 40);
    Draw();
    EXPECT_EQ(pc->fadePercent, 46);
    for (int i = 0; i < 9; ++i) Draw();
    EXPECT_EQ(pc->fadeTicksLeft, 0);
    // Once run out, a rising fade puts direction and length back to falling and 1.0, so an order's
    // settings do not carry over to the next selection.
    EXPECT_EQ(pc->fadeFalling, 1);
    EXPECT_FLOAT_EQ(pc->fadeSeconds, 1.0f);

    // A restored fade whose length is below its ticks left runs on that many ticks.
    pc->fading = 1;
    pc->fadeTicks = 0;
    pc->fadeTicksLeft = 5;
    pc->fadeFalling = 1;
    Draw();
    // The tick is taken first, 5 to 4, and the length is then raised to what is left. That makes
    // the fade stand at its start, 100 percent, and avoids a length of 0.
    EXPECT_EQ(pc->fadeTicks, 4);
    EXPECT_EQ(pc->fadePercent, 100);
}

TEST_F(PCDrawTest, DrawingCountsTheVoiceCooldownsDown)
{
    // A cooldown of type 2 with two draws to go: still blocked after the first draw, free after
    // the second.
    pc->voiceCooldowns.AddTail({2, 2});
    Draw();
    EXPECT_FALSE(pc->IsVoiceTypeFree(2));
    Draw();
    EXPECT_TRUE(pc->IsVoiceTypeFree(2));
}

// ---------------------------------------------------------------------------------------------
// What the inspected NPC sees.

class PCHighlightTest : public PCDrawTest {
protected:
    void SetUp() override
    {
        PCDrawTest::SetUp();
        npc = std::make_unique<Inspected>();
        npc->coneFlash = 1; // white
        engine->viewConeElement = npc.get();
        // The outline needs the picture rendered once.
        Draw();
        // Wipes the figure that draw left on the screen. Highlight does not need it there, and
        // white rows can then come only from the outline.
        manager->Fill(kVCScreenSurfaceId, nullptr, kGround, 0);
    }
    void TearDown() override
    {
        // The engine holds a bare pointer to the NPC, so it is cleared before the NPC is destroyed
        // and the base takes the engine down.
        engine->viewConeElement = nullptr;
        npc.reset();
        PCDrawTest::TearDown();
    }
    std::unique_ptr<Inspected> npc;
    static constexpr uint16_t kWhite = 0xFFFF;
};

TEST_F(PCHighlightTest, StandingTheSeenBandsAreOutlined)
{
    pc->visiblePart = {0, 1, 0};
    Highlight();
    EXPECT_EQ(pc->visiblePart, (std::array<uint8_t, 3>{0, 0, 0})) << "drawn and cleared";
    const std::vector<int> rows = RowsWith(kWhite);
    ASSERT_FALSE(rows.empty());
    // The 36 rows split into three bands of 12. The middle one covers picture rows 12 to 23,
    // screen rows 18 to 29.
    EXPECT_EQ(rows.front(), kFigureTop + 12) << "the middle band of the three";
    EXPECT_EQ(rows.back(), kFigureTop + 23);
    EXPECT_EQ(rows.size(), 12u);

    manager->Fill(kVCScreenSurfaceId, nullptr, kGround, 0);
    Highlight();
    EXPECT_TRUE(Untouched()) << "nothing seen any more";
}

TEST_F(PCHighlightTest, LyingTheOutlineRoundTheSeenPoints)
{
    pc->sprite->posture = MWPositionInterface::kPostureLying;
    pc->sprite->worldPoint = MWVector3D(24, 14, 0);
    pc->visiblePart = {1, 1, 1};
    Highlight();
    EXPECT_EQ(RowsWith(kWhite).size(), size_t(kFigureHeight)) << "all three seen: all of it";

    // One point seen: the outline within 9 pixels of where it shows.
    MWVector3D body;
    pc->GetBodyPoint(body);
    // The screen row of a world point is its y less its height z.
    const float shown = body.y - body.z;
    manager->Fill(kVCScreenSurfaceId, nullptr, kGround, 0);
    pc->visiblePart = {1, 0, 0};
    Highlight();
    const std::vector<int> one = RowsWith(kWhite);
    ASSERT_FALSE(one.empty());
    EXPECT_GE(one.front(), static_cast<int>(shown) - 9);
    EXPECT_LE(one.back(), static_cast<int>(shown) + 9);
    // Nine rows either way of the point make 19 at most, well short of the full 36.
    EXPECT_LT(one.size(), size_t(kFigureHeight));

    // Two points: the rectangle holding both squares.
    MWVector3D foot;
    pc->GetFootPoint(foot);
    manager->Fill(kVCScreenSurfaceId, nullptr, kGround, 0);
    pc->visiblePart = {1, 0, 1};
    Highlight();
    const std::vector<int> two = RowsWith(kWhite);
    ASSERT_FALSE(two.empty());
    const float top = std::min(shown, foot.y - foot.z) - 9.0f;
    const float bottom = std::max(shown, foot.y - foot.z) + 9.0f;
    // The square may reach above the picture, but the outline has no rows there, so the bound is
    // never higher than the figure's top row, 6.
    EXPECT_GE(two.front(), std::max(static_cast<int>(top), kFigureTop));
    EXPECT_LE(two.back(), static_cast<int>(bottom));
    EXPECT_GE(two.size(), one.size());
}

TEST_F(PCHighlightTest, NothingWithoutAnInspectedNPC)
{
    engine->viewConeElement = nullptr;
    pc->visiblePart = {1, 1, 1};
    Highlight();
    EXPECT_TRUE(Untouched());
    EXPECT_EQ(pc->visiblePart[0], 1) << "kept for the NPC that inspects next";
}

TEST_F(PCHighlightTest, AFadeShowsTheOutlineAtItsOpacity)
{
    engine->viewConeElement = nullptr;
    // Set by hand with no Draw between: Highlight reads the ticks and the percentage itself, and
    // with no NPC to colour it the outline has the character's own colour.
    pc->fadeTicksLeft = 10;
    pc->fadePercent = 100;
    Highlight();
    EXPECT_GT(Count(kOutline), 0u);
}

} // namespace

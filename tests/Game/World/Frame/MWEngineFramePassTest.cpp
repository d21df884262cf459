// The frame pass carries out the camera's view request: a still camera costs one blit of the
// cached background, a scroll redraws it, a zoom plays its eight transition frames from the two
// pictures; marks, shot dashes, timed texts and the whole-level picture.
#include "AI/MWHorseParking.h"
#include "AI/MWParkingAttendant.h"
#include "Elements/MWElementActorNPC.h"
#include "Elements/MWElementEvent.h"
#include "Elements/MWElementMobile.h"
#include "Posse/MWElementActorPC.h"
#include "VCLIBNG/Picture/VCPictureSixteen.h"
#include "View/MWDrawManager.h"
#include "View/MWShadowPolygon.h"
#include "World/MWConnection.h"
#include "World/MWPatch.h"
#include "World/MWSectorBuilding.h"
#include "World/MWSectorDoor.h"
#include "support/Elements/RecordingNPC.h"
#include "support/TestElement.h"
#include "support/World/FramePassSupport.h"

#include <cmath>
#include <set>
#include <string>
#include <tuple>

namespace {

// A player character of the bare kind, without a character's own answers.
class BareCharacter : public MWElementActorPC {
public:
    BareCharacter() : MWElementActorPC(0xF) {}
    int GetCharacterIndex() override { return 0; }
    // The argument is ignored, so each voice line asked about gets the same cooldown.
    uint16_t GetVoiceCooldown(uint16_t) override { return kOwnLineCooldown; }
};

using frametest::Bg;

// Plays the camera's part by writing the zoom state and the view request directly, so a test
// decides which frame of a transition is drawn. The fixture's blits list goes on growing over
// several DrawFrame calls; a test that counts blits has to clear it first.
class FramePassTest : public frametest::FrameFixture {
protected:
    // Starts a zoom to the next zoom index in that direction, as the camera decides it.
    void RequestZoom(bool in)
    {
        MWEngine& e = *engine;
        // The sum is made in int and cast back to 16 bits, so a zoom out from index 0 would wrap
        // to 65535. The tests here start from an index with a neighbour on both sides.
        e.viewState.zoomStep = static_cast<uint16_t>(e.viewState.zoomStep + (in ? 1 : -1));
        // Slot 0 stands for zooming in and slot 1 for zooming out; the tests check that the slot
        // is back at 0 once the transition has ended.
        e.viewState.zoomPending[in ? 0 : 1] = 1;
        // Nothing is drawn yet: the next DrawFrame starts the transition, so the camera position
        // and the pointer must be set before that call.
        e.viewRequest = MWEngine::kViewZoomStart;
    }
    // One frame of a running transition, as the camera renews it.
    void ZoomStepFrame()
    {
        // The request is written again before each frame. The starting frame and seven calls of
        // this helper make up the eight frames of a transition.
        engine->viewRequest = MWEngine::kViewZoomStep;
        engine->DrawFrame(input);
    }
    // What the overlay draw manager fills in that colour and alpha over a pixel of the given
    // colour: a small square of the screen's top right corner is painted with it and filled.
    // Read after the frame's own pixels, since it paints over them.
    uint16_t FillOver(MWDrawManager& shapes, uint16_t under, uint32_t colour, uint32_t alpha)
    {
        // With a view 320 wide x0 is 300: the patch covers x 300 to 316, the polygon 302 to 314,
        // and the pixel read at (308, 8) lies well inside both, away from their edges. Blending
        // with the draw manager itself keeps the blend formula out of the tests.
        const float x0 = engine->viewSize.x - 20.0f;
        const VCGeoBoundingBox2D patch(x0, 0.0f, x0 + 16.0f, 16.0f);
        manager->Fill(kVCScreenSurfaceId, &patch, under, 0);
        VCGeoPolygon2DList square;
        // Polygons are given in level coordinates, so each screen corner is converted back through
        // the clip origin and the zoom. With the clip origin at (100, 60) and zoom 1, screen (302,
        // 2) becomes level (402, 62). A frame must have been drawn before, because that is what
        // sets up clip and zoom.
        const VCGeoPoint2D at = shapes.clip.min;
        for (const VCGeoPoint2D corner : {VCGeoPoint2D(x0 + 2, 2), VCGeoPoint2D(x0 + 14, 2),
                                          VCGeoPoint2D(x0 + 14, 14), VCGeoPoint2D(x0 + 2, 14)})
            square.AddPoint(
                VCGeoPoint2D(at.x + corner.x / shapes.zoom, at.y + corner.y / shapes.zoom));
        shapes.FillPolygon(square, colour, alpha, 0);
        return ScreenPixel(Read(kVCScreenSurfaceId), static_cast<int>(x0) + 8, 8);
    }
    // The scaled blit of each transition frame: its source box.
    std::vector<VCGeoBoundingBox2D> StepBoxes(VCSurfaceId a) const
    {
        std::vector<VCGeoBoundingBox2D> out;
        // A blit without a valid source box copies a whole surface and is no scaled step, so it is
        // left out. The result covers all frames since blits was last cleared.
        for (const MWEngine::FrameBlit& blit : BlitsFrom(a, kVCScreenSurfaceId))
            if (blit.sourceBox.IsValid()) out.push_back(blit.sourceBox);
        return out;
    }
};

// The four sides are separate non-fatal checks, so one run shows each side that is off, and the
// text in what tells which box it was. The float comparison allows a few units in the last place,
// which the boxes computed from t need.
void ExpectBox(const VCGeoBoundingBox2D& box, float x0, float y0, float x1, float y1,
               const std::string& what)
{
    EXPECT_FLOAT_EQ(box.min.x, x0) << what;
    EXPECT_FLOAT_EQ(box.min.y, y0) << what;
    EXPECT_FLOAT_EQ(box.max.x, x1) << what;
    EXPECT_FLOAT_EQ(box.max.y, y1) << what;
}

TEST_F(FramePassTest, StillCameraBlitsTheCachedBackgroundOnceAScrollRedrawsIt)
{
    MakeBackground(1000, 800);
    engine->cameraPosition = VCGeoPoint2D(100.0f, 100.0f);
    // The view surface holds no background yet, so the first frame needs two blits: background to
    // view surface, then view surface to screen.
    engine->DrawFrame(input);
    ASSERT_EQ(blits.size(), 2u);
    EXPECT_EQ(blits[0].source, engine->backgroundSurface);
    EXPECT_EQ(blits[0].destination, engine->viewSurface);
    // At zoom 1 the map area of 320 by 200 shows as many level pixels: 100 + 320 = 420 and 100 +
    // 200 = 300.
    ExpectBox(blits[0].sourceBox, 100, 100, 420, 300, "background");
    ExpectBox(blits[0].destinationBox, 0, 0, 320, 200, "map area");
    EXPECT_EQ(engine->viewRequest, MWEngine::kViewUnchanged);

    for (int frame = 0; frame < 3; ++frame) {
        // Cleared in each round, so the size checked below counts the blits of this one frame.
        blits.clear();
        engine->DrawFrame(input);
        ASSERT_EQ(blits.size(), 1u) << frame;
        EXPECT_EQ(blits[0].source, engine->viewSurface);
        EXPECT_EQ(blits[0].destination, kVCScreenSurfaceId);
        EXPECT_FALSE(blits[0].sourceBox.IsValid()) << "the whole view surface";
        EXPECT_TRUE(blits[0].done);
        EXPECT_EQ(engine->backgroundValid, 1);
    }
    const std::vector<uint16_t> screen = ReadMapArea();
    // Bg gives the background's colour at a level point. The last pixel of the map area, (319,
    // 199), therefore shows level point (100 + 319, 100 + 199).
    EXPECT_EQ(ScreenPixel(screen, 0, 0), Bg(100, 100));
    EXPECT_EQ(ScreenPixel(screen, 319, 199), Bg(419, 299));

    // A scroll floors the move and redraws the cache at the new origin.
    blits.clear();
    // Flooring takes 6.7 to 6 and -3.2 to -4, so the camera goes from (100, 100) to (106, 96).
    // Cutting off the fraction instead would give 97 for y, which is why one part of the move is
    // negative.
    engine->cameraMove = VCGeoPoint2D(6.7f, -3.2f);
    engine->viewRequest = MWEngine::kViewScroll;
    engine->DrawFrame(input);
    EXPECT_EQ(engine->cameraPosition, VCGeoPoint2D(106.0f, 96.0f));
    EXPECT_EQ(engine->previousCamera, engine->cameraPosition);
    ASSERT_EQ(blits.size(), 2u);
    ExpectBox(blits[0].sourceBox, 106, 96, 426, 296, "scrolled background");
    EXPECT_EQ(blits[1].source, engine->viewSurface);
    EXPECT_EQ(ScreenPixel(ReadMapArea(), 0, 0), Bg(106, 96));
}

TEST_F(FramePassTest, ZoomInShowsSevenScaledFramesThenTheFinishedView)
{
    MakeBackground(2000, 1500);
    engine->cameraPosition = VCGeoPoint2D(400.0f, 300.0f);
    input.mousePoint = VCGeoPoint2D(160.0f, 100.0f); // the map area's centre
    engine->DrawFrame(input);
    RequestZoom(true);
    // Drops the blits of the normal frame, so that StepBoxes later finds just those of the
    // transition.
    blits.clear();
    engine->DrawFrame(input);
    // The id is copied now because the engine sets its slot back to 0 at the end, and the test
    // must still ask the manager whether that surface is gone.
    const VCSurfaceId a = engine->viewState.fadeSurfaces[0];
    ASSERT_NE(a, 0u);
    ASSERT_NE(manager->FindSurface(a), nullptr);
    // The second picture is the view surface itself, so a zoom in needs one extra surface, not
    // two.
    EXPECT_EQ(engine->viewState.fadeSurfaces[1], engine->viewSurface);
    // The zoom takes its final value with the first transition frame; what changes over the eight
    // frames is the box taken from the old picture.
    EXPECT_EQ(engine->zoom, 2.0f);
    EXPECT_EQ(engine->transitionRunning, 1);
    for (int frame = 1; frame < 8; ++frame) ZoomStepFrame();

    // t = 1 - k/16: the source box shrinks about the centre.
    const std::vector<VCGeoBoundingBox2D> boxes = StepBoxes(a);
    ASSERT_EQ(boxes.size(), 8u);
    for (int k = 0; k < 8; ++k) {
        const float t = 1.0f - k / 16.0f;
        // For k = 0 the box is the whole picture. For k = 7, t is 0.5625: the box starts at (70,
        // 43.75) and is 180 by 112.5 large, close to the 160 by 100 that the finished view shows
        // at zoom 2.
        ExpectBox(boxes[k], 160 * (1 - t), 100 * (1 - t), 160 * (1 - t) + 320 * t,
                  100 * (1 - t) + 200 * t, "k = " + std::to_string(k));
    }
    // The eighth frame ends on the view surface's new background, and A is gone.
    EXPECT_EQ(blits.back().source, engine->viewSurface);
    EXPECT_EQ(manager->FindSurface(a), nullptr);
    EXPECT_EQ(engine->viewState.fadeSurfaces[0], 0u);
    EXPECT_EQ(engine->viewState.fadeSurfaces[1], 0u);
    EXPECT_EQ(engine->viewState.zoomPending[0], 0);
    EXPECT_EQ(engine->transitionRunning, 0);
    EXPECT_EQ(engine->backgroundValid, 1);
    EXPECT_EQ(engine->savedZoom, 2.0f);
    // The pointer at (160, 100) lies over level point (560, 400). At zoom 2 the view spans 160 by
    // 100 level pixels, so keeping that point in the centre puts the origin at (560 - 80, 400 -
    // 50).
    EXPECT_EQ(engine->cameraPosition, VCGeoPoint2D(480.0f, 350.0f));
    EXPECT_EQ(engine->previousCamera, engine->cameraPosition);
    const std::vector<uint16_t> screen = ReadMapArea();
    EXPECT_EQ(ScreenPixel(screen, 0, 0), Bg(480, 350));
    // At zoom 2 a level pixel covers two screen pixels each way, so column 319 shows level offset
    // 159 and row 199 offset 99.
    EXPECT_EQ(ScreenPixel(screen, 319, 199), Bg(480 + 159, 350 + 99));
}

TEST_F(FramePassTest, ZoomInAtTheMapAreasCornerKeepsThePointUnderThePointer)
{
    MakeBackground(2000, 1500);
    engine->cameraPosition = VCGeoPoint2D(400.0f, 300.0f);
    engine->DrawFrame(input);
    // Kept for comparison with the first transition frame, whose source box is the whole old
    // picture and which must therefore look the same.
    const std::vector<uint16_t> lastNormal = ReadMapArea();
    // The pointer lies on the strip under the head-up display: it counts as the map area's
    // bottom-right corner, level point (720, 500).
    input.mousePoint = VCGeoPoint2D(320.0f, 230.0f);
    RequestZoom(true);
    engine->DrawFrame(input);
    EXPECT_EQ(ReadMapArea(), lastNormal) << "the first picture is the last normal frame";
    for (int frame = 1; frame < 8; ++frame) ZoomStepFrame();
    // The pointer's y of 230 is held to the map area's end at 200, which gives level point (400 +
    // 320, 300 + 200). At zoom 2 the view is 160 by 100 level pixels large, so the origin that
    // keeps this point in the corner is (720 - 160, 500 - 100).
    EXPECT_EQ(engine->cameraPosition, VCGeoPoint2D(560.0f, 400.0f));
    EXPECT_EQ(engine->cameraPosition.x + 320.0f / engine->zoom, 720.0f);
    EXPECT_EQ(engine->cameraPosition.y + 200.0f / engine->zoom, 500.0f);
    EXPECT_EQ(ScreenPixel(ReadMapArea(), 319, 199), Bg(719, 499));
}

TEST_F(FramePassTest, ZoomOutAtTheRightEdgeShiftsByTheClampRemainder)
{
    // The level is just 1000 wide, so a view doubled in width runs past its right edge, while the
    // height of 1500 leaves room below.
    MakeBackground(1000, 1500);
    engine->cameraPosition = VCGeoPoint2D(600.0f, 300.0f);
    input.mousePoint = VCGeoPoint2D(160.0f, 100.0f);
    engine->DrawFrame(input);
    RequestZoom(false);
    blits.clear();
    engine->DrawFrame(input);
    // The centred origin (440, 200) would show up to x 1080: pushed back by 80.
    EXPECT_EQ(engine->zoom, 0.5f);
    // The level point under the pointer is (760, 400) and the view at zoom 0.5 spans 640 by 400,
    // so centring gives (440, 200). 440 + 640 is 1080, 80 past the level's edge, hence 360. In y,
    // 200 + 400 stays inside and nothing is left over.
    EXPECT_EQ(engine->cameraPosition, VCGeoPoint2D(360.0f, 200.0f));
    EXPECT_FLOAT_EQ(engine->clampRemainder.x, 80.0f);
    EXPECT_FLOAT_EQ(engine->clampRemainder.y, 0.0f);
    // The slots are used the other way round than for a zoom in: the view surface is in slot 0 and
    // supplies the scaled blits, and the extra surface is in slot 1.
    const VCSurfaceId b = engine->viewState.fadeSurfaces[1];
    EXPECT_EQ(engine->viewState.fadeSurfaces[0], engine->viewSurface);
    ASSERT_NE(manager->FindSurface(b), nullptr);
    for (int frame = 1; frame < 8; ++frame) ZoomStepFrame();

    // t = 1/2 + k/16; the first box is the old view inside the new picture, and the boxes run
    // towards the whole picture, the finished view.
    const std::vector<VCGeoBoundingBox2D> boxes = StepBoxes(engine->viewSurface);
    ASSERT_EQ(boxes.size(), 8u);
    for (int k = 0; k < 8; ++k) {
        const float t = 0.5f + k / 16.0f;
        // The second term carries the shift made by the clamp: 80 level pixels are 40 in the new
        // picture at zoom 0.5. At k = 0 that gives 80 + 40 = 120 for x0 and 50 for y0. The term
        // shrinks with 1 - t, so the shift fades out over the transition instead of showing as a
        // jump at its end.
        const float x0 = 160 * (1 - t) + 80 * (1 - t), y0 = 100 * (1 - t);
        ExpectBox(boxes[k], x0, y0, x0 + 320 * t, y0 + 200 * t, "k = " + std::to_string(k));
    }
    // Converts the first box back to level points, where one pixel of the new picture is two level
    // pixels: 360 + 120 * 2 = 600 and 200 + 50 * 2 = 300, the camera's origin before the zoom.
    EXPECT_FLOAT_EQ(360.0f + boxes[0].min.x * 2.0f, 600.0f);
    EXPECT_FLOAT_EQ(200.0f + boxes[0].min.y * 2.0f, 300.0f);

    EXPECT_EQ(blits.back().source, b) << "the clean copy of the new background";
    EXPECT_EQ(manager->FindSurface(b), nullptr);
    EXPECT_EQ(engine->viewState.zoomPending[1], 0);
    EXPECT_EQ(engine->backgroundValid, 0) << "the view surface holds the world";
    const std::vector<uint16_t> screen = ReadMapArea();
    // A sparse sample is enough. The steps of 29 reach column 319 exactly, so the right edge of
    // the level is tested as well.
    for (int y = 0; y < 200; y += 37)
        for (int x = 0; x < 320; x += 29) {
            const uint16_t got = ScreenPixel(screen, x, y);
            bool source = false;
            // At zoom 0.5 a screen pixel stands for a block of 2 by 2 level pixels. Which of the
            // four the scaling picks is left open, so a match with one of them will do.
            for (int j = 0; j < 2; ++j)
                for (int i = 0; i < 2; ++i) source |= got == Bg(360 + 2 * x + i, 200 + 2 * y + j);
            EXPECT_TRUE(source) << x << "," << y;
        }
    // The next frame redraws the cache and the view stays where the transition ended.
    blits.clear();
    // The cached background is not valid after a zoom out, so this still frame needs the redraw
    // that a still camera otherwise saves. The box is 640 by 400 level pixels, the whole view at
    // zoom 0.5.
    engine->DrawFrame(input);
    EXPECT_EQ(blits.front().source, engine->backgroundSurface);
    ExpectBox(blits.front().sourceBox, 360, 200, 1000, 600, "finished view");
}

TEST_F(FramePassTest, SaveOrNewScreenSizeMidTransitionLeavesNoSurface)
{
    // Both ways of breaking off a zoom must leave the same state behind, so they share one set of
    // checks.
    for (const bool save : {true, false}) {
        SCOPED_TRACE(save ? "save" : "screen size");
        // Each round builds its own world, so the second one does not start from the zoom that the
        // first one left.
        MakeWorld(320, 240);
        MakeBackground(2000, 1500);
        engine->cameraPosition = VCGeoPoint2D(400.0f, 300.0f);
        engine->DrawFrame(input);
        RequestZoom(true);
        engine->DrawFrame(input);
        // Two of the eight frames are drawn now, so the extra surface is still alive, as the
        // assertion below confirms.
        ZoomStepFrame();
        const VCSurfaceId a = engine->viewState.fadeSurfaces[0];
        ASSERT_NE(manager->FindSurface(a), nullptr);
        if (save)
            engine->SaveOrLoadGame("frame_transition.sav", &input, true);
        else
            engine->RebuildViewSurfaces();
        EXPECT_EQ(manager->FindSurface(a), nullptr);
        EXPECT_EQ(engine->viewState.fadeSurfaces[0], 0u);
        EXPECT_EQ(engine->viewState.fadeSurfaces[1], 0u);
        EXPECT_EQ(engine->transitionRunning, 0);
        EXPECT_EQ(engine->viewState.zoomPending[0], 0);
        // The next frame is a normal one at the new zoom.
        blits.clear();
        // The last request written was a zoom step; with the transition over, the camera would ask
        // for no change.
        engine->viewRequest = MWEngine::kViewUnchanged;
        engine->DrawFrame(input);
        for (const MWEngine::FrameBlit& blit : blits) EXPECT_NE(blit.source, a);
        // Breaking off keeps the zoom that was being aimed for and does not go back to the old
        // one.
        EXPECT_EQ(engine->savedZoom, 2.0f);
    }
}

TEST_F(FramePassTest, TheLastCursorRecordOfAChainWins)
{
    // The second record is made first because the first one links to it by pointer; both must live
    // until the dispatch has walked the chain.
    MWElementEvent second;
    second.SetCursor(117, nullptr, nullptr);
    MWElementEvent first;
    first.SetCursor(113, nullptr, &second);
    // The return value counts the records handled. The walk sets cursor 113 and then 117 over it,
    // so the last one stays.
    EXPECT_EQ(engine->DispatchElementEvents(&first), 2u);
    EXPECT_EQ(engine->cursorId, 117);
}

TEST_F(FramePassTest, AShotShowsAsADashOnExactlyTwoFrames)
{
    MakeBackground(640, 480);
    // With the camera at the level's origin, level and screen coordinates are the same. A point at
    // y 80 and height 10 appears at screen row 80 - 10 = 70.
    engine->cameraPosition = VCGeoPoint2D(0.0f, 0.0f);
    // The points at 30% and 70% of a shot, 10 pixels above the ground.
    engine->AddShotTrace(MWVector3D(100.0f, 80.0f, 10.0f), false);
    // The flag is what delays this point: the first trace shows on the next frame and this one on
    // the frame after it.
    engine->AddShotTrace(MWVector3D(140.0f, 80.0f, 10.0f), true);
    auto dashAt = [&](const std::vector<uint16_t>& screen, int x) {
        // Two rows and three columns are searched for the colour 0, so the dash may lie a pixel
        // off. The checks that expect no dash rely on the background not having that colour here.
        for (int y = 69; y <= 70; ++y)
            for (int dx = -1; dx <= 1; ++dx)
                if (ScreenPixel(screen, x + dx, y) == 0) return true;
        return false;
    };
    // Rows are frames and columns the two points: each point shows on a single frame, so the shot
    // as a whole shows on two.
    const bool expected[3][2] = {{true, false}, {false, true}, {false, false}};
    for (int frame = 0; frame < 3; ++frame) {
        engine->DrawFrame(input);
        const std::vector<uint16_t> screen = ReadMapArea();
        EXPECT_EQ(dashAt(screen, 100), expected[frame][0]) << "frame " << frame;
        EXPECT_EQ(dashAt(screen, 140), expected[frame][1]) << "frame " << frame;
    }
}

TEST_F(FramePassTest, SavedTextShowsFor75FramesAndALoadShowsOnlyItsOwn)
{
    MakeBackground(640, 480);
    std::vector<MWEngine::FrameText> texts;
    engine->frameTextLog = &texts;
    auto frameTexts = [&] {
        // Emptied before the frame, so the ids returned belong to this frame alone.
        texts.clear();
        engine->DrawFrame(input);
        std::vector<uint32_t> ids;
        for (const MWEngine::FrameText& text : texts) ids.push_back(text.textId);
        return ids;
    };
    // As a successful save leaves it.
    engine->savedNotice = 1;
    // The countdown is set together with the notice byte. Starting from kMessageFrames the text
    // shows on 75 frames, and the 76th shows none and leaves the byte at 0.
    engine->noticeCountdown = MWEngine::kMessageFrames;
    // A fatal check stops at the first wrong frame instead of reporting the same failure up to 75
    // times.
    for (int frame = 0; frame < 75; ++frame)
        ASSERT_EQ(frameTexts(), std::vector<uint32_t>{151}) << frame;
    EXPECT_EQ(frameTexts(), std::vector<uint32_t>{});
    EXPECT_EQ(engine->savedNotice, 0);

    // A load right after a save: the save's bytes are cleared, only the load's text shows.
    engine->savedNotice = 1;
    engine->noticeCountdown = MWEngine::kMessageFrames;
    // One frame with the save's text, so that the load cuts in while the countdown is running.
    frameTexts();
    engine->savedNotice = engine->loadedNotice = 0;
    engine->loadedNotice = 1;
    // Setting the countdown anew gives the load's text its full 75 frames, not the rest left over
    // from the save.
    engine->noticeCountdown = MWEngine::kMessageFrames;
    for (int frame = 0; frame < 75; ++frame)
        ASSERT_EQ(frameTexts(), std::vector<uint32_t>{152}) << frame;
    EXPECT_EQ(frameTexts(), std::vector<uint32_t>{});
}

TEST_F(FramePassTest, MarkedBoxShowsOnlyWhenSetAndIsClippedToTheView)
{
    MakeBackground(640, 480);
    constexpr uint16_t kColour = 1847;
    auto coloured = [&](const std::vector<uint16_t>& screen, int x, int y) {
        // Looking at the neighbouring pixels allows the line to lie one pixel off. The index
        // assumes rows of 320 pixels, so a probe must stay one pixel inside the screen; 318 is the
        // last column for which x + 1 is still in the same row.
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (screen[(y + dy) * 320 + x + dx] == kColour) return true;
        return false;
    };
    // A frame with no box set shows that the background does not have the colour by itself near
    // the first probe.
    engine->DrawFrame(input);
    EXPECT_FALSE(coloured(Read(kVCScreenSurfaceId), 150, 50));

    // Corners given in any order; the right and bottom edges lie outside the view.
    engine->SetMarkedBox(VCGeoPoint2D(400.0f, 300.0f), VCGeoPoint2D(100.0f, 50.0f), kColour);
    // The corners are sorted for each axis: (400, 300) and (100, 50) give the minimum (100, 50)
    // and the maximum (400, 300).
    ExpectBox(engine->markedBox, 100, 50, 400, 300, "marked box");
    engine->DrawFrame(input);
    std::vector<uint16_t> screen = Read(kVCScreenSurfaceId);
    EXPECT_TRUE(coloured(screen, 150, 50)) << "top edge";
    EXPECT_TRUE(coloured(screen, 318, 50)) << "top edge up to the view's side";
    EXPECT_TRUE(coloured(screen, 100, 150)) << "left edge";
    EXPECT_FALSE(coloured(screen, 150, 150)) << "inside";

    // The order code clears the byte before its drag handlers; without a new setting the box
    // is gone.
    engine->markedBoxShown = 0;
    engine->DrawFrame(input);
    screen = Read(kVCScreenSurfaceId);
    EXPECT_FALSE(coloured(screen, 150, 50));
    EXPECT_FALSE(coloured(screen, 100, 150));
}

TEST_F(FramePassTest, WholeLevelIsRenderedInViewSizedTilesAndTheCameraIsRestored)
{
    MakeWorld(800, 600);
    MakeBackground(1000, 700);
    engine->cameraPosition = VCGeoPoint2D(123.0f, 45.0f);
    // A zoom other than 1 shows two things: the level is rendered at its own size regardless of
    // it, and the value is put back afterwards.
    engine->zoom = 2.0f;
    VCPictureSixteen picture;
    ASSERT_TRUE(engine->RenderWholeLevel(picture, input));

    std::vector<VCGeoPoint2D> tiles;
    // A finished tile is copied from the screen into the level's picture, so the blits that have
    // the screen as their source mark the tiles in the order they were made.
    for (const MWEngine::FrameBlit& blit : blits)
        if (blit.source == kVCScreenSurfaceId) tiles.push_back(blit.destinationBox.min);
    // A tile covers 800 by 560 level pixels, the map area at zoom 1. The last tile of a row or
    // column is moved back to end at the level's edge, 1000 - 800 = 200 and 700 - 560 = 140, and
    // so overlaps the one before it.
    const std::vector<VCGeoPoint2D> expected = {
        {0.0f, 0.0f}, {200.0f, 0.0f}, {0.0f, 140.0f}, {200.0f, 140.0f}};
    EXPECT_EQ(tiles, expected);
    EXPECT_EQ(engine->cameraPosition, VCGeoPoint2D(123.0f, 45.0f));
    EXPECT_EQ(engine->zoom, 2.0f);
    // The view surface was used for the tiles, so the next normal frame has to redraw the
    // background for the restored camera.
    EXPECT_EQ(engine->backgroundValid, 0);
    ASSERT_EQ(picture.GetWidth(), 1000);
    ASSERT_EQ(picture.GetHeight(), 700);
}

// An element that notes the flags of each draw call and answers its own cursor record.
class NotingElement : public TestElement {
public:
    MWElementEvent* Draw(int32_t, float, const VCGeoBoundingBox2D&, int32_t,
                         uint32_t flags) override
    {
        drawFlags.push_back(flags);
        // The record is a member, so the pointer returned stays good after the call; the null link
        // ends the chain with this one record.
        eventRecord.SetCursor(cursor, this, nullptr);
        return &eventRecord;
    }
    std::vector<uint32_t> drawFlags;
    uint16_t cursor = 0;
};

TEST_F(FramePassTest, WorldPassVisitsEachStepOncePerFrame)
{
    MakeBackground(1000, 800);
    MWEngine& e = *engine;
    MWDrawManager shapes;
    auto* ground = new NotingElement;
    ground->typeCode = 0x1001;
    // Both effects have the same type code; they differ in this display layer and in the height
    // given to the other one. The two cursor numbers tell later whose record was handled last.
    ground->sprite->displayLayer = 50;
    ground->cursor = 120;
    auto* raised = new NotingElement;
    raised->typeCode = 0x1001;
    raised->sprite->worldPoint.z = 4.0f;
    raised->cursor = 121;
    auto* member = new BareCharacter;
    auto* lying = new BareCharacter;
    lying->sprite->posture = MWPositionInterface::kPostureLyingNoPathBox;
    auto* npc = new RecordingNPC<>;
    auto* mobile = new MWElementMobile;
    for (MWElement* element :
         std::initializer_list<MWElement*>{ground, raised, member, lying, npc, mobile})
        e.elementList.push_back(element);
    // The mobile is put into this list as well as the element list, and it carries a building
    // whose refresh request is still open, so that the frame has one to deal with.
    e.mobileList.push_back(mobile);
    MWConnection carried;
    mobile->AddWaggonBuilding(&carried);
    carried.refreshRequest = 1;
    e.selection.AddTail(member);
    e.selection.AddTail(lying);
    e.viewConeElement = npc;
    e.SortElementsForDrawing();
    e.cameraPosition = VCGeoPoint2D(100.0f, 60.0f);
    // A stale value, so that the 0 expected after the frame can only come from a new count.
    e.powderMarks.lastDot = 7;
    e.DrawFrame(input);

    // The ground effect first, the raised effect in the main pass, each once.
    EXPECT_EQ(ground->drawFlags, std::vector<uint32_t>{0});
    EXPECT_EQ(raised->drawFlags, std::vector<uint32_t>{0});
    EXPECT_EQ(e.cursorId, 121) << "the main pass's record comes last";
    EXPECT_EQ(e.shadowPolygon->viewer, npc);
    EXPECT_EQ(e.selectionMark.drawCalls, 1u) << "not under a character lying without a box";
    EXPECT_EQ(member->visibilityHighlights, 1u);
    EXPECT_EQ(lying->visibilityHighlights, 1u);
    EXPECT_EQ(carried.refreshRequest, 0) << "the carried building's deferred fill is done";
    EXPECT_EQ(e.groundMarks.drawCalls, 1u);
    EXPECT_EQ(e.powderMarks.lastDot, 0) << "the draw recounts the newest dot";
    EXPECT_EQ(e.beacon.drawCalls, 1u);
    EXPECT_EQ(e.titBits.prepareCount, 1u);
    // Six elements are in the list and the ground effect is drawn before the main pass, which
    // leaves five calls and the closing one.
    EXPECT_EQ(e.titBits.drawUpToCount, 5u + 1u)
        << "before each element of the main pass, once after";
    EXPECT_EQ(shapes.setUps, 1u);
    EXPECT_EQ(shapes.target, kVCScreenSurfaceId);
    ExpectBox(shapes.clip, 100, 60, 100 + 319, 60 + 201, "clip box");
    // The listener is at the middle of the map area: 100 + 160 and 60 + 100 at zoom 1.
    EXPECT_EQ(sound.geometry.listener, VCGeoPoint2D(260.0f, 160.0f));
    EXPECT_EQ(sound.geometry.zoom, 1.0f);
}

TEST_F(FramePassTest, ARiderSeesTheParkingPlaceUnderThePointer)
{
    MakeBackground(1000, 800);
    MWDrawManager shapes(manager.get());
    auto* rider = new BareCharacter;
    rider->sprite->posture = MWPositionInterface::kPostureMounted;
    engine->elementList.push_back(rider);
    engine->selection.AddTail(rider);
    auto place = std::make_unique<MWHorseParking>();
    place->Init(200, 200, 400, 200, 0, 0);
    // Derived from the place's own origin, and read before the place is moved into the attendant's
    // list, after which the local pointer is empty.
    const VCGeoPoint2D inside(300.0f, place->origin.y + 10.0f);
    ASSERT_NE(MWParkingAttendant::Instance(), nullptr);
    MWParkingAttendant::Instance()->places.push_back(std::move(place));
    engine->cameraPosition = VCGeoPoint2D(100.0f, 60.0f);
    // At zoom 1 a screen position is the level position minus the camera.
    const int sx = static_cast<int>(inside.x) - 100, sy = static_cast<int>(inside.y) - 60;
    const uint16_t ground = Bg(static_cast<int>(inside.x), static_cast<int>(inside.y));

    // The pointer over the place: it is filled in the place's colour; elsewhere it is not.
    input.mousePoint = VCGeoPoint2D(inside.x - 100.0f, inside.y - 60.0f);
    ASSERT_EQ(engine->cursorId, MWEngine::kDefaultCursor);
    engine->DrawFrame(input);
    const uint16_t lit = ScreenPixel(Read(kVCScreenSurfaceId), sx, sy);
    // The pixel was read before this call, because FillOver paints on the same screen surface.
    EXPECT_EQ(lit, FillOver(shapes, ground, MWParkingAttendant::kPlaceColour,
                            MWParkingAttendant::kPlaceAlpha));
    // Without this check the test would also pass if the fill changed nothing, since both sides
    // above would then equal the ground.
    EXPECT_NE(lit, ground);
    // The rider stays selected and only the pointer moves away, so the difference comes from the
    // pointer alone.
    input.mousePoint = VCGeoPoint2D(5.0f, 5.0f);
    engine->DrawFrame(input);
    EXPECT_EQ(ScreenPixel(Read(kVCScreenSurfaceId), sx, sy), ground);
}

TEST_F(FramePassTest, SelectedPlayerCharactersAreDrawnHighlighted)
{
    MakeBackground(1000, 800);
    struct Member : BareCharacter {
        MWElementEvent* Draw(int32_t, float, const VCGeoBoundingBox2D&, int32_t,
                             uint32_t flags) override
        {
            drawFlags.push_back(flags);
            return nullptr;
        }
        std::vector<uint32_t> drawFlags;
    };
    auto* chosen = new Member;
    auto* other = new Member;
    auto* second = new Member;
    auto* plain = new NotingElement;
    plain->kind = 0x7;
    engine->elementList = {chosen, other, second, plain};
    // The unselected character stands between the two selected ones in the draw list, so neither
    // the position nor being the first one selected can explain the highlight.
    engine->selection.AddTail(chosen);
    engine->selection.AddTail(second);
    engine->DrawFrame(input);
    // A selected character gets the top bit alone in its flags, and the single entry shows that it
    // is drawn once.
    EXPECT_EQ(chosen->drawFlags, std::vector<uint32_t>{0x80000000u});
    EXPECT_EQ(other->drawFlags, std::vector<uint32_t>{0}) << "not selected";
    EXPECT_EQ(second->drawFlags, std::vector<uint32_t>{0x80000000u}) << "selected second";
    EXPECT_EQ(plain->drawFlags, std::vector<uint32_t>{0}) << "not a player character";
}

TEST_F(FramePassTest, TextBrowsersShowTheirPagesInsteadOfTheScriptText)
{
    MakeBackground(640, 480);
    std::vector<MWEngine::FrameText> texts;
    engine->frameTextLog = &texts;
    MWDialogue& dialogue = engine->dialogue;
    dialogue.scriptTextResource = 31;
    dialogue.inGameTextResource = 32;
    // The first count splits this list in two, and the first entry of each part is its title. With
    // a count of 2, index 3 shows title 502 and page 503, and index 1 shows title 500 and page
    // 501. A title or page index past the four entries shows nothing, as with index 9 or a count
    // of 6.
    dialogue.inGameTextIds = {500, 501, 502, 503};
    engine->scriptTextShown = 1;
    engine->scriptText = u"script";

    // Text id, text (the resource texts are not loaded: empty), resource.
    using Shown = std::tuple<uint32_t, std::u16string, uint32_t>;
    // The expected texts are in drawing order. The second browser's texts come first and leave the
    // script text standing; the first browser takes the script text's place, so with both open it
    // is missing.
    struct Row {
        const char* name;
        uint8_t first, second;
        uint16_t firstIndex, secondIndex, inGameFirstCount;
        std::vector<Shown> expected;
    };
    const Row rows[] = {
        {"no browser: the script text", 0, 0, 0, 0, 2, {{0, u"script", 0}}},
        {"first browser", 1, 0, 7, 0, 2, {{7, u"", 31}, {0, u"Item 7", 0}}},
        {"second, past the current entry",
         0,
         1,
         0,
         3,
         2,
         {{0, u"Item 3", 0}, {502, u"", 32}, {503, u"", 32}, {0, u"script", 0}}},
        {"second, below the current entry: the first entry is the title",
         0,
         1,
         0,
         1,
         2,
         {{0, u"Item 1", 0}, {500, u"", 32}, {501, u"", 32}, {0, u"script", 0}}},
        {"second, page out of range",
         0,
         1,
         0,
         9,
         2,
         {{0, u"Item 9", 0}, {502, u"", 32}, {0, u"script", 0}}},
        {"second, title out of range", 0, 1, 0, 7, 6, {{0, u"Item 7", 0}, {0, u"script", 0}}},
        {"both browsers",
         1,
         1,
         2,
         0,
         2,
         {{0, u"Item 0", 0}, {500, u"", 32}, {500, u"", 32}, {2, u"", 31}, {0, u"Item 2", 0}}},
    };
    for (const Row& row : rows) {
        // Each row writes all the state it depends on, so the rows can share one engine and stand
        // in any order.
        engine->textBrowseMode = {row.first, row.second};
        engine->textBrowseIndex = {row.firstIndex, row.secondIndex};
        dialogue.inGameFirstCount = row.inGameFirstCount;
        texts.clear();
        engine->DrawFrame(input);
        std::vector<Shown> shown;
        for (const MWEngine::FrameText& text : texts)
            shown.emplace_back(text.textId, text.text, text.resource);
        EXPECT_EQ(shown, row.expected) << row.name;
    }
}

// A small building world: each area's own door has a polygon whose third corner's y names it.
class FrameHoverTest : public FramePassTest {
protected:
    void SetUp() override
    {
        // The base set-up has to run first, since it provides the engine whose sector table is
        // filled below.
        FramePassTest::SetUp();
        MakeBackground(1000, 800);
        inside = Register(new MWSectorBuilding);
        outside = Register(new MWSectorMotionArea);
        otherBuilding = Register(new MWSectorBuilding);
        Link(*inside, 10);
        Link(*outside, 20);
        Link(*otherBuilding, 30);
        // The view over the doors.
        engine->cameraPosition = VCGeoPoint2D(0.0f, 0.0f);
    }
    void TearDown() override
    {
        engine.reset(); // the world deletes the sectors it was given
        FramePassTest::TearDown();
    }

    template <class T>
    T* Register(T* sector)
    {
        std::vector<MWSector*>& table = engine->grid.GetSectorTable();
        // The table is indexed by sector id and grows on demand: id 5 needs six entries. Ids that
        // have not been registered stay null.
        if (table.size() <= sector->id) table.resize(sector->id + 1u, nullptr);
        table[sector->id] = sector;
        return sector;
    }
    // Where the door polygon of that name lies: a square of the level, apart from the others.
    static VCGeoPoint2D DoorCorner(float name) { return VCGeoPoint2D(20.0f + name * 8.0f, 100.0f); }
    // One step of the name is 8 level pixels and a door is 16 wide, so names must differ by at
    // least 2 to keep the squares apart. The names 4, 10, 20 and 30 start at x 52, 100, 180 and
    // 260.
    MWSectorDoor* MakeDoor(float name)
    {
        MWSectorDoor* door = Register(new MWSectorDoor);
        const VCGeoPoint2D c = DoorCorner(name);
        for (const VCGeoPoint2D corner :
             {c, VCGeoPoint2D(c.x + 16, c.y), VCGeoPoint2D(c.x + 16, c.y + 16),
              VCGeoPoint2D(c.x, c.y + 16)}) {
            door->AddPoint(corner);
            // The bounding box is grown with each corner, so that it encloses the same square as
            // the polygon.
            door->box.IncludePoint(corner);
        }
        return door;
    }
    // A connection of the area whose door polygon is named by that number.
    void Link(MWSectorMotionArea& area, float name)
    {
        // Allocated singly, because the door and the area keep plain pointers to the connection,
        // which must stay valid when the vector grows.
        connections.emplace_back(std::make_unique<MWConnection>());
        MWConnection& connection = *connections.back();
        connection.doorPolygon = MakeDoor(name);
        connection.doorPolygon->connection = &connection;
        area.AddConnection(&connection, 1);
    }
    // A door between two areas that the pointer can hover; its polygon is named 4.
    MWConnection& HoverDoor(uint32_t kind, MWSectorMotionArea* a, MWSectorMotionArea* b)
    {
        connections.emplace_back(std::make_unique<MWConnection>());
        MWConnection& connection = *connections.back();
        connection.kind = kind;
        connection.sideA = a;
        connection.sideB = b;
        // The door goes into the sector table, where the hovered index finds it, but the
        // connection is added to no area, so an area's own doors remain those made by Link.
        // Several of these doors share one square, which works as long as one at a time is
        // hovered.
        connection.doorPolygon = MakeDoor(4);
        connection.doorPolygon->connection = &connection;
        return connection;
    }
    // The names of the door polygons the frame filled, each as often as it was filled (in the
    // doors' colour at their alpha, read from the screen at each door's middle).
    std::multiset<float> FilledNames(MWDrawManager& shapes)
    {
        // Read once before the loop, since FillOver paints over part of the screen while the
        // colours are being worked out.
        const std::vector<uint16_t> screen = Read(kVCScreenSurfaceId);
        std::multiset<float> names;
        for (float name : {4.0f, 10.0f, 20.0f, 30.0f}) {
            const VCGeoPoint2D c = DoorCorner(name);
            const int x = static_cast<int>(c.x - shapes.clip.min.x) + 8;
            const int y = static_cast<int>(c.y - shapes.clip.min.y) + 8;
            // A door outside the view is reported and skipped, because its pixel would lie outside
            // the data that was read.
            if (x < 0 || y < 0 || x >= engine->viewSize.x || y >= engine->viewSize.y) {
                ADD_FAILURE() << "door " << name << " out of the view";
                continue;
            }
            const uint16_t shown = ScreenPixel(screen, x, y);
            uint16_t expected = frametest::Bg(static_cast<int>(c.x) + 8, static_cast<int>(c.y) + 8);
            int fills = 0;
            // Starts from the bare background and blends the door colour over it once more in each
            // round until the colour matches the screen; the rounds needed are the number of
            // fills. Up to two fills can be told apart, and a count of 3 means that nothing
            // matched.
            for (; shown != expected && fills < 3; ++fills)
                expected = FillOver(shapes, expected, MWSector::kDoorColour, 96);
            EXPECT_LT(fills, 3) << "door " << name << " shows 0x" << std::hex << shown;
            for (int i = 0; i < fills; ++i) names.insert(name);
        }
        return names;
    }

    MWSectorBuilding* inside = nullptr;
    MWSectorMotionArea* outside = nullptr;
    MWSectorBuilding* otherBuilding = nullptr;
    // As a member of the fixture this outlives the world, which TearDown ends first, so the
    // sectors' pointers to connections stay valid while the world is taken down.
    std::vector<std::unique_ptr<MWConnection>> connections;
    // The grid's patch table does not own its entries.
    MWPatch hoverPatch;
};

TEST_F(FrameHoverTest, ASelectedCharacterInABuildingLightsItsDoorsInsteadOfAMark)
{
    auto* in = new BareCharacter;
    in->sprite->motionArea = inside;
    auto* lyingIn = new BareCharacter;
    lyingIn->sprite->motionArea = inside;
    lyingIn->sprite->posture = MWPositionInterface::kPostureLyingNoPathBox;
    auto* out = new BareCharacter;
    out->sprite->motionArea = outside;
    for (MWElementActorPC* member : {in, lyingIn, out}) {
        engine->elementList.push_back(member);
        engine->selection.AddTail(member);
    }
    MWDrawManager shapes(manager.get());
    engine->DrawFrame(input);
    // Two selected characters are in the building and each fills its door once, the lying one too.
    // Door 20 of the area outside stays dark, because a character there gets the mark instead.
    EXPECT_EQ(FilledNames(shapes), (std::multiset<float>{10, 10}));
    EXPECT_EQ(engine->selectionMark.drawCalls, 1u) << "only the character outside";
}

TEST_F(FrameHoverTest, HoveredDoorLightsTheBuildingBehindIt)
{
    constexpr uint32_t KindBuilding = MWConnection::kKindBuilding;
    constexpr uint32_t KindBuildingNoCivilians = MWConnection::kKindBuildingNoCivilians;
    MWConnection& intoB = HoverDoor(KindBuilding, outside, inside);
    MWConnection& intoA = HoverDoor(KindBuildingNoCivilians, inside, outside);
    // Both sides are buildings, with doors 30 and 10. That door 10 lights up shows that side B is
    // looked at before side A.
    MWConnection& between = HoverDoor(KindBuilding, otherBuilding, inside);
    MWConnection& gate = HoverDoor(MWConnection::kKindGate, outside, inside);
    MWConnection& open = HoverDoor(KindBuilding, outside, outside);
    MWPatch* patch = &hoverPatch;
    engine->grid.GetPatchTable().push_back(patch);
    // Notes the patch's highlight byte when the main pass draws it.
    struct Watcher : TestElement {
        MWElementEvent* Draw(int32_t, float, const VCGeoBoundingBox2D&, int32_t, uint32_t) override
        {
            // The byte has to be noted from inside the pass, because it is cleared again before
            // DrawFrame returns.
            seen.push_back(patch->highlight);
            return nullptr;
        }
        MWPatch* patch = nullptr;
        std::vector<uint8_t> seen;
    };
    auto* watcher = new Watcher;
    watcher->patch = patch;
    engine->elementList.push_back(watcher);

    // The hovered sector is given as an index into the sector table, which equals the id because
    // Register stores each sector at its own id.
    auto index = [](const MWSector* sector) { return static_cast<int32_t>(sector->id); };
    struct Row {
        const char* name;
        int32_t hovered;
        bool modifier;
        std::multiset<float> expected;
    };
    const Row rows[] = {
        {"into the building on side B", index(intoB.doorPolygon), false, {10}},
        {"out of the building on side A", index(intoA.doorPolygon), false, {10}},
        {"two buildings: side B first", index(between.doorPolygon), false, {10}},
        {"not a building door: itself", index(gate.doorPolygon), false, {4}},
        {"a building door without a building", index(open.doorPolygon), false, {}},
        {"an area is no door", index(inside), false, {}},
        {"nothing hovered", -1, false, {}},
        {"an index past the table", 5000, false, {}},
        {"modifier: the zone overlay instead", index(gate.doorPolygon), true, {}},
    };
    for (const Row& row : rows) {
        // Each row has its own draw manager, made before the frame that sets it up; FilledNames
        // then reads the clip box of that frame from it.
        MWDrawManager shapes(manager.get());
        engine->pickedSector = row.hovered;
        input.modifierHeld = row.modifier ? 1 : 0;
        watcher->seen.clear();
        engine->DrawFrame(input);
        EXPECT_EQ(FilledNames(shapes), row.expected) << row.name;
        // The zone overlay lights every patch.
        const uint8_t highlighted = row.modifier ? 1 : 0;
        // Exactly one entry also confirms that the element was drawn once in this frame.
        EXPECT_EQ(watcher->seen, std::vector<uint8_t>{highlighted}) << row.name;
        EXPECT_EQ(patch->highlight, 0) << "cleared at the end of the pass: " << row.name;
    }
}

TEST_F(FramePassTest, WorldEndingMidTransitionLeavesNoSurface)
{
    MakeBackground(2000, 1500);
    engine->cameraPosition = VCGeoPoint2D(400.0f, 300.0f);
    engine->DrawFrame(input);
    RequestZoom(true);
    engine->DrawFrame(input);
    const VCSurfaceId a = engine->viewState.fadeSurfaces[0];
    // Both ids are copied because the engine that holds them is about to be destroyed, while the
    // surface manager belongs to the fixture and can still be asked.
    const VCSurfaceId view = engine->viewSurface;
    // The view surface is entered here under two names, as itself and as the second picture, so
    // ending the world must cope with one surface held twice.
    ASSERT_EQ(engine->viewState.fadeSurfaces[1], view);
    engine.reset();
    EXPECT_EQ(manager->FindSurface(a), nullptr);
    EXPECT_EQ(manager->FindSurface(view), nullptr);
}

} // namespace

// The world overlays on a world over a real draw manager: the storm's flash frames, grey
// lightning frame, flash pattern and rain tiles, the planned trajectory's dots and the switches.
#include "support/World/FramePassSupport.h"

#include "Elements/MWSprite.h"
#include "Platform/ShellRandom.h"
#include "Posse/MWElementActorPC.h"
#include "ResourceBuilder/ResourceFileWriter.h"
#include "SampleData/SampleOverlayPictures.h"
#include "VCLIBNG/Resource/VCResourceManager.h"
#include "View/MWDrawManager.h"
#include "View/MWTitBit.h"
#include "World/MWConnection.h"
#include "World/MWSectorDoor.h"
#include "World/MWSightObstacle.h"

#include "VCLIBNG/Draw/VCViewport.h"
#include <algorithm>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using frametest::FrameFixture;
using OverlayTest = FrameFixture;

// The answer is true when the flag is set or when the tick counter equals one of the two scheduled
// flash ticks. Each source is tried here with the other kept out.
TEST_F(OverlayTest, FlashFramesAreTheFlashTickAndTheTwoTicksAhead)
{
    engine->tickCounter = 100;
    engine->firstFlashTick = 104;
    engine->secondFlashTick = 106;
    EXPECT_FALSE(engine->IsFlashFrame());
    engine->flashFlag = 1;
    EXPECT_TRUE(engine->IsFlashFrame());
    // The flag is cleared again so that the answers below rest on the tick comparison alone.
    engine->flashFlag = 0;
    for (uint32_t tick : {104u, 106u}) {
        engine->tickCounter = tick;
        EXPECT_TRUE(engine->IsFlashFrame()) << tick;
    }
    // 105 lies between the two scheduled ticks and must not count: the ticks are matched exactly,
    // not as a range from first to second.
    engine->tickCounter = 105;
    EXPECT_FALSE(engine->IsFlashFrame());
}

// The expected screen is computed here from the view surface, pixel by pixel, so the test depends
// on the pairing and the grey formula but not on what the world shows.
TEST_F(OverlayTest, TheLightningFrameIsAGreyCopyOfTheWorldTwoPixelsAtATime)
{
    // An odd width: the last pixel of each row is a pair of its own.
    for (uint16_t width : {320, 321}) {
        MakeWorld(width, 240);
        MakeBackground(width * 2, 480);
        // Set to valid first, so that the 0 checked after the draw can only come from
        // DrawLightningFrame itself.
        engine->backgroundValid = 1;
        ASSERT_TRUE(engine->DrawLightningFrame(input));
        EXPECT_EQ(engine->backgroundValid, 0) << "the next frame redraws the background";
        const std::vector<uint16_t> world = Read(engine->viewSurface);
        const std::vector<uint16_t> screen = Read(kVCScreenSurfaceId);
        // Only the five blue bits decide the grey. They are doubled, raised by 8 and capped at 31:
        // blue 10 gives 28, blue 12 would give 32 and becomes 31, and black becomes 8. Green has
        // six bits in 5-6-5, so it takes twice the value to stay neutral.
        const auto grey = [](uint16_t pixel) {
            const uint32_t v = std::min<uint32_t>((pixel & 0x1F) * 2 + 8, 31);
            return static_cast<uint16_t>(v << 11 | (2 * v) << 5 | v);
        };
        // Every seventh row is compared in full width. The step is odd, so even and odd rows are
        // both reached.
        for (int y = 0; y < 240; y += 7)
            for (int x = 0; x < width; ++x) {
                const size_t at = static_cast<size_t>(y) * width + x;
                // The pair is counted from the column, not from the index. At width 321 the second
                // row starts at index 321, so pairing by index would join pixels of different
                // rows. Column 5 takes the colour of column 4, and column 320 takes its own.
                const size_t pair = at - (x % 2);
                ASSERT_EQ(screen[at], grey(world[pair])) << width << ": " << x << "," << y;
            }
    }
}

// The flash is a checkerboard written straight over the screen, and drawing it uses up the
// request: the flag is back at 0 afterwards.
TEST_F(OverlayTest, TheFlashWhitensEveryOtherPixel)
{
    manager->Fill(kVCScreenSurfaceId, nullptr, 0x1234, 0);
    engine->flashFlag = 1;
    engine->DrawLightningFlash();
    EXPECT_EQ(engine->flashFlag, 0);
    const std::vector<uint16_t> screen = Read(kVCScreenSurfaceId);
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x)
            ASSERT_EQ(screen[static_cast<size_t>(y) * 320 + x], (x + y) % 2 == 0 ? 0xFFFF : 0x1234)
                << x << "," << y;
}

// The tile list is built on the first draw and then renewed by the parity of the tick. The test
// follows it from call to call, so the order of the ticks matters.
TEST_F(OverlayTest, RainTilesCoverTheViewAndChangeOnEveryEvenTick)
{
    MakeWorld(800, 600);
    // A fixed seed makes the random pictures the same on every run.
    ShellSeedRandom(11);
    // The first draw comes on an odd tick and must still fill the list, although odd ticks
    // otherwise leave the pictures alone.
    engine->tickCounter = 1;
    engine->DrawRain();
    // 800 / 64 is 12.5 and 600 / 64 is 9.4. Both are rounded up, so the partly visible tiles at
    // the right and bottom edges are included.
    ASSERT_EQ(engine->rainTiles.size(), 130u) << "13 x 10 tiles of 64 pixels";
    EXPECT_EQ(engine->rainTilesRenewed, 1);
    std::vector<uint16_t> previous = engine->rainTiles;
    for (uint16_t tile : previous) EXPECT_LT(tile, 5);
    // Odd ticks keep the pictures; even ones change every tile.
    engine->tickCounter = 3;
    engine->DrawRain();
    EXPECT_EQ(engine->rainTiles, previous);
    for (uint32_t tick = 4; tick < 40; tick += 2) {
        engine->tickCounter = tick;
        engine->DrawRain();
        EXPECT_LT(engine->rainOffset, 16);
        // Each tile is compared with its own predecessor at the same place; equal neighbours are
        // allowed. A plain draw from five pictures would repeat about one tile in five, so the new
        // picture has to be picked with the old one excluded.
        for (size_t i = 0; i < previous.size(); ++i)
            ASSERT_NE(engine->rainTiles[i], previous[i]) << "tick " << tick << ", tile " << i;
        // The base of the comparison moves along, so a picture may return after two renewals but
        // not at the next one.
        previous = engine->rainTiles;
    }
}

// The same path is drawn twice, first without a preview and then with one of kind 1, so the dots
// can be traced to the preview and not to the path alone.
TEST_F(OverlayTest, ThePlannedTrajectoryIsDottedAndEqualPointsAreSkipped)
{
    manager->Fill(kVCScreenSurfaceId, nullptr, 0, 0);
    engine->cameraPosition = VCGeoPoint2D(0, 0);
    // The first two points share one position and differ only in their second value. That pair has
    // no length to put dots along; the dots come from the stretch between x 10 and 80.
    engine->jumpPreviewPath = {
        {MWVector3D(10, 100, 0), 0}, {MWVector3D(10, 100, 0), 1}, {MWVector3D(80, 100, 0), 1}};
    const VCGeoBoundingBox2D box(0, 0, 319, 201);
    engine->DrawPlannedAction(kVCScreenSurfaceId, box, 1.0f);
    // Nothing without the preview's kind: kind 0 is the planned move.
    const std::vector<uint16_t> none = Read(kVCScreenSurfaceId);
    EXPECT_EQ(std::count(none.begin(), none.end(), 1847), 0);
    // A throw: dots every 7 units from x 10 to 80, each 2 pixels wide.
    engine->SetPlannedPreview(true, 1, nullptr);
    engine->DrawPlannedAction(kVCScreenSurfaceId, box, 1.0f);
    const std::vector<uint16_t> screen = Read(kVCScreenSurfaceId);
    int dots = 0;
    // Dots are counted as runs in one row: a pixel counts only when its left neighbour has another
    // colour, so a dot two pixels wide counts once.
    for (int x = 0; x < 320; ++x)
        if (screen[99 * 320 + x] == 1847 && (x == 0 || screen[99 * 320 + x - 1] != 1847)) ++dots;
    // The stretch is 70 units long and 70 / 7 makes ten dots, so only one of its two ends carries
    // a dot.
    EXPECT_EQ(dots, 10);
}

// The doors differ in the kind of their connection and in their place, not in shape, so a
// difference in filling can only come from the kind.
TEST_F(OverlayTest, TheZoneHighlightFillsEveryDoorButALiftsGates)
{
    MWDrawManager shapes(manager.get());
    const VCGeoBoundingBox2D box(0, 0, 320, 240);
    shapes.SetUp(kVCScreenSurfaceId, 1.0f, box);
    manager->Fill(kVCScreenSurfaceId, nullptr, 0, 0);
    // Four doors side by side, the grid owning their passages.
    struct Door {
        uint32_t kind;
        bool filled;
    } const doors[] = {{MWConnection::kKindBuilding, true},
                       {MWConnection::kKindGate, true},
                       {MWConnection::kKindLiftGate4, false},
                       {MWConnection::kKindLiftGate5, false}};
    // The connections hold plain pointers to these polygons, so this vector has to keep them alive
    // until the highlight is drawn.
    std::vector<std::unique_ptr<MWSectorDoor>> polygons;
    for (size_t i = 0; i < std::size(doors); ++i) {
        auto polygon = std::make_unique<MWSectorDoor>();
        // Each door is 40 wide and starts 60 after the last, at 20, 80, 140 and 200, which leaves
        // gaps of 20 between them.
        const float x = 20.0f + 60.0f * static_cast<float>(i);
        for (const VCGeoPoint2D& corner : {VCGeoPoint2D(x, 20), VCGeoPoint2D(x + 40, 20),
                                           VCGeoPoint2D(x + 40, 60), VCGeoPoint2D(x, 60)}) {
            polygon->AddPoint(corner);
            // The polygon's box is grown along with its points, so that it encloses the whole
            // door.
            polygon->box.IncludePoint(corner);
        }
        auto* connection = new MWConnection;
        connection->kind = doors[i].kind;
        connection->doorPolygon = polygon.get();
        engine->grid.GetConnectionTable().push_back(connection);
        polygons.push_back(std::move(polygon));
    }
    engine->DrawZoneHighlight(box, 1.0f);
    const std::vector<uint16_t> screen = Read(kVCScreenSurfaceId);
    for (size_t i = 0; i < std::size(doors); ++i) {
        SCOPED_TRACE(i);
        // Door i spans 20 + 60i to 60 + 60i, so this is its middle column. For the last door that
        // is 220, between 200 and 240. Row 40 is the middle of the height from 20 to 60.
        const int x = 40 + 60 * static_cast<int>(i);
        EXPECT_EQ(screen[40 * 320 + x] != 0, doors[i].filled);
    }
    // Outside the doors nothing changes.
    EXPECT_EQ(screen[100 * 320 + 40], 0);
    // Column 10 is left of the first door, which starts at 20, and row 100 above is below the
    // doors, which end at 60.
    EXPECT_EQ(screen[40 * 320 + 10], 0);
}

// A posse member without a character's own answers.
class WadingCharacter : public MWElementActorPC {
public:
    WadingCharacter() : MWElementActorPC(0xF) {}
    int GetCharacterIndex() override { return 0; }
    uint16_t GetVoiceCooldown(uint16_t) override { return kOwnLineCooldown; }
};

// The diamond reaches as far as the member's distance to the edge of his zone, and it appears only
// when the ground under him has the water material. Both rounds use the same member and place and
// change only the material.
TEST_F(OverlayTest, TheEventLogDrawsADiamondAroundAMemberOnWater)
{
    auto* member = new WadingCharacter;
    engine->elementList.push_back(member);
    // The same pointer goes into the element list and the posse list.
    engine->posseList.AddTail(member);
    member->sprite->SetPosition(VCGeoPoint2D(100, 100));
    member->sprite->Update();
    // Its zone's nearest edge lies 30 units to the left.
    MWSector zone;
    // From (100, 100) the left edge is 30 away, the upper and lower ones 100 and the right one
    // 200, so the left edge decides the size.
    for (const VCGeoPoint2D& corner : {VCGeoPoint2D(70, 0), VCGeoPoint2D(300, 0),
                                       VCGeoPoint2D(300, 200), VCGeoPoint2D(70, 200)}) {
        zone.AddPoint(corner);
        zone.box.IncludePoint(corner);
    }
    member->zone = &zone;
    MWSightObstacle ground;
    member->sprite->viewArea = &ground;
    constexpr uint16_t kWater = 0x1F;
    const VCGeoBoundingBox2D box(0, 0, 320, 240);
    for (uint32_t material : {0u, 5u}) {
        SCOPED_TRACE(material);
        ground.kindValue = material;
        manager->Fill(kVCScreenSurfaceId, nullptr, 0, 0);
        engine->DrawEventLog(box, 1.0f);
        const std::vector<uint16_t> screen = Read(kVCScreenSurfaceId);
        const bool wet = material == 5;
        EXPECT_EQ(std::count(screen.begin(), screen.end(), kWater) > 0, wet);
        if (!wet) continue;
        // The reach is asked of the member instead of being written as 30, so the check follows
        // the same measure as the zone. It must exceed 1, or the corners would run into the
        // centre.
        const float r = member->GetDistanceToZone();
        ASSERT_GT(r, 1.0f);
        // The left and right corners and nothing beyond them.
        const int left = static_cast<int>(100 - r), right = static_cast<int>(100 + r);
        // A corner may land one pixel further in, because the float position is cut to a whole
        // pixel. With a reach of 30 the corners are near columns 70 and 130.
        EXPECT_TRUE(screen[100 * 320 + left] == kWater || screen[100 * 320 + left + 1] == kWater);
        EXPECT_TRUE(screen[100 * 320 + right] == kWater || screen[100 * 320 + right - 1] == kWater);
        EXPECT_NE(screen[100 * 320 + left - 2], kWater);
        // The centre stays free of the colour: the diamond is an outline, not a filled shape.
        EXPECT_NE(screen[100 * 320 + 100], kWater);
    }
    // The zone and the ground live on this test's stack while the member stays in the engine's
    // lists, so both pointers are cleared before their targets go.
    member->sprite->viewArea = nullptr;
    member->zone = nullptr;
}

TEST_F(OverlayTest, DebugSwitchesAreSetOneByOne)
{
    using S = MWEngine::OverlaySwitch;
    for (S which : {S::ObstacleDisplay, S::NpcDebug, S::DebugTraces}) {
        // Each switch is read before it is set, which also shows that the ones turned on earlier
        // in the loop have not turned it on as well.
        EXPECT_FALSE(engine->IsOverlaySwitchOn(which));
        engine->SetOverlaySwitch(which, true);
        EXPECT_TRUE(engine->IsOverlaySwitchOn(which));
    }
    engine->SetOverlaySwitch(S::NpcDebug, false);
    EXPECT_FALSE(engine->IsOverlaySwitchOn(S::NpcDebug));
    // Clearing one switch must leave its neighbours as they were.
    EXPECT_TRUE(engine->IsOverlaySwitchOn(S::DebugTraces));
    // A fresh world (a new level) starts with the NPC debug display off.
    MakeWorld(320, 240);
    EXPECT_FALSE(engine->IsOverlaySwitchOn(S::NpcDebug));
}

// Pixels of the screen's box (x0, y0)-(x1, y1) that are not the fill.
int Changed(const std::vector<uint16_t>& screen, int width, int x0, int y0, int x1, int y1,
            uint16_t fill)
{
    // The right and lower bounds are exclusive. Columns are clipped to the width, but rows are
    // clipped only at 0, so the caller must keep y1 within the picture. A box whose start lies
    // past its end counts nothing.
    int changed = 0;
    for (int y = std::max(y0, 0); y < y1; ++y)
        for (int x = std::max(x0, 0); x < std::min(x1, width); ++x)
            changed += screen[static_cast<size_t>(y) * width + x] != fill ? 1 : 0;
    return changed;
}

// The pictures go into a resource file, from there into a resource manager and then into the
// engine, as each drawer needs its picture loaded before the first draw.
TEST_F(OverlayTest, MarksIconsAndTheBeaconAreDrawnFromTheSamplePicturesAtEachZoom)
{
    ResourceFileWriter writer;
    ASSERT_TRUE(SampleOverlayPictures::AddAll(writer));
    ASSERT_TRUE(writer.WriteFile("overlays.res"));
    VCResourceManager resources;
    ASSERT_TRUE(resources.LoadResourceFile("overlays.res"));
    ASSERT_TRUE(engine->LoadOverlayResources(&resources));
    constexpr uint16_t kFill = 0x2104;
    for (float zoom : {0.5f, 1.0f, 2.0f}) {
        SCOPED_TRACE(zoom);
        // The visible part of the world shrinks as the zoom grows: 640 x 480 units at 0.5 but only
        // 160 x 120 at 2. The three positions are chosen to lie inside even the smallest.
        const VCGeoBoundingBox2D box(0, 0, 320 / zoom, 240 / zoom);
        // Turns world units into screen pixels, so the same boxes serve each zoom: at(20) is 10,
        // 20 and 40.
        const auto at = [zoom](float level) { return static_cast<int>(level * zoom); };
        manager->Fill(kVCScreenSurfaceId, nullptr, kFill, 0);
        engine->groundMarks.AddMark(VCGeoPoint2D(40, 40), 0);
        engine->groundMarks.UpdateAndDraw(kVCScreenSurfaceId, zoom, box);
        engine->beacon.Place(MWVector3D(100, 60, 0), 0, nullptr);
        engine->beacon.UpdateAndDraw(kVCScreenSurfaceId, zoom, box, engine->elementList);
        // The icon of the previous zoom would still be in the list, since nothing here ages it.
        engine->titBits.icons.clear();
        engine->titBits.Add(MWVector3D(60, 100, 0), 0, MWTitBit::kShotMark, nullptr, 0, nullptr,
                            false, 0);
        engine->titBits.PrepareDrawOrder();
        // The depth and layer limits lie far beyond the icon's own, so nothing is held back for a
        // later call.
        engine->titBits.DrawUpTo(kVCScreenSurfaceId, zoom, box, 1e6f, 1000);
        const std::vector<uint16_t> screen = Read(kVCScreenSurfaceId);
        EXPECT_GT(Changed(screen, 320, at(20), at(25), at(60), at(55), kFill), 0) << "ground mark";
        EXPECT_GT(Changed(screen, 320, at(85), at(30), at(115), at(85), kFill), 0) << "beacon";
        EXPECT_GT(Changed(screen, 320, at(50), at(84), at(70), at(102), kFill), 0) << "shot mark";
        // Far from all three the screen is untouched.
        EXPECT_EQ(Changed(screen, 320, at(200), at(150), 320, 240, kFill), 0);
        // Marks survive a pass and only grow weaker, so the old one is removed to let each zoom
        // start with a single mark at full strength.
        engine->groundMarks.marks.clear();
    }
}

// The shot mark and the three puffs blit their frame through itself: the shot mark's opacity is
// its red, the puffs' their blue, and a cart's puff inverts it (flags 0x1401), so its dark smoke
// shows nearly opaque over a white ground where a horse's light dust is faint. Drawn over white
// at each zoom, the puff's inside is the frame's colour over white at that opacity.
TEST_F(OverlayTest, PuffsAndShotMarksAreSeenThroughTheirOwnFrame)
{
    ResourceFileWriter writer;
    ASSERT_TRUE(SampleOverlayPictures::AddAll(writer));
    ASSERT_TRUE(writer.WriteFile("overlays.res"));
    VCResourceManager resources;
    ASSERT_TRUE(resources.LoadResourceFile("overlays.res"));
    ASSERT_TRUE(engine->LoadOverlayResources(&resources));
    constexpr uint16_t kWhite = 0xFFFF;
    constexpr uint16_t kFrame = 3;
    enum class Alpha {
        Red,
        Blue,
        InvertedBlue
    };
    const struct {
        const char* name;
        uint32_t kind;
        uint32_t resource;
        Alpha alpha;
    } cases[] = {
        {"shot mark", MWTitBit::kShotMark, SampleOverlayPictures::kShotMark, Alpha::Red},
        {"cart puff", MWTitBit::kCartPuff, SampleOverlayPictures::kCartPuff, Alpha::InvertedBlue},
        {"horse puff", MWTitBit::kHorsePuff, SampleOverlayPictures::kHorsePuff, Alpha::Blue},
        {"sprite puff", MWTitBit::kSpritePuff, SampleOverlayPictures::kSpritePuff, Alpha::Blue},
    };
    for (const auto& c : cases)
        for (float zoom : {0.5f, 1.0f, 2.0f}) {
            SCOPED_TRACE(std::string(c.name) + " at zoom " + std::to_string(zoom));
            const ResourcePicture frame = SampleOverlayPictures::Pictures(c.resource)[kFrame];
            // The middle pixel stands for the whole inside of the frame, so the expected colour is
            // worked out from it.
            const uint16_t colour =
                frame.pixels[(frame.height / 2) * frame.width + frame.width / 2];
            const int red = colour >> 11, green = (colour >> 5) & 0x3F, blue = colour & 0x1F;
            // The channel's 0 to 31 becomes an opacity of 0 to 1. A blue of 6 gives about 0.19,
            // and inverted about 0.81.
            float opacity = c.alpha == Alpha::Red ? red / 31.0f : blue / 31.0f;
            if (c.alpha == Alpha::InvertedBlue) opacity = 1.0f - opacity;
            // Ordinary mixing over white, where full is the channel's white value, 31 or 63. A
            // channel of 10 at opacity 0.5 gives 5 + 15.5 = 20.5.
            const auto over = [opacity](int channel, int full) {
                return channel * opacity + full * (1.0f - opacity);
            };
            manager->Fill(kVCScreenSurfaceId, nullptr, kWhite, 0);
            engine->titBits.icons.clear();
            const bool shot = c.kind == MWTitBit::kShotMark;
            // The shot mark is given its frame number when it is added; the puffs get 0 and reach
            // the same frame through the counter set below.
            engine->titBits.Add(MWVector3D(60, 100, 0), 0, c.kind, nullptr, shot ? kFrame : 0,
                                nullptr, false, 0);
            ASSERT_EQ(engine->titBits.icons.size(), 1u);
            engine->titBits.icons[0].counter = kFrame;
            engine->titBits.PrepareDrawOrder();
            const VCGeoBoundingBox2D box(0, 0, 320 / zoom, 240 / zoom);
            engine->titBits.DrawUpTo(kVCScreenSurfaceId, zoom, box, 1e6f, 1000);
            // The inside of the puff is its most frequent colour other than the ground.
            const std::vector<uint16_t> screen = Read(kVCScreenSurfaceId);
            // Counting colours finds the inside without knowing where the picture lands or how
            // large it is at this zoom; blended edge pixels are outnumbered.
            std::map<uint16_t, int> counts;
            for (uint16_t pixel : screen)
                if (pixel != kWhite) ++counts[pixel];
            ASSERT_FALSE(counts.empty()) << "nothing drawn";
            const uint16_t inside =
                std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
                    return a.second < b.second;
                })->first;
            EXPECT_NEAR(inside >> 11, over(red, 31), 1.0) << std::hex << inside;
            // Green has twice the steps of the other channels, so a tolerance of 2 here equals 1
            // there.
            EXPECT_NEAR((inside >> 5) & 0x3F, over(green, 63), 2.0) << std::hex << inside;
            EXPECT_NEAR(inside & 0x1F, over(blue, 31), 1.0) << std::hex << inside;
        }
}

} // namespace

// The feedback and debug overlays of the world view, read back from a real draw manager: path
// errors, the posse's noise rings and their phase, the logged events' growing rings, the
// inspected NPC's deafness ring, the NPC boxes and links and the planned move's ground marks.
#include "support/World/FramePassSupport.h"

#include "AI/MWArtificialIntelligence.h"
#include "AI/MWBroadcastEvent.h"
#include "Elements/MWElementActorNPC.h"
#include "Elements/MWSprite.h"
#include "Elements/ViewConeColourTables.h"
#include "Posse/MWElementActorPC.h"
#include "VCLIBNG/Geometry/VCGeoSegment2D.h"
#include "View/MWDrawManager.h"
#include "support/Elements/RecordingNPC.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using frametest::FrameFixture;

constexpr uint16_t kGround = 0x1234;
constexpr uint16_t kWhite = 0xFFFF;

// A posse member without a character's own answers.
class PlainCharacter : public MWElementActorPC {
public:
    PlainCharacter() : MWElementActorPC(0xF) {}
    int GetCharacterIndex() override { return 0; }
    uint16_t GetVoiceCooldown(uint16_t) override { return kOwnLineCooldown; }
};

class DebugOverlayTest : public FrameFixture {
protected:
    void SetUp() override
    {
        FrameFixture::SetUp();
        shapes = std::make_unique<MWDrawManager>(manager.get());
        shapes->SetUp(kVCScreenSurfaceId, 1.0f, screenBox);
        savedHearing = MWArtificialIntelligence::gHearingCoefficient;
        MWArtificialIntelligence::gHearingCoefficient = 1.0f;
        manager->Fill(kVCScreenSurfaceId, nullptr, kGround, 0);
    }
    void TearDown() override
    {
        MWArtificialIntelligence::gProjectileChain.RemoveAll();
        MWArtificialIntelligence::gHearingCoefficient = savedHearing;
        shapes.reset();
        FrameFixture::TearDown();
    }
    // A new world on a new draw manager, the ground shapes drawn at that zoom.
    void Fresh(float zoom)
    {
        shapes.reset();
        MakeWorld(320, 240);
        shapes = std::make_unique<MWDrawManager>(manager.get());
        shapes->SetUp(kVCScreenSurfaceId, zoom, screenBox);
        manager->Fill(kVCScreenSurfaceId, nullptr, kGround, 0);
    }
    // Not inlined: GCC 12, inlining two of its instances into one test body, takes the one for
    // the other and reports a false -Warray-bounds.
    template <class T>
    [[gnu::noinline]] T* Place(T* element, const VCGeoPoint2D& at)
    {
        engine->elementList.push_back(element);
        element->sprite->SetPosition(at);
        element->sprite->Update();
        return element;
    }
    RecordingNPC<>* AddNpc(const VCGeoPoint2D& at)
    {
        auto* npc = Place(new RecordingNPC<>, at);
        engine->npcList.push_back(npc);
        return npc;
    }
    int Count(uint16_t colour)
    {
        const std::vector<uint16_t> screen = Read(kVCScreenSurfaceId);
        return static_cast<int>(std::count(screen.begin(), screen.end(), colour));
    }
    // Whether the pixel or one of its eight neighbours has the colour.
    bool Near(const std::vector<uint16_t>& screen, int x, int y, uint16_t colour)
    {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int px = x + dx, py = y + dy;
                if (px < 0 || py < 0 || px >= 320 || py >= 240) continue;
                if (ScreenPixel(screen, px, py) == colour) return true;
            }
        return false;
    }
    // The first pixel of the colour right of x on row y; -1 for none.
    int FirstRightOf(const std::vector<uint16_t>& screen, int x, int y, uint16_t colour)
    {
        for (int px = x + 1; px < 320; ++px)
            if (ScreenPixel(screen, px, y) == colour) return px;
        return -1;
    }

    const VCGeoBoundingBox2D screenBox{0, 0, 320, 240};
    std::unique_ptr<MWDrawManager> shapes;
    float savedHearing = 1.0f;
};

// Path errors: each segment 3 pixels wide in its own colour, clipped to the view grown by 4
// level units; at zoom 2 those 4 units are 8 pixels.
TEST_F(DebugOverlayTest, PathErrorsAreThickLinesClippedFourUnitsBeyondTheView)
{
    constexpr uint16_t kRed = 0xF800, kBlue = 0x001F;
    const struct {
        float zoom;
        int lastPixel; // the rightmost screen column of the segment that leaves the view
    } cases[] = {{1.0f, 104}, {2.0f, 208}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zoom);
        manager->Fill(kVCScreenSurfaceId, nullptr, kGround, 0);
        engine->outlines.RemoveAll();
        // The view: level (0,0)-(100,60).
        const VCGeoBoundingBox2D box(0, 0, 100, 60);
        MWEngine::OutlineRecord record;
        record.segments = {VCGeoSegment2D(VCGeoPoint2D(20, 20), VCGeoPoint2D(300, 20)),
                           VCGeoSegment2D(VCGeoPoint2D(40, 40), VCGeoPoint2D(40, 55)),
                           VCGeoSegment2D(VCGeoPoint2D(110, 30), VCGeoPoint2D(140, 30))};
        record.colours = {kRed, kBlue, kBlue};
        engine->outlines.AddTail(&record);
        engine->DrawPathErrors(kVCScreenSurfaceId, box, c.zoom);
        engine->outlines.RemoveAll();
        const std::vector<uint16_t> screen = Read(kVCScreenSurfaceId);
        const int row = static_cast<int>(20 * c.zoom);
        // The long segment: red up to the grown edge and not beyond it.
        int last = -1;
        for (int x = 0; x < 320; ++x)
            if (ScreenPixel(screen, x, row) == kRed) last = x;
        EXPECT_NEAR(last, c.lastPixel, 1);
        // Three pixels wide across the line, its edges smoothed into the ground.
        const int column = static_cast<int>(50 * c.zoom);
        int solid = 0, touched = 0;
        for (int y = 0; y < 240; ++y) {
            solid += ScreenPixel(screen, column, y) == kRed ? 1 : 0;
            touched += ScreenPixel(screen, column, y) != kGround ? 1 : 0;
        }
        EXPECT_GE(solid, 2);
        EXPECT_GE(touched, 3);
        EXPECT_LE(touched, 4);
        // The second segment in its own colour; the third lies beyond the margin: not drawn.
        EXPECT_TRUE(
            Near(screen, static_cast<int>(40 * c.zoom), static_cast<int>(48 * c.zoom), kBlue));
        int blueRight = 0;
        for (int y = 0; y < 240; ++y)
            for (int x = static_cast<int>(60 * c.zoom); x < 320; ++x)
                blueRight += ScreenPixel(screen, x, y) == kBlue ? 1 : 0;
        EXPECT_EQ(blueRight, 0);
    }
}

// The posse member's footstep ring starts at the ring phase, which steps by 7 modulo 20 on every
// event-log frame: 0, 7, 14, 1, 8, 15, 2, ...
TEST_F(DebugOverlayTest, TheMembersNoiseRingsStartAtAPhaseThatStepsBySevenModuloTwenty)
{
    auto* member = Place(new PlainCharacter, VCGeoPoint2D(160, 100));
    engine->posseList.AddTail(member);
    member->footstepNoise.place.x = 160;
    member->footstepNoise.place.y = 100;
    member->footstepNoise.range = 90;
    std::vector<int> phases;
    for (int frame = 0; frame < 8; ++frame) {
        manager->Fill(kVCScreenSurfaceId, nullptr, kGround, 0);
        engine->DrawEventLog(screenBox, 1.0f);
        const int right = FirstRightOf(Read(kVCScreenSurfaceId), 160, 100, kWhite);
        ASSERT_GT(right, 160) << "frame " << frame;
        // A phase of 0 puts the first ring on the centre; the next lies 20 out.
        phases.push_back((right - 160) % 20);
    }
    for (size_t i = 1; i < phases.size(); ++i)
        EXPECT_EQ(phases[i], (phases[i - 1] + 7) % 20) << "frame " << i;
}

// A logged event is drawn from radius 0 growing by 67 a frame while the radius is at most its
// range (its u16 range by the level's hearing coefficient); past it the event leaves both lists.
TEST_F(DebugOverlayTest, LoggedEventsGrowBySixtySevenAndLeaveOncePastTheirRange)
{
    const struct {
        uint16_t range;
        float hearing;
        int framesShown;
    } cases[] = {
        {0, 1.0f, 1},   {66, 1.0f, 1},  {67, 1.0f, 2},  {133, 1.0f, 2},
        {134, 1.0f, 3}, {100, 1.5f, 3}, {200, 0.5f, 2},
    };
    engine->eventLogSwitch = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.range << " x " << c.hearing);
        MWArtificialIntelligence::gHearingCoefficient = c.hearing;
        MWBroadcastEvent event;
        event.place.x = 160;
        event.place.y = 100;
        event.range = c.range;
        engine->LogBroadcastEvent(event);
        ASSERT_EQ(engine->eventLog.GetCount(), 1u);
        int frames = 0;
        while (engine->eventLog.GetCount() != 0 && frames < 10) {
            EXPECT_EQ(*engine->eventLogValues.GetAt(0), 67 * frames);
            engine->DrawEventLog(screenBox, 1.0f);
            ++frames;
        }
        // The frame that finds the radius past the range removes it without drawing.
        EXPECT_EQ(frames - 1, c.framesShown);
        EXPECT_EQ(engine->eventLogValues.GetCount(), 0u);
    }
}

TEST_F(DebugOverlayTest, ALoggedEventsRingsMoveOutAndAShortEventLeavesTheLongOneInPlace)
{
    engine->eventLogSwitch = 1;
    MWBroadcastEvent loud;
    loud.place.x = 160;
    loud.place.y = 100;
    loud.range = 140;
    MWBroadcastEvent soft = loud;
    soft.place.x = 40;
    soft.place.y = 40;
    soft.range = 10;
    engine->LogBroadcastEvent(soft);
    engine->LogBroadcastEvent(loud);
    // Nothing is logged while the switch is off.
    engine->eventLogSwitch = 0;
    engine->LogBroadcastEvent(loud);
    ASSERT_EQ(engine->eventLog.GetCount(), 2u);

    // First frame: white rings 20 apart from the centre out to below the range.
    engine->DrawEventLog(screenBox, 1.0f);
    std::vector<uint16_t> screen = Read(kVCScreenSurfaceId);
    for (int r : {20, 40, 60, 80, 100, 120}) EXPECT_TRUE(Near(screen, 160 + r, 100, kWhite)) << r;
    EXPECT_FALSE(Near(screen, 160 + 142, 100, kWhite)) << "no ring at or past the range";
    // Second frame: the rings start at 67; the soft event is gone, the loud one kept its radius.
    manager->Fill(kVCScreenSurfaceId, nullptr, kGround, 0);
    engine->DrawEventLog(screenBox, 1.0f);
    ASSERT_EQ(engine->eventLog.GetCount(), 1u);
    EXPECT_EQ(engine->eventLog.GetAt(0)->range, 140);
    EXPECT_EQ(*engine->eventLogValues.GetAt(0), 134);
    screen = Read(kVCScreenSurfaceId);
    EXPECT_TRUE(Near(screen, 160 + 67, 100, kWhite));
    EXPECT_TRUE(Near(screen, 160 + 87, 100, kWhite));
    EXPECT_EQ(FirstRightOf(screen, 160, 100, kWhite), 160 + 67) << "nothing inside the start";
    EXPECT_EQ(Near(screen, 40 + 9, 40, kWhite) || Near(screen, 40, 40, kWhite), false);
}

// The deafness ring: a black 16-sided ring of half-width d x zoom and half-height 0.57 of that
// around the inspected NPC (the first NPC when none is), none for a deafness of 0, clipped to the
// map area above the head-up display's strip.
TEST_F(DebugOverlayTest, TheDeafnessRingSurroundsTheInspectedNpcAndKeepsToTheMapArea)
{
    const struct {
        const char* name;
        uint16_t deafness;
        bool inspectSecond;
        VCGeoPoint2D second;
        float zoom;
    } cases[] = {
        {"first NPC", 60, false, VCGeoPoint2D(250, 60), 1.0f},
        {"not deafened", 0, false, VCGeoPoint2D(250, 60), 1.0f},
        {"inspected NPC", 40, true, VCGeoPoint2D(240, 80), 1.0f},
        {"at zoom 2", 30, false, VCGeoPoint2D(250, 60), 2.0f},
        {"at the strip", 40, true, VCGeoPoint2D(160, 190), 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh(c.zoom);
        RecordingNPC<>* first = AddNpc(VCGeoPoint2D(80, 60));
        RecordingNPC<>* second = AddNpc(c.second);
        RecordingNPC<>* shown = c.inspectSecond ? second : first;
        RecordingNPC<>* other = c.inspectSecond ? first : second;
        shown->noiseLevel = c.deafness;
        other->noiseLevel = 25;
        if (c.inspectSecond) engine->viewConeElement = second;
        const VCGeoBoundingBox2D box(0, 0, 320 / c.zoom, 240 / c.zoom);
        engine->DrawEventLog(box, c.zoom);
        const std::vector<uint16_t> screen = Read(kVCScreenSurfaceId);
        const int drawn = Count(0);
        if (c.deafness == 0) {
            EXPECT_EQ(drawn, 0);
            continue;
        }
        const VCGeoPoint2D at = shown->sprite->GetPosition();
        const int cx = static_cast<int>(at.x * c.zoom), cy = static_cast<int>(at.y * c.zoom);
        const int r = static_cast<int>(c.deafness * c.zoom);
        const int e = static_cast<int>(static_cast<float>(r) * MWDrawManager::kGroundSquash);
        EXPECT_TRUE(Near(screen, cx - r, cy, 0));
        EXPECT_TRUE(Near(screen, cx + r, cy, 0));
        EXPECT_TRUE(Near(screen, cx, cy - e, 0));
        EXPECT_FALSE(Near(screen, cx, cy, 0)) << "the ring is hollow";
        EXPECT_FALSE(Near(screen, cx + r + 3, cy, 0));
        // Only around the one NPC: no black beyond its ring.
        int outside = 0;
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 320; ++x)
                if (ScreenPixel(screen, x, y) == 0 &&
                    (std::abs(x - cx) > r + 2 || std::abs(y - cy) > e + 2))
                    ++outside;
        EXPECT_EQ(outside, 0);
        // Nothing on the strip under the map area, where the ring would go on.
        int strip = 0;
        for (int y = 200; y < 240; ++y)
            for (int x = 0; x < 320; ++x) strip += ScreenPixel(screen, x, y) == 0 ? 1 : 0;
        EXPECT_EQ(strip, 0);
    }
}

// NPC boxes: white for a calm NPC, else the first colour of its alert state's cone ramp, the
// box's edges clipped to the view.
TEST_F(DebugOverlayTest, NpcBoxesAreOutlinedInTheirAlertColour)
{
    const auto rgb565 = [](int32_t state) {
        uint8_t r = 255, g = 255, b = 255;
        GetViewConeBaseColour(r, g, b, state);
        return static_cast<uint16_t>((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
    };
    // Distinct level colours; the table is shared, so it is put back afterwards.
    const auto savedTable = gViewConeColourTable;
    BuildViewConeColourTables(0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF);
    // States 3 and 4 have no ramp of their own: they stay white.
    for (int32_t state : {0, 1, 2, 3, 5}) {
        SCOPED_TRACE(state);
        Fresh(1.0f);
        RecordingNPC<>* npc = AddNpc(VCGeoPoint2D(100, 100));
        npc->alertState = state;
        npc->sprite->boundingBox = VCGeoBoundingBox2D(80, 60, 120, 110);
        // A second NPC whose box runs out of the view on the right.
        RecordingNPC<>* edge = AddNpc(VCGeoPoint2D(300, 100));
        edge->alertState = state;
        edge->sprite->boundingBox = VCGeoBoundingBox2D(290, 150, 360, 180);
        engine->DrawNpcBoxes(screenBox, 1.0f);
        const uint16_t colour = state == 0 ? kWhite : rgb565(state);
        EXPECT_EQ(colour == kWhite, state == 0 || state == 3);
        const std::vector<uint16_t> screen = Read(kVCScreenSurfaceId);
        for (const VCGeoPoint2D& p :
             {VCGeoPoint2D(100, 60), VCGeoPoint2D(100, 110), VCGeoPoint2D(80, 85),
              VCGeoPoint2D(120, 85), VCGeoPoint2D(300, 150), VCGeoPoint2D(300, 180)})
            EXPECT_TRUE(Near(screen, static_cast<int>(p.x), static_cast<int>(p.y), colour))
                << p.x << "," << p.y;
        EXPECT_NE(ScreenPixel(screen, 100, 85), colour) << "only the edges";
        // Two boxes, the second cut at the view's edge: no more pixels than their edges.
        EXPECT_LE(Count(colour), 2 * (40 + 50) + 2 * (30 + 30) + 16);
    }
    gViewConeColourTable = savedTable;
}

// NPC links: white lines between the sprite positions of successive chain entries, drawn only
// once the chain holds two.
TEST_F(DebugOverlayTest, NpcLinksJoinTheChainOnlyFromTwoEntries)
{
    auto& chain = MWArtificialIntelligence::gProjectileChain;
    RecordingNPC<>* a = AddNpc(VCGeoPoint2D(40, 50));
    RecordingNPC<>* b = AddNpc(VCGeoPoint2D(200, 50));
    RecordingNPC<>* c = AddNpc(VCGeoPoint2D(200, 150));
    chain.AddTail(a);
    engine->DrawNpcLinks(screenBox, 1.0f);
    EXPECT_EQ(Count(kWhite), 0) << "one entry links nothing";
    chain.AddTail(b);
    chain.AddTail(c);
    engine->DrawNpcLinks(screenBox, 1.0f);
    const std::vector<uint16_t> screen = Read(kVCScreenSurfaceId);
    for (int x : {41, 120, 199}) EXPECT_TRUE(Near(screen, x, 50, kWhite)) << x;
    for (int y : {51, 100, 149}) EXPECT_TRUE(Near(screen, 200, y, kWhite)) << y;
    // Not the first to the last.
    EXPECT_FALSE(Near(screen, 120, 100, kWhite));
    EXPECT_LE(Count(kWhite), 160 + 100 + 4);
}

// The planned move leaves a ground mark under its character on the first of every 11 frames,
// in the moving modes only; a rider's mark lies under its horse.
TEST_F(DebugOverlayTest, ThePlannedMoveMarksTheGroundEveryElevenFrames)
{
    const struct {
        uint16_t mode;
        bool marks;
    } modes[] = {{6, true}, {15, true}, {4, true}, {13, true}, {8, false}, {0, false}};
    auto* member = Place(new PlainCharacter, VCGeoPoint2D(100, 100));
    for (const auto& m : modes) {
        SCOPED_TRACE(m.mode);
        engine->SetPlannedPreview(false, 0, nullptr);
        engine->SetPlannedPreview(true, 0, member);
        engine->currentActionMode = m.mode;
        engine->groundMarks.marks.clear();
        std::vector<size_t> counts;
        for (int frame = 0; frame < 23; ++frame) {
            engine->DrawPlannedAction(kVCScreenSurfaceId, screenBox, 1.0f);
            counts.push_back(engine->groundMarks.marks.size());
        }
        if (!m.marks) {
            EXPECT_EQ(counts.back(), 0u);
            continue;
        }
        // Marks on frames 0, 11 and 22.
        for (int frame = 0; frame < 23; ++frame)
            EXPECT_EQ(counts[frame], static_cast<size_t>(frame / 11 + 1)) << "frame " << frame;
    }

    // On foot and riding: the mark follows whoever stands on the ground.
    engine->currentActionMode = 6;
    auto* horse = Place(new PlainCharacter, VCGeoPoint2D(230, 140));
    const auto markAt = [&] {
        engine->SetPlannedPreview(false, 0, nullptr);
        engine->SetPlannedPreview(true, 0, member);
        engine->groundMarks.marks.clear();
        engine->DrawPlannedAction(kVCScreenSurfaceId, screenBox, 1.0f);
        EXPECT_EQ(engine->groundMarks.marks.size(), 1u);
        return engine->groundMarks.marks.empty() ? VCGeoPoint2D()
                                                 : engine->groundMarks.marks[0].point;
    };
    const VCGeoPoint2D walking = markAt();
    member->horse = horse;
    const VCGeoPoint2D riding = markAt();
    member->horse = nullptr;
    EXPECT_FLOAT_EQ(riding.x - walking.x, 130.0f);
    EXPECT_FLOAT_EQ(riding.y - walking.y, 40.0f);
}

} // namespace

// The minimap on real surfaces: its layout, the marker of every kind and state, where markers
// land on the open map, the clicks and the map key, the roll animation and the save block.
#include "UI/MWMinimap.h"

#include "Elements/MWElementActorAnimal.h"
#include "Elements/MWElementActorHorse.h"
#include "Elements/MWElementActorNPCCivilian.h"
#include "Elements/MWElementActorNPCVillain.h"
#include "Elements/MWElementObject.h"
#include "Elements/MWSprite.h"
#include "LevelWriter/LevelBytes.h"
#include "Posse/MWBrannock.h"
#include "Posse/MWOlmedo.h"
#include "ResourceBuilder/ResourceFileWriter.h"
#include "Sound/MWSound.h"
#include "VCLIBNG/Draw/VCViewport.h"
#include "VCLIBNG/File/VCFile.h"
#include "VCLIBNG/UI/VCUIInputState.h"
#include "VCLIBNG/UI/VCUIKeyboard.h"
#include "World/MWEngine.h"
#include "support/ResourceGLFixture.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>

namespace {

// Drives one minimap against a real drawing surface and checks its boxes, pixels, pointer states
// and saved bytes. The fixture writes a small picture file, loads it, and builds sound, engine and
// minimap in that order; tests then set fields directly or go through the input helpers. Each
// picture has its own flat colour, so one pixel read back from the screen tells which picture was
// drawn there. Level coordinates go through the minimap's own mapping before a pixel is looked up,
// so the level size must be set first.
constexpr uint16_t kKey = kVCDefaultColorKey;
constexpr uint16_t kMapColour = 0x1111;
constexpr uint16_t kClosedColour = 0x2222;
constexpr uint16_t kHoverColour = 0x3333;
constexpr uint16_t kFrameColour = 0x4444;
constexpr uint16_t kMapWidth = 200;
constexpr uint16_t kMapHeight = 150;
constexpr uint16_t kMapKey = 50;
// Milliseconds handed to the keyboard as its clock. It lives outside the fixture so that the
// lambda in SetUp needs no capture, and it is not reset between tests, so time runs on from one
// test to the next.
uint32_t gClock = 0;

// Marker i is a 4 x 4 square of its own colour.
uint16_t MarkerColour(int32_t marker) { return static_cast<uint16_t>(0x8000 + marker * 0x101); }

// A solid picture whose top-left 2 x 2 pixels are transparent.
ResourcePicture KeyedCorner(uint16_t width, uint16_t height, uint16_t colour)
{
    // Pixels are stored row by row, so in a picture 40 wide the keyed ones are at indexes 0, 1, 40
    // and 41.
    ResourcePicture picture = ResourcePicture::Solid(width, height, colour);
    for (uint16_t y = 0; y < 2; ++y)
        for (uint16_t x = 0; x < 2; ++x) picture.pixels[y * width + x] = kKey;
    return picture;
}

// Holds a closed minimap whose top-left corner is at (573, 398), over a 4000 x 3000 level with an
// open map of 200 x 150 pixels. The expected coordinates in the tests are worked out from these
// numbers, so changing one of them means recalculating the others.
class MinimapTest : public ResourceGLFixture {
protected:
    void SetUp() override
    {
        ResourceGLFixture::SetUp();
        scratch = std::make_unique<ScratchDirectory>("work_");
        ResourceFileWriter writer;
        // The order matters, since the pictures are found by index: the closed look, the hover
        // look, then the strip laid over the top of the open map. The strip is as wide as the map
        // and 4 rows high; tests that want bare map colour must look below it.
        ASSERT_TRUE(writer.AddPictures(MWMinimap::kFrameResource,
                                       {KeyedCorner(40, 30, kClosedColour),
                                        KeyedCorner(40, 30, kHoverColour),
                                        ResourcePicture::Solid(kMapWidth, 4, kFrameColour)}));
        // Twelve pictures for the marker numbers 0 to 11 that MarkerFor gives. Number 4, for
        // instance, is coloured 0x8404, which differs from the map, frame and background colours.
        std::vector<ResourcePicture> markers;
        for (int32_t i = 0; i < 12; ++i)
            markers.push_back(ResourcePicture::Solid(4, 4, MarkerColour(i)));
        ASSERT_TRUE(writer.AddPictures(MWMinimap::kMarkerResource, markers));
        ASSERT_TRUE(writer.WriteFile("minimap.res"));
        ASSERT_TRUE(resources->LoadResourceFile("minimap.res"));
        sound = std::make_unique<MWSound>();
        engine = std::make_unique<MWEngine>(draw.get(), sound.get());
        engine->viewSize = VCGeoVector2D(1024, 768);
        engine->levelSize = VCGeoVector2D(4000, 3000);
        // The open map takes its size from this surface: the height of 150 appears in no other
        // part of the set-up, yet GetLargeBox must return it.
        engine->minimapSurface = draw->CreateSurface(kMapWidth, kMapHeight, 0);
        draw->Fill(engine->minimapSurface, nullptr, kMapColour, 0);
        minimap = std::make_unique<MWMinimap>();
        // The box passed in has no extent, just a position. The closed map's 40 x 30 size comes
        // from its picture, giving a lower right corner of (613, 428).
        const VCGeoPoint2D corner(640 - 67, 480 - 82);
        ASSERT_TRUE(
            minimap->CreateEx(u"Minimap", VCGeoBoundingBox2D(corner, corner), 0, resources.get()));
        minimap->SetDrawTarget(kVCScreenSurfaceId);
        minimap->mapKey = kMapKey;
        // Every pass a second later: no release counts as a double press.
        keyboard.SetClock([] { return gClock += 1000; });
        keyboard.Update(nullptr);
    }
    // Takes things down in the reverse order of SetUp. The engine was given plain pointers to the
    // sound and the drawing object, so it has to go before the sound and before the base class's
    // TearDown. The scratch folder goes last, after the resources loaded from it.
    void TearDown() override
    {
        minimap.reset();
        engine.reset();
        sound.reset();
        ResourceGLFixture::TearDown();
        scratch.reset();
    }

    // Puts a new element into the engine's list, where the minimap finds it when drawing. Further
    // arguments go to the element's constructor, as the animal's 3u does. Code 0 gives no marker,
    // and code 1 lets the element's kind and state decide.
    template <class T, class... Args>
    T* Add(float x, float y, uint16_t code, Args... args)
    {
        T* element = new T(args...);
        element->sprite->SetPosition(VCGeoPoint2D(x, y));
        element->minimapCode = code;
        engine->elementList.push_back(element);
        return element;
    }

    // Runs a single input pass and hands back the minimap's answer, which is null when the minimap
    // did not take the input. The shared keyboard goes along each time, so a key press prepared by
    // MapKey is seen in the same pass.
    VCUIEvent* Pointer(const VCGeoPoint2D& point, uint16_t flags)
    {
        VCUIInputState state;
        state.point = point;
        state.mouseFlags = flags;
        state.keyboard = &keyboard;
        return minimap->ProcessInput(&state);
    }
    VCUIEvent* MapKey()
    {
        // A press needs two keyboard passes, one with the key down and one with it up, before the
        // minimap looks at it. The pointer is then at (0, 0), far from both map boxes, so an event
        // that comes back is due to the key and not to the pointer.
        std::array<uint8_t, 256> keys{};
        keys[kMapKey] = 1;
        keyboard.Update(keys.data());
        keys[kMapKey] = 0;
        keyboard.Update(keys.data());
        return Pointer(VCGeoPoint2D(0, 0), 0);
    }

    uint16_t ScreenPixel(float x, float y)
    {
        VCViewport view;
        // An EXPECT and not an ASSERT, because the ASSERT macros return without a value and cannot
        // be used in a function that returns one.
        EXPECT_TRUE(draw->LockViewport(kVCScreenSurfaceId, view, kVCLockRead));
        // The casts drop the fraction, so a marker position such as 329.67 reads row 329.
        const uint16_t pixel = view.GetPixel(static_cast<uint16_t>(x), static_cast<uint16_t>(y));
        draw->ReleaseViewport(view);
        return pixel;
    }
    // The top-left corner a 4 x 4 marker for the level point gets.
    VCGeoPoint2D MarkerCorner(float x, float y)
    {
        // Markers are centred on their point, hence half of 4 pixels off each way. Level point
        // (1000, 1000) maps to about (465.5, 329.7), so its marker's corner is at about (463.5,
        // 327.7).
        const VCGeoPoint2D at = minimap->MapToMinimap(VCGeoPoint2D(x, y));
        return VCGeoPoint2D(at.x - 2, at.y - 2);
    }
    // Sets the open state at rest, with no animation left to run, so that the next Draw shows the
    // full map. Going through SetExpanded without its second flag would take several Draws first.
    void Open()
    {
        minimap->expanded = 1;
        minimap->animation = 0.0f;
    }

    std::unique_ptr<ScratchDirectory> scratch;
    std::unique_ptr<MWSound> sound;
    std::unique_ptr<MWEngine> engine;
    std::unique_ptr<MWMinimap> minimap;
    VCUIKeyboard keyboard{500};
};

// The saved animation factor runs from 1.0 down while opening and from 0.1 up to 0.8 while
// closing: a loaded value outside 0 to 1 (NaN, below 0, huge) would animate for ever or hold the
// end of the mission's close, and fails the block as a hostile row does.
TEST_F(MinimapTest, ALoadedAnimationOutsideItsRangeFailsTheBlock)
{
    const float nan = std::nanf("");
    // Both ends of the range load, 0 and 1 included, whichever way the map is moving. Just below 0
    // and above 1 must fail, and so must NaN, which slips through a check written as "below 0 or
    // above 1" because each comparison with it is false.
    const struct {
        float animation;
        uint8_t opening;
        bool loads;
    } cases[] = {
        {0.0f, 0, true},   {1.0f, 1, true},   {0.0625f, 1, true},
        {0.1f, 0, true},   {0.8f, 0, true},   {nan, 1, false},
        {nan, 0, false},   {-0.5f, 0, false}, {-0.0001f, 1, false},
        {1e30f, 1, false}, {1.5f, 0, false},  {std::numeric_limits<float>::infinity(), 1, false},
    };
    const std::string path = "block.bin";
    for (const auto& c : cases) {
        minimap->animation = c.animation;
        minimap->opening = c.opening;
        {
            // The block around this file closes it before the same path is opened for reading.
            // Saving does not check the factor, so the bad values reach the disk and the refusal
            // is tested on the loading side.
            VCFile file;
            ASSERT_EQ(file.Open(path, VCFile::ModeWrite), 0);
            ASSERT_TRUE(minimap->Serialize(file));
        }
        // A bare minimap without CreateEx is enough here: loading the block needs neither pictures
        // nor a box.
        MWMinimap loaded;
        VCFile file;
        ASSERT_EQ(file.Open(path, VCFile::ModeRead), 0);
        // The plus sign turns the byte into an int, so that a failure prints 0 or 1 and not an
        // unprintable character.
        EXPECT_EQ(loaded.Serialize(file), c.loads) << c.animation << " opening " << +c.opening;
    }
}

} // namespace

TEST_F(MinimapTest, BoxesGrowFromTheClosedMapsLowerRightCorner)
{
    const VCGeoBoundingBox2D small = minimap->GetSmallBox();
    EXPECT_EQ(small.min, VCGeoPoint2D(573, 398));
    EXPECT_EQ(small.max, VCGeoPoint2D(613, 428));
    EXPECT_EQ(minimap->GetBox().max, small.max);
    // The open box shares the closed one's lower right corner and grows up and to the left: 613 -
    // 200 = 413 and 428 - 150 = 278.
    EXPECT_EQ(minimap->GetLargeBox().min, VCGeoPoint2D(613 - kMapWidth, 428 - kMapHeight));
    EXPECT_EQ(minimap->GetLargeBox().max, small.max);
    // The level's corners on the inner box, 5 pixels in.
    EXPECT_EQ(minimap->MapToMinimap(VCGeoPoint2D(0, 0)), VCGeoPoint2D(418, 283));
    // With 5 pixels off each side the level is drawn on 190 x 140 pixels. The two axes scale
    // separately: 190 / 4000 = 0.0475 pixels per unit across, 140 / 3000 = about 0.0467 down.
    EXPECT_EQ(minimap->MapToMinimap(VCGeoPoint2D(4000, 3000)), VCGeoPoint2D(608, 423));
}

// The posse has markers 1 to 3, hostiles 4 to 6 and civilians 7 to 9, each in the order normal,
// dead, stunned. The fixed codes run differently: 200, 201 and 202 mean normal, stunned and dead,
// and so give 4, 6 and 5. Codes 111, 222 and 333 choose the group but leave the state to the
// element, so a dead civilian with 111 gets 2.
TEST_F(MinimapTest, MarkerByCodeKindAndState)
{
    using Setup = std::function<MWElement*()>;
    auto villain = [&](uint16_t code, int32_t posture, uint8_t stunned) {
        auto* e = Add<MWElementActorNPCVillain>(10, 10, code);
        e->sprite->posture = posture;
        e->stunned = stunned;
        return e;
    };
    auto civilian = [&](uint16_t code, int32_t posture, uint8_t stunned) {
        auto* e = Add<MWElementActorNPCCivilian>(10, 10, code);
        e->sprite->posture = posture;
        e->stunned = stunned;
        return e;
    };
    // Being dead outranks being stunned, but being stunned outranks lying. A member who lies gets
    // the dead marker 2, and one who lies stunned gets 3.
    auto member = [&](int32_t posture, uint8_t stunned) {
        auto* e = Add<MWBrannock>(10, 10, 1);
        e->sprite->posture = posture;
        e->stunned = stunned;
        return e;
    };
    // The state goes into animationId, which for some subtypes decides whether there is a marker
    // at all: subtype 11 shows at 21 but not at 123. Subtype 15 depends on the olmedo flag
    // instead.
    auto object = [&](uint32_t subtype, uint32_t state, uint16_t code = 1) {
        auto* e = Add<MWElementObject>(10, 10, code);
        e->subtype = subtype;
        e->animationId = state;
        return e;
    };
    constexpr int32_t kDead = MWPositionInterface::kPostureDead;
    constexpr int32_t kLying = MWPositionInterface::kPostureLying;
    // The element is made when its case runs, not when the table is built. The flag defaults to
    // false, so the one case that needs it names it last.
    struct Case {
        const char* what;
        Setup make;
        int32_t marker;
        bool olmedo = false;
    } cases[] = {
        {"hostile", [&] { return villain(1, 0, 0); }, 4},
        {"hostile stunned", [&] { return villain(1, 0, 1); }, 6},
        {"hostile dead", [&] { return villain(1, kDead, 1); }, 5},
        {"hostile code 0", [&] { return villain(0, 0, 0); }, MWMinimap::kNoMarker},
        {"civilian", [&] { return civilian(1, 0, 0); }, 7},
        {"civilian stunned", [&] { return civilian(1, 0, 1); }, 9},
        {"civilian dead", [&] { return civilian(1, kDead, 0); }, 8},
        {"member", [&] { return member(0, 0); }, 1},
        {"member stunned", [&] { return member(0, 1); }, 3},
        {"member lying", [&] { return member(kLying, 0); }, 2},
        {"member lying stunned", [&] { return member(kLying, 1); }, 3},
        {"member dead", [&] { return member(kDead, 1); }, 2},
        {"horse", [&] { return Add<MWElementActorHorse>(10, 10, 1); }, 0},
        {"animal", [&] { return Add<MWElementActorAnimal>(10, 10, 1, 3u); }, 10},
        {"object", [&] { return object(3, 123); }, 11},
        {"snake", [&] { return object(7, 5); }, 11},
        {"snake gone", [&] { return object(7, 33); }, MWMinimap::kNoMarker},
        {"saddle on the ground", [&] { return object(11, 21); }, 11},
        {"saddle on a horse", [&] { return object(11, 123); }, MWMinimap::kNoMarker},
        {"Olmedo's item without him", [&] { return object(15, 1); }, MWMinimap::kNoMarker},
        {"Olmedo's item with him", [&] { return object(15, 1); }, 11, true},
        {"code 111 dead", [&] { return civilian(111, kDead, 0); }, 2},
        {"code 222 stunned", [&] { return civilian(222, 0, 1); }, 6},
        {"code 333 on a villain", [&] { return villain(333, 0, 0); }, 7},
        {"code 222 on an object", [&] { return object(3, 123, 222); }, MWMinimap::kNoMarker},
        {"code 100", [&] { return object(3, 123, 100); }, 1},
        {"code 101", [&] { return object(3, 123, 101); }, 3},
        {"code 102", [&] { return object(3, 123, 102); }, 2},
        {"code 200", [&] { return object(3, 123, 200); }, 4},
        {"code 201", [&] { return object(3, 123, 201); }, 6},
        {"code 202", [&] { return object(3, 123, 202); }, 5},
        {"code 300", [&] { return object(3, 123, 300); }, 7},
        {"code 301", [&] { return object(3, 123, 301); }, 9},
        {"code 302", [&] { return object(3, 123, 302); }, 8},
        {"code 400", [&] { return object(3, 123, 400); }, 10},
        {"code 401", [&] { return object(3, 123, 401); }, 0},
        {"code 500", [&] { return object(3, 123, 500); }, 11},
        {"code 2", [&] { return object(3, 123, 2); }, MWMinimap::kNoMarker},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MWMinimap::MarkerFor(*c.make(), c.olmedo), c.marker) << c.what;
}

TEST_F(MinimapTest, MarkersLandOnTheOpenMapAndAHorseOnesDrop20Units)
{
    Add<MWElementActorNPCVillain>(1000, 1000, 1);
    Add<MWElementActorHorse>(3000, 1000, 1);
    // Its corner left of the box: not drawn, whatever lies under it.
    Add<MWElementActorNPCVillain>(-80, 2000, 1);
    // Puts the view's outline at the map's inner corner, (418, 283), which is where the rectangle
    // check below looks for it.
    engine->cameraPosition = VCGeoPoint2D(0, 0);
    Open();
    // White is used by no picture here, so a pixel the minimap leaves alone cannot pass for a
    // marker or the map.
    draw->Fill(kVCScreenSurfaceId, nullptr, 0xFFFF, 0);
    minimap->Draw();
    const VCGeoPoint2D hostile = MarkerCorner(1000, 1000);
    EXPECT_EQ(ScreenPixel(hostile.x + 1, hostile.y + 1), MarkerColour(4));
    // 20 level units are a little under one pixel here, 20 x 140 / 3000 = 0.93. The test therefore
    // compares edge rows: the dropped marker starts at about 328.6, so row 331 must have its
    // colour, while row 327, where an undropped one would start, must not.
    const VCGeoPoint2D horse = MarkerCorner(3000, 1020);
    EXPECT_EQ(ScreenPixel(horse.x + 1, horse.y + 3), MarkerColour(0));
    const VCGeoPoint2D undropped = MarkerCorner(3000, 1000);
    EXPECT_NE(ScreenPixel(undropped.x + 1, undropped.y), MarkerColour(0));
    // x = -80 maps to 414.2, so the marker would start at 412.2, left of the box edge at 413. The
    // pixel read is 3 further on, at 415, inside the box: it would show the marker if the marker
    // were clipped instead of left out.
    const VCGeoPoint2D outside = MarkerCorner(-80, 2000);
    ASSERT_LT(outside.x, minimap->GetLargeBox().min.x);
    EXPECT_EQ(ScreenPixel(outside.x + 3, outside.y + 1), kMapColour);
    // The view's rectangle in black from the camera's origin, the frame over the map.
    const VCGeoPoint2D origin = minimap->MapToMinimap(VCGeoPoint2D(0, 0));
    // (GL puts a line on whole coordinates on either neighbouring row.)
    EXPECT_TRUE(ScreenPixel(origin.x + 10, origin.y) == 0 ||
                ScreenPixel(origin.x + 10, origin.y - 1) == 0);
    EXPECT_EQ(ScreenPixel(minimap->GetLargeBox().min.x + 50, minimap->GetLargeBox().min.y),
              kFrameColour);
    // The element list is back in drawing order.
    EXPECT_TRUE(std::is_sorted(
        engine->elementList.begin(), engine->elementList.end(),
        [](const MWElement* a, const MWElement* b) { return a->CompareDrawOrder(*b); }));
}

// A zero size would be the divisor when level points are scaled to the map, so markers and view
// outline have to be skipped. The closing click has no expectation of its own; it is enough that
// it returns.
TEST_F(MinimapTest, ALevelWithoutASizeHasNoMarkers)
{
    Add<MWElementActorNPCVillain>(1000, 1000, 1);
    engine->levelSize = VCGeoVector2D(0, 0);
    Open();
    draw->Fill(kVCScreenSurfaceId, nullptr, 0xFFFF, 0);
    minimap->Draw();
    // The bare map and its frame: no rectangle, no marker.
    const VCGeoBoundingBox2D box = minimap->GetLargeBox();
    // Starts 4 rows down, below the frame strip, which has a colour of its own.
    for (float y = box.min.y + 4; y < box.max.y; y += 7)
        for (float x = box.min.x; x < box.max.x; x += 3)
            ASSERT_EQ(ScreenPixel(x, y), kMapColour) << x << ", " << y;
    // A click still centres on the level's only point.
    Pointer(box.GetCenter(), MWMinimap::kLeftButton);
}

TEST_F(MinimapTest, ClicksOnTheClosedAndTheOpenMap)
{
    const VCGeoBoundingBox2D small = minimap->GetSmallBox();
    // The transparent corner of the closed map is not the map.
    EXPECT_EQ(Pointer(VCGeoPoint2D(small.min.x + 1, small.min.y + 1), MWMinimap::kLeftButton),
              nullptr);
    EXPECT_EQ(minimap->pointerState, MWMinimap::kPointerOff);
    EXPECT_EQ(minimap->animation, 0.0f);
    // Hovering, then clicking, opens it.
    EXPECT_NE(Pointer(small.GetCenter(), 0), nullptr);
    EXPECT_EQ(minimap->pointerState, MWMinimap::kPointerOn);
    EXPECT_NE(Pointer(small.GetCenter(), MWMinimap::kLeftButton), nullptr);
    EXPECT_EQ(minimap->pointerState, MWMinimap::kPointerClicked);
    // The click just starts the roll: the factor is set to 1 and the map opens over the following
    // Draws. Open() below skips that wait.
    EXPECT_EQ(minimap->animation, 1.0f);
    EXPECT_EQ(minimap->opening, 1);

    Open();
    const VCGeoBoundingBox2D large = minimap->GetLargeBox();
    engine->cameraPosition = VCGeoPoint2D(100, 100);
    // The 5-pixel margin moves nothing.
    Pointer(VCGeoPoint2D(large.min.x + 3, large.min.y + 60), MWMinimap::kLeftButton);
    EXPECT_EQ(engine->cameraPosition, VCGeoPoint2D(100, 100));
    // The inner box's centre centres the level's middle.
    Pointer(large.GetCenter(), MWMinimap::kLeftButton);
    // The expected camera position comes from the engine's own centring call, so any limits it
    // applies count on both sides. The centre of the box, (513, 353), is 95 of 190 and 70 of 140
    // pixels into the inner box, which is level point (2000, 1500).
    const VCGeoPoint2D clicked = engine->cameraPosition;
    engine->cameraPosition = VCGeoPoint2D(100, 100);
    engine->CenterCameraOnPoint(VCGeoPoint2D(2000, 1500));
    EXPECT_EQ(clicked, engine->cameraPosition);
    // Without this the comparison above would also hold if neither the click nor the engine call
    // had moved the camera.
    EXPECT_NE(clicked, VCGeoPoint2D(100, 100));
    // A right click closes it.
    Pointer(large.GetCenter(), MWMinimap::kRightButton);
    EXPECT_EQ(minimap->opening, 0);
    EXPECT_FLOAT_EQ(minimap->animation, 0.1f);
}

TEST_F(MinimapTest, RollingOutAndBackAndTheMapKeyMidway)
{
    minimap->SetExpanded(true, false);
    std::vector<float> steps;
    for (int i = 0; i < 5; ++i) {
        minimap->Draw();
        steps.push_back(minimap->animation);
    }
    // Opening halves the factor at each Draw and ends at 0 in place of 0.03125; at that point the
    // map counts as open. Halving and doubling a float are exact at these sizes, so the steps can
    // be compared for equality.
    EXPECT_EQ(steps, (std::vector<float>{0.5f, 0.25f, 0.125f, 0.0625f, 0.0f}));
    EXPECT_EQ(minimap->expanded, 1);
    minimap->SetExpanded(false, false);
    steps.clear();
    for (int i = 0; i < 3; ++i) {
        minimap->Draw();
        steps.push_back(minimap->animation);
    }
    // Closing starts at 0.1 and doubles; the step that would reach 0.8 ends it at 0, and the map
    // is closed from then on.
    EXPECT_EQ(steps, (std::vector<float>{0.2f, 0.4f, 0.0f}));
    EXPECT_EQ(minimap->expanded, 0);

    // While opening (still closed) the key restarts the opening.
    minimap->SetExpanded(true, false);
    minimap->Draw();
    EXPECT_NE(MapKey(), nullptr);
    EXPECT_EQ(minimap->animation, 1.0f);
    EXPECT_EQ(minimap->opening, 1);
    // While closing (still open) it restarts the closing.
    for (int i = 0; i < 5; ++i) minimap->Draw();
    // The five Draws before this complete the opening that the key restarted. Closing has to begin
    // from a fully open map for the next key press to fall in its middle.
    minimap->SetExpanded(false, false);
    minimap->Draw();
    EXPECT_NE(MapKey(), nullptr);
    EXPECT_FLOAT_EQ(minimap->animation, 0.1f);
    EXPECT_EQ(minimap->opening, 0);
    EXPECT_EQ(minimap->pointerState, MWMinimap::kPointerClicked);
    // At once: no animation.
    for (int i = 0; i < 3; ++i) minimap->Draw();
    minimap->SetExpanded(true, true);
    EXPECT_EQ(minimap->expanded, 1);
    EXPECT_EQ(minimap->animation, 0.0f);
}

TEST_F(MinimapTest, AClosedMapStillClickedShowsItsHoverLook)
{
    const VCGeoBoundingBox2D small = minimap->GetSmallBox();
    for (uint32_t state :
         {MWMinimap::kPointerOff, MWMinimap::kPointerOn, MWMinimap::kPointerClicked}) {
        // Set by hand and drawn without an input pass in between, which would work out the state
        // anew from the pointer. The pixel checked is 10 in from the corner, clear of the
        // transparent one.
        minimap->pointerState = state;
        minimap->Draw();
        EXPECT_EQ(ScreenPixel(small.min.x + 10, small.min.y + 10),
                  state == MWMinimap::kPointerOff ? kClosedColour : kHoverColour)
            << state;
    }
}

TEST_F(MinimapTest, SaveWhileOpenLoadsOpenAndCutBlocksFail)
{
    auto* linked = Add<MWElementActorHorse>(10, 10, 1);
    Open();
    minimap->orderFlag = 1;
    minimap->reservedByte = 7;
    minimap->reservedWord = 0x1234;
    minimap->companion = linked;
    const std::string path = "block.bin";
    {
        VCFile file;
        ASSERT_EQ(file.Open(path, VCFile::ModeWrite), 0);
        ASSERT_TRUE(minimap->Serialize(file));
    }
    const std::vector<uint8_t> bytes = LevelBytes::ReadFile(path);
    // Pins the size of the saved block. A field added or widened in Serialize changes it, and
    // blocks saved before would no longer match.
    ASSERT_EQ(bytes.size(), 14u);
    MWMinimap loaded;
    // Writes the given bytes over the same path and loads them into the same minimap. After the
    // first full load just the return value is of interest, so values left from an earlier load do
    // no harm.
    auto read = [&](const std::vector<uint8_t>& block) {
        LevelBytes::WriteFile(path, block);
        VCFile file;
        EXPECT_EQ(file.Open(path, VCFile::ModeRead), 0);
        return loaded.Serialize(file);
    };
    ASSERT_TRUE(read(bytes));
    EXPECT_EQ(loaded.expanded, 1);
    EXPECT_EQ(loaded.animation, 0.0f);
    EXPECT_EQ(loaded.orderFlag, 1);
    EXPECT_EQ(loaded.reservedByte, 7);
    EXPECT_EQ(loaded.reservedWord, 0x1234);
    // Compares pointers: the load has to find the very element that was linked, not an equal one.
    EXPECT_EQ(loaded.companion, linked);
    // Tries each length from 0 to 13 bytes, so a cut in the middle of a field fails just as one
    // between two fields or an empty file does.
    for (size_t cut = 0; cut < bytes.size(); ++cut)
        EXPECT_FALSE(
            read(std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(cut))))
            << "cut at " << cut;
}

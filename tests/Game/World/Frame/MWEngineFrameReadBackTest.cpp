// A level written by our level writer, drawn by the frame pass and read back from the screen:
// the background exact at zooms 1 and 2 and sampled at 0.5, elements filling rectangles in
// layer, depth and id order, a ground effect under all of them, and no background on the strip
// under the head-up display (which covers whatever elements reach into it).
#include "CatalogueBuilder/CatalogueWriter.h"
#include "Elements/MWElementFactory.h"
#include "Elements/MWSprite.h"
#include "LevelWriter/HunkFile.h"
#include "LevelWriter/LevelBytes.h"
#include "VCLIBNG/Picture/VCPictureSixteen.h"
#include "support/TestElement.h"
#include "support/World/FramePassSupport.h"

#include <filesystem>
#include <string>

namespace {

using frametest::Bg;

// The level, its background and its minimap are all written to this folder, relative to the
// current directory, and the game settings are pointed at the same folder before the load.
constexpr const char* kFolder = "levels";
constexpr uint16_t kObjectCode = 0x0301;
// Both codes are registered to make the same RectangleElement, so the code in the record, not the
// element's class, sets the ground effect apart from the objects.
constexpr uint16_t kEffectCode = 0x1001;

// An element that fills its level rectangle with one colour. Its record: x, y, width, height,
// colour (u16 each), layer (i32), depth and height above the ground (f32).
class RectangleElement : public TestElement {
public:
    // Maps the level rectangle to the screen by taking off the visible box's corner and then
    // scaling. With that corner at (50, 40) and zoom 2, rectangle A, (100, 100) - (140, 140),
    // fills (100, 120) - (180, 200).
    MWElementEvent* Draw(int32_t surface, float zoom, const VCGeoBoundingBox2D& visibleBox, int32_t,
                         uint32_t) override
    {
        const VCGeoBoundingBox2D at(
            (rect.min.x - visibleBox.min.x) * zoom, (rect.min.y - visibleBox.min.y) * zoom,
            (rect.max.x - visibleBox.min.x) * zoom, (rect.max.y - visibleBox.min.y) * zoom);
        VCDrawManager::gInstance->Fill(static_cast<VCSurfaceId>(surface), &at, colour, 0);
        return nullptr;
    }
    // Reads 22 bytes in the order WriteLevel puts them after the code: 10 for the five words, 4
    // for the layer, 8 for the two floats. A short read gives 0; otherwise the result is the
    // number of bytes taken.
    uint32_t LoadFromLevel(VCFile& file) override
    {
        uint16_t words[5];
        int32_t recordLayer = 0;
        float floats[2];
        if (file.Serialize(words, sizeof(words)) != 0 ||
            file.Serialize(&recordLayer, sizeof(recordLayer)) != 0 ||
            file.Serialize(floats, sizeof(floats)) != 0)
            return 0;
        // The record holds a size, the box holds corners. The sums are made in int, so a position
        // near 65535 does not wrap.
        rect = VCGeoBoundingBox2D(words[0], words[1], words[0] + words[2], words[1] + words[3]);
        colour = words[4];
        layer = recordLayer;
        depth = floats[0];
        height = floats[1];
        return sizeof(words) + sizeof(recordLayer) + sizeof(floats);
    }
    // The record's draw keys onto the sprite (after the level load placed it).
    void ApplyKeys()
    {
        // The sprite must exist by now, and the draw list has to be sorted again afterwards, since
        // these are the keys it is sorted by.
        sprite->displayLayer = layer;
        sprite->depth = depth;
        sprite->worldPoint.z = height;
    }

    VCGeoBoundingBox2D rect;
    uint16_t colour = 0;
    int32_t layer = 0;
    float depth = 0.0f;
    float height = 0.0f;
};

// A picture made from pixels in memory.
class PixelPicture : public VCPictureSixteen {
public:
    PixelPicture(uint16_t width, uint16_t height, const std::vector<uint16_t>& pixels)
    {
        // The length is in bytes, two for each pixel, so the vector has to hold width times height
        // entries.
        SetPixels(kFormatRGB565, width, height, pixels.data(), pixels.size() * 2);
    }
};

// The fields stand in the order in which WriteLevel writes them, but the record is written field
// by field, so padding in this struct never reaches the file.
struct Rect {
    uint16_t code, x, y, width, height, colour;
    int32_t layer;
    float depth, z;
};

// Draw order by layer, depth, id: A (layer 1) over everything; C over B (same depth, later id);
// B over D (deeper). The ground effect has the highest layer but lies under all.
constexpr uint16_t kColourA = 0xF800, kColourB = 0x07E0, kColourC = 0x001F, kColourD = 0xFFE0;
constexpr uint16_t kColourGround = 0xF81F;
// The order of the rows matters: B and C share layer and depth, so C lies on top only because it
// comes later. The probes in the overlap test are worked out from these numbers and have to move
// with them.
const Rect kRects[] = {
    {kObjectCode, 100, 100, 40, 40, kColourA, 1, 5.0f, 0.0f},
    {kObjectCode, 110, 110, 60, 20, kColourB, 0, 10.0f, 0.0f},
    {kObjectCode, 130, 105, 50, 30, kColourC, 0, 10.0f, 0.0f},
    {kObjectCode, 160, 112, 40, 10, kColourD, 0, 2.0f, 0.0f},
    {kEffectCode, 190, 80, 40, 60, kColourGround, 9, 50.0f, 0.0f},
};

// Writes a level to disk, loads it through the engine with a factory that makes RectangleElements,
// and lets each test draw it with DrawAt and compare the pixels read back with Bg and kRects.
class FrameReadBackTest : public frametest::FrameFixture {
protected:
    void SetUp() override
    {
        FrameFixture::SetUp();
        std::filesystem::create_directories(kFolder);
        ASSERT_TRUE(CatalogueWriter::WriteSampleCatalogueFiles("."));
        GameSettings::Current().levelsFolder = kFolder;
        factory = MWElementFactory::Default();
        // Has to happen before LoadLevel, which creates the elements through this factory.
        for (uint16_t code : {kObjectCode, kEffectCode})
            factory.Set(code, [] { return new RectangleElement; });
        engine->elementFactory = &factory;
        WriteLevel();
        ASSERT_TRUE(engine->LoadLevel("ridgebox"));
        // One element for each row, so a record that was dropped on loading stops the test here
        // and not at a puzzling pixel.
        ASSERT_EQ(engine->elementList.size(), std::size(kRects));
        // The cast holds because the codes used in kRects are the two registered above.
        for (MWElement* element : engine->elementList)
            static_cast<RectangleElement*>(element)->ApplyKeys();
        // The load ran before ApplyKeys set the layers and depths, so the list is put in order
        // again with the final keys.
        engine->SortElementsForDrawing();
    }

    void WriteLevel()
    {
        std::vector<uint16_t> pixels;
        // Row by row, in level coordinates. 640 x 480 is what a 320 x 240 screen spans at zoom
        // 0.5, so the tests there never look past the picture's edge.
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) pixels.push_back(Bg(x, y));
        ASSERT_TRUE(PixelPicture(640, 480, pixels).Save(std::string(kFolder) + "/ridgebox.mwm"));
        const std::vector<uint16_t> small(8 * 6, 0x1234);
        ASSERT_TRUE(PixelPicture(8, 6, small).Save(std::string(kFolder) + "/mini.bin"));
        LevelBytes bgnd;
        // 8 is the number of letters in "ridgebox", which is also the base name of the picture
        // saved above; the three must change together.
        bgnd.U32(4).U16(8);
        for (char ch : std::string("ridgebox")) bgnd.U8(ch);
        bgnd.Append(LevelBytes::ReadFile(std::string(kFolder) + "/mini.bin"));
        LevelBytes elem;
        // The record count comes from the table, so a new row in kRects needs no change here.
        elem.U32(28).U16(static_cast<uint16_t>(std::size(kRects)));
        for (const Rect& r : kRects)
            elem.U16(r.code)
                .U16(r.x)
                .U16(r.y)
                .U16(r.width)
                .U16(r.height)
                .U16(r.colour)
                .I32(r.layer)
                .F32(r.depth)
                .F32(r.z);
        ASSERT_TRUE(HunkFile()
                        .Hunk("BGND", bgnd)
                        .Hunk("ELEM", elem)
                        .Save(std::string(kFolder) + "/ridgebox.mwd"));
    }

    std::vector<uint16_t> DrawAt(float x, float y, float zoom)
    {
        engine->cameraPosition = VCGeoPoint2D(x, y);
        engine->zoom = zoom;
        // The tests draw several times with one engine at different zooms; clearing this makes
        // each draw build its background anew.
        engine->backgroundValid = 0;
        engine->DrawFrame(input);
        return Read(kVCScreenSurfaceId);
    }
    // Whether a level point lies in any element's rectangle.
    static bool Covered(float x, float y)
    {
        // The right and bottom edges are left out, as in a filled box: A covers x from 100 to 139,
        // and 140 is already free.
        for (const Rect& r : kRects)
            if (x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height) return true;
        return false;
    }

    MWElementFactory factory;
};

TEST_F(FrameReadBackTest, BackgroundIsExactAtZoomsOneAndTwo)
{
    for (const float zoom : {1.0f, 2.0f}) {
        SCOPED_TRACE(zoom);
        const float ox = 50.0f, oy = 40.0f;
        const std::vector<uint16_t> screen = DrawAt(ox, oy, zoom);
        int checked = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x) {
                // At zoom 2 a level pixel spans two screen pixels each way: screen x 318 and 319
                // both give 50 + 159 = 209 once the fraction is cut off.
                const int lx = static_cast<int>(ox + x / zoom),
                          ly = static_cast<int>(oy + y / zoom);
                if (Covered(static_cast<float>(lx), static_cast<float>(ly))) continue;
                ++checked;
                ASSERT_EQ(ScreenPixel(screen, x, y), Bg(lx, ly)) << x << "," << y;
            }
        // Guards against a pass in which the elements covered so much that hardly a background
        // pixel was compared.
        EXPECT_GT(checked, 1000);
    }
}

TEST_F(FrameReadBackTest, AtHalfZoomEachPixelIsOneOfItsFourSources)
{
    const std::vector<uint16_t> screen = DrawAt(0.0f, 0.0f, 0.5f);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            // Two opposite corners of the 2 x 2 source block are enough for these rectangles,
            // whose x edges are all even. C starts at y 105, so on screen row 52 source row 104 is
            // free but 105 is covered, and the second call catches it.
            if (Covered(2.0f * x, 2.0f * y) || Covered(2.0f * x + 1, 2.0f * y + 1)) continue;
            const uint16_t got = ScreenPixel(screen, x, y);
            bool source = false;
            // Any of the four is accepted, so the test does not fix which one the scaler picks:
            // pixel (10, 20) may show level x 20 or 21 and y 40 or 41.
            for (int j = 0; j < 2; ++j)
                for (int i = 0; i < 2; ++i) source |= got == Bg(2 * x + i, 2 * y + j);
            ASSERT_TRUE(source) << x << "," << y;
        }
}

TEST_F(FrameReadBackTest, ElementsOverlapInLayerDepthAndIdOrderOverTheGroundEffect)
{
    // With the camera at the origin and zoom 1, the probes can be given in level coordinates.
    const std::vector<uint16_t> screen = DrawAt(0.0f, 0.0f, 1.0f);
    struct Probe {
        int x, y;
        uint16_t colour;
        const char* what;
    };
    // At (165, 115) B, C and D all meet and C wins by id over B and by depth over D. At (195, 115)
    // D has layer 0 and the ground effect layer 9, yet D shows, so the effect's layer does not
    // lift it above the objects.
    const Probe probes[] = {
        {120, 115, kColourA, "layer 1 over layer 0"},
        {150, 115, kColourC, "same depth: the later id on top"},
        {115, 125, kColourA, "A over B"},
        {165, 115, kColourC, "C over D"},
        {175, 120, kColourC, "C over D"},
        {185, 115, kColourD, "D alone"},
        {195, 115, kColourD, "D over the ground effect"},
        {210, 90, kColourGround, "the ground effect alone"},
        {300, 300 - 150, Bg(300, 150), "background"},
    };
    for (const Probe& p : probes) EXPECT_EQ(ScreenPixel(screen, p.x, p.y), p.colour) << p.what;
}

TEST_F(FrameReadBackTest, NothingOfTheLevelOnTheStripUnderTheHeadUpDisplay)
{
    for (const float zoom : {0.5f, 1.0f, 2.0f}) {
        SCOPED_TRACE(zoom);
        const std::vector<uint16_t> screen = DrawAt(0.0f, 0.0f, zoom);
        // These 40 rows lie right below the 200 that the background tests check.
        for (int y = 200; y < 240; ++y)
            for (int x = 0; x < 320; ++x) {
                const uint16_t got = ScreenPixel(screen, x, y);
                const int lx = static_cast<int>(x / zoom), ly = static_cast<int>(y / zoom);
                // Compares with the background pixel that would stand here if the view went on
                // downwards. At zoom 2 the rectangles do reach these rows, A for one down to y
                // 280, which is why the test asks about the background alone.
                ASSERT_NE(got, Bg(lx, ly)) << x << "," << y;
            }
    }
}

} // namespace

// The menu object: construction, the objectives and their save block (round trips, a load that
// replaces the script's entries, cut and hostile blocks), the screen tint against hand-worked
// pixels, HsvToRgb per sector, and the backgrounds placed on the profile's screen.
#include "UI/MWMenu.h"

#include "Profile/MWPlayerProfile.h"
#include "Profile/MWPlayerProfileManager.h"
#include "VCLIBNG/File/VCFile.h"
#include "VCLIBNG/File/VCSearchPath.h"
#include "support/RecordBytes.h"
#include "support/ReportCollector.h"
#include "support/UI/RendererGLFixture.h"
#include "support/WorkingFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Entry = MWMenu::ObjectiveEntry;

// Copies the list out by value, in list order, so a test can compare it with a plain vector in one
// expectation that covers length, order and content.
std::vector<Entry> Entries(MWMenu& menu)
{
    std::vector<Entry> out;
    for (uint32_t i = 0; i < menu.objectives.GetCount(); ++i)
        out.push_back(*menu.objectives.GetAt(static_cast<int32_t>(i)));
    return out;
}

// Puts one menu through its save block by way of real files. Write returns the bytes the menu
// produced, and Read feeds it bytes chosen by the test, so the layout can be checked apart from
// the round trip.
class MenuObjectiveTest : public WorkingFolder {
protected:
    std::vector<uint8_t> Write(MWMenu& menu)
    {
        {
            // The inner scope ends the VCFile's life before the stream below opens the same file,
            // so the bytes are read back only after the writer is gone.
            VCFile file;
            EXPECT_EQ(file.Open("menu.bin", VCFile::ModeWrite), 0);
            EXPECT_TRUE(menu.Serialize(file));
        }
        std::ifstream in("menu.bin", std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    bool Read(MWMenu& menu, const std::vector<uint8_t>& bytes)
    {
        // The stream is a temporary that is destroyed, and so closed, at the end of this
        // statement. The bytes are therefore on disk before VCFile opens the file.
        std::ofstream("menu-in.bin", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        VCFile file;
        EXPECT_EQ(file.Open("menu-in.bin", VCFile::ModeRead), 0);
        // The same Serialize call both saves and loads; the mode the file was opened with decides
        // which. Its result goes back to the test unchecked, because some tests expect a failure.
        return menu.Serialize(file);
    }

    MWMenu menu;
};

TEST_F(MenuObjectiveTest, ConstructionPublishesAnEmptyMenu)
{
    EXPECT_EQ(MWMenu::Current(), &menu);
    EXPECT_EQ(menu.input, nullptr);
    EXPECT_TRUE(menu.requestSaveName.empty());
    EXPECT_TRUE(menu.pendingTitle.empty());
    EXPECT_EQ(menu.requestMission, 0);
    EXPECT_EQ(menu.request, MenuRequestNone);
    EXPECT_TRUE(menu.objectives.IsEmpty());
    {
        // A second menu takes over the current pointer when it is built. Its destruction leaves
        // the pointer null and does not hand it back to the outer menu, although that one is still
        // alive.
        MWMenu inner;
        EXPECT_EQ(MWMenu::Current(), &inner);
    }
    EXPECT_EQ(MWMenu::Current(), nullptr);
}

TEST_F(MenuObjectiveTest, CompleteMarksEveryEntryOfTheIdAndNothingElse)
{
    // Adding an id twice keeps two entries, and a negative id is as good as any other. In the
    // expected lists the first number of an entry is 1 once completed, the second is the id.
    menu.AddObjective(7);
    menu.AddObjective(-3);
    menu.AddObjective(7);
    menu.CompleteObjective(7);
    EXPECT_EQ(Entries(menu), (std::vector<Entry>{{1, 7}, {0, -3}, {1, 7}}));
    // Completing an id that is not in the list changes nothing and adds no entry.
    menu.CompleteObjective(99);
    EXPECT_EQ(Entries(menu), (std::vector<Entry>{{1, 7}, {0, -3}, {1, 7}}));
}

TEST_F(MenuObjectiveTest, BlockRoundTripsAndALoadReplacesTheList)
{
    // An empty list is just its two-byte count, with no records after it.
    EXPECT_EQ(Write(menu), (std::vector<uint8_t>{0, 0}));
    // The entry is there so that loading a count of zero has something to remove.
    menu.AddObjective(5);
    EXPECT_TRUE(Read(menu, {0, 0}));
    EXPECT_TRUE(menu.objectives.IsEmpty());

    menu.AddObjective(0x01020304);
    menu.AddObjective(-2);
    menu.CompleteObjective(-2);
    const std::vector<uint8_t> block = Write(menu);
    // The count 2 takes two bytes, low byte first. Each record then takes eight: the completed
    // mark, three bytes of padding and the id as four bytes, low byte first, so -2 ends as FE FF
    // FF FF. That makes 2 + 2 x 8 = 18 bytes.
    EXPECT_EQ(block, (std::vector<uint8_t>{2, 0, 0, 0, 0, 0, 4, 3, 2, 1, 1, 0, 0, 0, 0xFE, 0xFF,
                                           0xFF, 0xFF}));
    MWMenu loaded;
    // Three entries against the two in the block: had the load appended or only overwritten in
    // place, a leftover would show in the comparison.
    loaded.AddObjective(40);
    loaded.AddObjective(41);
    loaded.AddObjective(42);
    ASSERT_TRUE(Read(loaded, block));
    EXPECT_EQ(Entries(loaded), (std::vector<Entry>{{0, 0x01020304}, {1, -2}}));
    // The padding means nothing.
    std::vector<uint8_t> padded = block;
    // Index 3 lies in the first record, which starts at 2, and index 12 in the second, which
    // starts at 10. Both fall behind the mark byte.
    padded[3] = 0xAA;
    padded[12] = 0x55;
    ASSERT_TRUE(Read(loaded, padded));
    EXPECT_EQ(Entries(loaded), (std::vector<Entry>{{0, 0x01020304}, {1, -2}}));
}

TEST_F(MenuObjectiveTest, CutAndHostileBlocksFailCleanly)
{
    const std::vector<uint8_t> two = {2, 0, 1, 0, 0, 0, 9, 0, 0, 0, 0, 0, 0, 0, 8, 0, 0, 0};
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // Each block ends before its count is satisfied. The last one claims 65535 records, which
    // would need 524280 bytes, but carries a single record of eight.
    const Case cases[] = {
        {"nothing", {}},
        {"half a count", {1}},
        {"one record short", std::vector<uint8_t>(two.begin(), two.end() - 8)},
        {"one byte short", std::vector<uint8_t>(two.begin(), two.end() - 1)},
        {"the largest count", {0xFF, 0xFF, 1, 0, 0, 0, 9, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        // A fresh collector for each case, so that the count of one report belongs to this case
        // alone.
        ReportCollector reports;
        menu.AddObjective(77);
        EXPECT_FALSE(Read(menu, c.bytes)) << c.name;
        EXPECT_EQ(reports.Count("Serialize failed reason is"), 1) << c.name;
        // Nothing of the old list is left, and nothing was taken from a block that cannot hold
        // its count.
        EXPECT_TRUE(menu.objectives.IsEmpty()) << c.name;
    }
    // The menu that has just refused five blocks still takes a good one.
    EXPECT_TRUE(Read(menu, two));
    EXPECT_EQ(Entries(menu), (std::vector<Entry>{{1, 9}, {0, 8}}));
}

// --- Colours ---

struct Rgb {
    float r, g, b;
};

TEST(MenuColourTest, HsvToRgbBySector)
{
    struct Case {
        float hue, s, v;
        Rgb want;
    };
    // The first six hues sit in the middle of their 60 degree sectors, where the changing channel
    // is at one half. Then come a partial saturation, 0.8 x (1 - 0.5) = 0.4 for the low channels,
    // a grey whose hue has no effect, and 359, where blue has fallen to 1 - 59/60.
    const Case cases[] = {
        {30, 1, 1, {1, 0.5f, 0}},
        {90, 1, 1, {0.5f, 1, 0}},
        {150, 1, 1, {0, 1, 0.5f}},
        {210, 1, 1, {0, 0.5f, 1}},
        {270, 1, 1, {0.5f, 0, 1}},
        {330, 1, 1, {1, 0, 0.5f}},
        {0, 0.5f, 0.8f, {0.8f, 0.4f, 0.4f}},
        {120, 0, 0.3f, {0.3f, 0.3f, 0.3f}},
        {359, 1, 1, {1, 0, 1.0f / 60.0f}},
    };
    for (const Case& c : cases) {
        Rgb got{};
        MWMenu::HsvToRgb(c.hue, c.s, c.v, got.r, got.g, got.b);
        EXPECT_NEAR(got.r, c.want.r, 1e-5) << c.hue;
        EXPECT_NEAR(got.g, c.want.g, 1e-5) << c.hue;
        EXPECT_NEAR(got.b, c.want.b, 1e-5) << c.hue;
    }
}

// Draws on the fixture's renderer at a screen size set through the active profile. The profile
// outlives a test, so its resolution is kept at the start and put back at the end.
class MenuDrawTest : public RendererGLFixture {
protected:
    void SetUp() override
    {
        RendererGLFixture::SetUp();
        profile = MWPlayerProfileManager::GetActiveProfile();
        ASSERT_NE(profile, nullptr);
        saved = profile->graphicConfig.resolution;
        menu = std::make_unique<MWMenu>();
    }
    void TearDown() override
    {
        // The menu goes first, while the renderer it was used with is still up.
        menu.reset();
        profile->graphicConfig.SetResolution(saved);
        RendererGLFixture::TearDown();
    }
    void Screen(float w, float h) { profile->graphicConfig.SetResolution(VCGeoVector2D(w, h)); }
    void Put(VCSurfaceId id, const std::vector<uint16_t>& pixels)
    {
        VCViewport view;
        ASSERT_TRUE(draw->LockViewport(id, view, kVCLockWrite));
        for (size_t i = 0; i < pixels.size(); ++i) view.pixels[i] = pixels[i];
        draw->ReleaseViewport(view);
    }
    // A 1024 x 768 picture file of one colour.
    static std::string PictureFile(const char* name, uint16_t colour)
    {
        return Bytes().Picture(1024, 768, colour).WriteTo(name);
    }

    MWPlayerProfile* profile = nullptr;
    VCGeoVector2D saved;
    std::unique_ptr<MWMenu> menu;
};

TEST_F(MenuDrawTest, TintTable)
{
    // White as an example: red is 2 x 31/32 x 0.25 = 0.484, and 0.484 x 32 = 15.5 is cut to 15.
    // Green and blue follow from the hue and saturation in the same way.
    struct Case {
        uint16_t pixel;
        uint16_t hue;
        float factor;
        uint16_t want;
    };
    // Worked by hand from the formula: red counts double, the channels are scaled by the
    // factor, and the result is truncated per channel; a red of 32 falls off the 16 bits.
    const Case cases[] = {
        {0x0000, 30, 0.25f, 0x0000},  // black stays black
        {0xFFFF, 30, 0.25f, 0x7AE7},  // white: v 0.484, s 0.5 -> (15, 23, 7)
        {0x07E0, 210, 0.35f, 0x016B}, // green: v 0.345, s 1 -> (0, 11, 11)
        {0x8410, 0, 1.0f, 0x0410},    // mid grey: red doubled to 1 -> (32, 32, 16)
        {0x001F, 30, 0.25f, 0x38E0},  // blue: v 0.242, s 1 -> (7, 7, 0)
    };
    const VCSurfaceId surface = draw->CreateSurface(3, 2, 0);
    for (const Case& c : cases) {
        Put(surface, std::vector<uint16_t>(6, c.pixel));
        ASSERT_TRUE(menu->TintScreen(surface, c.hue, c.factor));
        EXPECT_EQ(Read(surface), std::vector<uint16_t>(6, c.want)) << std::hex << c.pixel;
    }
    draw->DeleteSurface(surface);
    EXPECT_FALSE(menu->TintScreen(0x7777, 30, 0.25f)) << "no such surface";
}

TEST_F(MenuDrawTest, PictureBackgroundStretchedToTheWidthAndCentred)
{
    PictureFile("map.pic", 0x1234);
    Screen(1920, 1080);
    // A fresh surface shows what an untouched pixel holds, so the bars above and below the picture
    // are compared with that and not with an assumed colour.
    const VCSurfaceId fresh = draw->CreateSurface(4, 4, 0x10);
    const uint16_t empty = Pixel(0, 0, fresh);
    draw->DeleteSurface(fresh);
    const VCSurfaceId wide = menu->LoadBackgroundPicture("map.pic");
    ASSERT_NE(wide, 0u);
    EXPECT_EQ(draw->GetSurfaceWidth(wide), 1920);
    EXPECT_EQ(draw->GetSurfaceHeight(wide), 1080);
    const std::vector<uint16_t> pixels = Read(wide);
    const auto at = [&](int x, int y) { return pixels[size_t(y) * 1920 + size_t(x)]; };
    // The height stays 768, so the picture starts at row (1080 - 768) / 2 = 156 and ends at 923.
    // The left edge, middle and right edge show that the width was stretched from 1024 to 1920.
    for (int x : {0, 960, 1919}) {
        EXPECT_EQ(at(x, 155), empty) << x;
        EXPECT_EQ(at(x, 156), 0x1234) << x;
        EXPECT_EQ(at(x, 923), 0x1234) << x;
        EXPECT_EQ(at(x, 924), empty) << x;
    }
    draw->DeleteSurface(wide);

    Screen(1024, 768);
    // At the picture's own size there are no bars, so the whole surface must match.
    const VCSurfaceId exact = menu->LoadBackgroundPicture("map.pic");
    EXPECT_EQ(Read(exact), std::vector<uint16_t>(size_t(1024) * 768, 0x1234));
    draw->DeleteSurface(exact);
}

TEST_F(MenuDrawTest, MissingPicturesAreReportedAndTheSurfaceStillMade)
{
    Screen(800, 600);
    ReportCollector reports;
    const VCSurfaceId picture = menu->LoadBackgroundPicture("nowhere.pic");
    ASSERT_NE(picture, 0u);
    EXPECT_EQ(draw->GetSurfaceWidth(picture), 800);
    EXPECT_EQ(draw->GetSurfaceHeight(picture), 600);
    EXPECT_EQ(reports.Count("Unable to load the background picture 'nowhere.pic' for the menu."),
              1);
    // No resource file with this picture has been loaded here, so the id cannot be found.
    const VCSurfaceId resource = menu->LoadBackgroundResource(240);
    ASSERT_NE(resource, 0u);
    EXPECT_EQ(draw->GetSurfaceWidth(resource), 800);
    EXPECT_EQ(
        reports.Count("Unable to read a background surface from the resource file (id = 240)"), 1);
    draw->DeleteSurface(picture);
    draw->DeleteSurface(resource);
}

TEST_F(MenuDrawTest, ResourceBackgroundPlacedLikeAPicture)
{
    ResourceFileWriter writer;
    ASSERT_TRUE(writer.AddPicture(240, ResourcePicture::Solid(320, 200, 0x4321)));
    // The resource file has to be loaded before the background is asked for by its id.
    Load(writer);
    Screen(640, 480);
    const VCSurfaceId background = menu->LoadBackgroundResource(240);
    ASSERT_NE(background, 0u);
    const std::vector<uint16_t> pixels = Read(background);
    const auto at = [&](int x, int y) { return pixels[size_t(y) * 640 + size_t(x)]; };
    // 200 high on 480: rows 140 to 339, across the whole width.
    EXPECT_NE(at(0, 139), 0x4321);
    EXPECT_EQ(at(0, 140), 0x4321);
    EXPECT_EQ(at(639, 339), 0x4321);
    EXPECT_NE(at(639, 340), 0x4321);
    draw->DeleteSurface(background);
}

TEST(MenuBoxTest, CentreBoxOn)
{
    // The box is 40 by 20, so it reaches 20 and 10 to each side of the new centre; its old
    // position has no influence.
    VCGeoBoundingBox2D box(10, 20, 50, 40);
    MWMenu::CentreBoxOn(box, VCGeoPoint2D(100, 100));
    EXPECT_EQ(box.min, VCGeoPoint2D(80, 90));
    EXPECT_EQ(box.max, VCGeoPoint2D(120, 110));
}

} // namespace

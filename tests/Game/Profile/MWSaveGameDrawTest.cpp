// The save entries on the screen: a file entry's thumbnail surface made by Open, blitted into
// the box and freed by Close (or by the entry's end when left open), the refusal of a missing
// file, and a mission-start entry's caption and number (or "demo") drawn inside its box.
#include "support/DrawTestSupport.h"
#include "support/Profile/SaveGameTestSupport.h"
#include "support/ReportCollector.h"
#include "support/ScratchFolder.h"

#include "Platform/Shell.h"
#include "Profile/MWCampaign.h"
#include "ResourceBuilder/ResourceFileWriter.h"
#include "VCLIBNG/File/VCSearchPath.h"
#include "VCLIBNG/Font/VCFont.h"
#include "VCLIBNG/Resource/VCResourceManager.h"
#include "VCLIBNG/Text/VCFontRenderer.h"

#include <gtest/gtest.h>

#include <memory>

using savetest::Header;
using savetest::Registry;

namespace {

// The drawing surfaces hold 16-bit 565 colours. The background is compared exactly, as it is only
// filled, while the thumbnail colour goes through Near565.
constexpr uint16_t kBackground = 0x0841;
constexpr uint16_t kThumbnail = 0x07E0;
constexpr uint16_t kInk = 0xFFFF;
constexpr uint16_t kSheetHeight = 5;

// Every character of the start entries' texts, each a solid block 2 wide.
std::string WriteFontFile()
{
    // Seven distinct characters at 2 columns each give sheets 14 wide. A text drawn by the
    // renderer needs its characters here, so a new caption or number in the test means extending
    // this string.
    const std::u16string codes = u"S04demo";
    const uint16_t width = static_cast<uint16_t>(codes.size() * 2);
    Bytes b;
    std::string name = "entries";
    // Padded to the full 52 bytes because the write below copies that many from data(); a shorter
    // string would be read past its end.
    name.resize(52, '\0');
    b.Raw("VCFONT", 6).U32(0x200).Raw(name.data(), 52).U32(uint32_t(codes.size())).I32(1);
    // Glyph i starts at column i * 2 and is 2 wide: '4' is at index 2 and starts at column 4, and
    // 'o' at index 6 ends exactly at the sheet's width of 14.
    for (size_t i = 0; i < codes.size(); ++i)
        b.U16(codes[i]).U32(uint32_t(i * 2)).U32(2).I32(0).I32(0);
    b.Picture(width, kSheetHeight, kInk).Picture(width, kSheetHeight, 0x001F);
    return b.WriteTo("entries.fnt");
}

// Gives each test a 64 by 48 target in one known colour, so a changed pixel is one the entry drew.
// The base SetUp comes first because the target is made through its drawing support.
class SaveEntryDrawTest : public DrawManagerTest {
protected:
    void SetUp() override
    {
        DrawManagerTest::SetUp();
        scratch = std::make_unique<ScratchDirectory>("draw_");
        ClearSearchPaths();
        AddSearchPath("");
        target = MakeFilled(64, 48, kBackground);
    }
    void TearDown() override
    {
        ClearSearchPaths();
        // Ended by hand, since the member would otherwise last until the fixture object is
        // destroyed, after the base TearDown.
        scratch.reset();
        DrawManagerTest::TearDown();
    }

    // Pixels lie row by row, 64 to a row: (12, 10) is index 652. There is no bounds check, so x
    // must stay within 0 to 63 and y within 0 to 47.
    uint16_t At(const std::vector<uint16_t>& pixels, int x, int y) { return pixels[y * 64 + x]; }

    std::unique_ptr<ScratchDirectory> scratch;
    VCSurfaceId target = 0;
    ReportCollector reports;
};

} // namespace

TEST_F(SaveEntryDrawTest, AFileEntryHoldsItsThumbnailSurfaceOnlyWhileOpen)
{
    Registry registry;
    MWCustomSaveGame* save = registry.AddCustomSave(0);
    Header header;
    header.thumbnailWidth = 8;
    header.thumbnailHeight = 6;
    header.thumbnailColour = kThumbnail;
    // Has to be on disk before Open, which takes the thumbnail from the file.
    header.WriteAs(registry, save->fileName);

    ASSERT_TRUE(save->Open(nullptr));
    EXPECT_EQ(save->isOpen, 1);
    // A copy of the id, because Close resets the field; the copy lets the manager be asked later
    // whether the surface still exists.
    const VCSurfaceId surface = save->thumbnailSurface;
    ASSERT_NE(surface, kVCInvalidSurfaceId);
    // The box is 8 by 6, the thumbnail's own size. Right and bottom are exclusive, so (17, 15) is
    // the last pixel covered, while (9, 12) and (12, 17) lie outside.
    EXPECT_TRUE(save->DrawEntry(target, VCGeoBoundingBox2D(10, 10, 18, 16)));
    const auto pixels = Read(target);
    EXPECT_TRUE(Near565(At(pixels, 12, 12), kThumbnail));
    EXPECT_TRUE(Near565(At(pixels, 17, 15), kThumbnail));
    EXPECT_EQ(At(pixels, 9, 12), kBackground);
    EXPECT_EQ(At(pixels, 12, 17), kBackground);

    save->Close();
    EXPECT_EQ(save->isOpen, 0);
    EXPECT_EQ(save->thumbnailSurface, kVCInvalidSurfaceId);
    EXPECT_FALSE(manager->DeleteSurface(surface)) << "already freed";

    // Left open when its registry ends: the surface goes with the entry.
    ASSERT_TRUE(save->Open(nullptr));
    const VCSurfaceId reopened = save->thumbnailSurface;
    ASSERT_NE(reopened, kVCInvalidSurfaceId);
    // The entry is gone after this, so only the saved id may be used from here on, not the save
    // pointer.
    registry.DeleteSave(save);
    EXPECT_FALSE(manager->DeleteSurface(reopened));
}

TEST_F(SaveEntryDrawTest, AMissingFileOpensToNoSurfaceAndDrawsNothing)
{
    Registry registry;
    MWCustomSaveGame* save = registry.AddCustomSave(0);
    EXPECT_FALSE(save->Open(nullptr));
    // The entry counts as open even though Open returned false, so Close is still due afterwards.
    EXPECT_EQ(save->isOpen, 1);
    EXPECT_EQ(save->thumbnailSurface, kVCInvalidSurfaceId);
    EXPECT_EQ(reports.Count("Unable to open the savegame to extract the thumbnail"), 1);
    EXPECT_TRUE(save->DrawEntry(target, VCGeoBoundingBox2D(10, 10, 18, 16)));
    const auto pixels = Read(target);
    EXPECT_EQ(At(pixels, 12, 12), kBackground);
    save->Close();
    EXPECT_EQ(save->isOpen, 0);
}

TEST_F(SaveEntryDrawTest, AStartEntryWritesItsCaptionAndNumberInsideItsBox)
{
    VCResourceManager resources;
    ResourceFileWriter writer;
    // The 160 fillers put "S" at index 160 of text list 202, the slot the start entry's caption is
    // read from.
    std::vector<std::u16string> texts(160, u"-");
    texts.emplace_back(u"S");
    ASSERT_TRUE(writer.AddText(202, texts));
    ASSERT_TRUE(writer.WriteFile("menu.res"));
    ASSERT_TRUE(resources.LoadResourceFile("menu.res"));
    VCFont font;
    ASSERT_TRUE(font.Load(WriteFontFile()));
    VCFontRenderer renderer(&font, 0);

    MWCampaign campaign;
    campaign.missions.resize(5);
    Registry registry;
    CursorList<MWSaveGame*> starts = registry.GetDefaultSaves(3);
    // Missions 0 to 3 make four entries. The one at index 3 shows "04", its index plus one in two
    // digits.
    ASSERT_EQ(starts.GetCount(), 4u);
    auto* start = dynamic_cast<MWDefaultSaveGame*>(*starts.GetAt(3));
    ASSERT_NE(start, nullptr);

    // Edition is a global that outlives this test, so its value is kept and put back at the end.
    const int32_t savedEdition = Edition;
    for (const auto& [edition, text] : {std::pair{1, u"S\n04"}, std::pair{2, u"S\ndemo"}}) {
        Edition = edition;
        EXPECT_EQ(start->GetEntryText(), text) << edition;
    }
    Edition = 1;

    // Not open: no renderer, nothing drawn.
    const VCGeoBoundingBox2D box(10, 10, 40, 40);
    EXPECT_TRUE(start->DrawEntry(target, box));
    EXPECT_EQ(Read(target), std::vector<uint16_t>(64 * 48, kBackground));

    ASSERT_TRUE(start->Open(&renderer));
    EXPECT_EQ(start->fontRenderer, &renderer);
    EXPECT_TRUE(start->DrawEntry(target, box));
    const auto pixels = Read(target);
    int inked = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            if (At(pixels, x, y) == kBackground) continue;
            ++inked;
            // The ink must keep 5 pixels clear of the box on each side: a box of 10 to 40 leaves
            // 15 to 34.
            EXPECT_TRUE(x >= 15 && x < 35 && y >= 15 && y < 35) << x << "," << y;
        }
    // Without this count the loop above would also pass on an empty surface.
    EXPECT_GT(inked, 0);
    start->Close();
    EXPECT_EQ(start->fontRenderer, nullptr);
    EXPECT_EQ(start->isOpen, 0);
    Edition = savedEdition;
}

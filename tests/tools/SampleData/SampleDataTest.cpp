// The sample mission's data: written twice it gives the same bytes, and every file reads back
// through the game's own reader (campaign, key sets, catalogues, resource files, font, background picture,
// the level with exact hunk lengths and its effect sprites, the script).
#include "SampleData/SampleData.h"
#include "SampleData/SampleBackground.h"
#include "SampleData/SampleConfiguration.h"
#include "SampleData/SampleFont.h"
#include "SampleData/SampleLayout.h"
#include "SampleData/SampleLevel.h"
#include "SampleData/SampleResources.h"
#include "SampleData/SampleScript.h"

#include "BootMenuAssets/PixelFont.h"
#include "CatalogueBuilder/CatalogueWriter.h"
#include "Common/GameSettings.h"
#include "Common/MWKeyConfig.h"
#include "Elements/MWArmsTrader.h"
#include "Elements/MWCharacterProfile.h"
#include "Elements/MWElementFX.h"
#include "Elements/MWFirearm.h"
#include "Elements/MWPsychoanalyst.h"
#include "Flow/MWCampaign.h"
#include "LevelWriter/EffectRecord.h"
#include "LevelWriter/LevelBytes.h"
#include "ScriptCompiler/VirtualMachineLIB/VCSimpleVirtualMachine.h"
#include "Sound/MWSound.h"
#include "VCLIBNG/Draw/VCDrawManager.h"
#include "VCLIBNG/File/VCSearchPath.h"
#include "VCLIBNG/Font/VCFont.h"
#include "VCLIBNG/Picture/VCPictureSixteen.h"
#include "VCLIBNG/Resource/VCResourceManager.h"
#include "World/MWEngine.h"
#include "World/MWFastFindGrid.h"
#include "World/MWMask.h"
#include "support/GLTestFixture.h"
#include "support/ReportCollector.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

uint32_t U32(const std::vector<uint8_t>& b, size_t at)
{
    return uint32_t(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24);
}

// The data is written once for the suite, into a folder that is also the working folder and
// the only search path.
class SampleDataTest : public GLTestFixture {
protected:
    static void SetUpTestSuite()
    {
        GLTestFixture::SetUpTestSuite();
        gPrevious = fs::current_path();
        gFolder = gPrevious / "sample_suite";
        fs::remove_all(gFolder);
        std::string failed;
        ASSERT_TRUE(SampleData::Write(gFolder.string(), failed)) << failed;
        fs::current_path(gFolder);
    }
    static void TearDownTestSuite()
    {
        fs::current_path(gPrevious);
        fs::remove_all(gFolder);
    }
    void SetUp() override
    {
        ClearSearchPaths();
        AddSearchPath("");
        GameSettings::Current() = GameSettings{};
        GameSettings::Current().StoreStartValues(1, "");
    }
    void TearDown() override
    {
        GameSettings::Current() = GameSettings{};
        ClearSearchPaths();
    }

    static std::vector<uint8_t> Bytes(const std::string& path)
    {
        return LevelBytes::ReadFile(path);
    }

    static inline fs::path gPrevious;
    static inline fs::path gFolder;
};

TEST_F(SampleDataTest, WritingAgainGivesTheSameBytesInLowerCaseFiles)
{
    std::string failed;
    ASSERT_TRUE(SampleData::Write("again", failed)) << failed;
    const std::vector<std::string> files = SampleData::Files();
    EXPECT_EQ(files.size(), 11 + SampleLayout::Effects().size());
    size_t count = 0;
    for (const auto& entry : fs::recursive_directory_iterator("data"))
        if (entry.is_regular_file()) ++count;
    // Nothing else is left behind (no scratch files).
    EXPECT_EQ(count, files.size());
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        EXPECT_EQ(file.rfind("data/", 0), 0u);
        for (char c : file) EXPECT_FALSE(c >= 'A' && c <= 'Z');
        const std::vector<uint8_t> first = Bytes(file);
        EXPECT_FALSE(first.empty());
        EXPECT_EQ(first, Bytes("again/" + file));
    }
    fs::remove_all("again");
}

TEST_F(SampleDataTest, CampaignHasOneMissionAndAnEmptyFinalSection)
{
    const std::vector<uint8_t> bytes = Bytes("data/configuration/ridge.cpg");
    for (size_t i = 0; i < bytes.size(); ++i)
        if (bytes[i] == '\n') {
            EXPECT_TRUE(i > 0 && bytes[i - 1] == '\r') << "line end at " << i;
        }
    MWCampaign campaign;
    ASSERT_TRUE(campaign.Load("Data\\Configuration\\Ridge.cpg"));
    ASSERT_EQ(campaign.missions.size(), 1u);
    EXPECT_EQ(campaign.missions[0].levelFile, SampleLayout::kLevelName);
    EXPECT_EQ(campaign.missions[0].title, SampleLayout::kMissionTitle);
    for (const std::string* text : {&campaign.credits, &campaign.outro, &campaign.title,
                                    &campaign.slideExit, &campaign.slideWin})
        EXPECT_TRUE(text->empty());
    std::string level;
    EXPECT_TRUE(campaign.SelectMission(MWCampaign::kFirstMission, level));
    EXPECT_EQ(level, SampleLayout::kLevelName);
}

// The special weapons are there, the fallback weapon comes first, every profile's weapon is in
// the weapon catalogue, and nothing warns.
TEST_F(SampleDataTest, CataloguesReadBackWithEveryWeaponTheProfilesName)
{
    ReportCollector reports;
    MWArmsTrader weapons;
    MWPsychoanalyst profiles;
    ASSERT_TRUE(weapons.LoadWeaponProfiles());
    ASSERT_TRUE(profiles.LoadProfiles());
    for (int32_t id : {-2, -3, -4}) EXPECT_NE(weapons.GetSpecialFirearm(id), nullptr) << id;
    EXPECT_EQ(weapons.GetSpecialFirearm(-2)->range, MWArmsTrader::kPreciseRange);
    const CatalogueWriter::Catalogue table = CatalogueWriter::SampleCatalogue();
    EXPECT_EQ(weapons.GetProfiles().GetCount(), table.weapons.size());
    EXPECT_EQ(weapons.FindFirearm(table.weapons.front().id), weapons.FindFirearm(12345));
    EXPECT_EQ(reports.Count("Firearm could not be found in catalog."), 1);
    reports.Clear();

    ASSERT_EQ(profiles.GetProfiles().GetCount(), 8u);
    for (const CatalogueWriter::CharacterRecord& record : table.characters) {
        const MWCharacterProfile* profile = profiles.FindProfile(record.id);
        ASSERT_NE(profile, nullptr) << record.id;
        EXPECT_EQ(weapons.FindFirearm(profile->weaponId)->id, profile->weaponId) << record.id;
        EXPECT_GT(profile->GetAttribute(MWCharacterProfile::kHealthAttribute), 0) << record.id;
    }
    for (int32_t id = -7; id <= -2; ++id) EXPECT_NE(profiles.FindProfile(id), nullptr) << id;
    EXPECT_EQ(reports.Reports().size(), 0u) << reports.Texts();
}

TEST_F(SampleDataTest, KeySetsReadBackWithEscapeOnTheMenuKey)
{
    using C = SampleConfiguration;
    for (uint32_t set : {0u, 1u}) {
        SCOPED_TRACE(set);
        MWKeyConfig keys;
        keys.LoadKeySet(set);
        EXPECT_EQ(keys.codes, C::KeyCodes(static_cast<int>(set)));
        EXPECT_EQ(keys.setIndex, MWKeyConfig::kFirstPredefinedSet + set);
        EXPECT_EQ(keys.GetKey(C::kMenuSlot), C::kEscape);
        // Quick save, quick load, pause and both zooms are bound, each to a key of its own.
        std::vector<uint16_t> bound;
        for (uint16_t slot : {C::kQuickSaveSlot, C::kQuickLoadSlot, C::kPauseSlot, C::kZoomInSlot,
                              C::kZoomOutSlot}) {
            EXPECT_NE(keys.GetKey(slot), 0) << slot;
            EXPECT_EQ(keys.FindKey(keys.GetKey(slot)), slot) << slot;
        }
        // The whole record: 31 codes, the marker and the set index.
        EXPECT_EQ(
            Bytes(set == 0 ? "data/configuration/keyset1.cfg" : "data/configuration/keyset2.cfg")
                .size(),
            2u + 31 * 2 + 2 + 2);
    }
}

TEST_F(SampleDataTest, ResourceFilesHoldTheCursorsAndTheTexts)
{
    VCDrawManager draw;
    ASSERT_TRUE(draw.Initialize(1024, 768, 1));
    VCResourceManager resources;
    ASSERT_TRUE(resources.LoadResourceFile("Data\\Interface\\default.res"));
    ASSERT_TRUE(resources.LoadResourceFile("Data\\Interface\\Texts.res"));
    for (uint32_t id : SampleResources::CursorIds()) {
        SCOPED_TRACE(id);
        EXPECT_EQ(resources.GetCursorDrawMode(id), SampleResources::kCursorDrawMode);
        EXPECT_EQ(resources.GetPictureCount(id), 1u);
        VCSurfaceId surface = 0;
        ASSERT_TRUE(resources.GetSurface(id, 0, surface));
        // The picture drawn by code is the surface's.
        VCViewport view;
        ASSERT_TRUE(draw.LockViewport(surface, view, kVCLockRead));
        const SampleCanvas expected = SampleResources::Cursor(id);
        int differences = 0;
        for (int y = 0; y < expected.Height(); ++y)
            for (int x = 0; x < expected.Width(); ++x)
                differences += view.pixels[y * (view.pitch / 2) + x] != expected.At(x, y);
        draw.ReleaseViewport(view);
        EXPECT_EQ(differences, 0);
    }
    const std::vector<std::string> texts = SampleResources::Texts();
    for (uint32_t index : {SampleResources::kSavedText, SampleResources::kLoadedText, 26u + 26u}) {
        std::u16string text;
        ASSERT_TRUE(resources.GetText(SampleResources::kTextGroup, index, text)) << index;
        EXPECT_EQ(text, std::u16string(texts[index].begin(), texts[index].end())) << index;
    }
}

TEST_F(SampleDataTest, FontReadsBackWithEveryPrintableCharacter)
{
    VCFont font;
    ASSERT_TRUE(font.Load("Data\\Interface\\Fonts\\tooltips.fnt"));
    EXPECT_EQ(font.GetHeader().version, VCFont::kCurrentVersion);
    EXPECT_EQ(font.GetName(), SampleFont::kName);
    EXPECT_EQ(font.GetGlyphs().size(), size_t(SampleFont::kLast - SampleFont::kFirst + 1));
    EXPECT_EQ(font.GetAlphaSheet().GetHeight(), PixelFont::kGlyphHeight * SampleFont::kScale);
    // The coverage of 'A' is the pixel font's, block by block.
    const VCFontGlyph* glyph = font.FindGlyph(u'A');
    ASSERT_NE(glyph, nullptr);
    VCPictureSixteen& alpha = font.GetAlphaSheet();
    const auto* pixels = reinterpret_cast<const uint16_t*>(alpha.GetPixels());
    const uint32_t pitch = alpha.GetPitch() / 2;
    for (int y = 0; y < PixelFont::kGlyphHeight; ++y)
        for (int x = 0; x < PixelFont::kGlyphWidth; ++x) {
            const uint16_t p =
                pixels[y * SampleFont::kScale * pitch + glyph->x + x * SampleFont::kScale];
            EXPECT_EQ(p != 0, PixelFont::IsSet('A', x, y)) << x << "," << y;
        }
    EXPECT_EQ(font.GetCharAdvance(u'A'),
              PixelFont::kGlyphWidth * SampleFont::kScale + SampleFont::kScale);
}

TEST_F(SampleDataTest, BackgroundPictureIsThePaintedOneCompressed)
{
    VCPictureSixteen picture;
    ASSERT_TRUE(picture.Load("Data\\Levels\\sample_01.mwm"));
    ASSERT_EQ(picture.GetWidth(), SampleLayout::kWidth);
    ASSERT_EQ(picture.GetHeight(), SampleLayout::kHeight);
    EXPECT_EQ(picture.GetCompression(), VCPictureSixteen::kCompressionBzip2);
    const SampleCanvas painted = SampleBackground::Paint();
    ASSERT_EQ(picture.GetDataSize(), painted.Pixels().size() * 2);
    EXPECT_EQ(std::memcmp(picture.GetPixels(), painted.Pixels().data(), picture.GetDataSize()), 0);
    // The door and the road are really there: a pixel of each differs from the grass beside.
    const SampleBox& door = SampleLayout::kDoor;
    const SampleBox& road = SampleLayout::kRoad;
    EXPECT_NE(painted.At(door.x0 + 4, door.y0 + 4), painted.At(door.x0 + 4, door.y1 + 30));
    EXPECT_NE(painted.At(1500, road.y0 + 2), painted.At(1500, road.y0 - 40));
}

TEST_F(SampleDataTest, LevelLoadsWithExactHunkLengthsAndEveryEffect)
{
    const std::vector<uint8_t> file = Bytes("data/levels/sample_01.mwd");
    std::vector<std::string> tags;
    for (size_t at = 0; at + 8 <= file.size(); at += 8 + U32(file, at + 4))
        tags.emplace_back(reinterpret_cast<const char*>(&file[at]), 4);
    std::vector<std::string> expected;
    for (const char* tag : SampleLevel::HunkOrder()) expected.emplace_back(tag);
    EXPECT_EQ(tags, expected);

    MWSound sound;
    VCDrawManager draw;
    ASSERT_TRUE(draw.Initialize(1024, 768, 1));
    static std::vector<std::string> reports;
    reports.clear();
    MWEngine::SetReportObserver([](const std::string& text) { reports.push_back(text); });
    auto world = std::make_unique<MWEngine>(&draw, &sound);
    // Every reader took exactly its hunk's length, or the load would have failed.
    const bool loaded = world->LoadLevel(SampleLayout::kLevelName);
    MWEngine::SetReportObserver(nullptr);
    std::string all;
    for (const std::string& r : reports) all += r + "\n";
    ASSERT_TRUE(loaded) << all;
    EXPECT_EQ(all.find("Version"), std::string::npos) << all;
    EXPECT_EQ(all.find("VERBOTEN"), std::string::npos) << all;
    EXPECT_EQ(world->levelSize, VCGeoVector2D(SampleLayout::kWidth, SampleLayout::kHeight));
    ASSERT_EQ(world->elementList.size(), SampleLayout::Effects().size());
    for (size_t i = 0; i < world->elementList.size(); ++i) {
        const SampleEffect& effect = SampleLayout::Effects()[i];
        SCOPED_TRACE(effect.name);
        const auto* fx = dynamic_cast<const MWElementFX*>(world->elementList[i]);
        ASSERT_NE(fx, nullptr);
        EXPECT_EQ(fx->typeCode, EffectRecord::kTypeCode);
        EXPECT_EQ(fx->sprite->worldPoint.x, effect.GroundX());
        EXPECT_EQ(fx->sprite->worldPoint.y, effect.GroundY());
        EXPECT_EQ(fx->sprite->frameWidth, effect.frameWidth);
        EXPECT_EQ(fx->sprite->frameHeight, effect.frameHeight);
    }
    MWFastFindGrid& grid = world->grid;
    EXPECT_EQ(grid.GetBuildingTable().size(), 1u);
    EXPECT_EQ(grid.GetConnectionTable().size(), 1u);
    EXPECT_EQ(grid.GetLayer(0)->obstacles.count, 1);
    ASSERT_EQ(grid.GetLayer(0)->masks.count, 1);
    // The effect meant to stand behind the building does, by the mask's foot profile; the
    // others stand in front or beside it.
    const MWMask* mask = grid.GetLayer(0)->masks.items[0];
    ASSERT_NE(mask, nullptr);
    for (const SampleEffect& effect : SampleLayout::Effects())
        EXPECT_EQ(mask->IsBehindFootProfile(VCGeoPoint2D(effect.GroundX(), effect.GroundY())),
                  effect.behindBuilding)
            << effect.name;
    world.reset();
    VCSimpleVirtualMachine::Shutdown();
}

TEST_F(SampleDataTest, ScriptEventsAnswerZero)
{
    ASSERT_TRUE(VCSimpleVirtualMachine::Initialize("Data\\Levels\\sample_01"));
    {
        VCSimpleVirtualMachine machine;
        machine.AddInstance();
        ASSERT_TRUE(machine.Bind("StartUp"));
        for (const char* event : SampleScript::Events()) {
            SCOPED_TRACE(event);
            ASSERT_TRUE(machine.Call(event));
            int32_t result = -1;
            machine.GetResult(&result);
            EXPECT_EQ(result, 0);
        }
    }
    VCSimpleVirtualMachine::Shutdown();
}

} // namespace

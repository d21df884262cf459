// The sample mission's data: written twice it gives the same bytes, and every file reads back
// through the game's own reader (campaign, key sets, catalogues, resource files, font, background
// picture, the level with exact hunk lengths, its effect sprites, the two posse members, the door
// step and the townsman on his rounds, the script).
#include "SampleData/SampleData.h"
#include "SampleData/SampleBackground.h"
#include "SampleData/SampleCampBackground.h"
#include "SampleData/SampleCampLevel.h"
#include "SampleData/SampleCampSprites.h"
#include "SampleData/SampleCinematics.h"
#include "SampleData/SampleConfiguration.h"
#include "SampleData/SampleDialogue.h"
#include "SampleData/SampleEffectSprites.h"
#include "SampleData/SampleFlag.h"
#include "SampleData/SampleFont.h"
#include "SampleData/SampleHumanSprites.h"
#include "SampleData/SampleLayout.h"
#include "SampleData/SampleLevel.h"
#include "SampleData/SampleLoading.h"
#include "SampleData/SampleMenuPages.h"
#include "SampleData/SampleMenus.h"
#include "SampleData/SampleNightLevel.h"
#include "SampleData/SampleOptionPictures.h"
#include "SampleData/SampleResources.h"
#include "SampleData/SampleScript.h"
#include "SampleData/SampleSounds.h"
#include "SampleData/SampleTownBackground.h"
#include "SampleData/SampleTownLevel.h"
#include "SampleData/SampleTownSprites.h"

#include "AI/MWCommandListChoice.h"
#include "AI/MWPath.h"
#include "AI/MWWaypoint.h"
#include "BootMenuAssets/PixelFont.h"
#include "CatalogueBuilder/CatalogueWriter.h"
#include "Common/GameSettings.h"
#include "Common/MWCursorIds.h"
#include "Common/MWKeyConfig.h"
#include "Elements/MWArmsTrader.h"
#include "Elements/MWCharacterProfile.h"
#include "Elements/MWElementActorNPCCivilian.h"
#include "Elements/MWElementFX.h"
#include "Elements/MWElementProjectile.h"
#include "Elements/MWFirearm.h"
#include "Elements/MWPsychoanalyst.h"
#include "Elements/MWSprite.h"
#include "LevelWriter/CharacterRecord.h"
#include "LevelWriter/EffectRecord.h"
#include "LevelWriter/LevelBytes.h"
#include "LevelWriter/NpcRecord.h"
#include "MovieBuilder/MovieBuilder.h"
#include "Posse/MWBrannock.h"
#include "Posse/MWFenwu.h"
#include "Posse/MWHollis.h"
#include "Posse/MWOlmedo.h"
#include "Posse/MWOpal.h"
#include "Posse/MWParson.h"
#include "Profile/MWCampaign.h"
#include "Profile/MWPlayerProfile.h"
#include "ResourceBuilder/HudPictureGroups.h"
#include "ResourceBuilder/UiPictureGroups.h"
#include "ScriptAPI/ScriptStringTable.h"
#include "ScriptCompiler/VirtualMachineLIB/VCSimpleVirtualMachine.h"
#include "Sound/MWSound.h"
#include "SpriteBuilder/SpriteFileWriter.h"
#include "SpriteBuilder/SpritePictureEncoder.h"
#include "UI/MWDialogue.h"
#include "UI/MWSaveListRows.h"
#include "UI/MWWidgetMenuTextButton.h"
#include "VCLIBNG/Cursor/VCMouseCursor.h"
#include "VCLIBNG/Draw/VCDrawManager.h"
#include "VCLIBNG/File/VCSearchPath.h"
#include "VCLIBNG/Font/VCFont.h"
#include "VCLIBNG/Geometry/MWVector3D.h"
#include "VCLIBNG/Picture/VCPictureSixteen.h"
#include "VCLIBNG/Picture/VCPictureTarga.h"
#include "VCLIBNG/Resource/VCResourceManager.h"
#include "VCLIBNG/Text/VCFontRenderer.h"
#include "VCLIBNG/UI/VCUIRendererText.h"
#include "World/MWEngine.h"
#include "World/MWFastFindGrid.h"
#include "World/MWMask.h"
#include "World/MWSectorScript.h"
#include "World/MWSectorShadow.h"
#include "support/GLTestFixture.h"
#include "support/ReportCollector.h"
#include "support/SamplePeoplePictures.h"
#include "support/SampleSuiteFolder.h"
#include "support/Sound/MemoryMovie.h"
#include "support/Sound/SoundStage.h"
#include "support/UI/TextLineRows.h"
#include "support/UI/WidgetInput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

uint32_t U32(const std::vector<uint8_t>& b, size_t at)
{
    return uint32_t(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24);
}

// A picture's pixels.
std::vector<uint16_t> PixelsOf(VCPictureSixteen& picture)
{
    const auto* pixels = reinterpret_cast<const uint16_t*>(picture.GetPixels());
    return {pixels, pixels + size_t(picture.GetWidth()) * picture.GetHeight()};
}

// The 16-bit pictures stored one after another in a file, each of the given size (the winners'
// slides, the loading screen's three).
void ReadPictureRun(const std::string& name, uint16_t width, uint16_t height,
                    std::vector<std::vector<uint16_t>>& pictures)
{
    VCFile file;
    ASSERT_EQ(file.Open(name, VCFile::ModeRead), VCFileNoError);
    while (file.Tell() < file.GetSize()) {
        VCPictureSixteen picture;
        ASSERT_TRUE(picture.ReadFrom(file));
        ASSERT_EQ(picture.GetWidth(), width);
        ASSERT_EQ(picture.GetHeight(), height);
        pictures.push_back(PixelsOf(picture));
    }
}

// How a painted picture spreads over its colours: how many it has and how much of it, in
// percent, the commonest covers (a flat board is a few colours, one of them most of it).
struct ColourSpread {
    size_t colours = 0;
    size_t commonestPercent = 0;
};
ColourSpread SpreadOf(const std::vector<uint16_t>& pixels)
{
    std::map<uint16_t, size_t> colours;
    for (uint16_t p : pixels) ++colours[p];
    size_t largest = 0;
    for (const auto& [colour, count] : colours) largest = std::max(largest, count);
    return {colours.size(), pixels.empty() ? 0 : largest * 100 / pixels.size()};
}

// The data is written once for the suite, into a folder that is also the working folder and
// the only search path.
class SampleDataTest : public GLTestFixture {
protected:
    static void SetUpTestSuite()
    {
        GLTestFixture::SetUpTestSuite();
        SampleSuiteFolder::Enter("sample_suite");
    }
    static void TearDownTestSuite() { SampleSuiteFolder::Leave(); }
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

    // Every report of the world while observed, in order.
    static inline std::vector<std::string> gReports;
    static void ObserveReports(bool on)
    {
        gReports.clear();
        if (on)
            MWEngine::SetReportObserver([](const std::string& text) { gReports.push_back(text); });
        else
            MWEngine::SetReportObserver(nullptr);
    }
    // The sample level loaded into a new world (null when the load failed); `reports` gets the
    // load's reports, one per line.
    static std::unique_ptr<MWEngine> LoadSampleLevel(VCDrawManager& draw, MWSound& sound,
                                                     std::string& reports,
                                                     const char* name = SampleLayout::kLevelName)
    {
        ObserveReports(true);
        auto world = std::make_unique<MWEngine>(&draw, &sound);
        const bool loaded = world->LoadLevel(name);
        ObserveReports(false);
        reports.clear();
        for (const std::string& r : gReports) reports += r + "\n";
        if (!loaded) world.reset();
        return world;
    }
};

TEST_F(SampleDataTest, WritingAgainGivesTheSameBytesInLowerCaseFiles)
{
    std::string failed;
    ASSERT_TRUE(SampleData::Write("again", failed)) << failed;
    const std::vector<std::string> files = SampleData::Files();
    // Twelve files, the menu fonts and the map, the debriefing pictures, the sounds, an effect
    // sprite per effect, the two people's sprites, the movies and the slide show, the dialogue's
    // font and voice, the night level's three files, the loading file and its fonts; the camp
    // mission's picture and three files, its horse's and its knife's sprites, its stock items' and
    // its people's; the town mission's picture and three files and its people's.
    EXPECT_EQ(files.size(), 12 + SampleMenus::Fonts().size() + 1 + SampleMenuPages::Files().size() +
                                SampleSounds::Files().size() + SampleLayout::Effects().size() + 3 +
                                SampleCinematics::Files().size() + SampleDialogue::Files().size() +
                                3 + SampleLoading::Files().size() + 4 + 2 +
                                SampleCampSprites::StockSubtypes().size() +
                                SampleCampSprites::People().size() + 4 +
                                SampleTownSprites::People().size());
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

TEST_F(SampleDataTest, CampaignHasThreeMissionsTheIntroTheOutroAndTheWinnersSlideShow)
{
    const std::vector<uint8_t> bytes = Bytes("data/configuration/ridge.cpg");
    for (size_t i = 0; i < bytes.size(); ++i)
        if (bytes[i] == '\n') {
            EXPECT_TRUE(i > 0 && bytes[i - 1] == '\r') << "line end at " << i;
        }
    MWCampaign campaign;
    ASSERT_TRUE(campaign.Load("Data\\Configuration\\Ridge.cpg"));
    ASSERT_EQ(campaign.missions.size(), 3u);
    EXPECT_EQ(campaign.missions[0].levelFile, SampleLayout::kLevelName);
    EXPECT_EQ(campaign.missions[0].title, SampleLayout::kMissionTitle);
    EXPECT_EQ(campaign.missions[0].mapPicture, SampleMenus::kMapName);
    EXPECT_EQ(campaign.missions[0].mapPosition,
              VCGeoPoint2D(SampleMenus::kMapX, SampleMenus::kMapY));
    // The intro plays as "intro.ogv" under the cinematics folder, before the first mission; the
    // camp and the town have movies of their own.
    EXPECT_EQ(campaign.missions[0].cinematic, SampleCinematics::kIntroName);
    EXPECT_EQ(campaign.missions[1].cinematic, SampleCinematics::kCampName);
    EXPECT_EQ(campaign.missions[2].cinematic, SampleCinematics::kTownName);
    EXPECT_EQ(campaign.missions[1].title, SampleConfiguration::kCampTitle);
    EXPECT_EQ(campaign.missions[2].title, SampleConfiguration::kTownTitle);
    for (size_t i = 0; i < campaign.missions.size(); ++i) {
        const MWCampaignLevel& mission = campaign.missions[i];
        SCOPED_TRACE(mission.sectionName);
        EXPECT_EQ(mission.mapPicture, SampleMenus::kMapName);
        // Each win its own debriefing picture, one for every defeat.
        EXPECT_EQ(mission.victoryFile, std::string("Data\\Interface\\Debriefing\\") +
                                           SampleMenuPages::kVictoryNames[i] + ".sxt");
        EXPECT_EQ(mission.defeatFile, campaign.missions[0].defeatFile);
        // The load page titles a mission's start row with its section's name.
        EXPECT_EQ(mission.sectionName, mission.title);
    }
    EXPECT_EQ(campaign.title, SampleConfiguration::kFinalTitle);
    EXPECT_EQ(campaign.outro, SampleCinematics::kOutroName);
    EXPECT_EQ(campaign.slideWin, SampleCinematics::kSlideShowName);
    EXPECT_EQ(campaign.credits, SampleCinematics::kCreditsName);
    EXPECT_EQ(campaign.finalSlideDelay, static_cast<uint32_t>(SampleCinematics::kSlideDelay));
    EXPECT_TRUE(campaign.slideExit.empty());
    // The missions in order, then no further one.
    std::string level;
    EXPECT_TRUE(campaign.SelectMission(MWCampaign::kFirstMission, level));
    EXPECT_EQ(level, SampleLayout::kLevelName);
    EXPECT_TRUE(campaign.SelectMission(MWCampaign::kNextMission, level));
    EXPECT_EQ(level, SampleConfiguration::kCampLevelName);
    EXPECT_TRUE(campaign.SelectMission(MWCampaign::kNextMission, level));
    EXPECT_EQ(level, SampleConfiguration::kTownLevelName);
    EXPECT_FALSE(campaign.SelectMission(MWCampaign::kNextMission, level));
}

// The outro and the credits read back as movies of their own: three and two seconds of smaller
// pictures.
TEST_F(SampleDataTest, OutroAndCreditsReadBack)
{
    const DecodedMovie outro = DecodeWhole(Bytes("data/cinematics/outro.ogv"));
    EXPECT_EQ(outro.result, oggdecoder::Decoder::kEndOfData);
    ASSERT_EQ(outro.frames.size(), 75u);
    EXPECT_EQ(outro.frames[0].Property("plane0width"), 256);
    EXPECT_EQ(outro.frames[0].Property("plane0height"), 144);
    EXPECT_EQ(outro.channels, 2);
    // The credits: four seconds of the outro's size.
    const DecodedMovie credits = DecodeWhole(Bytes("data/cinematics/credits.ogv"));
    EXPECT_EQ(credits.result, oggdecoder::Decoder::kEndOfData);
    ASSERT_EQ(credits.frames.size(), SampleCinematics::kCreditsFrames);
    EXPECT_EQ(credits.frames[0].Property("plane0width"), 256);
    EXPECT_EQ(credits.channels, 2);
}

// The credits show who made the game, not the test clip's bars: the middle picture's brightness
// is that of the painted credits, light letters on a dark ground, and the first is dark.
TEST_F(SampleDataTest, CreditsShowTheirLines)
{
    using C = SampleCinematics;
    const DecodedMovie credits = DecodeWhole(Bytes("data/cinematics/credits.ogv"));
    ASSERT_EQ(credits.frames.size(), C::kCreditsFrames);
    const auto luma = [](uint16_t p) {
        const double r = (p >> 11 & 0x1F) / 31.0, g = (p >> 5 & 0x3F) / 63.0, b = (p & 0x1F) / 31.0;
        return 16 + 219 * (0.299 * r + 0.587 * g + 0.114 * b);
    };
    for (const uint32_t index : {0u, C::kCreditsFrames / 2}) {
        SCOPED_TRACE(index);
        const oggdecoder::Packet& frame = credits.frames[index];
        ASSERT_EQ(frame.Property("plane0width"), C::kCreditsWidth);
        ASSERT_EQ(frame.Property("plane0height"), C::kCreditsHeight);
        const int offset = frame.Property("plane0offset");
        const SampleCanvas painted = C::CreditsPicture(index);
        double difference = 0.0;
        int letters = 0, shownLetters = 0;
        for (int y = 0; y < C::kCreditsHeight; ++y)
            for (int x = 0; x < C::kCreditsWidth; ++x) {
                const double want = luma(painted.At(x, y));
                const double got = frame.data[size_t(offset + y * C::kCreditsWidth + x)];
                difference += std::fabs(want - got);
                if (want > 120) {
                    ++letters;
                    shownLetters += got > 90;
                }
            }
        EXPECT_LT(difference / (C::kCreditsWidth * C::kCreditsHeight), 8.0);
        if (index == 0)
            EXPECT_EQ(letters, 0);
        else
            EXPECT_GT(shownLetters, letters * 8 / 10);
    }
    EXPECT_GT(C::CreditLines().size(), 3u);
}

// The intro, the camp's and the town's movies and the outro show pictures of their own, not the
// test clip's bars and counter: each decoded picture is close to the painted one and far from the
// clip's picture of the same size and number; the intro and the missions' movies fade in from
// black and the outro out to it.
TEST_F(SampleDataTest, IntroAndOutroShowTheirOwnPictures)
{
    using C = SampleCinematics;
    struct Case {
        const char* file;
        uint32_t frames;
        int width, height;
        SampleCanvas (*painted)(uint32_t);
        uint32_t dark; // a picture that is all but black
    };
    const Case cases[] = {
        {"data/cinematics/intro.ogv", C::kIntroFrames, C::kIntroWidth, C::kIntroHeight,
         C::IntroPicture, 0},
        {"data/cinematics/camp.ogv", C::kCampFrames, C::kCampWidth, C::kCampHeight, C::CampPicture,
         0},
        {"data/cinematics/town.ogv", C::kTownFrames, C::kTownWidth, C::kTownHeight, C::TownPicture,
         0},
        {"data/cinematics/outro.ogv", C::kOutroFrames, C::kOutroWidth, C::kOutroHeight,
         C::OutroPicture, C::kOutroFrames - 1},
    };
    const auto luma = [](uint16_t p) {
        const double r = (p >> 11 & 0x1F) / 31.0, g = (p >> 5 & 0x3F) / 63.0, b = (p & 0x1F) / 31.0;
        return 16 + 219 * (0.299 * r + 0.587 * g + 0.114 * b);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const DecodedMovie movie = DecodeWhole(Bytes(c.file));
        ASSERT_EQ(movie.frames.size(), c.frames);
        MoviePlan clip = MovieBuilder::Standard(c.frames);
        clip.pictureWidth = static_cast<uint32_t>(c.width);
        clip.pictureHeight = static_cast<uint32_t>(c.height);
        const int pixels = c.width * c.height;
        for (const uint32_t index : {c.frames / 4, c.frames / 2, c.dark}) {
            SCOPED_TRACE(index);
            const oggdecoder::Packet& frame = movie.frames[index];
            ASSERT_EQ(frame.Property("plane0width"), c.width);
            ASSERT_EQ(frame.Property("plane0height"), c.height);
            const int offset = frame.Property("plane0offset");
            const SampleCanvas painted = c.painted(index);
            const MoviePicture bars = MovieBuilder::Picture(clip, index);
            double fromPainted = 0.0, fromBars = 0.0, brightness = 0.0;
            for (int y = 0; y < c.height; ++y)
                for (int x = 0; x < c.width; ++x) {
                    const double got = frame.data[size_t(offset + y * c.width + x)];
                    fromPainted += std::fabs(luma(painted.At(x, y)) - got);
                    fromBars += std::fabs(double(bars.y[size_t(y * c.width + x)]) - got);
                    brightness += got;
                }
            EXPECT_LT(fromPainted / pixels, 8.0);
            EXPECT_GT(fromBars / pixels, 30.0);
            if (index == c.dark)
                EXPECT_LT(brightness / pixels, 24.0);
            else
                EXPECT_GT(brightness / pixels, 60.0);
        }
    }
}

// The intro is four seconds of 320 × 180 pictures over 44.1 kHz stereo sound; the slide show
// holds three full-screen pictures.
TEST_F(SampleDataTest, IntroAndSlideShowReadBack)
{
    const DecodedMovie intro = DecodeWhole(Bytes("data/cinematics/intro.ogv"));
    EXPECT_EQ(intro.result, oggdecoder::Decoder::kEndOfData);
    ASSERT_EQ(intro.frames.size(), 100u);
    EXPECT_EQ(intro.frames[0].Property("plane0width"), 320);
    EXPECT_EQ(intro.frames[0].Property("plane0height"), 180);
    EXPECT_EQ(intro.channels, 2);
    EXPECT_EQ(intro.rate, 44100);
    EXPECT_EQ(intro.samples.size(), 4u * 44100u * 2u);

    std::vector<std::vector<uint16_t>> slides;
    ASSERT_NO_FATAL_FAILURE(ReadPictureRun(
        std::string("Data\\Interface\\") + SampleCinematics::kSlideShowName, 640, 480, slides));
    EXPECT_EQ(slides.size(), 3u);
}

// The winners' slides are painted scenes, each its own: many colours, none of them covering most
// of the picture, and the file holds the painted pictures.
TEST_F(SampleDataTest, WinnersSlidesArePaintedScenesEachItsOwn)
{
    using C = SampleCinematics;
    std::vector<std::vector<uint16_t>> slides;
    ASSERT_NO_FATAL_FAILURE(ReadPictureRun(std::string("Data\\Interface\\") + C::kSlideShowName,
                                           C::kSlideWidth, C::kSlideHeight, slides));
    ASSERT_EQ(slides.size(), size_t{C::kSlides});
    for (size_t i = 0; i < slides.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(slides[i], C::SlidePicture(static_cast<uint32_t>(i)).Pixels());
        const ColourSpread spread = SpreadOf(slides[i]);
        EXPECT_GE(spread.colours, 40u);
        EXPECT_LT(spread.commonestPercent, 50u);
        // Each scene differs from the others over most of the picture.
        for (size_t j = 0; j < i; ++j) {
            size_t same = 0;
            for (size_t k = 0; k < slides[i].size(); ++k) same += slides[i][k] == slides[j][k];
            EXPECT_LT(same * 100 / slides[i].size(), 30u) << "slide " << j;
        }
    }
}

// The camp's flag has one look: every picture of the mission's flag sprite, as written, is its
// blue field and white canton and nothing else, and the camp's movie (every picture after its
// fade-in) and the camp's winners' slide, as written, show both colours.
TEST_F(SampleDataTest, TheCampsFlagIsOneBlueAndWhiteInTheMissionTheMovieAndTheSlide)
{
    using C = SampleCinematics;
    const std::set<uint16_t> flag = {SampleFlag::kField, SampleFlag::kCanton};
    const auto& effects = SampleLayout::Effects();
    const auto effect = std::find_if(effects.begin(), effects.end(), [](const SampleEffect& e) {
        return e.kind == SampleEffectKind::Flag;
    });
    ASSERT_NE(effect, effects.end());
    const SpriteFile sprite = SampleEffectSprites::Build(*effect);
    EXPECT_EQ(Bytes(std::string("data/animations/") + effect->name + ".mwf"),
              WriteSpriteFile(sprite).bytes);
    ASSERT_EQ(sprite.pictures.size(), size_t{effect->frameCount});
    for (size_t f = 0; f < sprite.pictures.size(); ++f) {
        SCOPED_TRACE(::testing::Message() << "sprite picture " << f);
        // The picture's lines: first and last visible column, then the pixels between them.
        const std::vector<uint8_t>& data = sprite.pictures[f].data;
        const auto u16 = [&data](size_t at) { return uint16_t(data[at] | data[at + 1] << 8); };
        std::map<uint16_t, size_t> colours;
        for (size_t at = 0, line = 0; line < sprite.pictures[f].height; ++line) {
            const uint16_t first = u16(at), last = u16(at + 2);
            at += 4;
            if (first == SpritePictureEncoder::kEmptyColumn) continue;
            for (int column = first; column <= last; ++column, at += 2)
                if (u16(at) != SpritePictureEncoder::kColourKey) ++colours[u16(at)];
        }
        std::set<uint16_t> shown;
        for (const auto& [colour, count] : colours) shown.insert(colour);
        EXPECT_EQ(shown, flag);
        EXPECT_GT(colours[SampleFlag::kField], colours[SampleFlag::kCanton]);
    }
    const auto counts = [](const std::vector<uint16_t>& pixels) {
        return std::make_pair(std::count(pixels.begin(), pixels.end(), SampleFlag::kField),
                              std::count(pixels.begin(), pixels.end(), SampleFlag::kCanton));
    };
    for (uint32_t index = 12; index < C::kCampFrames; index += 9) {
        SCOPED_TRACE(::testing::Message() << "movie picture " << index);
        const auto [field, canton] = counts(C::CampPicture(index).Pixels());
        EXPECT_GT(field, canton);
        EXPECT_GT(canton, 0);
    }
    std::vector<std::vector<uint16_t>> slides;
    ASSERT_NO_FATAL_FAILURE(ReadPictureRun(std::string("Data\\Interface\\") + C::kSlideShowName,
                                           C::kSlideWidth, C::kSlideHeight, slides));
    ASSERT_GE(slides.size(), 2u);
    const auto [field, canton] = counts(slides[1]);
    EXPECT_GT(field, canton);
    EXPECT_GT(canton, 0);
}

// The loading file's two pictures are one painted scene, empty and full: each is full-screen,
// of many colours, none of them covering much of it (the empty one, which a quick load shows
// almost alone, is no flat board), and they differ over almost every pixel; the mask has many
// greys, so that the full scene spreads over it little by little.
TEST_F(SampleDataTest, LoadingPicturesAreOneSceneEmptyAndFull)
{
    std::vector<std::vector<uint16_t>> pictures;
    ASSERT_NO_FATAL_FAILURE(ReadPictureRun("Data\\Interface\\Loading.pak", SampleLoading::kWidth,
                                           SampleLoading::kHeight, pictures));
    ASSERT_EQ(pictures.size(), 3u);
    const std::vector<uint16_t>& empty = pictures[0];
    const std::vector<uint16_t>& full = pictures[1];
    for (const auto* picture : {&empty, &full}) {
        SCOPED_TRACE(picture == &empty ? "empty" : "full");
        const ColourSpread spread = SpreadOf(*picture);
        EXPECT_GE(spread.colours, 64u);
        EXPECT_LT(spread.commonestPercent, 20u);
    }
    size_t same = 0;
    for (size_t k = 0; k < empty.size(); ++k) same += empty[k] == full[k];
    EXPECT_LT(same * 100 / empty.size(), 10u);
    std::set<uint16_t> greys(pictures[2].begin(), pictures[2].end());
    EXPECT_GE(greys.size(), 24u);
}

// Each mission's win shows its own debriefing picture; the defeat's is another one.
TEST_F(SampleDataTest, EachWinHasItsOwnDebriefingPicture)
{
    MWCampaign campaign;
    ASSERT_TRUE(campaign.Load("Data\\Configuration\\Ridge.cpg"));
    std::vector<std::string> files;
    for (const MWCampaignLevel& mission : campaign.missions) files.push_back(mission.victoryFile);
    files.push_back(campaign.missions[0].defeatFile);
    std::vector<std::vector<uint16_t>> pictures;
    for (const std::string& name : files) {
        SCOPED_TRACE(name);
        VCPictureSixteen picture;
        ASSERT_TRUE(picture.Load(name));
        pictures.push_back(PixelsOf(picture));
    }
    for (size_t i = 0; i < pictures.size(); ++i)
        for (size_t j = 0; j < i; ++j) {
            SCOPED_TRACE(files[i] + " against " + files[j]);
            ASSERT_EQ(pictures[i].size(), pictures[j].size());
            size_t same = 0;
            for (size_t k = 0; k < pictures[i].size(); ++k)
                same += pictures[i][k] == pictures[j][k];
            EXPECT_LT(same * 100 / pictures[i].size(), 50u);
        }
}

// The won missions' debriefing pictures are painted scenes like the slides, not a few flat
// shapes (a sky, a sun and two hills are five colours): many colours for their smaller size,
// none of them covering most of the picture.
TEST_F(SampleDataTest, WonDebriefingPicturesArePaintedScenes)
{
    MWCampaign campaign;
    ASSERT_TRUE(campaign.Load("Data\\Configuration\\Ridge.cpg"));
    ASSERT_EQ(campaign.missions.size(), 3u);
    for (const MWCampaignLevel& mission : campaign.missions) {
        SCOPED_TRACE(mission.victoryFile);
        VCPictureSixteen picture;
        ASSERT_TRUE(picture.Load(mission.victoryFile));
        const ColourSpread spread = SpreadOf(PixelsOf(picture));
        EXPECT_GE(spread.colours, 30u);
        EXPECT_LT(spread.commonestPercent, 50u);
    }
}

// Each winners' slide and each won debriefing picture shows those who rode there, in the clothes
// that mission's figures wear, and no other member: Brannock and Parson at Quarry Ridge,
// Brannock, Olmedo and Parson with the freed prisoner at Dry Creek, and in San Vado all six on
// the slide, Hollis and Opal over Don Esteban on the debriefing picture. Someone is shown when
// his hat, shirt and trousers colours each cover ten pixels or more (a rider on the small
// debriefing pictures shows some twenty of his trousers; one not there, none of his shirt).
TEST_F(SampleDataTest, SlidesAndDebriefingsShowThoseWhoRodeThere)
{
    using H = SampleHumanSprites;
    using C = SampleCampSprites;
    using T = SampleTownSprites;
    struct Someone {
        const char* name;
        const SampleHumanLook& look;
    };
    // Every member's clothes as some mission draws them (Parson's at the ridge are its second
    // member's), and the prisoner's.
    const Someone everyone[] = {{"Brannock at the ridge", H::Member()},
                                {"Parson at the ridge", H::SecondMember()},
                                {"Brannock", C::KnifeThrower()},
                                {"Parson", C::Shooter()},
                                {"Olmedo", C::Carrier()},
                                {"Hollis", T::Binder()},
                                {"Opal", T::Gambler()},
                                {"Fenwu", T::Tracker()},
                                {"the prisoner", C::Prisoner()}};
    const auto shown = [](const std::map<uint16_t, size_t>& colours, const SampleHumanLook& look) {
        constexpr size_t kPatch = 10;
        const auto covers = [&](uint16_t colour) {
            const auto it = colours.find(colour);
            return it != colours.end() && it->second >= kPatch;
        };
        return covers(look.hat) && covers(look.shirt) && covers(look.trousers);
    };
    const auto sameClothes = [](const SampleHumanLook& a, const SampleHumanLook& b) {
        return a.hat == b.hat && a.shirt == b.shirt && a.trousers == b.trousers;
    };

    struct Picture {
        std::string name;
        std::map<uint16_t, size_t> colours;
        std::vector<const SampleHumanLook*> there;
    };
    std::vector<Picture> pictures;
    const auto add = [&](std::string name, const std::vector<uint16_t>& pixels,
                         std::vector<const SampleHumanLook*> there) {
        Picture picture{std::move(name), {}, std::move(there)};
        for (uint16_t p : pixels) ++picture.colours[p];
        pictures.push_back(std::move(picture));
    };
    const std::vector<const SampleHumanLook*> ridge = {&H::Member(), &H::SecondMember()};
    const std::vector<const SampleHumanLook*> creek = {&C::KnifeThrower(), &C::Carrier(),
                                                       &C::Shooter(), &C::Prisoner()};
    const std::vector<const SampleHumanLook*> town = {&C::KnifeThrower(), &C::Shooter(),
                                                      &T::Binder(),       &T::Gambler(),
                                                      &C::Carrier(),      &T::Tracker()};

    const std::vector<std::vector<const SampleHumanLook*>> slideRiders = {ridge, creek, town};
    std::vector<std::vector<uint16_t>> slides;
    ASSERT_NO_FATAL_FAILURE(
        ReadPictureRun(std::string("Data\\Interface\\") + SampleCinematics::kSlideShowName,
                       SampleCinematics::kSlideWidth, SampleCinematics::kSlideHeight, slides));
    ASSERT_EQ(slides.size(), slideRiders.size());
    for (size_t i = 0; i < slides.size(); ++i)
        add("slide " + std::to_string(i), slides[i], slideRiders[i]);
    MWCampaign campaign;
    ASSERT_TRUE(campaign.Load("Data\\Configuration\\Ridge.cpg"));
    const std::vector<std::vector<const SampleHumanLook*>> debriefingRiders = {
        ridge, creek, {&T::Binder(), &T::Gambler()}};
    ASSERT_EQ(campaign.missions.size(), debriefingRiders.size());
    for (size_t i = 0; i < campaign.missions.size(); ++i) {
        VCPictureSixteen picture;
        ASSERT_TRUE(picture.Load(campaign.missions[i].victoryFile));
        add(campaign.missions[i].victoryFile, PixelsOf(picture), debriefingRiders[i]);
    }
    ASSERT_EQ(pictures.size(), 6u);

    for (const Picture& picture : pictures)
        for (const Someone& someone : everyone) {
            const bool there = std::any_of(
                picture.there.begin(), picture.there.end(),
                [&](const SampleHumanLook* look) { return sameClothes(*look, someone.look); });
            EXPECT_EQ(shown(picture.colours, someone.look), there)
                << someone.name << (there ? " missing from " : " shown in ") << picture.name;
        }
}

// Open a ride's mission starts read as the missions' titles: each start row is titled with its
// campaign section's name.
TEST_F(SampleDataTest, OpenARideListsTheMissionStartsByTheirTitles)
{
    MWCampaign campaign;
    ASSERT_TRUE(campaign.Load("Data\\Configuration\\Ridge.cpg"));
    MWPlayerProfile profile;
    profile.highestMission = 2;
    const auto rows = MWSaveListRows::ForLoading(profile);
    std::vector<std::u16string> starts;
    for (const auto& row : rows)
        if (row.flags == 0) starts.push_back(row.text);
    const std::vector<std::u16string> titles = {u"Quarry Ridge", u"Camp at Dry Creek",
                                                u"Lanterns of San Vado"};
    EXPECT_EQ(starts, titles);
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

// Every cursor the pointer may take in a mission, as the game names them, draws something over
// the screen when the game sets it, and no two of them look the same.
TEST_F(SampleDataTest, EveryCursorOfTheMissionsPointerDrawsItsOwnPicture)
{
    VCDrawManager draw;
    ASSERT_TRUE(draw.Initialize(200, 150, 0));
    VCResourceManager resources;
    ASSERT_TRUE(resources.LoadResourceFile("Data\\Interface\\default.res"));
    VCMouseCursor cursor;
    cursor.SetCursorTarget(kVCScreenSurfaceId);
    ASSERT_TRUE(cursor.CreateCursorSurfaces());
    const uint16_t ground = Rgb565(90, 110, 70);
    const VCGeoPoint2D at(100.0f, 75.0f);
    std::map<std::vector<uint16_t>, uint16_t> looks;
    for (uint16_t id : MWCursorIds::kAll) {
        SCOPED_TRACE(id);
        ASSERT_TRUE(draw.Fill(1, nullptr, ground, 0));
        cursor.SetCursor(id, 0);
        cursor.SetCursorPoint(at, resources.GetCursorHotSpot(id));
        EXPECT_TRUE(cursor.DrawCursor()) << "no picture";
        VCViewport view;
        ASSERT_TRUE(draw.LockViewport(1, view, kVCLockRead));
        // The pixels the cursor changed, and how many of them are within its box at the point.
        std::vector<uint16_t> drawn;
        int changed = 0;
        for (int y = 0; y < view.height; ++y)
            for (int x = 0; x < view.width; ++x) {
                const uint16_t p = view.GetPixel(uint16_t(x), uint16_t(y));
                const bool near = std::fabs(x - at.x) < 40.0f && std::fabs(y - at.y) < 40.0f;
                if (near) drawn.push_back(p);
                changed += p != ground;
            }
        draw.ReleaseViewport(view);
        // A pointer one can read, not a stray pixel.
        EXPECT_GE(changed, 40) << "no visible picture";
        const auto [seen, added] = looks.emplace(drawn, id);
        EXPECT_TRUE(added) << "looks like cursor " << seen->second;
    }
}

TEST_F(SampleDataTest, ResourceFilesHoldTheCursorsTheInterfacePicturesAndTheTexts)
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
    // The interface's picture groups: the panel's portraits with the four button looks, its
    // frame, the flash looks, five mouth openings a face, and the widgets' five looks.
    using Groups = UiPictureGroups;
    std::vector<std::pair<uint32_t, uint32_t>> groups = {
        {Groups::kPanelContents, HudPictureGroups::kPanelContents + 4},
        {Groups::kDecorationFrame, 1},
        {Groups::kFlashLooks, Groups::kPortraits},
        {Groups::kButtonLooks, 5},
        {Groups::kGaugeFull, 5},
        {Groups::kGaugeEmpty, 5}};
    for (uint32_t face : Groups::FaceResources()) groups.emplace_back(face, Groups::kMouthFrames);
    EXPECT_EQ(Groups::FaceResources().size(), 24u);
    for (const auto& [id, count] : groups) {
        EXPECT_EQ(resources.GetPictureCount(id), count) << id;
        VCGeoPoint2D size;
        ASSERT_TRUE(resources.GetPictureSize(id, size)) << id;
        const bool widget =
            id == Groups::kButtonLooks || id == Groups::kGaugeFull || id == Groups::kGaugeEmpty;
        const VCGeoPoint2D panel(SampleResources::kPanelWidth, SampleResources::kPanelHeight);
        if (!widget) {
            EXPECT_EQ(size, panel) << id;
        }
    }
    // The head-up display's groups: five looks a button, one picture a value for the reload
    // window's gauges and counters.
    for (uint32_t id : HudPictureGroups::Resources()) {
        EXPECT_EQ(resources.GetPictureCount(id), HudPictureGroups::Pictures(id).size()) << id;
        EXPECT_GE(resources.GetPictureCount(id), 2u) << id;
    }
    EXPECT_EQ(resources.GetPictureCount(99), 100u);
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
    EXPECT_EQ(font.GetAlphaSheet().GetHeight(), PixelFont::kGlyphHeight * SampleFont::kScale +
                                                    SampleFont::kLeading + SampleFont::kBelow);
    // The coverage of 'A' is the pixel font's, block by block, below the leading's rows.
    const VCFontGlyph* glyph = font.FindGlyph(u'A');
    ASSERT_NE(glyph, nullptr);
    VCPictureSixteen& alpha = font.GetAlphaSheet();
    const auto* pixels = reinterpret_cast<const uint16_t*>(alpha.GetPixels());
    const uint32_t pitch = alpha.GetPitch() / 2;
    for (int y = 0; y < PixelFont::kGlyphHeight; ++y)
        for (int x = 0; x < PixelFont::kGlyphWidth; ++x) {
            const uint16_t p = pixels[(SampleFont::kLeading + y * SampleFont::kScale) * pitch +
                                      glyph->x + x * SampleFont::kScale];
            EXPECT_EQ(p != 0, PixelFont::IsSet('A', x, y)) << x << "," << y;
        }
    EXPECT_EQ(font.GetCharAdvance(u'A'),
              PixelFont::kGlyphWidth * SampleFont::kScale + SampleFont::kScale);
}

// The messages' font keeps blank rows above its glyphs: the mission-end screen draws "TIME ON
// THIS MISSION" in a box whose top is the screen's top edge, and its capitals' top row must not
// touch it.
TEST_F(SampleDataTest, TheMessagesFontLeavesBlankRowsAboveItsCapitals)
{
    VCFont font;
    ASSERT_TRUE(font.Load("Data\\Interface\\Fonts\\tooltips.fnt"));
    VCPictureSixteen& alpha = font.GetAlphaSheet();
    const auto* pixels = reinterpret_cast<const uint16_t*>(alpha.GetPixels());
    const uint32_t pitch = alpha.GetPitch() / 2;
    ASSERT_GE(alpha.GetHeight(), 2u);
    for (uint32_t y = 0; y < 2; ++y)
        for (uint32_t x = 0; x < alpha.GetWidth(); ++x)
            ASSERT_EQ(pixels[y * pitch + x], 0) << "ink in row " << y << " at " << x;
}

// Every character of the sample's texts and every digit shows in the fonts that draw the
// messages, the mission time and the profile's statistics: a number such as the minutes played
// loses none of its digits.
TEST_F(SampleDataTest, FontsShowEveryDigitAndEveryCharacterOfTheTexts)
{
    std::string characters = "0123456789";
    for (const std::string& text : SampleResources::Texts()) characters += text;
    for (const char* file :
         {"Data\\Interface\\Fonts\\tooltips.fnt", "Data\\Interface\\Fonts\\entries_1.fnt"}) {
        SCOPED_TRACE(file);
        VCFont font;
        ASSERT_TRUE(font.Load(file));
        VCPictureSixteen& alpha = font.GetAlphaSheet();
        const auto* pixels = reinterpret_cast<const uint16_t*>(alpha.GetPixels());
        const uint32_t pitch = alpha.GetPitch() / 2;
        std::string blank;
        for (char c : characters) {
            if (c == ' ' || blank.find(c) != std::string::npos) continue;
            const VCFontGlyph* glyph = font.FindGlyph(static_cast<uint16_t>(c));
            bool ink = false;
            for (uint32_t y = 0; glyph != nullptr && y < alpha.GetHeight() && !ink; ++y)
                for (uint32_t x = glyph->x; x < glyph->x + glyph->width && !ink; ++x)
                    ink = pixels[y * pitch + x] != 0;
            if (!ink) blank += c;
        }
        EXPECT_EQ(blank, "");
    }
}

// The main menu's background, the campaign map and every other page's background, placed as the
// pages place a background on the default screen (stretched to its width, centred in its
// height), cover the whole screen and have their board under every button of their page: the
// labels stand on it, readable, and none straddles the board's edge. The pages with a list or
// rows have one panel under all of it.
TEST(SampleMenusLayoutTest, ButtonsStandOnTheirBoard)
{
    struct Box {
        float left, top, right, bottom;
    };
    struct Page {
        const char* name;
        ResourcePicture picture;
        float firstTop;
        int buttons;
        float buttonHeight;
        Box panel; // in the layout; empty when the page has no list or rows
    };
    using P = SampleMenuPages;
    const Page pages[] = {
        {"main", SampleMenus::MainBackground(), 299.0f, 5, 26.0f, {}},
        {"mission", SampleMenus::Map(), 264.0f, 6, 26.0f, {}},
        {"settings", P::PageBackground(P::kOptionsBackground), 334.0f, 4, 26.0f, {}},
        {"screen", P::PageBackground(P::kSoundBackground), 404.0f, 2, 26.0f, {20, 90, 320, 447}},
        {"sound", P::PageBackground(P::kSoundBackground), 404.0f, 2, 26.0f, {20, 244, 436, 425}},
        {"keys", P::PageBackground(P::kKeysBackground), 299.0f, 5, 26.0f, {25, 12, 449, 468}},
        {"riders", P::PageBackground(P::kProfilesBackground), 334.0f, 4, 31.0f, {20, 20, 442, 400}},
        {"saves", P::PageBackground(P::kSavesBackground), 369.0f, 3, 26.0f, {20, 12, 449, 468}},
        {"movies", P::PageBackground(P::kSoundBackground), 404.0f, 2, 26.0f, {20, 65, 449, 468}},
    };
    const float screenWidth = 1024.0f;
    const float screenHeight = 768.0f;
    const float left = (screenWidth - 640.0f) / 2.0f;
    const float top = (screenHeight - 480.0f) / 2.0f;
    for (const Page& page : pages) {
        const ResourcePicture& picture = page.picture;
        ASSERT_GT(picture.width, 0) << page.name;
        const auto at = [&](float x, float y) -> int {
            const int px = static_cast<int>(x * picture.width / screenWidth);
            const int py = static_cast<int>(y - (screenHeight - picture.height) / 2.0f);
            if (px < 0 || py < 0 || px >= picture.width || py >= picture.height) return -1;
            return picture.pixels[static_cast<size_t>(py) * picture.width + px];
        };
        for (const auto& [x, y] : {std::pair{0.0f, 0.0f}, std::pair{screenWidth - 1.0f, 0.0f},
                                   std::pair{0.0f, screenHeight - 1.0f},
                                   std::pair{screenWidth - 1.0f, screenHeight - 1.0f}})
            EXPECT_NE(at(x, y), -1) << page.name << " leaves the screen bare at " << x << ", " << y;
        for (int i = 0; i < page.buttons; ++i) {
            const float y0 = top + page.firstTop + 35.0f * static_cast<float>(i);
            const float y1 = y0 + page.buttonHeight - 1.0f;
            for (const auto& [x, y] : {std::pair{left + 467.0f, y0}, std::pair{left + 619.0f, y0},
                                       std::pair{left + 467.0f, y1}, std::pair{left + 619.0f, y1}})
                EXPECT_EQ(at(x, y), SampleMenus::kBoard)
                    << page.name << " button " << i << " at " << x << ", " << y;
        }
        if (page.panel.right <= page.panel.left) continue;
        const Box& b = page.panel;
        const int panel = at(left + b.left, top + b.top);
        EXPECT_NE(panel, SampleMenus::kBoard) << page.name;
        for (const auto& [x, y] :
             {std::pair{b.right, b.top}, std::pair{b.left, b.bottom}, std::pair{b.right, b.bottom}})
            EXPECT_EQ(at(left + x, top + y), panel) << page.name << " panel at " << x << ", " << y;
    }
}

// The menus' fonts, pictures and map: every font reads back under its own name at its scale,
// the pictures have their sizes (the objectives frame its seven pieces), every text of the
// interface group is there and the campaign's map picture is the painted one.
TEST_F(SampleDataTest, MenuFontsPicturesTextsAndMapReadBack)
{
    VCDrawManager draw;
    ASSERT_TRUE(draw.Initialize(1024, 768, 1));
    for (const SampleMenus::Font& font : SampleMenus::Fonts()) {
        SCOPED_TRACE(font.file);
        VCFont loaded;
        ASSERT_TRUE(loaded.Load(font.file));
        const std::string name = fs::path(font.file).stem().string();
        EXPECT_EQ(loaded.GetName(), name);
        EXPECT_EQ(loaded.GetAlphaSheet().GetHeight(),
                  PixelFont::kGlyphHeight * font.scale + font.leading + font.below);
        EXPECT_NE(loaded.FindGlyph(u'W'), nullptr);
    }
    VCResourceManager resources;
    ASSERT_TRUE(resources.LoadResourceFile("Data\\Interface\\default.res"));
    ASSERT_TRUE(resources.LoadResourceFile("Data\\Interface\\Texts.res"));
    const std::pair<uint32_t, VCGeoPoint2D> sizes[] = {
        {SampleMenus::kMainBackground,
         VCGeoPoint2D(SampleMenus::kScreenWidth, SampleMenus::kScreenHeight)},
        {SampleMenus::kPanel, VCGeoPoint2D(SampleMenus::kPanelWidth, SampleMenus::kPanelHeight)},
        {SampleMenus::kMapMarker, VCGeoPoint2D(SampleMenus::kMarkerSize, SampleMenus::kMarkerSize)},
    };
    for (const auto& [id, size] : sizes) {
        VCGeoPoint2D read;
        ASSERT_TRUE(resources.GetPictureSize(id, read)) << id;
        EXPECT_EQ(read, size) << id;
    }
    EXPECT_EQ(resources.GetPictureCount(SampleMenus::kObjectivesFrame), 7u);
    const std::vector<std::string> texts = SampleResources::Texts();
    ASSERT_EQ(texts.size(), size_t(SampleResources::kTextCount));
    for (uint32_t id = 0; id < SampleResources::kTextCount; ++id) {
        std::u16string text;
        ASSERT_TRUE(resources.GetText(SampleResources::kTextGroup, id, text)) << id;
        EXPECT_FALSE(text.empty()) << id;
        EXPECT_EQ(text, std::u16string(texts[id].begin(), texts[id].end())) << id;
    }
    VCPictureSixteen map;
    ASSERT_TRUE(map.Load(std::string("Data\\Interface\\Maps\\") + SampleMenus::kMapName));
    ASSERT_EQ(map.GetWidth(), SampleMenus::kMapWidth);
    ASSERT_EQ(map.GetHeight(), SampleMenus::kMapHeight);
    const ResourcePicture painted = SampleMenus::Map();
    ASSERT_EQ(map.GetDataSize(), painted.pixels.size() * 2);
    EXPECT_EQ(std::memcmp(map.GetPixels(), painted.pixels.data(), map.GetDataSize()), 0);
}

// Every label of the menu pages' column buttons, drawn with the button font in the box the
// menus give a button (153 x 26 pixels), lies inside the box: its lines with their line height,
// so that nothing of it is clipped (it draws as in a box of any height) and it keeps clear of the
// box's top edge; a pointer on its first line highlights the button.
TEST_F(SampleDataTest, MenuButtonLabelsLieInsideTheirBoxes)
{
    VCDrawManager draw;
    ASSERT_TRUE(draw.Initialize(1024, 768, 1));
    VCResourceManager resources;
    ASSERT_TRUE(resources.LoadResourceFile("Data\\Interface\\Texts.res"));
    VCFont font;
    ASSERT_TRUE(font.Load(SampleMenus::Fonts()[1].file));
    VCFontRenderer renderer(&font, 0);
    const int lineHeight = static_cast<int>(font.GetColorSheet().GetHeight());
    constexpr int kRows = 220;
    const VCGeoBoundingBox2D box(10, 10, 163, 36);
    const VCGeoBoundingBox2D tall(10, 10, 163, 200);
    const VCSurfaceId surface = draw.CreateSurface(200, kRows, 0);
    // The surface's pixels after drawing the text into the box.
    const auto drawn = [&](const std::u16string& text, const VCGeoBoundingBox2D& into,
                           uint16_t& lines) {
        draw.Fill(surface, nullptr, 0, 0);
        lines = renderer.DrawTextInBox(text, surface, into, 1, 0);
        VCPictureTarga picture;
        EXPECT_TRUE(picture.GrabSurface(draw, surface));
        const auto* pixels = reinterpret_cast<const uint16_t*>(picture.GetPixels());
        return std::vector<uint16_t>(pixels, pixels + picture.GetPitch() / 2 * kRows);
    };
    // The main and mission menus', the options, profiles, movies, key, save and load pages', and
    // the sound and graphics pages' apply and back.
    std::vector<uint32_t> labels = {115, 116, 117, 118, 119, 120, 122,
                                    123, 138, 139, 140, 141, 157};
    for (uint32_t id = 0; id <= 25; ++id) labels.push_back(id);
    for (uint32_t id : labels) {
        std::u16string text;
        ASSERT_TRUE(resources.GetText(SampleResources::kTextGroup, id, text));
        SCOPED_TRACE(std::string(text.begin(), text.end()));
        uint16_t lines = 0;
        uint16_t tallLines = 0;
        const std::vector<uint16_t> inBox = drawn(text, box, lines);
        const std::vector<uint16_t> unclipped = drawn(text, tall, tallLines);
        EXPECT_LE(lines * lineHeight, 26);
        EXPECT_TRUE(inBox == unclipped) << "clipped by the box";
        // The first row with ink lies below the box's top edge.
        const size_t pitch = inBox.size() / kRows;
        int firstInk = -1;
        for (int y = 0; y < kRows && firstInk < 0; ++y)
            for (size_t x = 0; x < pitch; ++x)
                if (inBox[y * pitch + x] != 0) {
                    firstInk = y;
                    break;
                }
        EXPECT_GT(firstInk, 10);
        MWWidgetMenuTextButton<VCUIRendererText> button;
        button.Setup(text, box, 0, 0, nullptr);
        button.SetEnabled(true);
        WidgetInput input;
        button.ProcessInput(input.At(86.0f, static_cast<float>(firstInk + 2)));
        EXPECT_EQ(button.visualState, (MWWidgetMenuTextButton<VCUIRendererText>::kHover));
    }
    draw.DeleteSurface(surface);
}

// The dialogue window's lines stand apart: the ridge's first briefing line, drawn as the window
// draws it (its text box 90 pixels in from the panel's left edge and 18 from its right, each line
// a font height below the last), wraps, and rows of background, two of the font's pixels high at
// least, lie between its lines.
TEST_F(SampleDataTest, TheDialoguesWrappedLinesStandApart)
{
    VCDrawManager draw;
    ASSERT_TRUE(draw.Initialize(1024, 768, 1));
    VCFont font;
    ASSERT_TRUE(font.Load(SampleDialogue::kFont));
    VCFontRenderer renderer(&font, 0);
    VCResourceManager resources;
    ASSERT_TRUE(resources.LoadResourceFile("Data\\Interface\\Texts.res"));
    std::u16string line;
    ASSERT_TRUE(resources.GetText(SampleDialogue::kLineTexts, 0, line));
    const int width = MWDialogue::kPanelWidth;
    const int height = MWDialogue::kPanelHeight;
    const VCSurfaceId surface = draw.CreateSurface(width, height, 0);
    draw.Fill(surface, nullptr, 0, 0);
    const uint16_t lines = renderer.DrawTextInBox(
        line, surface, VCGeoBoundingBox2D(90, 5, width - 18, height - 10), 0, 0);
    EXPECT_GE(lines, 2) << "the line wraps";
    VCPictureTarga picture;
    ASSERT_TRUE(picture.GrabSurface(draw, surface));
    const auto* pixels = reinterpret_cast<const uint16_t*>(picture.GetPixels());
    const int pitch = static_cast<int>(picture.GetPitch() / 2);
    // Ink wherever the black surface took a colour.
    std::vector<uint16_t> inked(static_cast<size_t>(pitch) * height);
    for (size_t i = 0; i < inked.size(); ++i) inked[i] = pixels[i] != 0 ? 1 : 0;
    draw.DeleteSurface(surface);
    const auto runs = textlines::InkRuns(inked, pitch, 0, 0, width, height, 1);
    textlines::ExpectApart(runs, lines, PixelFont::kGlyphHeight * 2, 2 * 2);
}

// The graphics page's radio buttons, toggles and labels take the size of the option picture and
// draw their labels centred over it: each label, in the page's entries font, fits the bar on one
// line and clears the check box at its left end; the looks a checked toggle or radio shows (3,
// and 4 under the pointer) differ from the unchecked ones (1 and 2) in the check box.
TEST_F(SampleDataTest, GraphicsPageOptionBarsShowLabelAndCheck)
{
    VCDrawManager draw;
    ASSERT_TRUE(draw.Initialize(1024, 768, 1));
    VCResourceManager resources;
    ASSERT_TRUE(resources.LoadResourceFile("Data\\Interface\\default.res"));
    ASSERT_TRUE(resources.LoadResourceFile("Data\\Interface\\Texts.res"));
    VCGeoPoint2D bar;
    ASSERT_TRUE(resources.GetPictureSize(SampleOptionPictures::kOptionBox, bar));
    VCFont font;
    ASSERT_TRUE(font.Load("Data\\Interface\\Fonts\\entries_1.fnt"));
    VCFontRenderer renderer(&font, 0);
    std::vector<std::u16string> labels = {u"SCREEN ASPECT RATIO", u"16:9", u"16:10", u"4:3"};
    for (uint32_t id : {145u, 146u, 147u, 148u, 150u}) {
        std::u16string text;
        ASSERT_TRUE(resources.GetText(SampleResources::kTextGroup, id, text)) << id;
        labels.push_back(text);
    }
    const float checkEnd = SampleOptionPictures::kCheckLeft + SampleOptionPictures::kCheckSize;
    EXPECT_LE(static_cast<float>(font.GetColorSheet().GetHeight()), bar.y);
    for (const std::u16string& label : labels) {
        SCOPED_TRACE(std::string(label.begin(), label.end()));
        const auto width = static_cast<float>(renderer.MeasureText(label));
        EXPECT_GE((bar.x - width) / 2.0f, checkEnd);
    }
    const auto look = [&](int32_t index) {
        VCSurfaceId surface = 0;
        EXPECT_TRUE(resources.GetSurface(SampleOptionPictures::kOptionBox, index, surface));
        VCPictureTarga picture;
        EXPECT_TRUE(surface != 0 && picture.GrabSurface(draw, surface)) << index;
        const auto* pixels = reinterpret_cast<const uint16_t*>(picture.GetPixels());
        const uint32_t pitch = picture.GetPitch() / 2;
        std::vector<uint16_t> box;
        for (uint32_t y = 0; pixels != nullptr && y < picture.GetHeight(); ++y)
            for (uint32_t x = SampleOptionPictures::kCheckLeft; x < checkEnd; ++x)
                box.push_back(pixels[y * pitch + x]);
        return box;
    };
    EXPECT_NE(look(1), look(3));
    EXPECT_NE(look(2), look(4));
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

// The camp's own picture: the painted one, named by the camp level's background hunk; the
// ridge's ground outside the camp's zone, trodden earth and tents inside it.
TEST_F(SampleDataTest, CampBackgroundIsItsOwnPaintedPicture)
{
    VCPictureSixteen picture;
    ASSERT_TRUE(picture.Load("Data\\Levels\\sample_02.mwm"));
    const SampleCanvas camp = SampleCampBackground::Paint();
    ASSERT_EQ(picture.GetDataSize(), camp.Pixels().size() * 2);
    EXPECT_EQ(std::memcmp(picture.GetPixels(), camp.Pixels().data(), picture.GetDataSize()), 0);
    const std::vector<uint8_t> level = Bytes("data/levels/sample_02.mwd");
    const std::string name = SampleCampLevel::kLevelName;
    // The background hunk comes first: its version, then the picture's name.
    ASSERT_GE(level.size(), 14 + name.size());
    EXPECT_EQ(std::string(level.begin() + 14, level.begin() + 14 + name.size()), name);

    const SampleCanvas ridge = SampleBackground::Paint();
    const SampleBox& zone = SampleCampLevel::kCamp;
    int outsideChanged = 0, insideGrass = 0;
    for (int y = 0; y < camp.Height(); y += 3)
        for (int x = 0; x < camp.Width(); x += 3) {
            // The fence's stakes stand on the zone's edge and reach a little above it.
            const bool inside =
                x >= zone.x0 - 3 && x < zone.x1 + 3 && y >= zone.y0 - 16 && y < zone.y1 + 3;
            if (!inside) outsideChanged += camp.At(x, y) != ridge.At(x, y);
            if (zone.Contains(x, y)) insideGrass += SampleBackground::IsGrass(camp.At(x, y));
        }
    EXPECT_EQ(outsideChanged, 0);
    EXPECT_EQ(insideGrass, 0);
    for (const SampleBox& tent : SampleCampBackground::kTents) {
        const int x = (tent.x0 + tent.x1) / 2 - 8, y = tent.y1 - 4;
        EXPECT_NE(camp.At(x, y), ridge.At(x, y)) << tent.x0 << ", " << tent.y0;
    }
}

// The town is a night level: its background hunk names its own picture, which is the ridge's
// ground dimmed, lit as by day only in the pools under its three lanterns, with a post under each
// street lamp; the level loads with the night flag and the people's darkening.
TEST_F(SampleDataTest, TownBackgroundIsItsOwnNightPicture)
{
    VCPictureSixteen picture;
    ASSERT_TRUE(picture.Load("Data\\Levels\\sample_03.mwm"));
    const SampleCanvas town = SampleTownBackground::Paint();
    ASSERT_EQ(picture.GetDataSize(), town.Pixels().size() * 2);
    EXPECT_EQ(std::memcmp(picture.GetPixels(), town.Pixels().data(), picture.GetDataSize()), 0);
    const std::vector<uint8_t> level = Bytes("data/levels/sample_03.mwd");
    const std::string name = SampleTownLevel::kLevelName;
    ASSERT_GE(level.size(), 14 + name.size());
    EXPECT_EQ(size_t(level[12] | level[13] << 8), name.size());
    EXPECT_EQ(std::string(level.begin() + 14, level.begin() + 14 + name.size()), name);

    // Brightness of a pixel (its red, green and blue added) and of a 9 x 5 block.
    const auto pixel = [](const SampleCanvas& c, int x, int y) {
        const uint16_t p = c.At(x, y);
        return (p >> 11 & 0x1F) * 8 + (p >> 5 & 0x3F) * 4 + (p & 0x1F) * 8;
    };
    const auto light = [&pixel](const SampleCanvas& c, int cx, int cy) {
        int sum = 0;
        for (int y = cy - 2; y <= cy + 2; ++y)
            for (int x = cx - 4; x <= cx + 4; ++x) sum += pixel(c, x, y);
        return sum;
    };
    const SampleCanvas ridge = SampleBackground::Paint();
    int64_t townSum = 0, ridgeSum = 0;
    for (int y = 2; y < town.Height() - 2; y += 37)
        for (int x = 4; x < town.Width() - 4; x += 41) {
            townSum += light(town, x, y);
            ridgeSum += light(ridge, x, y);
        }
    EXPECT_LT(townSum * 100, ridgeSum * 45);
    for (const LevelPoint& lantern : SampleTownLevel::Lights()) {
        SCOPED_TRACE(std::to_string(lantern.x) + "," + std::to_string(lantern.y));
        EXPECT_GT(light(town, lantern.x, lantern.y + 6) * 100,
                  light(ridge, lantern.x, lantern.y + 6) * 80);
        // Beyond the pool it is night again.
        const int away = lantern.x + 2 * SampleTownBackground::kPoolRadius;
        EXPECT_LT(light(town, away, lantern.y) * 100, light(ridge, away, lantern.y) * 45);
    }
    for (const SampleEffect& lamp : SampleTownLevel::StreetLamps()) {
        SCOPED_TRACE(lamp.GroundX());
        // The post reaches from the ground to the lamp's frame and is darker than the lit
        // ground beside it.
        const SampleBox post = SampleTownBackground::PostBox(lamp);
        EXPECT_EQ(post.y0, lamp.top + lamp.frameHeight);
        EXPECT_EQ(post.y1, lamp.GroundY());
        for (int y = post.y0; y < post.y1 - 6; y += 4)
            EXPECT_LT(pixel(town, lamp.GroundX(), y) * 3, pixel(town, lamp.GroundX() + 14, y) * 2)
                << y;
    }

    MWSound sound;
    VCDrawManager draw;
    ASSERT_TRUE(draw.Initialize(1024, 768, 1));
    std::string all;
    auto world = LoadSampleLevel(draw, sound, all, SampleTownLevel::kLevelName);
    ASSERT_NE(world, nullptr) << all;
    EXPECT_NE(world->maskFlag, 0);
    EXPECT_EQ(world->QueryState(MWEngine::kStateLevelDarkening), SampleNightLevel::kDarkening);
    world.reset();
    VCSimpleVirtualMachine::Shutdown();
}

// In every sample level the pond's water lies outside the walkable ground, as the building's
// walls do, and is a water zone for what lands on it; the grass round it is walkable ground.
TEST_F(SampleDataTest, ThePondIsWaterOffTheWalkableGroundInEveryLevel)
{
    const SampleBox& pond = SampleLayout::kPond;
    const float cx = (pond.x0 + pond.x1) / 2.0f, cy = (pond.y0 + pond.y1) / 2.0f;
    const float rx = pond.Width() / 2.0f, ry = pond.Height() / 2.0f;
    std::vector<VCGeoPoint2D> water = {VCGeoPoint2D(cx, cy)};
    for (int k = 0; k < 8; ++k)
        water.emplace_back(cx + 0.85f * rx * std::cos(k * 0.7853982f),
                           cy + 0.85f * ry * std::sin(k * 0.7853982f));
    const std::vector<VCGeoPoint2D> shore = {
        VCGeoPoint2D(pond.x0 - 30, cy), VCGeoPoint2D(pond.x1 + 30, cy),
        VCGeoPoint2D(cx, pond.y0 - 30), VCGeoPoint2D(cx, pond.y1 + 30)};
    MWSound sound;
    VCDrawManager draw;
    ASSERT_TRUE(draw.Initialize(1024, 768, 1));
    for (const char* name : {SampleLayout::kLevelName, SampleNightLevel::kLevelName,
                             SampleCampLevel::kLevelName, SampleTownLevel::kLevelName}) {
        SCOPED_TRACE(name);
        std::string all;
        auto world = LoadSampleLevel(draw, sound, all, name);
        ASSERT_NE(world, nullptr) << all;
        MWSector* sector = nullptr;
        for (const VCGeoPoint2D& point : water) {
            SCOPED_TRACE(std::to_string(point.x) + "," + std::to_string(point.y));
            EXPECT_EQ(world->grid.FindSectorOnLayer(point, 0, sector), MWFastFindGrid::kBlocked);
            EXPECT_TRUE(MWElementProjectile::IsOnWater(MWVector3D(point.x, point.y, 0), nullptr));
        }
        for (const VCGeoPoint2D& point : shore) {
            SCOPED_TRACE(std::to_string(point.x) + "," + std::to_string(point.y));
            EXPECT_EQ(world->grid.FindSectorOnLayer(point, 0, sector), SampleLevel::kGroundArea);
            EXPECT_FALSE(MWElementProjectile::IsOnWater(MWVector3D(point.x, point.y, 0), nullptr));
        }
        world.reset();
        VCSimpleVirtualMachine::Shutdown();
    }
}

// Every walk a member of the town's posse can play has its row with frames in every direction of
// his sprite as the game reads it: the walk, the run and the crawl, and their own ways of walking
// (Brannock and Olmedo carrying a body, Hollis laying his trail, Opal's soft walk near people). A
// missing row leaves the walker standing where he was.
TEST_F(SampleDataTest, EveryWalkOfTheTownsPosseHasItsRowsInEveryDirection)
{
    MWSound sound;
    VCDrawManager draw;
    ASSERT_TRUE(draw.Initialize(1024, 768, 1));
    std::string all;
    auto world = LoadSampleLevel(draw, sound, all, SampleTownLevel::kLevelName);
    ASSERT_NE(world, nullptr) << all;
    struct Walker {
        const char* name;
        const MWElement* member;
        std::vector<uint32_t> own;
    };
    const Walker walkers[] = {
        {"Brannock", world->brannock, {42}}, {"Parson", world->parson, {}},
        {"Hollis", world->hollis, {64}},     {"Opal", world->opal, {SampleTownSprites::kSoftWalk}},
        {"Olmedo", world->olmedo, {42}},     {"Fenwu", world->fenwu, {}}};
    for (const Walker& walker : walkers) {
        SCOPED_TRACE(walker.name);
        ASSERT_NE(walker.member, nullptr);
        const MWSprite& sprite = *walker.member->sprite;
        std::vector<uint32_t> walks = {SampleHumanSprites::kWalk, SampleHumanSprites::kRun,
                                       SampleHumanSprites::kCrawl};
        walks.insert(walks.end(), walker.own.begin(), walker.own.end());
        for (const uint32_t animation : walks)
            for (uint16_t direction = 0; direction < SampleHumanSprites::kDirections; ++direction) {
                const uint16_t row = sprite.GetAnimationRowIndex(animation, direction);
                ASSERT_NE(row, MWSprite::kNoRow)
                    << "animation " << animation << " direction " << direction;
                EXPECT_GT(sprite.rows[row]->frames.Size(), 0u)
                    << "animation " << animation << " direction " << direction;
            }
    }
    world.reset();
    VCSimpleVirtualMachine::Shutdown();
}

// What the game plays of a person: the animation, and whether the person is down on the ground
// meanwhile, so that its last frame must show a body off its feet rather than a figure standing.
struct PlayedAnimation {
    uint16_t animation;
    bool down;
};

// Every person the camp and the town place: standing, turning, walking, running, the sidelong
// step, stepping aside; crouching, going low and getting up from it; lying down, lying, crawling
// and getting up; hands up; shot at standing (hit, knocked back) and lying (hit), knocked out,
// dying, a fall of unknown cause; getting up off the ground; the blow, the strike around, the
// pick-up, the throw, the townsfolk's and soldiers' gestures; drawing, firing and reloading; the
// horse (getting on, sitting, riding at a walk and a gallop, firing from the saddle, getting off,
// thrown off, stepping off); the guns; carried over a shoulder, put down alive or dead, tied up.
const PlayedAnimation kEveryone[] = {
    {0, false},   {13, false},  {3, false},   {5, false},  {133, false}, {184, false}, {1, false},
    {83, false},  {84, false},  {85, false},  {6, true},   {7, true},    {9, true},    {10, false},
    {22, false},  {23, false},  {25, false},  {32, true},  {26, true},   {30, true},   {33, true},
    {31, true},   {34, false},  {36, false},  {82, false}, {87, false},  {124, false}, {103, false},
    {104, false}, {106, false}, {107, false}, {27, false}, {28, false},  {8, false},   {136, false},
    {137, false}, {138, false}, {15, false},  {16, false}, {17, false},  {18, false},  {19, false},
    {20, false},  {21, false},  {114, false}, {67, false}, {68, false},  {69, false},  {153, false},
    {154, false}, {108, true},  {109, true},  {110, true}, {2, true},    {14, true},   {139, true},
    {183, true}};
// Besides, every member of the posse: shooting and reloading lying, lifting, carrying and putting
// down a body, taking, holding and leaving an aim, jumping onto a horse, standing as ordered.
const PlayedAnimation kEveryMember[] = {{8, true},    {137, true},  {41, false},  {42, false},
                                        {43, false},  {141, false}, {142, false}, {143, false},
                                        {144, false}, {145, false}, {146, false}, {119, false},
                                        {118, false}};
// And each member's own, by his sprite file: Brannock's stabs, blows, knife throw, setting down
// and picking up, climbing, cutting a girth, drawing and sheathing;
// Parson's flask, his own object, healing, bringing round, the lock, his second gun; Olmedo's
// bottle, mounted gun, stone, call, walking with the gun; Hollis's setting down,
// taking, throwing, charge and trail, lighting, tying; Opal's kick, cards, pose, mirror and soft
// walk; Fenwu's calls, lumina, peanuts, companion, barrel, and lying knocked out alone.
// Brannock and Parson of the first mission have theirs as in the camp.
struct OwnAnimations {
    std::vector<std::string> files;
    std::vector<PlayedAnimation> played;
};
const OwnAnimations kOwn[] = {
    {{"camp_knife.mwf", "posse_member.mwf"},
     {{35, false},
      {111, false},
      {36, false},
      {112, false},
      {44, false},
      {38, false},
      {39, false},
      {45, false},
      {46, false},
      {48, false},
      {147, false},
      {181, false},
      {182, false}}},
    {{"camp_shooter.mwf", "posse_member2.mwf"},
     {{49, false},
      {50, false},
      {51, false},
      {52, false},
      {53, false},
      {111, false},
      {80, false},
      {57, false},
      {54, false},
      {55, false},
      {56, false}}},
    {{"camp_carrier.mwf"},
     {{86, false}, {88, false}, {89, false}, {99, false}, {124, false}, {160, false}}},
    {{"town_binder.mwf"},
     {{60, false}, {61, false}, {62, false}, {63, false}, {64, false}, {65, false}, {66, false}}},
    {{"town_gambler.mwf"},
     {{70, false},
      {72, false},
      {73, false},
      {74, false},
      {75, false},
      {76, false},
      {77, false},
      {SampleTownSprites::kSoftWalk, false}}},
    {{"town_tracker.mwf"},
     {{94, false},
      {95, false},
      {96, false},
      {97, false},
      {98, false},
      {99, false},
      {100, false},
      {127, false},
      {81, true}}},
};

// Every animation the game can ask of a person our first mission, camp and town place has its
// row with frames in each of the 16 directions it may be asked in (a missing row answers
// "animation missing" and leaves the figure in its last pose), and one played while the person is
// down ends on a body off its feet (a knocked-out member drawn in a standing pose stood there
// senseless).
TEST_F(SampleDataTest, EveryAnimationTheGameAsksOfOurPeopleHasItsRowsInEveryDirection)
{
    MWSound sound;
    VCDrawManager draw;
    ASSERT_TRUE(draw.Initialize(1024, 768, 1));
    std::set<std::string> checked;
    std::string missing, standingDown;
    for (const char* level :
         {SampleLayout::kLevelName, SampleCampLevel::kLevelName, SampleTownLevel::kLevelName}) {
        SCOPED_TRACE(level);
        std::string all;
        auto world = LoadSampleLevel(draw, sound, all, level);
        ASSERT_NE(world, nullptr) << all;
        for (const MWElement* element : world->elementList) {
            if (element == nullptr || !element->IsHuman()) continue;
            const MWSprite& sprite = *element->sprite;
            const std::string& file = sprite.fileName;
            if (!checked.insert(file).second) continue;
            std::vector<PlayedAnimation> played(std::begin(kEveryone), std::end(kEveryone));
            const bool member = (element->kind & 0xF) == 0xF;
            if (member)
                played.insert(played.end(), std::begin(kEveryMember), std::end(kEveryMember));
            for (const OwnAnimations& own : kOwn)
                if (std::find(own.files.begin(), own.files.end(), file) != own.files.end())
                    played.insert(played.end(), own.played.begin(), own.played.end());
            // Per animation, the directions without a row, or whose last frame stands.
            for (const PlayedAnimation& p : played) {
                std::string noRow, standing;
                for (uint16_t direction = 0; direction < SampleHumanSprites::kDirections;
                     ++direction) {
                    const uint16_t row = sprite.GetAnimationRowIndex(p.animation, direction);
                    if (row == MWSprite::kNoRow || sprite.rows[row]->frames.Size() == 0) {
                        noRow += " " + std::to_string(direction);
                        continue;
                    }
                    const size_t frames = samplepeople::FrameCount(file, p.animation, direction);
                    const SpriteFilePicture* last =
                        frames == 0 ? nullptr
                                    : samplepeople::PictureOf(file, p.animation, direction,
                                                              static_cast<uint16_t>(frames - 1));
                    if (p.down &&
                        (last == nullptr || samplepeople::ShowsStanding(file, *last, direction)))
                        standing += " " + std::to_string(direction);
                }
                const std::string every =
                    " 0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15"; // as the lists read in full
                const auto directions = [&every](const std::string& list) {
                    return list == every ? std::string(" every direction") : " directions" + list;
                };
                const std::string what = file + " animation " + std::to_string(p.animation);
                if (!noRow.empty()) missing += what + " has no row in" + directions(noRow) + "\n";
                if (!standing.empty())
                    standingDown += what + " ends standing in" + directions(standing) + "\n";
            }
        }
        world.reset();
        VCSimpleVirtualMachine::Shutdown();
    }
    EXPECT_EQ(missing, "");
    EXPECT_EQ(standingDown, "");
    // The first mission's members and townsman, the posse, the soldiers, the prisoner, the
    // townsfolk and the villain.
    EXPECT_EQ(checked.size(), SampleLevel::People().size() + SampleCampSprites::People().size() +
                                  SampleTownSprites::People().size());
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
    // Every reader took exactly its hunk's length, or the load would have failed.
    std::string all;
    auto world = LoadSampleLevel(draw, sound, all);
    ASSERT_NE(world, nullptr) << all;
    EXPECT_EQ(all.find("Version"), std::string::npos) << all;
    EXPECT_EQ(all.find("VERBOTEN"), std::string::npos) << all;
    EXPECT_EQ(world->levelSize, VCGeoVector2D(SampleLayout::kWidth, SampleLayout::kHeight));
    // The effects, then the two posse members and the townsman.
    ASSERT_EQ(world->elementList.size(), SampleLayout::Effects().size() + 3);
    for (size_t i = 0; i < SampleLayout::Effects().size(); ++i) {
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
    // The door step: the one script location, a zone of the ground area that holds its middle
    // and not the members' start spots.
    ASSERT_EQ(grid.GetScriptObjectTable().size(), 1u);
    const auto* step = dynamic_cast<const MWSectorScript*>(grid.GetScriptObjectTable()[0]);
    ASSERT_NE(step, nullptr);
    const SampleBox& z = SampleLayout::kDoorStep;
    EXPECT_EQ(step->motionArea, SampleLevel::kGroundArea);
    EXPECT_TRUE(step->Contains(VCGeoPoint2D((z.x0 + z.x1) / 2.0f, (z.y0 + z.y1) / 2.0f)));
    EXPECT_FALSE(step->Contains(VCGeoPoint2D(SampleLayout::kMemberX, SampleLayout::kMemberY)));
    EXPECT_FALSE(
        step->Contains(VCGeoPoint2D(SampleLayout::kSecondMemberX, SampleLayout::kSecondMemberY)));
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

// The sample's voices and menu clicks are heard: with the expressions resource file loaded, the
// level's hunk finds every table and voice, and on a device-less mixer a menu click, a line of
// the member's and a phrase of the townsman's each start a voice.
TEST_F(SampleDataTest, MenuClickAndVoicesStartOnTheMixer)
{
    VCDrawManager draw;
    ASSERT_TRUE(draw.Initialize(1024, 768, 1));
    VCResourceManager resources;
    ASSERT_TRUE(resources.LoadResourceFile("Data\\Sounds\\Expressions\\Expressions.res"));
    SoundStage stage;
    MWSound sound;
    std::string all;
    auto world = LoadSampleLevel(draw, sound, all);
    ASSERT_NE(world, nullptr) << all;
    ReportCollector reports;
    stage.Start(sound);
    EXPECT_EQ(reports.Count("exclamation"), 0);
    EXPECT_EQ(reports.Count("not found"), 0);

    for (uint32_t group : SampleSounds::kMenuGroups)
        for (uint32_t variant : {0u, 1u}) {
            const size_t before = stage.Voices().size();
            EXPECT_TRUE(sound.PlayMenuSound(group << 16 | variant)) << group << "/" << variant;
            EXPECT_EQ(stage.Voices().size(), before + 1) << group << "/" << variant;
        }
    const VCGeoPoint2D listener = sound.geometry.listener;
    const struct {
        uint8_t speakerKind;
        uint8_t table;
        uint16_t expression;
    } lines[] = {{0, SampleSounds::kMemberTable, 0},
                 {0, SampleSounds::kMemberTable, SampleSounds::kMemberLines - 1},
                 {2, SampleLevel::kTownsmanVoice, 55}};
    for (const auto& line : lines) {
        sound.PlayExpression(line.speakerKind, line.table, line.expression, listener, nullptr);
        const uint32_t key =
            MWSoundRequest::ExpressionKey(line.speakerKind, line.table, line.expression);
        int started = 0;
        for (const SoundStage::Voice& voice : stage.Voices())
            started += voice.channelKind == MWSoundChannel::kExpression && voice.channelId == key;
        EXPECT_EQ(started, 1) << std::hex << key;
    }
    stage.Stop();
    world.reset();
    VCSimpleVirtualMachine::Shutdown();
}

// The posse member stands where the layout puts him, of the first member's class, with his
// sprite's every row, frame and step and the posture boxes of the record; the townsman is a
// civilian on way 0, which holds the rounds with the jump back to the start on the last
// waypoint, and every leg of it is walkable.
TEST_F(SampleDataTest, LevelHoldsTheMemberAndTheTownsmanOnHisRounds)
{
    using H = SampleHumanSprites;
    MWSound sound;
    VCDrawManager draw;
    ASSERT_TRUE(draw.Initialize(1024, 768, 1));
    std::string all;
    auto world = LoadSampleLevel(draw, sound, all);
    ASSERT_NE(world, nullptr) << all;
    EXPECT_EQ(all.find("VERBOTEN"), std::string::npos) << all;
    EXPECT_EQ(all.find("Unable to read"), std::string::npos) << all;
    const size_t effects = SampleLayout::Effects().size();
    ASSERT_EQ(world->elementList.size(), effects + 3);
    // The people's pictures keep their colours (a level byte of 0 would draw them black).
    EXPECT_EQ(world->QueryState(MWEngine::kStateLevelDarkening), SampleLevel::kFullBrightness);

    auto* member = dynamic_cast<MWBrannock*>(world->elementList[effects]);
    ASSERT_NE(member, nullptr);
    EXPECT_EQ(member->typeCode, CharacterRecord::kBrannockTypeCode);
    EXPECT_EQ(world->brannock, member);
    // His catalogue records: his profile and its weapon.
    ASSERT_NE(member->profile, nullptr);
    EXPECT_EQ(member->profile->id, MWBrannock::kProfileId);
    ASSERT_NE(member->weapon, nullptr);
    EXPECT_EQ(member->weapon->id, member->profile->weaponId);
    EXPECT_GT(member->magazineSize, 0);
    auto* second = dynamic_cast<MWParson*>(world->elementList[effects + 1]);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(world->parson, second);
    ASSERT_EQ(world->posseList.GetCount(), 2u);
    EXPECT_EQ(*world->posseList.GetAt(0), member);
    EXPECT_EQ(*world->posseList.GetAt(1), second);
    auto* townsman = dynamic_cast<MWElementActorNPCCivilian*>(world->elementList[effects + 2]);
    ASSERT_NE(townsman, nullptr);
    EXPECT_EQ(townsman->typeCode, NpcRecord::kCivilianTypeCode);

    const auto& rounds = SampleLayout::Rounds();
    struct Placed {
        const MWElementActor* actor;
        const char* file;
        float x, y;
    };
    for (const Placed& p :
         {Placed{member, "posse_member.mwf", float(SampleLayout::kMemberX),
                 float(SampleLayout::kMemberY)},
          Placed{second, "posse_member2.mwf", float(SampleLayout::kSecondMemberX),
                 float(SampleLayout::kSecondMemberY)},
          Placed{townsman, "townsman.mwf", float(rounds[0].first), float(rounds[0].second)}}) {
        SCOPED_TRACE(p.file);
        const MWSprite& sprite = *p.actor->sprite;
        EXPECT_EQ(sprite.fileName, p.file);
        EXPECT_EQ(sprite.groundPoint, VCGeoPoint2D(p.x, p.y));
        EXPECT_EQ(sprite.hotPoint, VCGeoVector2D(H::kHotX, H::kHotY));
        EXPECT_EQ(sprite.frameWidth, H::kFrameWidth);
        EXPECT_EQ(sprite.frameHeight, H::kFrameHeight);
        EXPECT_EQ(sprite.standingBoxIndex, H::kStandingFootprint);
        EXPECT_EQ(sprite.lyingBoxIndex, H::kLyingFootprint);
        EXPECT_EQ(sprite.standingBox.min, VCGeoPoint2D(-4.0f, -4.0f));
        EXPECT_EQ(sprite.standingBox.max, VCGeoPoint2D(4.0f, 4.0f));
        EXPECT_EQ(sprite.lyingBox.min, VCGeoPoint2D(-8.0f, -6.0f));
        EXPECT_EQ(sprite.lyingBox.max, VCGeoPoint2D(8.0f, 6.0f));
        // The figure's own animations come first, in their order; the rows of everything else
        // the game may play of him follow.
        ASSERT_GE(sprite.rows.Size(), H::Animations().size() * H::kDirections);
        uint16_t first = 0;
        for (const SampleHumanAnimation& a : H::Animations()) {
            SCOPED_TRACE(a.id);
            EXPECT_EQ(sprite.firstRows[a.id], first);
            for (uint16_t d = 0; d < H::kDirections; ++d) {
                const MWSpriteRow& row = *sprite.rows[first + d];
                ASSERT_EQ(row.frames.Size(), a.frames);
                for (const MWSpriteFrame& frame : row.frames) {
                    EXPECT_EQ(frame.duration, a.duration);
                    EXPECT_EQ(frame.step, a.step);
                }
                EXPECT_FLOAT_EQ(row.stepLength, float(a.step) / a.duration);
            }
            first = static_cast<uint16_t>(first + H::kDirections);
        }
    }

    const MWHikingGuide::Way* way = world->hikingGuide.GetWay(0);
    ASSERT_NE(way, nullptr);
    ASSERT_EQ(way->size(), rounds.size());
    for (size_t i = 0; i < rounds.size(); ++i) {
        const MWWaypoint& waypoint = *(*way)[i];
        EXPECT_EQ(waypoint.x, rounds[i].first) << i;
        EXPECT_EQ(waypoint.y, rounds[i].second) << i;
        EXPECT_EQ(waypoint.sector, world->grid.GetSector(SampleLevel::kGroundArea)) << i;
    }
    // The last waypoint sends him back to the first, whichever way he walks, every time: the
    // list chosen there is the one jump to waypoint 0.
    const MWWaypoint& last = *way->back();
    ASSERT_NE(last.commands, nullptr);
    EXPECT_EQ(last.hasScript, 0);
    MWPath walker = townsman->patrolWalker;
    for (uint8_t forward : {1, 0})
        for (int draw = 0; draw < 20; ++draw) {
            walker.forward = forward;
            MWCommandList list;
            ASSERT_EQ(ChooseCommandList(last.commands.get(), last.dataLength, walker, list),
                      MWCommandListResult::Chosen);
            ASSERT_EQ(list.length, 3u);
            EXPECT_EQ(list.commands[0], 2);
            EXPECT_EQ(ReadWord(list.commands + 1), 0);
        }
    for (size_t i = 0; i + 1 < way->size(); ++i) EXPECT_EQ((*way)[i]->dataLength, 0u) << i;
    EXPECT_EQ(townsman->patrolWalker.wayIndex, SampleLevel::kRoundsWay);
    ObserveReports(true);
    EXPECT_TRUE(townsman->patrolWalker.CheckWay(*townsman));
    const std::vector<std::string> reports = gReports;
    ObserveReports(false);
    EXPECT_TRUE(reports.empty()) << reports.front();
    world.reset();
    VCSimpleVirtualMachine::Shutdown();
}

// The rounds go round the pond, never over its water, keep off the building and pass the door
// within a few steps; the member stands in the open, off the rounds and inside the level.
TEST_F(SampleDataTest, RoundsCirclePondAndPassDoor)
{
    using L = SampleLayout;
    const auto& rounds = L::Rounds();
    const SampleBox& pond = L::kPond;
    const SampleBox& building = L::kFootprint;
    const int doorX = (L::kDoor.x0 + L::kDoor.x1) / 2;
    bool passesDoor = false;
    float turned = 0.0f;
    for (size_t i = 0; i < rounds.size(); ++i) {
        SCOPED_TRACE(i);
        const auto& a = rounds[i];
        const auto& b = rounds[(i + 1) % rounds.size()];
        const float length = std::hypot(float(b.first - a.first), float(b.second - a.second));
        for (float t = 0.0f; t <= length; t += 1.0f) {
            const float x = a.first + (b.first - a.first) * t / length;
            const float y = a.second + (b.second - a.second) * t / length;
            // A body's half width of margin round the water and the walls.
            EXPECT_FALSE(x > pond.x0 - 8 && x < pond.x1 + 8 && y > pond.y0 - 6 && y < pond.y1 + 6)
                << x << "," << y;
            EXPECT_FALSE(x > building.x0 - 8 && x < building.x1 + 8 && y > building.y0 - 6 &&
                         y < building.y1 + 6)
                << x << "," << y;
            if (std::fabs(x - doorX) < 1.0f && y > L::kDoor.y1 && y < L::kDoor.y1 + 60)
                passesDoor = true;
            EXPECT_GT(std::hypot(x - L::kMemberX, y - L::kMemberY), 40.0f);
        }
        // The turn at the pond's centre: a loop round it sums to a whole turn.
        const float from =
            std::atan2(a.second - (pond.y0 + pond.y1) / 2.0f, a.first - (pond.x0 + pond.x1) / 2.0f);
        const float to =
            std::atan2(b.second - (pond.y0 + pond.y1) / 2.0f, b.first - (pond.x0 + pond.x1) / 2.0f);
        float step = to - from;
        if (step > 3.14159265f) step -= 6.2831853f;
        if (step < -3.14159265f) step += 6.2831853f;
        turned += step;
    }
    EXPECT_TRUE(passesDoor);
    EXPECT_NEAR(std::fabs(turned), 6.2831853f, 1e-3f);
}

TEST_F(SampleDataTest, ScriptEventsAnswerZero)
{
    for (const std::string level : {"sample_01", "sample_01_night"}) {
        SCOPED_TRACE(level);
        ASSERT_TRUE(VCSimpleVirtualMachine::Initialize("Data\\Levels\\" + level));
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
}

TEST_F(SampleDataTest, ScriptStringsAreOneLineFeedEndedLineEach)
{
    for (const std::string level : {"sample_01", "sample_01_night"}) {
        SCOPED_TRACE(level);
        const std::vector<uint8_t> file = Bytes("data/levels/" + level + ".stf");
        ASSERT_FALSE(file.empty());
        EXPECT_EQ(std::count(file.begin(), file.end(), '\r'), 0);
        EXPECT_EQ(file.back(), '\n');
        ScriptStringTable::Clear();
        ASSERT_TRUE(LoadScriptStrings("Data\\Levels\\" + level + ".stf"));
        EXPECT_EQ(ScriptStringTable::Strings(), SampleScript::Strings());
        ScriptStringTable::Clear();
    }
}

// The night level: the day level's hunks with the lights after the masks; it loads with the
// night byte set, the people's pictures darkened, the day level's picture and elements, and
// the two lights as lit zones whose centres lie on the ground under the lantern and the fire.
TEST_F(SampleDataTest, NightLevelLoadsWithItsTwoLights)
{
    const std::vector<uint8_t> file = Bytes("data/levels/sample_01_night.mwd");
    std::vector<std::string> tags;
    for (size_t at = 0; at + 8 <= file.size(); at += 8 + U32(file, at + 4))
        tags.emplace_back(reinterpret_cast<const char*>(&file[at]), 4);
    std::vector<std::string> expected;
    for (const char* tag : SampleNightLevel::HunkOrder()) expected.emplace_back(tag);
    EXPECT_EQ(tags, expected);
    // The day level's hunks: the lights join the pond's water after the masks.
    std::vector<std::string> day;
    for (const char* tag : SampleLevel::HunkOrder()) day.emplace_back(tag);
    EXPECT_EQ(expected, day);

    MWSound sound;
    VCDrawManager draw;
    ASSERT_TRUE(draw.Initialize(1024, 768, 1));
    std::string all;
    auto world = LoadSampleLevel(draw, sound, all, SampleNightLevel::kLevelName);
    ASSERT_NE(world, nullptr) << all;
    for (const char* unwanted : {"Version", "VERBOTEN", "Unable to read"})
        EXPECT_EQ(all.find(unwanted), std::string::npos) << all;
    EXPECT_NE(world->maskFlag, 0);
    EXPECT_EQ(world->QueryState(MWEngine::kStateLevelDarkening), SampleNightLevel::kDarkening);
    EXPECT_EQ(world->levelSize, VCGeoVector2D(SampleLayout::kWidth, SampleLayout::kHeight));
    EXPECT_EQ(world->elementList.size(), SampleLayout::Effects().size() + 3);
    ASSERT_EQ(world->grid.GetLayer(0)->masks.count, 1);
    std::vector<VCGeoPoint2D> lights;
    for (MWSector* sector : world->grid.GetSectorTable())
        if (const auto* light = dynamic_cast<const MWSectorShadow*>(sector)) {
            EXPECT_EQ(light->layer, 0);
            EXPECT_EQ(light->groundPoint.z, 0.0f);
            lights.emplace_back(light->groundPoint.x, light->groundPoint.y);
        }
    const auto& placed = SampleNightLevel::Lights();
    ASSERT_EQ(lights.size(), placed.size());
    for (size_t i = 0; i < placed.size(); ++i) {
        EXPECT_NEAR(lights[i].x, placed[i].first, 0.01f) << i;
        EXPECT_NEAR(lights[i].y, placed[i].second, 0.01f) << i;
    }
    world.reset();
    VCSimpleVirtualMachine::Shutdown();
}

} // namespace

// The movies page on the sample interface data, played by a scripted player: the rows a profile
// has reached (untitled missions skipped, the closing row once the campaign is finished), play
// without a row, and keys pressed during a cinematic dropped afterwards. The campaign's play
// observer stands in for the cinematic player, but for one clip the real player shows. On the
// sample campaign as written, a finished campaign lists every mission and the closing row, each
// with its text, and each row plays a movie of its own.
#include "UI/MWMenu.h"

#include "Common/NarrowToWide.h"
#include "MovieBuilder/MovieBuilder.h"
#include "Profile/MWCampaignLevel.h"
#include "SampleData/SampleMenus.h"
#include "Sound/MWCinematicPlayer.h"
#include "VCLIBNG/File/VCFile.h"
#include "VCLIBNG/Font/VCFont.h"
#include "VCLIBNG/Text/VCFontRenderer.h"
#include "support/SdlEvents.h"
#include "support/UI/MenuPagesFixture.h"

#include "Platform/Mixer.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

VCThreadedInput* gMoviesInput = nullptr;
std::vector<std::string> gMoviesPlayed;

// A player who presses Up and Enter while the cinematic runs: on the page, that would reach
// and press the back button.
void PlayWithKeys(MWCampaign::Play, const std::string& name)
{
    gMoviesPlayed.push_back(name);
    for (SDL_Scancode key : {SDL_SCANCODE_UP, SDL_SCANCODE_RETURN}) {
        gMoviesInput->PushSdlEvent(Key(SDL_KEYDOWN, key));
        gMoviesInput->PushSdlEvent(Key(SDL_KEYUP, key));
    }
}

// Up and Enter pressed while the real player shows its second picture.
void KeysAtTheSecondPicture(const oggdecoder::Packet&, ShaderProgram&, const RenderTarget&)
{
    if (MWCinematicPlayer::LastFramesShown() != 1 || gMoviesInput == nullptr) return;
    for (SDL_Scancode key : {SDL_SCANCODE_UP, SDL_SCANCODE_RETURN}) {
        gMoviesInput->PushSdlEvent(Key(SDL_KEYDOWN, key));
        gMoviesInput->PushSdlEvent(Key(SDL_KEYUP, key));
    }
}

// The page's fixture with the scripted player's moves of its own.
class MoviesPageFixture : public MenuPagesFixture {
protected:
    // The pointer off the list first, which would take the keyboard's focus back.
    std::function<void()> PointerAway()
    {
        return [this] {
            const VCGeoPoint2D at = input->GetCursorPoint();
            input->PushSdlEvent(Motion(static_cast<int32_t>(-at.x), static_cast<int32_t>(-at.y)));
        };
    }
    // A click on the back button, whatever has the keyboard's focus.
    void Back(uint32_t pass)
    {
        script->Keys("movies", {}, pass, [this] { ClickAt(543, 452); });
    }
};

class MoviesPageTest : public MoviesPageFixture {
protected:
    void SetUp() override
    {
        MenuPagesFixture::SetUp();
        // Three missions: the second without a title.
        MWCampaignLevel first = campaign.missions.at(0);
        campaign.missions.assign(3, first);
        const char* titles[3] = {"Dry creek", "", "High noon"};
        const char* movies[3] = {"a.bik", "b.bik", "c.bik"};
        for (size_t i = 0; i < 3; ++i) {
            campaign.missions[i].title = titles[i];
            campaign.missions[i].cinematic = movies[i];
        }
        campaign.title = "The end of the trail";
        campaign.outro = "outro.bik";
    }
    void TearDown() override
    {
        gMoviesInput = nullptr;
        MenuPagesFixture::TearDown();
    }
};

} // namespace

TEST_F(MoviesPageTest, RowsFollowTheHighestMissionReached)
{
    struct Case {
        uint32_t highest;
        std::vector<std::string> played;
    };
    // Left focuses the list, which selects its first row; each Down, Enter plays the next row
    // (the last row stays selected).
    const Case cases[] = {
        {0, {"a.bik", "a.bik", "a.bik"}},
        {1, {"a.bik", "a.bik", "a.bik"}},
        {2, {"a.bik", "c.bik", "c.bik"}},
        {3, {"a.bik", "c.bik", "outro.bik"}},
    };
    for (const Case& c : cases) {
        profile->highestMission = c.highest;
        Played().clear();
        QuitRequested = false;
        // Keys queued during a cinematic are dropped: each pick comes in its own pass.
        script->Keys("movies", {SDL_SCANCODE_LEFT, SDL_SCANCODE_RETURN}, 0, PointerAway());
        script->Keys("movies", {SDL_SCANCODE_DOWN, SDL_SCANCODE_RETURN}, 2);
        script->Keys("movies", {SDL_SCANCODE_DOWN, SDL_SCANCODE_RETURN}, 4);
        Back(6);
        EXPECT_TRUE(menu->RunMoviesPage()) << c.highest;
        EXPECT_EQ(Played(), c.played) << c.highest;
        EXPECT_TRUE(script->steps.empty()) << c.highest;
        script->steps.clear();
    }
}

TEST_F(MoviesPageTest, PlayWithoutARowDoesNothing)
{
    // The play button with no row selected.
    script->Choose("movies", 0);
    Back(3);
    EXPECT_TRUE(menu->RunMoviesPage());
    EXPECT_TRUE(Played().empty());
    // No titled mission: the list is empty, and Enter on it plays nothing.
    for (MWCampaignLevel& mission : campaign.missions) mission.title.clear();
    script->Keys("movies", {SDL_SCANCODE_LEFT, SDL_SCANCODE_RETURN}, 0, PointerAway());
    Back(3);
    EXPECT_TRUE(menu->RunMoviesPage());
    EXPECT_TRUE(Played().empty());
    // The window closed: false.
    script->Close("movies");
    EXPECT_FALSE(menu->RunMoviesPage());
}

TEST_F(MoviesPageTest, KeysPressedDuringACinematicAreDropped)
{
    gMoviesInput = input.get();
    gMoviesPlayed.clear();
    MWCampaign::SetPlayObserver(PlayWithKeys);
    script->Keys("movies", {SDL_SCANCODE_LEFT, SDL_SCANCODE_RETURN}, 0, PointerAway());
    // Had the keys of the cinematic counted, the page would have ended before this pass.
    script->Keys("movies", {}, 6, [] { gMoviesPlayed.push_back("still open"); });
    Back(7);
    EXPECT_TRUE(menu->RunMoviesPage());
    EXPECT_EQ(gMoviesPlayed, (std::vector<std::string>{"a.bik", "still open"}));
    EXPECT_TRUE(script->steps.empty());
}

// The same with a clip of our movie builder played by the cinematic player on SDL's dummy audio
// driver: the keys pressed while it plays neither skip it nor reach the page.
TEST_F(MoviesPageTest, KeysPressedDuringARealClipAreDropped)
{
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
    ASSERT_EQ(MixerOpen(nullptr, nullptr), 0) << SDL_GetError();
    // The clip goes beside the sample's own cinematics, under a name of this test's.
    std::filesystem::create_directories("data/cinematics");
    const std::vector<uint8_t> clip = MovieBuilder::Encode(MovieBuilder::Standard(10)).bytes;
    std::ofstream("data/cinematics/menuclip.ogv", std::ios::binary)
        .write(reinterpret_cast<const char*>(clip.data()),
               static_cast<std::streamsize>(clip.size()));
    campaign.missions[0].cinematic = "menuclip.bik";
    MWCampaign::SetPlayObserver(nullptr);
    MWCinematicPlayer::SetFrameObserver(KeysAtTheSecondPicture);
    gMoviesInput = input.get();
    gMoviesPlayed.clear();
    script->Keys("movies", {SDL_SCANCODE_LEFT, SDL_SCANCODE_RETURN}, 0, PointerAway());
    script->Keys("movies", {}, 6, [] { gMoviesPlayed.push_back("still open"); });
    Back(7);
    EXPECT_TRUE(menu->RunMoviesPage());
    MWCinematicPlayer::SetFrameObserver(nullptr);
    EXPECT_GE(MWCinematicPlayer::LastFramesShown(), 2u);
    EXPECT_EQ(gMoviesPlayed, (std::vector<std::string>{"still open"}));
    EXPECT_TRUE(script->steps.empty());
    std::filesystem::remove("data/cinematics/menuclip.ogv");
    MixerClose();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

namespace {

// The page on the sample campaign as its file has it.
class SampleMoviesPageTest : public MoviesPageFixture {
protected:
    // The pixels of each list line's box (the first `lines`) drawn in the unselected rows' ink:
    // the row's text.
    std::vector<int> InkPerLine(int lines)
    {
        VCFont font;
        EXPECT_TRUE(font.Load(MWMenuPage::kListFonts[2]));
        const VCFontRenderer renderer(&font, 1);
        const int lineHeight = renderer.GetLineHeight();
        uint16_t ink = 0;
        for (const SampleMenus::Font& f : SampleMenus::Fonts())
            if (std::string(f.file) == "data/interface/fonts/list_2.fnt") ink = f.ink;
        const VCGeoBoundingBox2D list = MWMenuPage::Place(20, 65, 449, 468);
        std::vector<int> counts(static_cast<size_t>(lines), 0);
        VCViewport view;
        if (lineHeight <= 0 || !draw.LockViewport(kVCScreenSurfaceId, view, kVCLockRead))
            return counts;
        for (int line = 0; line < lines; ++line) {
            const int top = static_cast<int>(list.min.y) + line * lineHeight;
            for (int y = top; y < top + lineHeight; ++y)
                for (int x = static_cast<int>(list.min.x); x < static_cast<int>(list.max.x) - 40;
                     ++x)
                    counts[static_cast<size_t>(line)] +=
                        view.pixels[y * (view.pitch / 2) + x] == ink;
        }
        draw.ReleaseViewport(view);
        return counts;
    }
};

} // namespace

TEST_F(SampleMoviesPageTest, AFinishedCampaignTitlesEveryRowAndEachPlaysAMovieOfItsOwn)
{
    FinishCampaign();
    // The rows the page lists: each mission by its title, then the closing row by the final
    // section's, none of them empty.
    std::vector<std::string> titles;
    for (const MWCampaignLevel& mission : campaign.missions) titles.push_back(mission.title);
    titles.push_back(campaign.title);
    ASSERT_EQ(titles.size(), 4u);
    for (const std::string& title : titles) EXPECT_FALSE(NarrowToWide(title).empty()) << title;
    // What the page draws of them, no row selected: text on each of the four lines, none on the
    // line below them.
    std::vector<int> ink;
    script->Keys("movies", {}, 2, [&] { ink = InkPerLine(5); });
    // Left focuses the list on its first row; Enter plays it, and each Down and Enter the next.
    script->Keys("movies", {SDL_SCANCODE_LEFT, SDL_SCANCODE_RETURN}, 3, PointerAway());
    for (uint32_t pass : {5u, 7u, 9u})
        script->Keys("movies", {SDL_SCANCODE_DOWN, SDL_SCANCODE_RETURN}, pass);
    Back(11);
    EXPECT_TRUE(menu->RunMoviesPage());
    EXPECT_TRUE(script->steps.empty());
    ASSERT_EQ(ink.size(), 5u);
    for (size_t line = 0; line < 4; ++line) EXPECT_GT(ink[line], 20) << titles[line];
    EXPECT_EQ(ink[4], 0);
    // Every row handed the player a movie, each a file of its own with bytes of its own.
    const std::vector<std::string>& played = Played();
    ASSERT_EQ(played.size(), 4u);
    std::set<std::vector<uint8_t>> clips;
    for (const std::string& name : played) {
        SCOPED_TRACE(name);
        const std::string path = MWCinematicPlayer::CinematicPath(name);
        VCFile file;
        ASSERT_EQ(file.Open(path, VCFile::ModeRead), VCFileNoError);
        std::vector<uint8_t> bytes;
        uint8_t chunk[4096];
        for (uint32_t read; (read = file.Transfer(chunk, sizeof chunk, VCFile::ModeRead)) > 0;)
            bytes.insert(bytes.end(), chunk, chunk + read);
        file.Close();
        EXPECT_FALSE(bytes.empty());
        clips.insert(bytes);
    }
    EXPECT_EQ(std::set<std::string>(played.begin(), played.end()).size(), 4u);
    EXPECT_EQ(clips.size(), 4u);
    EXPECT_EQ(played.back(), campaign.outro);
}

// The movies page on the sample interface data, played by a scripted player: the rows a profile
// has reached (untitled missions skipped, the closing row once the campaign is finished), play
// without a row, and keys pressed during a cinematic dropped afterwards. The campaign's play
// observer stands in for the cinematic player.
#include "UI/MWMenu.h"

#include "Flow/MWCampaignLevel.h"
#include "support/SdlEvents.h"
#include "support/UI/MenuPagesFixture.h"

#include <functional>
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

class MoviesPageTest : public MenuPagesFixture {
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

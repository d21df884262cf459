// The profiles page on the sample interface data, played by a scripted player with the mouse and
// the keyboard: renaming (Enter chooses, a click elsewhere stays, Escape restores, spaces only
// give the default name), new profiles, deleting after the confirmation, the ten-profile limit,
// and the label of a profile's progress.
#include "UI/MWMenu.h"

#include "Profile/MWPlayerProfile.h"
#include "Profile/MWPlayerProfileManager.h"
#include "support/UI/MenuPagesFixture.h"

#include <SDL.h>

#include <string>
#include <vector>

namespace {

// Where the page's parts lie in its layout.
constexpr float kFieldX = 200.0f;
constexpr float kChooseY = 350.0f;
constexpr float kNewY = 385.0f;
constexpr float kRenameY = 420.0f;
constexpr float kDeleteY = 455.0f;
constexpr float kButtonX = 543.0f;
float FieldY(int slot) { return 165.0f + 32.0f * static_cast<float>(slot); }

class ProfilesPageTest : public MenuPagesFixture {
protected:
    void SetUp() override
    {
        MenuPagesFixture::SetUp();
        profile->SetName(u"Ada");
    }

    MWPlayerProfileManager& Profiles() { return MWPlayerProfileManager::Instance(); }
    std::vector<std::u16string> Names()
    {
        std::vector<std::u16string> names;
        for (uint32_t i = 0; i < Profiles().GetProfileCount(); ++i)
            names.push_back(Profiles().GetProfile(i)->name);
        return names;
    }
    // A click on the page at a pass.
    void Click(uint32_t pass, float x, float y)
    {
        script->Keys("profiles", {}, pass, [this, x, y] { ClickAt(x, y); });
    }
    // Keys typed at a pass.
    void Type(uint32_t pass, std::vector<SDL_Scancode> keys)
    {
        script->Keys("profiles", std::move(keys), pass);
    }
};

} // namespace

TEST(ProfileLabelTest, LevelAndMinutesUntilTheCampaignIsFinished)
{
    MWPlayerProfile player;
    struct Case {
        uint32_t current;
        uint32_t highest;
        uint32_t minutes;
        const char16_t* label;
    } cases[] = {
        {0, 0, 0, u"Level 1 - 0 mn."},
        {2, 3, 95, u"Level 3 - 95 mn."},
        {4, 4, 200, u"200 mn."},
        {1, 24, 7, u"7 mn."},
    };
    for (const Case& c : cases) {
        player.currentMission = c.current;
        player.highestMission = c.highest;
        player.playMinutes = c.minutes;
        EXPECT_EQ(MWMenu::FormatProfileLabel(player, 4), c.label) << c.highest;
    }
}

// Renaming the active profile's field with the rename button: how the editing ends decides the
// name and whether the page ends.
TEST_F(ProfilesPageTest, RenameEndsByEnterClickOrEscape)
{
    struct Case {
        const char* how;
        std::vector<SDL_Scancode> keys;
        bool clickAway;
        const char16_t* name;
        bool result;
    } cases[] = {
        // Enter renames and then chooses: the page ends.
        {"enter",
         {SDL_SCANCODE_BACKSPACE, SDL_SCANCODE_B, SDL_SCANCODE_E, SDL_SCANCODE_RETURN},
         false,
         u"Adbe",
         true},
        // Spaces only give the default name.
        {"spaces",
         {SDL_SCANCODE_BACKSPACE, SDL_SCANCODE_BACKSPACE, SDL_SCANCODE_BACKSPACE,
          SDL_SCANCODE_SPACE, SDL_SCANCODE_SPACE, SDL_SCANCODE_RETURN},
         false,
         u"Eli Brannock",
         true},
        // A click elsewhere renames, trimmed, and the page stays.
        {"click", {SDL_SCANCODE_SPACE, SDL_SCANCODE_Q, SDL_SCANCODE_SPACE}, true, u"Ada q", false},
        // Escape puts the old text back.
        {"escape",
         {SDL_SCANCODE_BACKSPACE, SDL_SCANCODE_X, SDL_SCANCODE_ESCAPE},
         false,
         u"Ada",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        profile->SetName(u"Ada");
        QuitRequested = false;
        Click(0, kButtonX, kRenameY);
        Type(2, c.keys);
        if (c.clickAway) Click(4, 320, 60);
        if (!c.result) script->Close("profiles", 8);
        EXPECT_EQ(menu->RunProfilesPage(), c.result);
        EXPECT_EQ(profile->name, c.name);
        EXPECT_EQ(MWPlayerProfileManager::GetActiveProfile(), profile);
        EXPECT_TRUE(script->steps.empty());
        script->steps.clear();
    }
}

// A new profile edits its name at once, takes the default options with the screen the page
// opened on, and keeps at most 22 characters.
TEST_F(ProfilesPageTest, NewProfileEditsAtOnceWithTheEntrySettings)
{
    profile->graphicConfig.optionByte0 = 0;
    profile->graphicConfig.optionByte2 = 1;
    profile->graphicConfig.SetResolution(VCGeoVector2D(1024, 576));
    Click(0, kButtonX, kNewY);
    std::vector<SDL_Scancode> letters(25, SDL_SCANCODE_W);
    letters.push_back(SDL_SCANCODE_RETURN);
    Type(2, letters);
    EXPECT_TRUE(menu->RunProfilesPage());
    ASSERT_EQ(Profiles().GetProfileCount(), 2u);
    MWPlayerProfile* made = Profiles().GetProfile(1);
    EXPECT_EQ(made->name, std::u16string(22, u'w'));
    EXPECT_EQ(MWPlayerProfileManager::GetActiveProfile(), made);
    const MWGraphicConfig& config = made->graphicConfig;
    EXPECT_EQ(std::vector<int>(
                  {config.optionByte0, config.optionByte1, config.optionByte2, config.optionByte3}),
              std::vector<int>({1, 1, 0, 1}));
    EXPECT_EQ(config.resolution, VCGeoVector2D(1024, 576));
    profile->graphicConfig.SetResolution(VCGeoVector2D(1024, 768));
}

// A new profile whose editing ends with nothing typed gets the default name.
TEST_F(ProfilesPageTest, NewProfileLeftEmptyGetsTheDefaultName)
{
    Click(0, kButtonX, kNewY);
    Click(2, 320, 60);
    script->Close("profiles", 6);
    EXPECT_FALSE(menu->RunProfilesPage());
    EXPECT_EQ(Names(), (std::vector<std::u16string>{u"Ada", u"Eli Brannock"}));
    EXPECT_EQ(MWPlayerProfileManager::GetActiveProfile(), Profiles().GetProfile(1));
}

// Deleting asks first; after a deletion the first profile is the active one, whichever was.
TEST_F(ProfilesPageTest, DeleteAfterConfirmationMakesTheFirstActive)
{
    struct Case {
        SDL_Scancode answer;
        std::vector<std::u16string> names;
    } cases[] = {
        {SDL_SCANCODE_LEFT, {u"Ada", u"Bea", u"Cal"}},
        {SDL_SCANCODE_RIGHT, {u"Ada", u"Cal"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        QuitRequested = false;
        while (Profiles().GetProfileCount() > 1) Profiles().DeleteProfile(1);
        Profiles().AddProfile(u"Bea");
        Profiles().AddProfile(u"Cal");
        Profiles().SetActiveProfileIndex(2);
        Click(0, kFieldX, FieldY(1));
        Click(2, kButtonX, kDeleteY);
        script->Keys("confirm", {c.answer, SDL_SCANCODE_RETURN});
        script->Close("profiles", 8);
        EXPECT_FALSE(menu->RunProfilesPage());
        EXPECT_EQ(Names(), c.names);
        const bool deleted = c.names.size() == 2;
        EXPECT_EQ(MWPlayerProfileManager::GetActiveProfile(),
                  Profiles().GetProfile(deleted ? 0 : 2));
        EXPECT_TRUE(script->steps.empty());
    }
}

// With no profile left only "new" is enabled; a new profile can then be named and chosen.
TEST_F(ProfilesPageTest, DeletingTheLastLeavesOnlyNew)
{
    Click(0, kButtonX, kDeleteY);
    script->Keys("confirm", {SDL_SCANCODE_RIGHT, SDL_SCANCODE_RETURN});
    script->Keys("profiles", {}, 4, [this] {
        EXPECT_EQ(Profiles().GetProfileCount(), 0u);
        EXPECT_EQ(MWPlayerProfileManager::Instance().activeProfile, nullptr);
    });
    Click(6, kButtonX, kNewY);
    Type(8, {SDL_SCANCODE_Z, SDL_SCANCODE_RETURN});
    EXPECT_TRUE(menu->RunProfilesPage());
    EXPECT_EQ(Names(), (std::vector<std::u16string>{u"z"}));
    EXPECT_EQ(MWPlayerProfileManager::GetActiveProfile(), Profiles().GetProfile(0));
    EXPECT_TRUE(script->steps.empty());

    // Opened with no profile, the first enabled button of the column is "new".
    Profiles().DeleteProfile(0u);
    // The pointer off the buttons first: a hovered button keeps the keys from the column.
    script->Choose("profiles", 0, 0, [this] { ClickAt(320, 60); });
    Type(2, {SDL_SCANCODE_Y, SDL_SCANCODE_RETURN});
    EXPECT_TRUE(menu->RunProfilesPage());
    EXPECT_EQ(Names(), (std::vector<std::u16string>{u"y"}));
    EXPECT_TRUE(script->steps.empty());
}

// At ten profiles "new" is disabled: the second enabled button is then rename.
TEST_F(ProfilesPageTest, TenProfilesDisableNew)
{
    for (int i = 1; i < 10; ++i) Profiles().AddProfile(u"Rider " + std::u16string(1, u'0' + i));
    Profiles().SetActiveProfileIndex(0);
    script->Choose("profiles", 1);
    Type(2, {SDL_SCANCODE_Q, SDL_SCANCODE_RETURN});
    EXPECT_TRUE(menu->RunProfilesPage());
    EXPECT_EQ(Profiles().GetProfileCount(), 10u);
    EXPECT_EQ(profile->name, u"Adaq");
}

// A field picked with the mouse, then chosen: by the button, or by a double click.
TEST_F(ProfilesPageTest, ChooseByButtonOrDoubleClick)
{
    MWPlayerProfile* other = Profiles().AddProfile(u"Bea");
    for (bool doubleClick : {false, true}) {
        SCOPED_TRACE(doubleClick);
        QuitRequested = false;
        Profiles().SetActiveProfileIndex(0);
        Click(0, kFieldX, FieldY(1));
        if (doubleClick)
            script->Keys("profiles", {}, 2, [this] {
                ClickAt(kFieldX, FieldY(1));
                ClickAt(kFieldX, FieldY(1));
            });
        else
            Click(2, kButtonX, kChooseY);
        EXPECT_TRUE(menu->RunProfilesPage());
        EXPECT_EQ(MWPlayerProfileManager::GetActiveProfile(), other);
        EXPECT_TRUE(script->steps.empty());
    }
}

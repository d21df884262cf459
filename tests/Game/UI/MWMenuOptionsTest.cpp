// The options page and its key and sound pages, played by a scripted player on the sample
// interface data: rebinding keys in the key list (a key taken from another action, refused keys,
// Enter, a selection moved while a row waits), predefined and custom sets, the five sound levels
// and the archive written when the options are left.
#include "UI/MWMenu.h"

#include "Common/MWGraphicConfig.h"
#include "Common/MWKeyConfig.h"
#include "UI/MWMenuPage.h"
#include "UI/MWWidgetKeyConfigListBox.h"
#include "UI/MWWidgetNoisy.h"
#include "support/UI/MenuPagesFixture.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <functional>
#include <vector>

namespace {

std::vector<uint32_t> gSounds;
void RecordSound(uint32_t id) { gSounds.push_back(id); }

class OptionPagesTest : public MenuPagesFixture {
protected:
    void SetUp() override
    {
        MenuPagesFixture::SetUp();
        profile->activeKeys.LoadKeySet(0);
        profile->customKeys.LoadKeySet(1);
        profile->customKeys.setIndex = MWKeyConfig::kCustomSet;
        firstSet = profile->activeKeys.codes;
        gSounds.clear();
        MWWidgetNoisy::SetSoundObserver(&RecordSound);
    }
    void TearDown() override
    {
        MWWidgetNoisy::SetSoundObserver(nullptr);
        MenuPagesFixture::TearDown();
    }
    // The pointer to a layout point, with a left click when asked.
    void PointAt(float x, float y, bool click)
    {
        const VCGeoBoundingBox2D at = MWMenuPage::Place(x, y, x, y);
        const VCGeoPoint2D now = input->GetCursorPoint();
        input->PushSdlEvent(
            Motion(static_cast<int32_t>(at.min.x - now.x), static_cast<int32_t>(at.min.y - now.y)));
        if (!click) return;
        input->PushSdlEvent(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT));
        input->PushSdlEvent(Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT));
    }
    std::function<void()> Away()
    {
        return [this] { PointAt(-150, -100, false); };
    }

    std::array<uint16_t, MWKeyConfig::kActionCount> firstSet{};
};

// Keys on the key page: the list's focus (Left, which selects the first action), Enter to make
// it wait, then the scripted keys; Right leaves the list and Down, Enter applies.
const std::vector<SDL_Scancode> kWaitOnFirst = {SDL_SCANCODE_LEFT, SDL_SCANCODE_RETURN};
const std::vector<SDL_Scancode> kApply = {SDL_SCANCODE_RIGHT, SDL_SCANCODE_DOWN,
                                          SDL_SCANCODE_RETURN};

std::vector<SDL_Scancode> Join(std::initializer_list<std::vector<SDL_Scancode>> parts)
{
    std::vector<SDL_Scancode> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// ---------------------------------------------------------------------------------------------
// Key list and key page

TEST_F(OptionPagesTest, BindingTableOnTheKeyPage)
{
    // Key index 4 is "3", the third action's key in the first set; 28 Enter, the seventeenth's.
    // Each case's keys come in three passes, as a player's would.
    struct Case {
        const char* name;
        std::vector<SDL_Scancode> keys;
        uint16_t firstAction;
        int robbed; // the action that lost its key
    } cases[] = {
        {"steal", {SDL_SCANCODE_3}, 4, 2},
        {"F1 refused, then a key", {SDL_SCANCODE_F1, SDL_SCANCODE_3}, 4, 2},
        {"arrows refused", {SDL_SCANCODE_UP, SDL_SCANCODE_3}, 4, 2},
        // The release of the bound Enter does not make the row wait again, so the keys apply.
        {"Enter bound", {SDL_SCANCODE_RETURN}, 28, 16},
        // Escape is the page's way back, but a waiting row takes it as its key.
        {"Escape bound", {SDL_SCANCODE_ESCAPE}, 1, 26},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        profile->activeKeys.LoadKeySet(0);
        profile->customKeys.LoadKeySet(1);
        const auto custom = profile->customKeys.codes;
        script->Keys("keys", kWaitOnFirst, 0, Away());
        script->Keys("keys", c.keys, 2);
        script->Keys("keys", kApply, 4);
        EXPECT_FALSE(menu->RunKeyConfigPage());
        EXPECT_FALSE(QuitRequested) << "left by the apply button";
        QuitRequested = false;
        EXPECT_EQ(profile->activeKeys.codes[0], c.firstAction);
        EXPECT_EQ(profile->activeKeys.codes[static_cast<size_t>(c.robbed)], 0);
        EXPECT_EQ(profile->activeKeys.setIndex, MWKeyConfig::kCustomSet);
        EXPECT_EQ(profile->customKeys.codes, profile->activeKeys.codes);
        EXPECT_NE(profile->customKeys.codes, custom);
    }
    EXPECT_NE(std::find(gSounds.begin(), gSounds.end(), 20u << 16), gSounds.end())
        << "a binding plays the list's sound 0";
}

// A row left waiting for another one gets its key back.
TEST_F(OptionPagesTest, SelectionMovedWhileWaitingRestoresTheKey)
{
    script->Keys("keys", kWaitOnFirst, 0, Away());
    // The third row, by the pointer.
    script->Keys("keys", {}, 2, [&] { PointAt(100, 12 + 2.5f * 20, true); });
    script->Keys("keys", kApply, 4, Away());
    EXPECT_FALSE(menu->RunKeyConfigPage());
    EXPECT_FALSE(QuitRequested) << "left by the apply button";
    // Applied: the first action has its key again, and nothing was changed.
    EXPECT_EQ(profile->activeKeys.codes, firstSet);
    EXPECT_EQ(profile->customKeys.setIndex, MWKeyConfig::kCustomSet);
}

TEST_F(OptionPagesTest, PredefinedSetsAndCancel)
{
    // The second predefined set applied unchanged: active, named, the custom set untouched.
    const auto custom = profile->customKeys.codes;
    script->Keys("keys",
                 {SDL_SCANCODE_DOWN, SDL_SCANCODE_DOWN, SDL_SCANCODE_DOWN, SDL_SCANCODE_RETURN}, 0,
                 Away());
    // A pressed button is idle again after its pass; then the keys reach the buttons.
    script->Keys("keys", {SDL_SCANCODE_DOWN, SDL_SCANCODE_RETURN}, 2);
    EXPECT_FALSE(menu->RunKeyConfigPage());
    MWKeyConfig second;
    second.LoadKeySet(1);
    EXPECT_EQ(profile->activeKeys.codes, second.codes);
    EXPECT_EQ(profile->activeKeys.setIndex, second.setIndex);
    EXPECT_EQ(profile->customKeys.codes, custom);

    // A change then cancel: nothing in the profile changes.
    const auto active = profile->activeKeys.codes;
    script->Keys("keys",
                 Join({kWaitOnFirst,
                       {SDL_SCANCODE_3, SDL_SCANCODE_RIGHT, SDL_SCANCODE_UP, SDL_SCANCODE_RETURN}}),
                 0, Away());
    EXPECT_FALSE(menu->RunKeyConfigPage());
    EXPECT_FALSE(QuitRequested);
    EXPECT_EQ(profile->activeKeys.codes, active);
    EXPECT_EQ(profile->customKeys.codes, custom);
}

TEST_F(OptionPagesTest, KeyNames)
{
    MWWidgetKeyConfigListBox list(&resources, MWMenuPage::kTextGroup, 26);
    auto text = [&](uint32_t id) {
        std::u16string t;
        resources.GetText(MWMenuPage::kTextGroup, id, t);
        return t;
    };
    EXPECT_EQ(list.KeyName(0), text(168));
    EXPECT_EQ(list.KeyName(1), text(57));
    EXPECT_EQ(list.KeyName(211), text(85));
    EXPECT_EQ(list.KeyName(30), u"a");
    for (uint16_t arrow : {200, 203, 205, 208}) {
        EXPECT_TRUE(list.KeyName(arrow).empty());
        EXPECT_TRUE(MWWidgetKeyConfigListBox::IsReserved(arrow));
    }
    EXPECT_FALSE(MWWidgetKeyConfigListBox::IsReserved(30));
}

// ---------------------------------------------------------------------------------------------
// Sound page

TEST_F(OptionPagesTest, SoundRowsEditTheirLevels)
{
    // Rows: FX, speech, music, expression, chatter; the FX level is out of range.
    profile->soundConfig.SetVolumes(4, 12, 2, 3);
    profile->soundConfig.SetChatterLevel(5);
    // The fourth row's eighth element (elements 38 pixels wide from x 20), then apply.
    const float y = 270 + 45.5f * 3 + 9;
    script->Keys("sound", {}, 0, [&] { PointAt(20 + 7 * 38 + 19, y, true); });
    script->Keys("sound", {SDL_SCANCODE_DOWN, SDL_SCANCODE_RETURN}, 3, Away());
    EXPECT_TRUE(menu->RunSoundPage());
    uint16_t expression = 0, fx = 0, speech = 0, music = 0;
    profile->soundConfig.GetVolumes(expression, fx, speech, music);
    EXPECT_EQ(expression, 7);
    EXPECT_EQ(fx, 12) << "a level no element shows is kept";
    EXPECT_EQ(speech, 2);
    EXPECT_EQ(music, 3);
    EXPECT_EQ(profile->soundConfig.GetChatterLevel(), 5);
}

// Moving across a slider plays its sound at each new element and checks nothing; back keeps
// the profile's levels.
TEST_F(OptionPagesTest, SliderSoundsAndBack)
{
    profile->soundConfig.SetVolumes(4, 1, 2, 3);
    const float y = 270 + 9;
    script->Keys("sound", {}, 0, [&] {
        for (int element = 0; element < 4; ++element) PointAt(20 + element * 38 + 19, y, false);
    });
    script->Keys("sound", {SDL_SCANCODE_UP, SDL_SCANCODE_RETURN}, 3, Away());
    EXPECT_TRUE(menu->RunSoundPage());
    EXPECT_GE(std::count(gSounds.begin(), gSounds.end(), (11u << 16) + 1), 3);
    uint16_t expression = 0, fx = 0, speech = 0, music = 0;
    profile->soundConfig.GetVolumes(expression, fx, speech, music);
    EXPECT_EQ(fx, 1);
    EXPECT_EQ(expression, 4);
}

// ---------------------------------------------------------------------------------------------
// Options page

TEST_F(OptionPagesTest, LeavingTheOptionsWritesTheArchive)
{
    const std::string archive =
        GameSettings::Current().profilePath + MWPlayerProfileManager::kArchiveName;
    // Gone, whatever the case of its name on disk.
    std::string lower = archive;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::filesystem::remove(archive);
    std::filesystem::remove(lower);
    ASSERT_FALSE(FileExists(archive));
    script->Leave("options");
    EXPECT_FALSE(menu->RunOptionsPage());
    EXPECT_TRUE(FileExists(archive));
    // The sound and key pages come back to it.
    script->Choose("options", 1);
    script->Leave("sound");
    script->Choose("options", 2, 2);
    script->Keys("keys", {SDL_SCANCODE_UP, SDL_SCANCODE_RETURN}, 0, Away());
    script->Leave("options", 4);
    EXPECT_FALSE(menu->RunOptionsPage());
    EXPECT_EQ(script->opened, (std::vector<std::string>{"options", "options", "sound", "keys"}));
    EXPECT_TRUE(script->steps.empty());
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Graphics page

namespace {

// Option bars from x 20, their check box at the left end; radios at 125, 160, 195, toggles at
// 293, 335, 377, 419.
constexpr float kRadioY[3] = {125, 160, 195};
constexpr float kToggleY[4] = {293, 335, 377, 419};

class GraphicsPageTest : public OptionPagesTest {
protected:
    void Stored(float height, uint8_t byte0, uint8_t byte1, uint8_t byte2, uint8_t byte3)
    {
        MWGraphicConfig& config = profile->graphicConfig;
        config.SetResolution(VCGeoVector2D(1024, height));
        config.optionByte0 = byte0;
        config.optionByte1 = byte1;
        config.optionByte2 = byte2;
        config.optionByte3 = byte3;
    }
    std::array<uint8_t, 4> Bytes() const
    {
        const MWGraphicConfig& c = profile->graphicConfig;
        return {c.optionByte0, c.optionByte1, c.optionByte2, c.optionByte3};
    }
    // Clicks at the option boxes' centres at pass 0, then apply (or leave) at pass 3.
    void Play(std::vector<float> clicksAt, bool apply)
    {
        script->Keys("graphics", {}, 0, [this, clicksAt] {
            for (float y : clicksAt) PointAt(32, y + 12, true);
        });
        if (apply)
            script->Keys("graphics", {SDL_SCANCODE_DOWN, SDL_SCANCODE_RETURN}, 3, Away());
        else
            script->Keys("graphics", {SDL_SCANCODE_UP, SDL_SCANCODE_RETURN}, 3, Away());
    }
};

} // namespace

TEST_F(GraphicsPageTest, ApplyAndLeaveTraces)
{
    struct Case {
        const char* name;
        float height;
        std::array<uint8_t, 4> before; // option bytes 0 to 3
        std::vector<float> clicks;
        bool apply;
        bool result;
        float heightAfter;
        std::array<uint8_t, 4> after;
    };
    const Case cases[] = {
        // The current aspect applied: no new layout, yet the bytes are written.
        {"current", 768, {1, 1, 0, 1}, {kToggleY[1]}, true, false, 768, {1, 0, 0, 1}},
        {"16:9", 768, {1, 1, 0, 1}, {kRadioY[0]}, true, true, 576, {1, 1, 0, 1}},
        {"16:10", 576, {1, 1, 0, 1}, {kRadioY[1]}, true, true, 640, {1, 1, 0, 1}},
        {"leave", 768, {1, 1, 0, 1}, {kRadioY[0], kToggleY[3]}, false, true, 768, {1, 1, 0, 1}},
        // Toggle 0 shows byte 2 inverted, and writes it back inverted.
        {"dither on", 768, {1, 1, 0, 1}, {kToggleY[0]}, true, false, 768, {1, 1, 1, 1}},
        {"dither off", 768, {1, 1, 1, 1}, {kToggleY[0]}, true, false, 768, {1, 1, 0, 1}},
        {"kept", 768, {0, 0, 1, 0}, {}, true, false, 768, {0, 0, 1, 0}},
        {"every toggle",
         640,
         {0, 0, 1, 0},
         {kToggleY[0], kToggleY[1], kToggleY[2], kToggleY[3]},
         true,
         false,
         640,
         {1, 1, 0, 1}},
        // No radio checked for another height: applying keeps it.
        {"other height", 600, {1, 1, 0, 1}, {}, true, false, 600, {1, 1, 0, 1}},
    };
    for (const Case& c : cases) {
        Stored(c.height, c.before[0], c.before[1], c.before[2], c.before[3]);
        Play(c.clicks, c.apply);
        EXPECT_EQ(menu->RunGraphicsPage(), c.result) << c.name;
        EXPECT_EQ(profile->graphicConfig.resolution.x, 1024) << c.name;
        EXPECT_EQ(profile->graphicConfig.resolution.y, c.heightAfter) << c.name;
        EXPECT_EQ(Bytes(), c.after) << c.name;
        EXPECT_TRUE(script->steps.empty()) << c.name;
        script->steps.clear();
        // A true answer leaves the back buffer at the profile's size.
        if (c.result) {
            EXPECT_EQ(draw.GetSurfaceHeight(kVCBackBufferSurfaceId), c.heightAfter) << c.name;
            draw.ResizeBackBuffer(1024, 768);
        }
    }
}

TEST_F(GraphicsPageTest, QuitFlagEndsWithoutApplying)
{
    Stored(768, 1, 1, 0, 1);
    script->Keys("graphics", {}, 0, [this] { PointAt(32, kRadioY[0] + 12, true); });
    script->Close("graphics", 3);
    EXPECT_FALSE(menu->RunGraphicsPage());
    EXPECT_EQ(profile->graphicConfig.resolution.y, 768);
    EXPECT_EQ(Bytes(), (std::array<uint8_t, 4>{1, 1, 0, 1}));
}

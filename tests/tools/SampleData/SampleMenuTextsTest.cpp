// The sample's interface texts as the menus read them: every text id a page, a dialog or the key
// list reads is in the texts file our builder writes and says what its button or line is for,
// every key the key list names from the texts has a name of its own, and each row of the key page
// names what the game does with that row's key.
#include "SampleData/SampleConfiguration.h"
#include "SampleData/SampleResources.h"

#include "Common/MWKeyConfig.h"
#include "Flow/MWGameHudTables.h"
#include "Posse/MWGameInputTranslator.h"
#include "Profile/MWPlayerProfileManager.h"
#include "UI/MWMenuPage.h"
#include "UI/MWWidgetKeyConfigListBox.h"
#include "VCLIBNG/File/VCSearchPath.h"
#include "VCLIBNG/Resource/VCResourceManager.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <map>
#include <memory>
#include <string>

namespace {

std::string Lower(const std::u16string& text)
{
    std::string narrow;
    for (char16_t c : text)
        narrow += static_cast<char>(std::tolower(static_cast<unsigned char>(c < 128 ? c : '?')));
    return narrow;
}

class SampleMenuTextsTest : public ScratchFolder {
protected:
    void SetUp() override
    {
        ScratchFolder::SetUp();
        ClearSearchPaths();
        AddSearchPath("");
        ASSERT_TRUE(SampleResources::WriteTexts("texts.res"));
        ASSERT_TRUE(resources.LoadResourceFile("texts.res"));
    }
    void TearDown() override
    {
        ClearSearchPaths();
        ScratchFolder::TearDown();
    }
    // The text as the pages fetch it; "(missing)" when the file has none.
    std::string Text(uint32_t id)
    {
        std::u16string text;
        if (!resources.GetText(MWMenuPage::kTextGroup, id, text)) return "(missing)";
        return Lower(text);
    }

    VCResourceManager resources;
};

// A text id the interface reads, who reads it, and a word its text must hold to say what the
// button does or what the line tells.
struct TextRead {
    uint32_t id;
    const char* reader;
    const char* says;
};

// Gathered from the pages: the main menu, options, profiles, movies, key, save and load pages,
// the confirmation dialog, the mission-end and pause screens, the mission menu, the sound and
// graphics pages, the main menu's statistics, the save list's mission starts and the key list's
// marks.
const TextRead kReads[] = {
    {0, "main menu: play", "ride"},
    {1, "main menu: profiles", "rider"},
    {2, "main menu: movies", "picture"},
    {3, "main menu: credits", "made"},
    {4, "main menu: quit", "leave"},
    {5, "options: graphics page", "screen"},
    {6, "options: sound page", "sound"},
    {7, "options: key page", "keys"},
    {8, "options: save and return", "back"},
    {9, "profiles: choose", "pick"},
    {10, "profiles: new", "new"},
    {11, "profiles: rename", "rename"},
    {12, "profiles: delete", "strike out"},
    {13, "movies: play", "show"},
    {14, "movies: back", "back"},
    {15, "keys: apply", "keep"},
    {16, "keys: first set, and its name", "first set"},
    {17, "keys: second set, and its name", "second set"},
    {18, "keys: own set, and its name", "own set"},
    {19, "keys: cancel", "back"},
    {20, "save page: save", "save"},
    {21, "save page: delete", "strike out"},
    {22, "save page: back", "back"},
    {23, "load page: load", "load"},
    {24, "load page: delete", "strike out"},
    {25, "load page: back", "back"},
    {107, "profiles: title", "rider"},
    {108, "options: title", "settings"},
    {110, "movies: title", "picture"},
    {111, "sound page: title", "sound"},
    {112, "graphics page: title", "screen"},
    {115, "mission menu: start or go on", "ride on"},
    {116, "mission menu and defeat screen: load", "open"},
    {117, "mission menu: save", "keep"},
    {118, "mission menu: options", "settings"},
    {119, "mission menu and defeat screen: restart", "again"},
    {120, "mission menu and defeat screen: quit", "leave"},
    {121, "confirmation, second kind: left", "go on"},
    {122, "sound and graphics pages: apply", "keep"},
    {123, "sound and graphics pages, confirmation's second kind: back", "back"},
    {124, "profiles: delete question", "strike out this rider"},
    {125, "confirmation: left button, which confirms", "yes"},
    {126, "confirmation: right button, which keeps", "no"},
    {127, "sound page: FX level", "effects volume"},
    {128, "sound page: speech level", "speech volume"},
    {129, "sound page: music level", "music volume"},
    {130, "sound page: expression level", "voices volume"},
    {131, "sound page: chatter level", "remarks"},
    {132, "sound page: low end", "less"},
    {133, "sound page: high end", "more"},
    {138, "mission menu: start", "ride out"},
    {139, "mission menu: skip the briefing", "skip"},
    {140, "mission menu: confirm leaving", "leave"},
    {141, "mission menu: end the briefing", "end"},
    {145, "graphics page: undithered view cones", "view cones"},
    {146, "graphics page: tinted elements", "tint"},
    {147, "graphics page: tooltip icons", "icons"},
    {148, "graphics page: optional effects", "effects"},
    {150, "graphics page: options label", "picture"},
    {SampleResources::kSavedText, "head-up display: saved", "saved"},
    {SampleResources::kLoadedText, "head-up display: loaded", "loaded"},
    {153, "main menu: profile", "rider"},
    {154, "main menu: current mission", "current mission"},
    {155, "main menu: highest mission", "furthest mission"},
    {156, "main menu: play time", "time"},
    {157, "mission menu: campaign won", "won"},
    {158, "load and save pages: delete question", "strike out"},
    {159, "save page: overwrite question", "write over"},
    {160, "load page: mission start", "start of the mission"},
    {165, "mission time line", "time on this mission"},
    {166, "mission time line: unit", "min"},
    {MWWidgetKeyConfigListBox::kReservedText, "key list: refused key", "not"},
    {MWWidgetKeyConfigListBox::kUnboundText, "key list: unbound", "none"},
    {190, "main menu: campaign finished", "every mission"},
    {191, "pause screen", "paused"},
};

TEST_F(SampleMenuTextsTest, EveryTextThePagesReadSaysWhatItIsFor)
{
    for (const TextRead& read : kReads) {
        SCOPED_TRACE(std::to_string(read.id) + " (" + read.reader + ")");
        const std::string text = Text(read.id);
        EXPECT_NE(text.rfind("note ", 0), 0u) << text;
        EXPECT_NE(text.find(read.says), std::string::npos) << text;
    }
    // The key list's rows: one action name a row.
    for (uint32_t i = 0; i < MWKeyConfig::kActionCount; ++i) {
        const std::string text = Text(26 + i);
        EXPECT_TRUE(text != "(missing)" && text.rfind("note ", 0) != 0) << 26 + i << ": " << text;
    }
    // Every key the key list names from the texts (the others by their character) has a name
    // of its own; the sample set's keys that read as "NOTE nn" say which key they are.
    MWWidgetKeyConfigListBox list(&resources, MWMenuPage::kTextGroup, 26);
    std::map<std::string, uint16_t> named;
    for (uint16_t key = 1; key < 255; ++key) {
        const std::string name = Lower(list.KeyName(key));
        if (name.empty()) continue;
        EXPECT_NE(name.rfind("note ", 0), 0u) << "key " << key << ": " << name;
        const auto [at, added] = named.emplace(name, key);
        EXPECT_TRUE(added) << "keys " << at->second << " and " << key << " are both " << name;
    }
    const std::pair<uint16_t, const char*> keys[] = {
        {1, "escape"}, {14, "backspace"}, {15, "tab"},   {28, "return"}, {29, "ctrl"}, {56, "alt"},
        {63, "f5"},    {67, "f9"},        {74, "pad -"}, {78, "pad +"},  {0, "none"},
    };
    for (const auto& [key, name] : keys) EXPECT_EQ(Lower(list.KeyName(key)), name) << key;
}

// ---------------------------------------------------------------------------------------------
// The key page's rows against the game's use of each code of a key set: the row that names an
// action holds the key the game gives that action.

constexpr uint16_t kFirstCode = 0x60; // code i of the test's set is key 0x60 + i

class KeyRowsTest : public SampleMenuTextsTest {
protected:
    void SetUp() override
    {
        SampleMenuTextsTest::SetUp();
        MWPlayerProfile* profile = MWPlayerProfileManager::GetActiveProfile();
        saved = profile->activeKeys.codes;
        for (uint16_t i = 0; i < MWKeyConfig::kActionCount; ++i)
            profile->activeKeys.codes[i] = kFirstCode + i;
        translator = std::make_unique<MWGameInputTranslator>();
    }
    void TearDown() override
    {
        translator.reset();
        MWPlayerProfileManager::GetActiveProfile()->activeKeys.codes = saved;
        SampleMenuTextsTest::TearDown();
    }
    GameInput Pass(uint16_t down)
    {
        std::array<uint8_t, 256> keys{};
        if (down != 0) keys[down] = 1;
        return translator->TranslateKeys(keys.data());
    }
    // The row (code) whose key sets the field, at its press or at its release.
    int RowOf(uint8_t GameInput::*field)
    {
        for (uint16_t i = 0; i < MWKeyConfig::kActionCount; ++i) {
            const uint8_t before = Pass(0).*field;
            const uint8_t down = Pass(kFirstCode + i).*field;
            const uint8_t up = Pass(0).*field;
            if (down != before || up != before) return i;
        }
        return -1;
    }

    std::array<uint16_t, MWKeyConfig::kActionCount> saved{};
    std::unique_ptr<MWGameInputTranslator> translator;
};

TEST_F(KeyRowsTest, EachRowNamesWhatTheGameDoesWithItsKey)
{
    // The head-up display's keys. Its selection buttons go in posse order (Brannock, Parson,
    // Hollis, ...), the rows count members in the portraits' order (Brannock, Hollis, Parson).
    const std::pair<uint16_t, const char*> buttons[] = {
        {hud::kFirstSelectionKey, "first member"},
        {hud::kFirstSelectionKey + 1, "third member"},
        {hud::kFirstSelectionKey + 2, "second member"},
        {hud::kFirstSelectionKey + 3, "fourth member"},
        {hud::kFirstSelectionKey + 4, "fifth member"},
        {hud::kFirstSelectionKey + 5, "sixth member"},
        {hud::kFirstActionKey, "first action"},
        {hud::kFirstActionKey + 4, "fifth action"},
        {hud::kDownArrowKey, "get down"},
        {hud::kUpArrowKey, "stand up"},
        {hud::kClockKey, "prepare quick action"},
        {hud::kMapKey, "map"},
        {hud::kSkipDialogueKey, "start quick actions"},
        {MWGameInputTranslator::kActionPause, "pause"},
    };
    for (const auto& [action, says] : buttons) {
        const int row = translator->GetActionKey(action) - kFirstCode;
        ASSERT_TRUE(row >= 0 && row < MWKeyConfig::kActionCount) << action;
        EXPECT_EQ(Text(26 + static_cast<uint32_t>(row)), says) << "action key " << action;
    }
    // The keys the translator reads itself.
    const std::pair<uint8_t GameInput::*, const char*> commands[] = {
        {&GameInput::selectAll, "select all"},  {&GameInput::deselectAll, "deselect all"},
        {&GameInput::runPlans, "run plans"},    {&GameInput::cancelPlans, "cancel plans"},
        {&GameInput::watchMode, "watch"},       {&GameInput::cycleBeacon, "next beacon"},
        {&GameInput::hudToggle, "show panel"},  {&GameInput::defaultModeHeld, "default mode"},
        {&GameInput::modifierHeld, "modifier"}, {&GameInput::zoomIn, "zoom in"},
        {&GameInput::zoomOut, "zoom out"},      {&GameInput::menuKeyHeld, "menu"},
        {&GameInput::quickSave, "quick save"},  {&GameInput::quickLoad, "quick load"},
        {&GameInput::pauseToggle, "pause"},
    };
    for (const auto& [field, says] : commands) {
        const int row = RowOf(field);
        ASSERT_GE(row, 0) << says;
        EXPECT_EQ(Text(26 + static_cast<uint32_t>(row)), says) << "row " << row;
    }
}

// The sample's first set, as a new profile has it: the map is on M, as the player is told, and
// the key page shows it on the map's row.
TEST_F(SampleMenuTextsTest, FirstSetShowsTheMapOnM)
{
    const std::array<uint16_t, 31> codes = SampleConfiguration::KeyCodes(0);
    constexpr uint16_t kM = 0x32;
    const auto at = std::find(codes.begin(), codes.end(), kM);
    ASSERT_NE(at, codes.end());
    EXPECT_EQ(Text(26 + static_cast<uint32_t>(at - codes.begin())), "map");
}

} // namespace

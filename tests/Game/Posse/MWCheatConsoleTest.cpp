// The typed command line: every code word with its effect and its answers (printed to a recording
// observer of the draw manager), the keys that edit and enter the line, and the word splitting.
#include "Posse/MWCheatConsole.h"

#include "Common/GameSettings.h"
#include "Elements/MWElementObject.h"
#include "Posse/MWBrannock.h"
#include "Posse/MWFenwu.h"
#include "Posse/MWParson.h"
#include "VCLIBNG/Draw/VCDrawManager.h"
#include "World/MWEngine.h"
#include "support/Elements/ActorTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Messages = std::vector<std::string>;

class CheatConsoleTest : public actortest::ActorFixture {
public:
    void SetUp() override
    {
        ActorFixture::SetUp();
        savedSettings = GameSettings::Current();
        PosseInvisibilitySwitch() = 0;
        engine->drawManager = &draw;
        draw.SetPrintObserver([this](std::string_view text, VCPrintRow row) {
            if (row == VCPrintRow::Message) messages.emplace_back(text);
            if (onPrint) onPrint();
        });
        console.engine = engine.get();
        console.alternatePause = &alternatePause;
    }
    void TearDown() override
    {
        PosseInvisibilitySwitch() = 0;
        GameSettings::Current() = savedSettings;
        engine->drawManager = nullptr;
        ActorFixture::TearDown();
    }
    // Brannock, Parson and Fenwu in the world and in its character slots.
    void AddPosse()
    {
        engine->brannock = NewActor<MWBrannock>();
        engine->parson = NewActor<MWParson>();
        engine->fenwu = NewActor<MWFenwu>();
    }
    MWElementObject* AddObject(uint32_t subtype, uint16_t quantity)
    {
        auto* object = new MWElementObject;
        object->subtype = subtype;
        object->quantity = quantity;
        engine->elementList.push_back(object);
        return object;
    }
    // Types the characters; the answer to the last one.
    bool Type(const std::string& keys)
    {
        bool open = true;
        for (char c : keys) open = console.OnKey(c);
        return open;
    }
    // Types the line and Enter; the messages it printed.
    Messages Enter(const std::string& line)
    {
        messages.clear();
        Type(line + "\r");
        return messages;
    }

    VCDrawManager draw;
    MWCheatConsole console{nullptr};
    uint8_t alternatePause = 0;
    Messages messages;
    std::function<void()> onPrint;
    GameSettings savedSettings;
};

// Each code word entered twice: its answers and the state it switches (or sets) each time.
TEST_F(CheatConsoleTest, EveryCodeWordWithItsEffectAndItsAnswers)
{
    AddPosse();
    engine->parson->secondFirearmRounds = 3;
    engine->fenwu->peanutCount = 2;
    const struct Row {
        const char* line;
        Messages first;
        Messages second;
        // The state the word sets or switches; after each entry it must be on (1) then off (0),
        // or stay at `fixed` when the word only sets it.
        std::function<int(CheatConsoleTest&)> state;
        int fixed;
    } rows[] = {
        {"VESKO", {"You Win !!"}, {"You Win !!"}, [](auto& t) { return t.engine->wonFlag; }, 1},
        {"KOBA",
         {"Mine is the vengeance, says the Lord!"},
         {"The Lord pardons..."},
         [](auto& t) { return t.engine->IsInspectionDebugOn() ? 1 : 0; },
         -1},
        {"GLIMMERFAX",
         {"noise", "Noise display enabled.", "  White circles: Noises",
          "  Black circles: Deafness because of covering noises, explosions etc...",
          "  A NPC can hear a nois when he resp. his black circle is entirely within a white "
          "circle."},
         {"noise", "Noise display disabled."},
         [](auto& t) { return t.engine->eventLogSwitch; },
         -1},
        {"TWIGGY RUE",
         {"Invisibility On."},
         {"invisibility Off."},
         [](auto&) { return PosseInvisibilitySwitch(); },
         -1},
        {"BROSNA",
         {"Do not waste these bullets."},
         {"Do not waste these bullets."},
         [](auto& t) { return t.engine->parson->secondFirearmRounds == 1000 ? 1 : 0; },
         1},
        {"QUILLFERN",
         {"Never have enought of these peanuts."},
         {"Never have enought of these peanuts."},
         [](auto& t) { return t.engine->fenwu->peanutCount == 1000 ? 1 : 0; },
         1},
        {"DUSK IN OAK",
         {"Everybody's got something to hide except for me and my monkey"},
         {"You're wise."},
         [](auto& t) {
             return t.engine->IsOverlaySwitchOn(MWEngine::OverlaySwitch::ObstacleDisplay) ? 1 : 0;
         },
         -1},
        {"GRUEL AT PLINKER",
         {"Carved in stone..."},
         {"Display all shorts briefings off."},
         [](auto& t) { return t.engine->showAllObjectives; },
         -1},
        {"MOORHEN",
         {"Our last words."},
         {"Victory condition display off."},
         [](auto& t) { return t.engine->textBrowseMode[1]; },
         -1},
        {"FLORB",
         {"Where is my mind ?"},
         {"Hint display off."},
         [](auto& t) { return t.engine->textBrowseMode[0]; },
         -1},
        {"BUNGO WHELKS",
         {"You know, I can talk for hours."},
         {"You know, I can talk for hours."},
         [](auto& t) {
             return t.engine->GetDialoguePlayThroughMode() == 1 &&
                            t.engine->GetDialoguePlayThroughIndex() == 0
                        ? 1
                        : 0;
         },
         1},
        {"RAKEWIND",
         {"Alternate pause mode enabled."},
         {"Alternate pause mode disabled."},
         [](auto& t) { return t.alternatePause; },
         -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        engine->wonFlag = 0;
        EXPECT_EQ(Enter(row.line), row.first);
        EXPECT_EQ(row.state(*this), row.fixed < 0 ? 1 : row.fixed);
        EXPECT_EQ(Enter(row.line), row.second);
        EXPECT_EQ(row.state(*this), row.fixed < 0 ? 0 : row.fixed);
        // The line is empty after each entry.
        EXPECT_EQ(console.length, 0);
        EXPECT_EQ(console.text[0], 0);
    }
}

// The browsers' indexes restart when their display comes on, and only then.
TEST_F(CheatConsoleTest, DisplaysRestartTheirIndexesWhenSwitchedOn)
{
    engine->textBrowseIndex = {7, 7};
    Enter("MOORHEN");
    Enter("FLORB");
    EXPECT_EQ(engine->textBrowseIndex[1], 1);
    EXPECT_EQ(engine->textBrowseIndex[0], 0);
    engine->textBrowseIndex = {7, 7};
    Enter("MOORHEN");
    Enter("FLORB");
    EXPECT_EQ(engine->textBrowseIndex[1], 7);
    EXPECT_EQ(engine->textBrowseIndex[0], 7);
}

// The mounted guns' ammunition: the answer comes first, then every object of subtype 12 is filled;
// other objects and people keep theirs.
TEST_F(CheatConsoleTest, TangleUpAnswersBeforeItFillsTheMountedGuns)
{
    MWElementObject* gun = AddObject(12, 4);
    MWElementObject* secondGun = AddObject(12, 0);
    MWElementObject* other = AddObject(11, 4);
    std::vector<uint16_t> quantityAtPrint;
    onPrint = [&] { quantityAtPrint.push_back(gun->quantity); };
    EXPECT_EQ(Enter("TANGLEUP"), Messages{"I've got a big gun..."});
    EXPECT_EQ(quantityAtPrint.front(), 4);
    EXPECT_EQ(gun->quantity, 10000);
    EXPECT_EQ(secondGun->quantity, 10000);
    EXPECT_EQ(other->quantity, 4);
}

// The posse's health: every member in a slot gets 50, nothing is printed.
TEST_F(CheatConsoleTest, FourWordsHealThePosseSilently)
{
    AddPosse();
    engine->brannock->health = 5;
    engine->parson->health = 100;
    engine->fenwu->health = 0;
    EXPECT_TRUE(Enter("MARLOW FIG QUARTZ BEECH").empty());
    EXPECT_EQ(engine->brannock->health, 50);
    EXPECT_EQ(engine->parson->health, 50);
    EXPECT_EQ(engine->fenwu->health, 50);
    // Only the four words: a fifth spoils it.
    engine->parson->health = 100;
    Enter("MARLOW FIG QUARTZ BEECH X");
    EXPECT_EQ(engine->parson->health, 100);
}

TEST_F(CheatConsoleTest, KeysEditEnterAndCloseTheLine)
{
    // Lower case is stored upper case; Enter wins, clears the blank flag and closes.
    draw.SetBlankFlag(true);
    EXPECT_TRUE(Type("vesko"));
    EXPECT_STREQ(console.text.data(), "VESKO");
    EXPECT_EQ(console.length, 5);
    EXPECT_FALSE(console.OnKey('\r'));
    EXPECT_EQ(engine->wonFlag, 1);
    EXPECT_FALSE(draw.GetBlankFlag());
    engine->wonFlag = 0;

    // The invisibility code twice: on, then off; the line stays open.
    EXPECT_TRUE(Type("twiggy rue\r"));
    EXPECT_EQ(PosseInvisibilitySwitch(), 1);
    EXPECT_TRUE(Type("twiggy rue\r"));
    EXPECT_EQ(PosseInvisibilitySwitch(), 0);

    // Two spaces make three words: nothing happens and nothing is printed.
    EXPECT_TRUE(Enter("TWIGGY  RUE").empty());
    EXPECT_EQ(PosseInvisibilitySwitch(), 0);

    // A word that matches nothing prints nothing and empties the line.
    EXPECT_TRUE(Enter("HELLO THERE").empty());
    EXPECT_EQ(console.length, 0);

    // Backspace removes the last character, and on an empty line leaves it empty.
    Type("AB\b");
    EXPECT_STREQ(console.text.data(), "A");
    EXPECT_TRUE(Type("\b\b"));
    EXPECT_EQ(console.length, 0);
    EXPECT_STREQ(draw.GetPrintPage().GetLine().c_str(), "");

    // Other characters, 0 (nothing typed) among them, change nothing.
    Type("Q");
    for (char c : {'\0', '\x01', '\t', static_cast<char>(0xE9)}) EXPECT_TRUE(console.OnKey(c));
    EXPECT_STREQ(console.text.data(), "Q");
    Type("\b");

    // Enter on an empty line closes it without any effect.
    draw.SetBlankFlag(true);
    messages.clear();
    EXPECT_FALSE(console.OnKey('\r'));
    EXPECT_FALSE(draw.GetBlankFlag());
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(engine->wonFlag, 0);
}

TEST_F(CheatConsoleTest, FirstWordCodesTakeMoreWordsAndNeedTheirCharacter)
{
    // Without Parson and Fenwu their codes do nothing.
    EXPECT_TRUE(Enter("BROSNA").empty());
    EXPECT_TRUE(Enter("QUILLFERN").empty());
    AddPosse();
    engine->parson->secondFirearmRounds = 3;
    EXPECT_EQ(Enter("BROSNA X"), Messages{"Do not waste these bullets."});
    EXPECT_EQ(engine->parson->secondFirearmRounds, 1000);
    // A first-word code looks at the first word alone; a whole-line code needs its words and no
    // others.
    EXPECT_EQ(Enter("VESKO TWIGGY RUE"), Messages{"You Win !!"});
    EXPECT_EQ(PosseInvisibilitySwitch(), 0);
}

// A lost mission closes the line on Enter as a won one does: a member dying (either dying
// action) or none, an entered line closes it exactly when the mission has ended.
TEST_F(CheatConsoleTest, EnterClosesTheLineOfALostMission)
{
    AddPosse();
    for (const int32_t action : {0, 210, 239}) {
        SCOPED_TRACE(action);
        engine->wonFlag = 0;
        engine->brannock->actionCode = action;
        draw.SetBlankFlag(true);
        const bool lost = action != 0;
        EXPECT_EQ(Type("HELLO\r"), !lost);
        EXPECT_EQ(draw.GetBlankFlag(), !lost);
        EXPECT_EQ(console.length, 0);
    }
}

// The line holds 131 characters and its zero; more are ignored, and the line is still printed.
TEST_F(CheatConsoleTest, AFullLineIgnoresFurtherCharacters)
{
    const std::string full(MWCheatConsole::kMaxLength, 'A');
    EXPECT_TRUE(Type(full + "BBBBBBBBBB"));
    EXPECT_EQ(console.length, 131);
    EXPECT_EQ(std::string(console.text.data()), full);
    EXPECT_EQ(console.text[131], 0);
    EXPECT_EQ(draw.GetPrintPage().GetLine(), full);
    // Backspace still makes room.
    Type("\bZ");
    EXPECT_EQ(console.text[130], 'Z');
    EXPECT_TRUE(console.OnKey('\r'));
    EXPECT_EQ(console.length, 0);
}

TEST(CheatConsoleWords, SplitAtEverySpaceAndUpperCased)
{
    const struct {
        const char* text;
        std::vector<std::string> words;
    } cases[] = {
        {"vesko", {"VESKO"}},
        {"dusk in oak", {"DUSK", "IN", "OAK"}},
        {" florb", {"", "FLORB"}},
        {"florb ", {"FLORB", ""}},
        {"twiggy  rue", {"TWIGGY", "", "RUE"}},
        {"", {""}},
        {"  ", {"", "", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string text = c.text;
        const std::vector<char*> split = MWCheatConsole::SplitWords(text.data());
        std::vector<std::string> words(split.begin(), split.end());
        EXPECT_EQ(words, c.words);
        // The words lie in the text itself.
        EXPECT_EQ(split.front(), text.data());
    }
}

} // namespace

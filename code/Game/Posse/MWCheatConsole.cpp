// The command line's keys, its word splitting and its code words, tested in order on every
// entered line.
#include "Posse/MWCheatConsole.h"

#include "Elements/MWElementObject.h"
#include "Posse/MWBrannock.h"
#include "Posse/MWFenwu.h"
#include "Posse/MWHollis.h"
#include "Posse/MWOlmedo.h"
#include "Posse/MWOpal.h"
#include "Posse/MWParson.h"
#include "VCLIBNG/Draw/VCDrawManager.h"
#include "World/MWEngine.h"

#include <cctype>
#include <cstring>
#include <initializer_list>

namespace {

constexpr char kBackspace = 8;
constexpr char kEnter = 13;
// Objects of this subtype are the mounted guns; their quantity is their ammunition.
constexpr uint32_t kMountedGunSubtype = 12;
constexpr uint16_t kFullGunAmmunition = 10000;
constexpr int16_t kFullStock = 1000;
constexpr int16_t kRestoredHealth = 50;

// Without an engine or a draw manager the text is silently dropped, so the typing code in OnKey
// can call this unconditionally.
void Print(const MWCheatConsole& console, const char* text, VCPrintRow row = VCPrintRow::Message)
{
    if (console.engine != nullptr && console.engine->drawManager != nullptr)
        console.engine->drawManager->Print(text, row);
}

void PrintLine(const MWCheatConsole& console)
{
    Print(console, console.text.data(), VCPrintRow::Line);
}

void SetBlankFlagOff(const MWCheatConsole& console)
{
    if (console.engine != nullptr && console.engine->drawManager != nullptr)
        console.engine->drawManager->SetBlankFlag(false);
}

// Flips a switch byte; true when it is now on.
bool Flip(uint8_t& byte)
{
    // Any non-zero value counts as on, so 5 becomes 0, and 0 becomes 1.
    byte = byte != 0 ? 0 : 1;
    return byte != 0;
}

void Win(MWCheatConsole& c)
{
    // OnKey looks at this flag right after Execute and closes the line when it is 1.
    c.engine->wonFlag = 1;
    Print(c, "You Win !!");
}

void InspectionDebug(MWCheatConsole& c)
{
    c.engine->ToggleInspectionDebug();
    Print(c, c.engine->IsInspectionDebugOn() ? "Mine is the vengeance, says the Lord!"
                                             : "The Lord pardons...");
}

void NoiseDisplay(MWCheatConsole& c)
{
    Print(c, "noise");
    if (!Flip(c.engine->eventLogSwitch)) {
        Print(c, "Noise display disabled.");
        return;
    }
    for (const char* line :
         {"Noise display enabled.", "  White circles: Noises",
          "  Black circles: Deafness because of covering noises, explosions etc...",
          "  A NPC can hear a nois when he resp. his black circle is entirely within a white "
          "circle."})
        Print(c, line);
}

void Invisibility(MWCheatConsole& c)
{
    // The switch is returned by reference, so Flip changes the one shared byte itself.
    Print(c, Flip(PosseInvisibilitySwitch()) ? "Invisibility On." : "invisibility Off.");
}

void ParsonRounds(MWCheatConsole& c)
{
    if (c.engine->parson == nullptr) return;
    c.engine->parson->secondFirearmRounds = kFullStock;
    Print(c, "Do not waste these bullets.");
}

void FenwuPeanuts(MWCheatConsole& c)
{
    if (c.engine->fenwu == nullptr) return;
    c.engine->fenwu->peanutCount = kFullStock;
    Print(c, "Never have enought of these peanuts.");
}

void ShowEverything(MWCheatConsole& c)
{
    using Switch = MWEngine::OverlaySwitch;
    const bool on = !c.engine->IsOverlaySwitchOn(Switch::ObstacleDisplay);
    c.engine->SetOverlaySwitch(Switch::ObstacleDisplay, on);
    Print(c, on ? "Everybody's got something to hide except for me and my monkey" : "You're wise.");
}

void GunAmmunition(MWCheatConsole& c)
{
    Print(c, "I've got a big gun...");
    // Every matching gun in the element list is filled, and the message above appears even if
    // there are none.
    for (MWElement* element : c.engine->elementList) {
        MWElementObject* object = MWElementObject::FromElement(element);
        if (object != nullptr && object->subtype == kMountedGunSubtype)
            object->quantity = kFullGunAmmunition;
    }
}

void PosseHealth(MWCheatConsole& c)
{
    MWEngine& e = *c.engine;
    // Members who are absent are null and skipped. Health is set, not added to: 20 becomes 50, and
    // so would 60.
    for (MWElementActorPC* member : std::initializer_list<MWElementActorPC*>{
             e.brannock, e.parson, e.hollis, e.opal, e.olmedo, e.fenwu})
        if (member != nullptr) member->health = kRestoredHealth;
}

void ShortBriefings(MWCheatConsole& c)
{
    Print(c, Flip(c.engine->showAllObjectives) ? "Carved in stone..."
                                               : "Display all shorts briefings off.");
}

void VictoryConditions(MWCheatConsole& c)
{
    const bool on = Flip(c.engine->textBrowseMode[1]);
    // The index is reset only when switching on; this text starts at 1, whereas Hints starts at 0.
    if (on) c.engine->textBrowseIndex[1] = 1;
    Print(c, on ? "Our last words." : "Victory condition display off.");
}

void Hints(MWCheatConsole& c)
{
    const bool on = Flip(c.engine->textBrowseMode[0]);
    if (on) c.engine->textBrowseIndex[0] = 0;
    Print(c, on ? "Where is my mind ?" : "Hint display off.");
}

void DialoguePlayThrough(MWCheatConsole& c)
{
    c.engine->StartDialoguePlayThrough();
    Print(c, "You know, I can talk for hours.");
}

void AlternatePause(MWCheatConsole& c)
{
    if (c.alternatePause == nullptr) return;
    Print(c, Flip(*c.alternatePause) ? "Alternate pause mode enabled."
                                     : "Alternate pause mode disabled.");
}

// A code: its words, and whether the line must consist of them alone (else only the first word
// counts).
struct Code {
    // The list does not own its words. The arrays behind it last as long as kCodes because that
    // table is initialised directly from braces; a Code filled from a temporary list would be left
    // dangling.
    std::initializer_list<const char*> words;
    bool wholeLine;
    void (*apply)(MWCheatConsole&);
};

// Words must be in upper case, since typed text is upper-cased before the comparison. Execute does
// not stop at the first match, so two entries sharing a first word could both run, in table order.
const Code kCodes[] = {
    {{"VESKO"}, false, Win},
    {{"KOBA"}, false, InspectionDebug},
    {{"GLIMMERFAX"}, false, NoiseDisplay},
    {{"TWIGGY", "RUE"}, true, Invisibility},
    {{"BROSNA"}, false, ParsonRounds},
    {{"QUILLFERN"}, false, FenwuPeanuts},
    {{"DUSK", "IN", "OAK"}, true, ShowEverything},
    {{"TANGLEUP"}, false, GunAmmunition},
    {{"MARLOW", "FIG", "QUARTZ", "BEECH"}, true, PosseHealth},
    {{"GRUEL", "AT", "PLINKER"}, true, ShortBriefings},
    {{"MOORHEN"}, false, VictoryConditions},
    {{"FLORB"}, false, Hints},
    {{"BUNGO", "WHELKS"}, true, DialoguePlayThrough},
    {{"RAKEWIND"}, false, AlternatePause},
};

// The index stays in range because a whole-line code needs equal word counts and any other code
// reads only words[0], which SplitWords always supplies. "MOORHEN NOW" therefore matches, while
// "TWIGGY RUE NOW" has three words against two and fails. An entry that is not whole-line needs at
// least one word, or it would match every line.
bool Matches(const Code& code, const std::vector<char*>& words)
{
    if (code.wholeLine && words.size() != code.words.size()) return false;
    size_t i = 0;
    for (const char* word : code.words) {
        if (std::strcmp(words[i], word) != 0) return false;
        if (!code.wholeLine) return true;
        ++i;
    }
    return true;
}

} // namespace

// Returns false when the line should close: on Enter with nothing typed, or after a line that
// leaves the mission ended. All other keys return true, including those it ignores.
bool MWCheatConsole::OnKey(char character)
{
    // Going through unsigned char keeps characters above 0x7F from turning negative, which
    // std::toupper does not accept.
    const unsigned char c = static_cast<unsigned char>(character);
    if (c >= 0x20 && c <= 0x7F) {
        // A full line takes no more characters.
        if (length < kMaxLength) {
            // The terminator goes one place past the last character, so text needs room for
            // kMaxLength + 1 characters.
            text[length++] = static_cast<char>(std::toupper(c));
            text[length] = 0;
        }
        PrintLine(*this);
        return true;
    }
    if (character == kBackspace) {
        if (length > 0) text[--length] = 0;
        PrintLine(*this);
        return true;
    }
    if (character != kEnter) return true;
    if (length == 0) {
        SetBlankFlagOff(*this);
        return false;
    }
    Execute();
    // A mission that has ended, won or lost, closes the line.
    if (engine != nullptr && (engine->wonFlag == 1 || engine->HasMissionFailed())) {
        SetBlankFlagOff(*this);
        return false;
    }
    // Execute has emptied the text by now, so this shows a blank line ready for the next code.
    PrintLine(*this);
    return true;
}

bool MWCheatConsole::Execute()
{
    if (engine != nullptr) {
        // The words point into text itself, so the buffer may be cleared only after the loop over
        // the codes.
        const std::vector<char*> words = SplitWords(text.data());
        for (const Code& code : kCodes)
            if (Matches(code, words)) code.apply(*this);
    }
    length = 0;
    text.fill(0);
    return true;
}

// Splits in place: each space becomes a terminator and the next word starts right behind it. The
// loop has stepped past that terminator before it tests for the end. Two spaces in a row give an
// empty word, so "TWIGGY", two spaces and "RUE" count as three words and match no whole-line code
// of two. An empty line gives one empty word.
std::vector<char*> MWCheatConsole::SplitWords(char* line)
{
    std::vector<char*> words{line};
    for (char* c = line; *c != 0; ++c) {
        if (*c == ' ') {
            *c = 0;
            words.push_back(c + 1);
        } else {
            *c = static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
        }
    }
    return words;
}

uint8_t& PosseInvisibilitySwitch()
{
    // The static byte starts at 0 and lives for the whole run, so every caller shares the same
    // switch.
    static uint8_t on = 0;
    return on;
}

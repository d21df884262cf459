/*
 * Builds two resource files in memory and writes each out in a single last step: one holds the
 * cursors and the interface pictures, the other the text tables. Cursors are painted by code onto
 * small canvases, one per id in a fixed list, then handed to a writer together with their hot
 * spots. Texts are laid into a table whose index is the text id, in passes that end by filling the
 * gaps. Both writing functions chain their steps so that the first failure returns false before
 * the output is written.
 */
#include "SampleData/SampleResources.h"

#include "SampleData/SampleCursors.h"
#include "SampleData/SampleDialogue.h"
#include "SampleData/SampleHudPictures.h"
#include "SampleData/SampleLoading.h"
#include "SampleData/SampleMenuPages.h"
#include "SampleData/SampleMenus.h"
#include "SampleData/SampleOptionPictures.h"
#include "SampleData/SampleOverlayPictures.h"

#include "ResourceBuilder/ResourceFileWriter.h"
#include "ResourceBuilder/UiPictureGroups.h"
#include "SpriteBuilder/SpritePictureEncoder.h"

namespace {

// Taken from the encoder so that canvas and encoder agree on which value means "nothing here"; a
// shape painted in this exact value would leave a hole.
constexpr uint16_t kKey = SpritePictureEncoder::kColourKey;
constexpr uint16_t kBlack = Rgb565(0, 0, 0);
constexpr uint16_t kWhite = Rgb565(255, 255, 255);
constexpr uint16_t kAmber = Rgb565(240, 190, 60);

// Painted back to front, so the order of the calls matters. All four ellipses share the centre
// (16, 16), for example 2 + 28 / 2 and 9 + 14 / 2. The amber one is 12 high against the white's
// 10, so it reaches one pixel into the black rim above and below.
void Eye(SampleCanvas& c)
{
    c.FillEllipse(2, 9, 28, 14, kBlack);
    c.FillEllipse(4, 11, 24, 10, kWhite);
    c.FillEllipse(11, 10, 10, 12, kAmber);
    c.FillEllipse(14, 13, 4, 6, kBlack);
}

// The pale disc lies 3 pixels inside the black one, which leaves the ring. The handle starts at
// (19, 19), just within the ring's outer edge, so the two join without a gap.
void Lens(SampleCanvas& c)
{
    c.FillEllipse(2, 2, 20, 20, kBlack);
    c.FillEllipse(5, 5, 14, 14, Rgb565(170, 210, 240));
    c.Band(19, 19, 29, 29, 2.5f, kBlack);
}

} // namespace

// The list is built on the first call and lives until the program ends, so callers may keep the
// reference. The world's ids follow the three fixed ones in their own order, which is also the
// order WriteCursors adds them in.
const std::vector<uint32_t>& SampleResources::CursorIds()
{
    static const std::vector<uint32_t> ids = [] {
        std::vector<uint32_t> all = {kMenuCursor, kWatchCursor, kExamineCursor};
        const std::vector<uint32_t>& world = SampleCursors::WorldIds();
        all.insert(all.end(), world.begin(), world.end());
        return all;
    }();
    return ids;
}

SampleCanvas SampleResources::Cursor(uint32_t id)
{
    SampleCanvas c(kCursorSize, kCursorSize, kKey);
    if (id == kMenuCursor) SampleCursors::Arrow(c);
    if (id == kWatchCursor) Eye(c);
    if (id == kExamineCursor) Lens(c);
    // Called for every id, the three above included, so it must leave the canvas alone for those.
    SampleCursors::Draw(id, c);
    return c;
}

std::vector<std::string> SampleResources::Texts()
{
    // Full size from the start, since the passes below assign by index without a bounds check; the
    // highest id used here, 191, is the last place.
    std::vector<std::string> texts(kTextCount);
    // The main menu's buttons, the options page's, the profiles page's, the movies page's, the
    // key page's, the save page's and the load page's. A menu button's label fits on one line of
    // its box (153 pixels, twelve characters of the button font).
    const char* pages[] = {
        "Ride out",   "Riders",     "Picture show", "Who made it", "Leave",   "Screen",     "Sound",
        "Keys",       "Back",       "Pick",         "New rider",   "Rename",  "Strike out", "Show",
        "Back",       "Keep these", "First set",    "Second set",  "Own set", "Back",       "Save",
        "Strike out", "Back",       "Load",         "Strike out",  "Back"};
    // The position in the list is the text id. The 26 labels take 0 to 25; one more would be
    // overwritten by the actions, which start at 26.
    for (size_t i = 0; i < std::size(pages); ++i) texts[i] = pages[i];
    // Text 26 + i names what the game does with code i of a key set: codes 13 and 14 are the
    // posture buttons, 15 the quick-action clock, 23 the minimap and 29 the quick start, which
    // also skips a line of talk.
    const char* actions[31] = {"First member", "Second member",
                               "Third member", "Fourth member",
                               "Fifth member", "Sixth member",
                               "First action", "Second action",
                               "Third action", "Fourth action",
                               "Fifth action", "Select all",
                               "Deselect all", "Stand up",
                               "Get down",     "Prepare quick action",
                               "Run plans",    "Cancel plans",
                               "Watch",        "Next beacon",
                               "Show panel",   "Default mode",
                               "Modifier",     "Map",
                               "Zoom in",      "Zoom out",
                               "Menu",         "Quick save",
                               "Quick load",   "Start quick actions",
                               "Pause"};
    // Fills 26 to 56, so code 13, "Stand up", becomes text 39. The list must keep all 31 entries:
    // a missing one would be a null pointer, which a string cannot be assigned from.
    for (size_t i = 0; i < 31; ++i) texts[26 + i] = actions[i];
    // Key names, texts 57 to 106; each fits the key column of the key page (ten characters).
    const char* keys[50] = {
        "Escape",    "Tab",       "L Shift", "R Shift", "Ctrl",   "Space",   "Backspace", "Alt",
        "R Alt",     "Caps Lock", "R Ctrl",  "Return",  "F1",     "F2",      "F3",        "F4",
        "F5",        "F6",        "F7",      "F8",      "F9",     "F10",     "F11",       "F12",
        "Print Scr", "Scroll Lk", "Pause",   "Insert",  "Delete", "Page Up", "Page Down", "End",
        "Home",      "Num Lock",  "Pad /",   "Pad *",   "Pad -",  "Pad +",   "Pad Enter", "Pad 0",
        "Pad 1",     "Pad 2",     "Pad 3",   "Pad 4",   "Pad 5",  "Pad 6",   "Pad 7",     "Pad 8",
        "Pad 9",     "Pad ."};
    for (size_t i = 0; i < std::size(keys); ++i) texts[57 + i] = keys[i];
    // The mission menu's buttons (115 to 120, 138 to 141, 157) keep to twelve characters too.
    const std::pair<uint32_t, const char*> named[] = {
        {107, "Riders of the ridge"},
        {108, "Settings"},
        {110, "Picture show"},
        {111, "Sound"},
        {112, "Screen"},
        {115, "Ride on"},
        {116, "Open a ride"},
        {117, "Keep a ride"},
        {118, "Settings"},
        {119, "Ride again"},
        {120, "Leave ride"},
        {121, "Go on"},
        {122, "Keep these"},
        {123, "Back"},
        {124, "Strike out this rider?"},
        {125, "Yes"},
        {126, "No"},
        {127, "Effects volume"},
        {128, "Speech volume"},
        {129, "Music volume"},
        {130, "Voices volume"},
        {131, "Remarks"},
        {132, "Less"},
        {133, "More"},
        {138, "Ride out"},
        {139, "Skip orders"},
        {140, "Yes, leave"},
        {141, "End orders"},
        {145, "Solid view cones"},
        {146, "Tinted figures"},
        {147, "Hint icons"},
        {148, "Extra effects"},
        {150, "Picture"},
        {kSavedText, "Game saved"},
        {kLoadedText, "Game loaded"},
        {153, "Rider"},
        {154, "Current mission"},
        {155, "Furthest mission"},
        {156, "Time in the saddle"},
        {157, "Ridge is won"},
        {158, "Strike out this saved ride?"},
        {159, "Write over this saved ride?"},
        {160, "Start of the mission"},
        {165, "Time on this mission"},
        {166, "min"},
        {167, "Not this key"},
        {168, "None"},
        {190, "Every mission ridden"},
        {191, "Paused: press the pause key"},
    };
    for (const auto& [id, text] : named) texts[id] = text;
    // Comes before the filler pass, which must see which places the hints have taken.
    SampleLoading::AddHints(texts);
    // Leaves no text empty: if nothing has set place 109 by now, it reads "Note 109".
    for (size_t i = 0; i < texts.size(); ++i)
        if (texts[i].empty()) texts[i] = "Note " + std::to_string(i);
    return texts;
}

bool SampleResources::WriteCursors(const std::string& path)
{
    ResourceFileWriter writer;
    writer.SetCompression(ResourceFileWriter::kCompressionZlib);
    for (uint32_t id : CursorIds()) {
        const SampleCanvas c = Cursor(id);
        ResourcePicture picture;
        // Must match the size of the canvas made in Cursor, whose pixels are copied in next.
        picture.width = picture.height = kCursorSize;
        picture.pixels = c.Pixels();
        // An arrow's hot spot is its point, a door's the middle of its top edge; the others are
        // centred.
        const bool arrow = id == kMenuCursor || SampleCursors::PointsTopLeft(id);
        const uint16_t hotX = arrow ? 0 : kCursorSize / 2;
        // The "or" binds before the choice. With 32-pixel cursors an arrow gets (0, 0), a hanging
        // one (16, 0) and the rest (16, 16).
        const uint16_t hotY = arrow || SampleCursors::HangsFromPoint(id) ? 0 : kCursorSize / 2;
        if (!writer.AddCursor(id, kCursorDrawMode, hotX, hotY, 0, {picture})) return false;
    }
    // Evaluated left to right and stopped at the first failure, so WriteFile must stay last to
    // write only a complete set.
    return UiPictureGroups::AddWidgetGroups(writer, kWidgetSize, kWidgetSize) &&
           SampleHudPictures::AddAll(writer) && SampleMenus::AddPictures(writer) &&
           SampleMenuPages::AddPictures(writer) && SampleOverlayPictures::AddAll(writer) &&
           SampleDialogue::AddResources(writer) && SampleOptionPictures::AddPictures(writer) &&
           writer.WriteFile(path);
}

bool SampleResources::WriteTexts(const std::string& path)
{
    std::vector<std::u16string> strings;
    // No text may be skipped here, as a string's position in the list is its index in the group.
    for (const std::string& text : Texts()) strings.push_back(ResourceFileWriter::FromUtf8(text));
    ResourceFileWriter writer;
    return writer.AddText(kTextGroup, strings) && SampleDialogue::AddTexts(writer) &&
           writer.WriteFile(path);
}

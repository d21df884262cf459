#include "SampleData/SampleResources.h"

#include "ResourceBuilder/ResourceFileWriter.h"
#include "ResourceBuilder/UiPictureGroups.h"
#include "SpriteBuilder/SpritePictureEncoder.h"

namespace {

constexpr uint16_t kKey = SpritePictureEncoder::kColourKey;
constexpr uint16_t kBlack = Rgb565(0, 0, 0);
constexpr uint16_t kWhite = Rgb565(255, 255, 255);
constexpr uint16_t kAmber = Rgb565(240, 190, 60);

void Arrow(SampleCanvas& c)
{
    // A white arrow with a black rim, its point at the top left (the hot spot).
    for (int y = 0; y < 22; ++y)
        for (int x = 0; x <= y / 2 + 1 && x < 14; ++x)
            c.Plot(x, y, x == 0 || x == y / 2 + 1 ? kBlack : kWhite);
    c.Band(6, 16, 11, 26, 1.5f, kWhite);
    c.FillRect(0, 21, 12, 1, kBlack);
}

void Eye(SampleCanvas& c)
{
    c.FillEllipse(2, 9, 28, 14, kBlack);
    c.FillEllipse(4, 11, 24, 10, kWhite);
    c.FillEllipse(11, 10, 10, 12, kAmber);
    c.FillEllipse(14, 13, 4, 6, kBlack);
}

void Lens(SampleCanvas& c)
{
    c.FillEllipse(2, 2, 20, 20, kBlack);
    c.FillEllipse(5, 5, 14, 14, Rgb565(170, 210, 240));
    c.Band(19, 19, 29, 29, 2.5f, kBlack);
}

} // namespace

const std::vector<uint32_t>& SampleResources::CursorIds()
{
    static const std::vector<uint32_t> ids = {kMenuCursor, kWatchCursor, kExamineCursor};
    return ids;
}

SampleCanvas SampleResources::Cursor(uint32_t id)
{
    SampleCanvas c(kCursorSize, kCursorSize, kKey);
    if (id == kMenuCursor) Arrow(c);
    if (id == kWatchCursor) Eye(c);
    if (id == kExamineCursor) Lens(c);
    return c;
}

std::vector<std::string> SampleResources::Texts()
{
    std::vector<std::string> texts(160);
    const char* general[] = {"Yes",    "No",         "Back",       "Continue", "Quit",
                             "Load",   "Save",       "Restart",    "Options",  "Keys",
                             "Sound",  "Graphics",   "Objectives", "Briefing", "Resume",
                             "Delete", "Empty slot", "Mission",    "Campaign", "Profile"};
    for (size_t i = 0; i < std::size(general); ++i) texts[i] = general[i];
    // Text 26 + i names key action i.
    const char* actions[31] = {"First member", "Second member", "Third member", "Fourth member",
                               "Fifth member", "Sixth member",  "First action", "Second action",
                               "Third action", "Fourth action", "Fifth action", "Select all",
                               "Deselect all", "Stand up",      "Map",          "Look around",
                               "Run plans",    "Cancel plans",  "Watch",        "Next beacon",
                               "Show panel",   "Default mode",  "Modifier",     "Crouch",
                               "Zoom in",      "Zoom out",      "Menu",         "Quick save",
                               "Quick load",   "Next member",   "Pause"};
    for (size_t i = 0; i < 31; ++i) texts[26 + i] = actions[i];
    texts[kSavedText] = "Game saved";
    texts[kLoadedText] = "Game loaded";
    return texts;
}

bool SampleResources::WriteCursors(const std::string& path)
{
    ResourceFileWriter writer;
    writer.SetCompression(ResourceFileWriter::kCompressionZlib);
    for (uint32_t id : CursorIds()) {
        const SampleCanvas c = Cursor(id);
        ResourcePicture picture;
        picture.width = picture.height = kCursorSize;
        picture.pixels = c.Pixels();
        // The arrow's hot spot is its point; the others are centred.
        const uint16_t hot = id == kMenuCursor ? 0 : kCursorSize / 2;
        if (!writer.AddCursor(id, kCursorDrawMode, hot, hot, 0, {picture})) return false;
    }
    return UiPictureGroups::AddAll(writer, kPanelWidth, kPanelHeight, kWidgetSize, kWidgetSize) &&
           writer.WriteFile(path);
}

bool SampleResources::WriteTexts(const std::string& path)
{
    std::vector<std::u16string> strings;
    for (const std::string& text : Texts()) strings.push_back(ResourceFileWriter::FromUtf8(text));
    ResourceFileWriter writer;
    return writer.AddText(kTextGroup, strings) && writer.WriteFile(path);
}

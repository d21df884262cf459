/*
 * Makes the dialogue and map window data of three sample missions: pictures, texts, a font, a
 * voice, dialogue hunks and the script quads that start a dialogue. BriefingLines and Objectives
 * feed two places: AddTexts stores their strings under a resource number, and the hunk builders
 * take only their counts and refer to the strings by position. The order inside each text table is
 * therefore part of the data, and a string inserted in the middle shifts the ids after it.
 * Missions are numbered 0 for the ridge, 1 for the camp and 2 for the town.
 */
#include "SampleData/SampleDialogue.h"

#include "LevelWriter/DialogueHunkWriter.h"
#include "SampleData/SampleCampScript.h"
#include "SampleData/SampleCanvas.h"
#include "SampleData/SampleFont.h"
#include "SampleData/SampleLayout.h"
#include "SampleData/SampleScript.h"
#include "SampleData/SampleTownScript.h"
#include "ScriptCompiler/ScriptTypes/VMInstructionSet.h"
#include "SoundBuilder/SoundBuilder.h"

namespace {

// The transparent colour: Button, MapFrame and Marker leave it wherever nothing should show.
constexpr uint16_t kKey = 0x07C0;
constexpr uint32_t kFramePictures = 185;
constexpr uint32_t kMarkers = 186;
constexpr uint32_t kPanelPieces = 190;
// The closed map sits 82 rows above the screen's bottom edge, and the open map grows up and to
// the left from its lower right corner. The map window is drawn first, under the head-up
// display's bottom strip (58 rows) and its View button (64 rows up): a button 18 rows high keeps
// both the closed and the open map clear of them.
constexpr uint16_t kClosedWidth = 56;
// 82 rows less these 18 leaves 64, exactly the reach of the View button, so a taller button would
// overlap it.
constexpr uint16_t kClosedHeight = 18;
// Odd, so that a dot has a centre pixel. Marker measures from 3, which is (7 - 1) / 2, and has to
// change along with this.
constexpr uint16_t kMarkerSize = 7;
constexpr uint16_t kPanelHeight = 135;
constexpr uint16_t kLeftEnd = 90;
constexpr uint16_t kRightEnd = 16;
// The natives the script's steps call.
constexpr uint16_t kStartSequence = 72;
constexpr uint16_t kEndSequence = 73;
constexpr uint16_t kRecordPlayDialogue = 88;

// A framed button: a dark rim round a fill, its corners cut off (transparent).
ResourcePicture Button(uint16_t fill)
{
    ResourcePicture p = ResourcePicture::Solid(kClosedWidth, kClosedHeight, fill);
    for (uint16_t y = 0; y < kClosedHeight; ++y)
        for (uint16_t x = 0; x < kClosedWidth; ++x) {
            const bool rim = x < 2 || y < 2 || x >= kClosedWidth - 2 || y >= kClosedHeight - 2;
            // The cut corners are 4 x 4 blocks: x 0 to 3 or 52 to 55, together with y 0 to 3 or 14
            // to 17.
            const bool corner =
                (x < 4 || x >= kClosedWidth - 4) && (y < 4 || y >= kClosedHeight - 4);
            // Corner blocks overlap the two-pixel rim, so they are tested first; in the other
            // order the rim colour would fill part of each cut.
            if (corner)
                p.pixels[y * kClosedWidth + x] = kKey;
            else if (rim)
                p.pixels[y * kClosedWidth + x] = Rgb565(60, 40, 20);
        }
    return p;
}

// The open map's frame: a band round a transparent middle, the minimap's size.
ResourcePicture MapFrame()
{
    const uint16_t w = SampleLayout::kMinimapWidth;
    const uint16_t h = SampleLayout::kMinimapHeight;
    // Starts wholly transparent, so that only the four-pixel band has to be painted.
    ResourcePicture p = ResourcePicture::Solid(w, h, kKey);
    for (uint16_t y = 0; y < h; ++y)
        for (uint16_t x = 0; x < w; ++x)
            if (x < 4 || y < 4 || x >= w - 4 || y >= h - 4)
                p.pixels[y * w + x] = Rgb565(110, 80, 40);
    return p;
}

// A round dot of its colour.
ResourcePicture Marker(uint16_t colour)
{
    // The squared distance limit of 10 keeps (3, 1) from the centre, which gives 10, and drops (3,
    // 2), which gives 13. The rows come out 3, 5, 7, 7, 7, 5 and 3 pixels wide.
    ResourcePicture p = ResourcePicture::Solid(kMarkerSize, kMarkerSize, kKey);
    for (int y = 0; y < kMarkerSize; ++y)
        for (int x = 0; x < kMarkerSize; ++x)
            if ((x - 3) * (x - 3) + (y - 3) * (y - 3) <= 10) p.pixels[y * kMarkerSize + x] = colour;
    return p;
}

// A picture's index is its colour's place in the array: brown at 0, blues at 1 to 3, reds at 4 to
// 6, yellows at 7 to 9, green at 10 and white at 11.
std::vector<ResourcePicture> Markers()
{
    // Posse blue (down, stunned), hostile red, civilian yellow, horse brown, animal green,
    // objects white.
    const uint16_t colours[12] = {
        Rgb565(140, 90, 40), Rgb565(60, 120, 255),  Rgb565(20, 40, 100),   Rgb565(140, 180, 255),
        Rgb565(230, 30, 30), Rgb565(90, 10, 10),    Rgb565(255, 140, 140), Rgb565(240, 220, 40),
        Rgb565(100, 90, 10), Rgb565(255, 250, 160), Rgb565(40, 200, 60),   Rgb565(250, 250, 250)};
    std::vector<ResourcePicture> markers;
    for (uint16_t colour : colours) markers.push_back(Marker(colour));
    return markers;
}

// The panel's left end, middle column and right end: wood with a lighter edge.
std::vector<ResourcePicture> PanelPieces()
{
    const uint16_t wood = Rgb565(90, 60, 30);
    const uint16_t edge = Rgb565(170, 130, 70);
    std::vector<ResourcePicture> pieces;
    // The middle width is spelled uint16_t{1} because a braced list in a range loop needs one
    // element type; a plain 1 would be an int and not compile.
    for (uint16_t width : {kLeftEnd, uint16_t{1}, kRightEnd}) {
        ResourcePicture p = ResourcePicture::Solid(width, kPanelHeight, wood);
        for (uint16_t x = 0; x < width; ++x) {
            // Only the top and bottom rows are lightened. With no upright edge, the pieces join
            // without a seam when set side by side.
            p.pixels[x] = edge;
            p.pixels[(kPanelHeight - 1) * width + x] = edge;
        }
        pieces.push_back(std::move(p));
    }
    return pieces;
}

// Voiceless lines of one speaker, their texts from `first` on.
std::vector<DialogueHunkWriter::Line> Lines(uint32_t first, size_t count)
{
    // Text ids run on from `first`: Lines(1, 2) gives texts 1 and 2. The speaker is the same for
    // each line.
    std::vector<DialogueHunkWriter::Line> lines;
    for (size_t i = 0; i < count; ++i)
        lines.push_back({SampleDialogue::kSpeaker, first + static_cast<uint32_t>(i),
                         DialogueHunkWriter::kNoVoice});
    return lines;
}

// The text ids 0 to count - 1.
std::vector<uint32_t> Ids(size_t count)
{
    std::vector<uint32_t> ids;
    for (size_t i = 0; i < count; ++i) ids.push_back(static_cast<uint32_t>(i));
    return ids;
}

// The first `count` script strings (plain ASCII) as texts.
std::vector<std::u16string> Widened(const std::vector<std::string>& strings, size_t count)
{
    // Each byte becomes one UTF-16 unit, which is right for ASCII only; an accented letter in
    // UTF-8 would turn into two wrong characters. A count beyond the list's end yields just the
    // strings there are.
    std::vector<std::u16string> texts;
    for (size_t i = 0; i < count && i < strings.size(); ++i)
        texts.emplace_back(strings[i].begin(), strings[i].end());
    return texts;
}

// A level with only its briefing (dialogue 0), its objectives and the closing texts: the
// victory's title and text, the defeat's title, the engine's two defeats and the level's own.
LevelBytes BriefingHunk(int mission, uint32_t lineTexts, uint32_t objectives, uint32_t closingTexts)
{
    // No voice resource is set, as every line here carries kNoVoice. The closing table must hold
    // six texts, since ids 0 to 5 are handed out below.
    DialogueHunkWriter hunk;
    hunk.textResource = lineTexts;
    hunk.dialogues = {Lines(0, SampleDialogue::BriefingLines(mission).size())};
    hunk.menuTextResource = objectives;
    hunk.menuTextIds = Ids(SampleDialogue::Objectives(mission).size());
    hunk.inGameTextResource = closingTexts;
    hunk.inGameFirstIds = {0, 1};
    // Text 3 is the fallen rider (kFallenText) and text 5 the mission's own defeat
    // (kOwnDefeatText), so these ids and the closing tables in AddTexts have to keep the same
    // order.
    hunk.inGameFurtherIds = {2, 3, 4, 5};
    return hunk.Build();
}

} // namespace

const std::vector<std::u16string>& SampleDialogue::BriefingLines(int mission)
{
    // Built once and kept for the whole run, so the returned reference stays valid.
    static const std::vector<std::u16string> lines[3] = {
        {u"Brannock: Word is the townsman at Quarry Ridge knows where the gang rode.",
         u"Parson: Then we knock at his door. Both of us, and quietly."},
        {u"Brannock: The soldiers at Dry Creek hold one of ours in their store.",
         u"Olmedo: He will not walk. I carry him out past the west fence.",
         u"Parson: The door is locked. Leave the lock to me."},
        {u"Brannock: Don Esteban sits in San Vado tonight, behind his guards.",
         u"Parson: Keep to the dark. The townsfolk run to the soldiers.",
         u"Brannock: We take him alive, knocked down and tied."},
    };
    // A mission number outside 0 to 2 gets the ridge's lines, as it gets the ridge's objectives
    // below.
    return lines[mission < 0 || mission > 2 ? 0 : mission];
}

std::vector<std::u16string> SampleDialogue::Objectives(int mission)
{
    if (mission == 1) return Widened(SampleCampScript::Strings(), SampleCampScript::kObjectives);
    if (mission == 2) return Widened(SampleTownScript::Strings(), SampleTownScript::kObjectives);
    // kObjective is the index of the last objective string wanted, hence the + 1 to make it a
    // count; the two kObjectives above are passed as counts already.
    return Widened(SampleScript::Strings(), static_cast<size_t>(SampleScript::kObjective) + 1);
}

bool SampleDialogue::AddResources(ResourceFileWriter& writer)
{
    // The first failure ends the chain and the later groups are not added. The voice table has one
    // entry, at index 0, the voice number that Hunk gives the greeting.
    return writer.AddPictures(kFramePictures, {Button(Rgb565(200, 180, 120)),
                                               Button(Rgb565(240, 220, 150)), MapFrame()}) &&
           writer.AddPictures(kMarkers, Markers()) &&
           writer.AddPictures(kPanelPieces, PanelPieces()) &&
           writer.AddSounds(kVoiceNames, {"dialogs\\greeting.wav"});
}

bool SampleDialogue::AddTexts(ResourceFileWriter& writer)
{
    // The greeting must stay at index 0 with the briefing behind it: Hunk reads text 0 for
    // dialogue 0 and starts the briefing at text 1.
    std::vector<std::u16string> ridgeLines = {u"Brannock: Easy now. We ride up the ridge together, "
                                              u"and nobody fires before I say so."};
    for (const std::u16string& line : BriefingLines(0)) ridgeLines.push_back(line);
    return writer.AddText(kLineTexts, ridgeLines) &&
           writer.AddText(kRidgeObjectives, Objectives(0)) &&
           writer.AddText(kCampObjectives, Objectives(1)) &&
           writer.AddText(kTownObjectives, Objectives(2)) &&
           writer.AddText(kCampLineTexts, BriefingLines(1)) &&
           writer.AddText(kTownLineTexts, BriefingLines(2)) &&
           writer.AddText(kCampClosingTexts,
                          {u"Dry Creek is won",
                           u"The prisoner is out of the camp, and the posse rides for San Vado.",
                           u"Dry Creek is lost", u"A rider of the posse has fallen.",
                           u"A townsman lies dead, and the posse rides no further.",
                           u"The prisoner is dead."}) &&
           writer.AddText(kTownClosingTexts,
                          {u"San Vado is won",
                           u"Don Esteban lies tied, and the posse takes him out of town.",
                           u"San Vado is lost", u"A rider of the posse has fallen.",
                           u"A townsman lies dead, and the posse rides no further.",
                           u"Don Esteban is dead, and what he knew died with him."}) &&
           writer.AddText(kScriptTexts, {u"The guards change at sundown."}) &&
           writer.AddText(kClosingTexts,
                          {u"Quarry Ridge is held",
                           u"Brannock and Parson stand at the door. The posse rides on to Dry "
                           u"Creek.",
                           u"Quarry Ridge is lost", u"A rider of the posse has fallen.",
                           u"A townsman lies dead, and the posse rides no further."});
}

std::vector<std::pair<std::string, std::function<bool(const std::string&)>>> SampleDialogue::Files()
{
    // Each entry pairs a relative path with a function that writes the file at whatever path it is
    // given, so nothing is written until the caller runs it.
    return {
        {kFont,
         [](const std::string& path) {
             // The rows above and below keep a wrapped line's capitals apart.
             return SampleFont::Write(path, "dialog", Rgb565(245, 235, 210), 2, 2, 4);
         }},
        {kVoice,
         [](const std::string& path) {
             return LevelBytes::WriteFile(
                 path, SoundBuilder::Wav(SoundBuilder::Tone(kVoiceFrames, 180.0f, 6000)));
         }},
    };
}

LevelBytes SampleDialogue::Hunk()
{
    DialogueHunkWriter hunk;
    hunk.textResource = kLineTexts;
    hunk.voiceResource = kVoiceNames;
    // Dialogue 0 is the single greeting line, given as speaker, text 0 and voice 0. Dialogue 1,
    // the number in kRidgeBriefing, takes the two briefing lines as texts 1 and 2.
    hunk.dialogues = {{{kSpeaker, 0, 0}}, Lines(1, BriefingLines(0).size())};
    hunk.scriptTextResource = kScriptTexts;
    hunk.scriptTextIds = {0};
    hunk.menuTextResource = kRidgeObjectives;
    hunk.menuTextIds = Ids(Objectives(0).size());
    hunk.inGameTextResource = kClosingTexts;
    hunk.inGameFirstIds = {0, 1};
    // One id fewer than in BriefingHunk: the ridge has no defeat of its own, and its closing table
    // ends at text 4.
    hunk.inGameFurtherIds = {2, 3, 4};
    return hunk.Build();
}

LevelBytes SampleDialogue::CampHunk()
{
    // The mission number sets how many lines and objectives are counted, so it has to belong to
    // the same mission as the three text tables.
    return BriefingHunk(1, kCampLineTexts, kCampObjectives, kCampClosingTexts);
}

LevelBytes SampleDialogue::TownHunk()
{
    return BriefingHunk(2, kTownLineTexts, kTownObjectives, kTownClosingTexts);
}

void SampleDialogue::AppendBriefingQuads(std::vector<VMQuad>& quads, int32_t dialogue)
{
    // The native takes its argument from a cell, so the dialogue number is loaded there first;
    // whatever the cell held is lost.
    const uint16_t cell = VMInstructionSet::kAreaVolatile | 0;
    quads.push_back(VMQuad::Make(Q_NATIVECALL, kStartSequence, 0, 0));
    quads.push_back(VMQuad::Make(Q_LOADI, cell, 0, static_cast<uint32_t>(dialogue)));
    quads.push_back(VMQuad::Make(Q_NATIVEPARAM, cell, 0, 0));
    quads.push_back(VMQuad::Make(Q_NATIVECALL, kRecordPlayDialogue, 0, 0));
    quads.push_back(VMQuad::Make(Q_NATIVECALL, kEndSequence, 0, 0));
}

void SampleDialogue::AppendGreetingQuads(std::vector<VMQuad>& quads)
{
    // Compares the period with kGreetingPeriod and skips the recording when they differ. The first
    // cell serves three uses in turn: the period, the result of the comparison, then the dialogue
    // number.
    const uint16_t cell = VMInstructionSet::kAreaVolatile | 0;
    const uint16_t period = VMInstructionSet::kAreaVolatile | 4;
    quads.push_back(VMQuad::Make(Q_GETPARAM, cell, 0, 0));
    quads.push_back(VMQuad::Make(Q_LOADI, period, 0, kGreetingPeriod));
    quads.push_back(VMQuad::Make(Q_EQI, cell, cell, period));
    // Past the five recording steps when it is another period.
    quads.push_back(VMQuad::Make(Q_IFZERO, cell, 0, static_cast<uint32_t>(quads.size() + 6)));
    // The jump above was made with three quads in the list, so it sits at index 3 and aims at 3 +
    // 6 = 9. These five steps fill 4 to 8, and 9 is the place of the next quad the caller appends.
    // A step added or removed here changes the 6, and quads put in front later would spoil the
    // target.
    quads.push_back(VMQuad::Make(Q_NATIVECALL, kStartSequence, 0, 0));
    quads.push_back(VMQuad::Make(Q_LOADI, cell, 0, 0));
    quads.push_back(VMQuad::Make(Q_NATIVEPARAM, cell, 0, 0));
    quads.push_back(VMQuad::Make(Q_NATIVECALL, kRecordPlayDialogue, 0, 0));
    quads.push_back(VMQuad::Make(Q_NATIVECALL, kEndSequence, 0, 0));
}

/*
 * Draws in code the pictures of the front end's inner pages and the mission-end screen. Two
 * separate paths lead out. AddPictures draws the page backgrounds and the small control pieces,
 * turns each canvas into a ResourcePicture and hands it to a ResourceFileWriter under its id.
 * Files pairs debriefing paths with writers that draw and save a picture only when called. Groups
 * such as the scroll bar are told apart only by position, so the order of drawing is part of the
 * data.
 */
#include "SampleData/SampleMenuPages.h"

#include "SampleData/SampleBackground.h"
#include "SampleData/SampleCinematics.h"
#include "SampleData/SampleMenus.h"

#include "SpriteBuilder/SpritePictureEncoder.h"

#include <vector>

namespace {

constexpr uint16_t kKey = SpritePictureEncoder::kColourKey;
// The same dark outline SampleMenus draws round its boards, so that both sets of pages match.
constexpr uint16_t kDark = Rgb565(25, 15, 10);

// Width and height are cut to 16 bits, so a canvas side must stay below 65536; the largest here is
// the 1024 of the screen.
ResourcePicture Picture(const SampleCanvas& canvas)
{
    ResourcePicture picture;
    picture.width = static_cast<uint16_t>(canvas.Width());
    picture.height = static_cast<uint16_t>(canvas.Height());
    picture.pixels = canvas.Pixels();
    return picture;
}

// A page background: a tinted sky, the board behind the buttons on the right and a darker
// panel behind the page's list or rows on the left. Drawn for the default screen, as the main
// menu's, so that the page shows it unstretched with the boards under the centred layout.
ResourcePicture Background(uint16_t sky, uint16_t panel)
{
    const int x0 = SampleMenus::kLayoutLeft;
    const int y0 = SampleMenus::kLayoutTop;
    SampleCanvas c(SampleMenus::kScreenWidth, SampleMenus::kScreenHeight, sky);
    // With the layout's top at 144 the ground starts at row 524 and fills the remaining 244 rows
    // to the bottom.
    c.FillRect(0, y0 + 380, SampleMenus::kScreenWidth, SampleMenus::kScreenHeight - y0 - 380,
               Rgb565(35, 40, 25));
    // The same rectangle as the main menu's board, so the two must move together. With the
    // layout's left at 192 it starts at column 647 and row 429.
    c.FillRect(x0 + 455, y0 + 285, 177, 190, SampleMenus::kBoard);
    c.FrameRect(x0 + 455, y0 + 285, 177, 190, kDark);
    // Starts at column 206 and is 440 wide, so it ends at column 645 and leaves one column free
    // before the board.
    c.FillRect(x0 + 14, y0 + 6, 440, 468, panel);
    c.FrameRect(x0 + 14, y0 + 6, 440, 468, kDark);
    return Picture(c);
}

// The scroll bar: the track's top, middle and bottom, then the thumb's.
std::vector<ResourcePicture> ScrollBar()
{
    std::vector<ResourcePicture> pieces;
    auto piece = [&](int w, int h, uint16_t colour) {
        SampleCanvas c(w, h, colour);
        // A frame on a one-row piece would cover the whole row and hide its colour, so the middles
        // stay plain.
        if (h > 1) c.FrameRect(0, 0, w, h, kDark);
        pieces.push_back(Picture(c));
    };
    piece(16, 8, Rgb565(110, 80, 50));
    piece(16, 1, Rgb565(90, 65, 40));
    piece(16, 8, Rgb565(110, 80, 50));
    piece(12, 6, Rgb565(230, 200, 140));
    piece(12, 1, Rgb565(210, 180, 120));
    piece(12, 6, Rgb565(230, 200, 140));
    return pieces;
}

// The name field's looks (disabled, normal, hover, editing, pressed) and its caret.
std::vector<ResourcePicture> NameField()
{
    std::vector<ResourcePicture> looks;
    // The position in this list is the look's index; reordering the colours would swap the states.
    for (uint16_t colour : {Rgb565(60, 60, 60), Rgb565(50, 40, 35), Rgb565(70, 55, 40),
                            Rgb565(80, 60, 40), Rgb565(90, 50, 40)}) {
        SampleCanvas c(SampleMenuPages::kFieldWidth, SampleMenuPages::kFieldHeight, colour);
        c.FrameRect(0, 0, SampleMenuPages::kFieldWidth, SampleMenuPages::kFieldHeight,
                    Rgb565(200, 180, 120));
        looks.push_back(Picture(c));
    }
    // The caret follows the five looks as the sixth picture, index 5, with its own smaller size.
    looks.push_back(Picture(SampleCanvas(2, 18, Rgb565(250, 240, 200))));
    return looks;
}

ResourcePicture ConfirmPanel()
{
    SampleCanvas c(SampleMenuPages::kPanelWidth, SampleMenuPages::kPanelHeight, Rgb565(45, 35, 30));
    c.FrameRect(0, 0, SampleMenuPages::kPanelWidth, SampleMenuPages::kPanelHeight,
                Rgb565(200, 180, 120));
    // Inset by 3 pixels on each side, hence 6 less in width and height: 504 x 164 inside 510 x
    // 170.
    c.FrameRect(3, 3, SampleMenuPages::kPanelWidth - 6, SampleMenuPages::kPanelHeight - 6, kDark);
    return Picture(c);
}

// One slider element in its seven looks: off, on, and their hover, pressed and disabled looks.
std::vector<ResourcePicture> SliderElement()
{
    std::vector<ResourcePicture> looks;
    for (int look = 0; look < 7; ++look) {
        // The canvas starts in the key colour, and the fill and frame leave a 2-pixel margin of it
        // round a 34 x 14 body.
        SampleCanvas c(SampleMenuPages::kElementWidth, SampleMenuPages::kElementHeight, kKey);
        // Runs from 60 for look 0 to 210 for look 6. Look 8 would give 260, which no longer fits
        // the byte and would wrap to a dark shade.
        const auto shade = static_cast<uint8_t>(60 + look * 25);
        c.FillRect(2, 2, SampleMenuPages::kElementWidth - 4, SampleMenuPages::kElementHeight - 4,
                   Rgb565(shade, static_cast<uint8_t>(shade / 2 + 40), 40));
        c.FrameRect(2, 2, SampleMenuPages::kElementWidth - 4, SampleMenuPages::kElementHeight - 4,
                    kDark);
        looks.push_back(Picture(c));
    }
    return looks;
}

} // namespace

// AddPictures walks this list, so a new page needs its id here and a case in PageBackground. The
// list is built on the first call and the reference stays valid afterwards.
const std::vector<uint32_t>& SampleMenuPages::BackgroundIds()
{
    static const std::vector<uint32_t> ids = {kProfilesBackground, kOptionsBackground,
                                              kSoundBackground, kKeysBackground, kSavesBackground};
    return ids;
}

ResourcePicture SampleMenuPages::PageBackground(uint32_t id)
{
    switch (id) {
    case kProfilesBackground: return Background(Rgb565(90, 80, 60), Rgb565(45, 40, 30));
    case kOptionsBackground: return Background(Rgb565(70, 60, 90), Rgb565(50, 40, 35));
    case kSoundBackground: return Background(Rgb565(60, 80, 90), Rgb565(40, 45, 40));
    case kKeysBackground: return Background(Rgb565(80, 70, 60), Rgb565(45, 40, 35));
    case kSavesBackground: return Background(Rgb565(90, 60, 50), Rgb565(40, 35, 30));
    // An unknown id yields an empty picture instead of an error, so an id listed without a case
    // goes to the writer that way.
    default: return {};
    }
}

// Stops at the first picture the writer refuses and returns false; those added before it have
// already been handed over.
bool SampleMenuPages::AddPictures(ResourceFileWriter& writer)
{
    for (uint32_t id : BackgroundIds())
        if (!writer.AddPicture(id, PageBackground(id))) return false;
    return writer.AddPictures(kListBox, ScrollBar()) &&
           writer.AddPictures(kNameField, NameField()) &&
           writer.AddPicture(kConfirmPanel, ConfirmPanel()) &&
           writer.AddPictures(kSliderElement, SliderElement());
}

// Inside the class's methods Picture means the enum, which hides the free function of that name
// above. Any value other than kLost, kRidgeWon and kCampWon draws the town.
SampleCanvas SampleMenuPages::Debriefing(Picture picture)
{
    constexpr int kWidth = 320, kHeight = 150;
    if (picture != kLost) {
        SampleCanvas c = picture == kRidgeWon  ? SampleCinematics::RidgeWonPicture(kWidth, kHeight)
                         : picture == kCampWon ? SampleCinematics::CampWonPicture(kWidth, kHeight)
                                               : SampleCinematics::TownWonPicture(kWidth, kHeight);
        c.FrameRect(0, 0, kWidth, kHeight, kDark);
        return c;
    }
    SampleCanvas c(kWidth, kHeight, Rgb565(40, 30, 50));
    // The pale disc comes first so that the two dark hills cover its lower part: at column 160 it
    // starts at row 90 and the left hill at about row 107. All three reach past the canvas, so
    // only their upper parts show.
    c.FillEllipse(110, 90, 100, 100, Rgb565(120, 110, 120));
    c.FillEllipse(-60, 90, 260, 120, Rgb565(20, 20, 25));
    c.FillEllipse(140, 100, 260, 110, Rgb565(15, 15, 20));
    c.FrameRect(0, 0, kWidth, kHeight, kDark);
    return c;
}

bool SampleMenuPages::WriteDebriefing(Picture picture, const std::string& path)
{
    return SampleBackground::SavePicture(Debriefing(picture), path);
}

std::vector<std::pair<std::string, std::function<bool(const std::string&)>>>
SampleMenuPages::Files()
{
    std::vector<std::pair<std::string, std::function<bool(const std::string&)>>> files;
    // kVictoryNames has three entries, indexed by the enum's 0 to 2; kLost is 3 and must take
    // kDefeatName instead. kCampWon, for example, gives
    // "data/interface/debriefing/victory_camp.sxt".
    for (Picture picture : {kRidgeWon, kCampWon, kTownWon, kLost})
        files.emplace_back(
            std::string(kDebriefingFolder) +
                (picture == kLost ? kDefeatName : kVictoryNames[picture]) + ".sxt",
            [picture](const std::string& path) { return WriteDebriefing(picture, path); });
    return files;
}

#include "SampleData/SampleHudPictures.h"

#include "BootMenuAssets/PixelFont.h"
#include "Common/MWCursorIds.h"
#include "ResourceBuilder/HudPictureGroups.h"
#include "ResourceBuilder/UiPictureGroups.h"
#include "SampleData/SampleCampSprites.h"
#include "SampleData/SampleCanvas.h"
#include "SampleData/SampleCursors.h"
#include "SampleData/SampleHumanSprites.h"
#include "SampleData/SampleResources.h"
#include "SampleData/SampleTownSprites.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <utility>

namespace {

constexpr uint16_t kKey = UiPictureGroups::kKey;
constexpr uint16_t kBlack = Rgb565(0, 0, 0);
constexpr uint16_t kWhite = Rgb565(255, 255, 255);
constexpr uint16_t kAmber = Rgb565(240, 190, 60);
constexpr uint16_t kRed = Rgb565(210, 40, 30);
constexpr uint16_t kGreen = Rgb565(70, 190, 80);
constexpr uint16_t kLeather = Rgb565(96, 66, 40);
constexpr uint16_t kDarkLeather = Rgb565(54, 38, 26);
constexpr uint16_t kWood = Rgb565(120, 84, 50);
constexpr uint16_t kSky = Rgb565(120, 156, 190);
constexpr uint16_t kDusk = Rgb565(214, 156, 100);
constexpr uint16_t kMouth = Rgb565(100, 24, 24);
// Percent of black in the faces' clothes and skin.
constexpr int kShade = 8;
constexpr int kIconCanvas = SampleResources::kCursorSize;
constexpr int kPanelWidth = SampleResources::kPanelWidth;
constexpr int kPanelHeight = SampleResources::kPanelHeight;
constexpr int kBand = UiPictureGroups::kFrameWidth;

// Widget looks, the picture index a widget shows in each visual state.
constexpr uint32_t kDisabled = 0;
constexpr uint32_t kHover = 2;
constexpr uint32_t kPressed = 3;

// The five action buttons on the panel. Each button's picture starts at the corner the head-up
// display puts it at, and its tile (the part that is not transparent) lies whole inside the
// panel: the first keeps clear of the frame's top band, the fourth of its bottom band, and the
// last, whose corner lies near the panel's foot, is a flat tile set into the frame's corner. The
// panel's pictures show the same tiles at the same places, so what is seen is what is clicked
// and the buttons, drawn under the panel's picture, never show beside it.
struct ButtonTile {
    int cornerX;
    int cornerY;
    // The tile within the button's picture.
    int x;
    int y;
    int w;
    int h;
};
constexpr std::array<ButtonTile, 5> kButtons = {{{99, 0, 0, 4, 26, 26},
                                                 {87, 35, 0, 0, 26, 26},
                                                 {66, 67, 0, 0, 26, 26},
                                                 {35, 90, 0, 0, 26, 24},
                                                 {0, 103, 0, 0, 32, 15}}};
// The keys of the first key set that pick them.
constexpr std::string_view kActionKeys = "ASDFG";

enum class Mood {
    kWell,
    kHurt,
    kFallen
};

// A member in posse order: his clothes, the modes of his five buttons.
struct MemberPictures {
    const char* name;
    const SampleHumanLook& (*look)();
    bool longHair;
    std::array<uint16_t, 5> modes;
};

const std::array<MemberPictures, 6>& Members()
{
    static const std::array<MemberPictures, 6> members = {{
        {"BRANNOCK", &SampleCampSprites::KnifeThrower, false, {1, 3, 7, 16, 5}},
        {"PARSON", &SampleCampSprites::Shooter, false, {1, 10, 15, 9, 11}},
        {"HOLLIS", &SampleTownSprites::Binder, false, {1, 6, 17, 13, 14}},
        {"OPAL", &SampleTownSprites::Gambler, true, {1, 20, 21, 19, 22}},
        {"OLMEDO", &SampleCampSprites::Carrier, false, {1, 12, 8, 23, 24}},
        {"FENWU", &SampleTownSprites::Tracker, true, {1, 25, 26, 27, 28}},
    }};
    return members;
}

// Panel contents 7 to 38: whose mode, on which of his buttons, and its action type.
struct ModeContent {
    uint8_t member;
    uint8_t tile;
    uint16_t type;
};
constexpr uint32_t kFirstModeContent = 7;
constexpr std::array<ModeContent, 32> kModeContents = {{
    {0, 0, 1},  {0, 1, 3},  {0, 2, 7},  {0, 3, 16}, {0, 4, 5},  {1, 0, 1},  {1, 1, 10}, {1, 1, 18},
    {1, 2, 15}, {1, 3, 9},  {1, 4, 11}, {2, 0, 1},  {2, 1, 6},  {2, 2, 17}, {2, 3, 13}, {2, 4, 14},
    {3, 0, 1},  {3, 1, 20}, {3, 2, 21}, {3, 3, 19}, {3, 4, 22}, {4, 0, 1},  {4, 0, 29}, {4, 1, 12},
    {4, 2, 8},  {4, 3, 23}, {4, 4, 24}, {5, 0, 1},  {5, 1, 25}, {5, 2, 26}, {5, 3, 27}, {5, 4, 28},
}};

// The mode contents end where the group's four looks begin.
static_assert(kFirstModeContent + kModeContents.size() == HudPictureGroups::kPanelContents + 1);

// The action buttons' resources 18 to 49, by the mode each stands for.
constexpr uint32_t kFirstActionResource = 18;
constexpr std::array<uint16_t, 32> kActionResourceModes = {1,  3, 7,  16, 5,  1, 10, 15, 9,  11, 18,
                                                           1,  6, 17, 13, 14, 1, 20, 21, 19, 22, 1,
                                                           12, 8, 23, 24, 29, 1, 25, 26, 27, 28};

// The reload window's pictures 0 to 17, by the mode whose stock or load each shows.
constexpr std::array<uint16_t, 18> kReloadModes = {0, 1,  1, 6,  30, 1,  10, 15, 9,
                                                   1, 20, 1, 29, 12, 24, 1,  26, 27};

uint16_t Mix(uint16_t a, uint16_t b, int percentB)
{
    const auto channel = [&](int shift, int mask) {
        const int from = (a >> shift) & mask;
        const int to = (b >> shift) & mask;
        return ((from * (100 - percentB) + to * percentB) / 100) << shift;
    };
    const auto mixed = static_cast<uint16_t>(channel(11, 31) | channel(5, 63) | channel(0, 31));
    // Never the key by chance.
    return mixed == kKey ? static_cast<uint16_t>(mixed + 1) : mixed;
}

uint16_t Grey(uint16_t colour)
{
    const int r = (colour >> 11) * 255 / 31;
    const int g = ((colour >> 5) & 63) * 255 / 63;
    const int b = (colour & 31) * 255 / 31;
    const auto level = static_cast<uint8_t>(((r * 3 + g * 6 + b) / 10) / 2 + 50);
    return Rgb565(level, level, level);
}

// Every drawn pixel of the canvas washed with a colour, or made grey.
void Wash(SampleCanvas& c, uint16_t colour, int percent)
{
    for (int y = 0; y < c.Height(); ++y)
        for (int x = 0; x < c.Width(); ++x)
            if (c.At(x, y) != kKey) c.Plot(x, y, Mix(c.At(x, y), colour, percent));
}

void Greyed(SampleCanvas& c)
{
    for (int y = 0; y < c.Height(); ++y)
        for (int x = 0; x < c.Width(); ++x)
            if (c.At(x, y) != kKey) c.Plot(x, y, Grey(c.At(x, y)));
}

void Paste(SampleCanvas& to, const SampleCanvas& from, int x, int y)
{
    for (int j = 0; j < from.Height(); ++j)
        for (int i = 0; i < from.Width(); ++i)
            if (from.At(i, j) != kKey) to.Plot(x + i, y + j, from.At(i, j));
}

// The cursor's picture at another size (each pixel the nearest one), greyed for a refused look.
void Icon(SampleCanvas& c, uint16_t cursor, int x, int y, int size, bool grey)
{
    SampleCanvas icon(kIconCanvas, kIconCanvas, kKey);
    SampleCursors::Draw(cursor, icon);
    for (int j = 0; j < size; ++j)
        for (int i = 0; i < size; ++i) {
            const uint16_t pixel = icon.At((i * kIconCanvas + kIconCanvas / 2) / size,
                                           (j * kIconCanvas + kIconCanvas / 2) / size);
            if (pixel != kKey) c.Plot(x + i, y + j, grey ? Grey(pixel) : pixel);
        }
}

// Capitals and digits of the pixel font, each font pixel sx by sy.
void Write(SampleCanvas& c, int x, int y, std::string_view text, uint16_t colour, int sx = 1,
           int sy = 1)
{
    c.WritePixelText(x, y, text, colour, sx, sy);
}

// A raised leather button; pressed, it is sunk and ringed in amber; disabled, grey.
void ButtonFace(SampleCanvas& c, int x, int y, int w, int h, uint32_t look)
{
    const bool sunk = look >= kPressed;
    const uint16_t face = look == kDisabled ? Rgb565(92, 92, 92)
                          : look == kHover  ? Rgb565(150, 108, 66)
                          : sunk            ? Rgb565(62, 44, 28)
                                            : kLeather;
    c.FillRect(x, y, w, h, kBlack);
    c.FillRect(x + 1, y + 1, w - 2, h - 2, sunk ? Rgb565(200, 160, 100) : Rgb565(30, 20, 14));
    c.FillRect(x + 1, y + 1, w - 3, h - 3, sunk ? Rgb565(30, 20, 14) : Rgb565(200, 160, 100));
    c.FillRect(x + 2, y + 2, w - 4, h - 4, face);
    if (sunk) c.FrameRect(x + 1, y + 1, w - 2, h - 2, kAmber);
}

// Head and shoulders in a person's clothes' colours against an evening sky, in a w x h box.
SampleCanvas Bust(int w, int h, const SampleHumanLook& worn, bool longHair, Mood mood, int mouth)
{
    // The clothes a shade darker than on the figure, as in the shadow of the panel, so that no
    // pixel of the interface passes for the figure in the world.
    SampleHumanLook look = worn;
    for (uint16_t* colour :
         {&look.hat, &look.skin, &look.shirt, &look.trousers, &look.boots, &look.belt})
        *colour = Mix(*colour, kBlack, kShade);
    SampleCanvas c(w, h, kBlack);
    for (int y = 0; y < h; ++y) c.FillRect(0, y, w, 1, Mix(kSky, kDusk, y * 100 / h));
    const auto X = [w](float f) { return static_cast<int>(f * static_cast<float>(w)); };
    const auto Y = [h](float f) { return static_cast<int>(f * static_cast<float>(h)); };
    const auto rimmedEllipse = [&](float x, float y, float ew, float eh, uint16_t colour) {
        c.FillEllipse(X(x) - 1, Y(y) - 1, X(ew) + 2, Y(eh) + 2, kBlack);
        c.FillEllipse(X(x), Y(y), X(ew), Y(eh), colour);
    };
    const auto rimmedRect = [&](float x, float y, float rw, float rh, uint16_t colour) {
        c.FillRect(X(x) - 1, Y(y) - 1, X(rw) + 2, Y(rh) + 2, kBlack);
        c.FillRect(X(x), Y(y), X(rw), Y(rh), colour);
    };
    if (longHair) rimmedEllipse(0.24f, 0.2f, 0.52f, 0.7f, look.hat);
    rimmedEllipse(0.04f, 0.76f, 0.92f, 0.6f, look.shirt);
    rimmedRect(0.42f, 0.58f, 0.16f, 0.2f, look.skin);
    c.FillRect(X(0.4f), Y(0.78f), X(0.2f), std::max(2, Y(0.07f)), look.belt);
    rimmedEllipse(0.3f, 0.24f, 0.4f, 0.44f, look.skin);
    // The eyes, shut on a fallen man.
    const int eyeW = std::max(2, X(0.06f));
    const int eyeH = mood == Mood::kFallen ? 1 : std::max(2, Y(0.06f));
    for (float ex : {0.39f, 0.55f}) c.FillRect(X(ex), Y(0.42f), eyeW, eyeH, kBlack);
    // The mouth opens a step for each frame.
    const int open = mouth * std::max(1, h / 40);
    c.FillRect(X(0.44f), Y(0.57f) - open / 2, X(0.12f), 1 + open, kMouth);
    // The hat: its crown, band and brim.
    rimmedRect(0.33f, 0.05f, 0.34f, 0.2f, look.hat);
    c.FillRect(X(0.33f), Y(0.19f), X(0.34f), std::max(1, Y(0.04f)), look.belt);
    rimmedEllipse(0.16f, 0.21f, 0.68f, 0.09f, look.hat);
    if (mood == Mood::kHurt) Wash(c, kRed, 45);
    if (mood == Mood::kFallen) {
        Greyed(c);
        Wash(c, kBlack, 30);
    }
    return c;
}

SampleCanvas MemberBust(const MemberPictures& m, int w, int h, Mood mood, int mouth = 0)
{
    return Bust(w, h, m.look(), m.longHair, mood, mouth);
}

// The strip's portrait of a member: his bust in a frame that lights up under the pointer and
// turns amber while he is selected.
ResourcePicture Portrait(const MemberPictures& m, Mood mood, uint32_t look, uint16_t width,
                         uint16_t height)
{
    SampleCanvas c(width, height, kBlack);
    const uint16_t frame = look >= kPressed ? kAmber
                           : look == kHover ? Rgb565(210, 180, 130)
                                            : Rgb565(110, 80, 50);
    c.FillRect(1, 1, width - 2, height - 2, frame);
    Paste(c, MemberBust(m, width - 6, height - 6, mood), 3, 3);
    return c.ToResourcePicture();
}

// The wooden frame round the panel, open inside its band.
SampleCanvas FrameCanvas()
{
    SampleCanvas c(kPanelWidth, kPanelHeight, kKey);
    c.FillRect(0, 0, kPanelWidth, kPanelHeight, Rgb565(40, 28, 18));
    c.FillRect(1, 1, kPanelWidth - 2, kPanelHeight - 2, kWood);
    c.FillRect(kBand - 1, kBand - 1, kPanelWidth - 2 * kBand + 2, kPanelHeight - 2 * kBand + 2,
               Rgb565(40, 28, 18));
    c.FillRect(kBand, kBand, kPanelWidth - 2 * kBand, kPanelHeight - 2 * kBand, kKey);
    return c;
}

// The panel's ground inside its frame's band, which stays transparent.
SampleCanvas PanelGround()
{
    SampleCanvas c(kPanelWidth, kPanelHeight, kKey);
    c.FillRect(kBand, kBand, kPanelWidth - 2 * kBand, kPanelHeight - 2 * kBand, kBlack);
    c.FillRect(kBand + 1, kBand + 1, kPanelWidth - 2 * kBand - 2, kPanelHeight - 2 * kBand - 2,
               kDarkLeather);
    for (int y = kBand + 4; y < kPanelHeight - kBand - 1; y += 6)
        c.FillRect(kBand + 1, y, kPanelWidth - 2 * kBand - 2, 1, Rgb565(62, 44, 30));
    return c;
}

// The member's portrait and name at the top left of the panel.
void PanelPortrait(SampleCanvas& c, const MemberPictures& m, Mood mood)
{
    c.FillRect(8, 8, 54, 58, mood == Mood::kHurt ? kRed : Rgb565(150, 110, 60));
    Paste(c, MemberBust(m, 50, 54, mood), 10, 10);
    Write(c, 8, 70, m.name, kAmber);
}

// One action button's picture in a look: its tile with the mode's icon and the key letter in
// its corner, transparent around it.
SampleCanvas ButtonPicture(size_t slot, uint16_t mode, uint32_t look)
{
    const ButtonTile& b = kButtons[slot];
    SampleCanvas c(b.x + b.w, b.y + b.h, kKey);
    ButtonFace(c, b.x, b.y, b.w, b.h, look);
    // The light catches the leather along the tile's top.
    c.FillRect(b.x + 2, b.y + 2, b.w - 4, 1, Mix(c.At(b.x + 2, b.y + 2), kWhite, 30));
    const int icon = std::min(b.w, b.h) - 4;
    Icon(c, SampleHudPictures::ModeCursor(mode), b.x + 2, b.y + 2, icon, look == kDisabled);
    c.FillRect(b.x + b.w - 8, b.y + b.h - 10, 8, 10, kBlack);
    Write(c, b.x + b.w - 7, b.y + b.h - 9, kActionKeys.substr(slot, 1), kWhite);
    return c;
}

// The button's tile painted into a panel picture where the button lies.
void Tile(SampleCanvas& c, size_t slot, uint16_t mode, uint32_t look)
{
    Paste(c, ButtonPicture(slot, mode, look), kButtons[slot].cornerX, kButtons[slot].cornerY);
}

// A member's panel: his portrait and his five modes where the action buttons lie; with a mode
// on, its button sunk and its icon large at the right.
ResourcePicture MemberPanel(const MemberPictures& m, Mood mood, int activeTile = -1,
                            uint16_t activeMode = 0)
{
    SampleCanvas c = PanelGround();
    PanelPortrait(c, m, mood);
    for (size_t slot = 0; slot < kButtons.size(); ++slot) {
        const bool active = static_cast<int>(slot) == activeTile;
        Tile(c, slot, active ? activeMode : m.modes[slot], active ? kPressed : 1);
    }
    if (activeMode != 0) {
        c.FillEllipse(120, 54, 52, 52, kBlack);
        c.FillEllipse(122, 56, 48, 48, kAmber);
        c.FillEllipse(125, 59, 42, 42, Rgb565(120, 86, 44));
        Icon(c, SampleHudPictures::ModeCursor(activeMode), 126, 60, 40, false);
    }
    return c.ToResourcePicture();
}

// The group's panel: the six faces and the group's shot on the first button, in the look of the
// panel's push button.
ResourcePicture GroupPanel(uint32_t look)
{
    SampleCanvas c = PanelGround();
    const std::array<SampleBox, 6> faces = SampleHudPictures::GroupFaces();
    for (size_t i = 0; i < Members().size(); ++i) {
        const SampleBox& f = faces[i];
        c.FillRect(f.x0, f.y0, f.Width(), f.Height(), Rgb565(150, 110, 60));
        Paste(c, MemberBust(Members()[i], f.Width() - 2, f.Height() - 2, Mood::kWell), f.x0 + 1,
              f.y0 + 1);
    }
    Write(c, 8, faces[5].y1 + 4, "POSSE", kAmber);
    Tile(c, 0, 1, look == 3 ? kDisabled : look == 0 ? 1 : look == 1 ? kHover : kPressed);
    if (look == 3) Greyed(c);
    // The members' buttons lie under this picture and answer nothing while it shows: it covers
    // their tiles whole, with the frame's own wood where a tile reaches into the frame.
    const SampleCanvas frame = FrameCanvas();
    for (size_t slot = 1; slot < kButtons.size(); ++slot) {
        const ButtonTile& b = kButtons[slot];
        for (int y = b.cornerY + b.y; y < b.cornerY + b.y + b.h; ++y)
            for (int x = b.cornerX + b.x; x < b.cornerX + b.x + b.w; ++x)
                if (c.At(x, y) == kKey) c.Plot(x, y, frame.At(x, y));
    }
    return c.ToResourcePicture();
}

// The look of the people who speak but are not of the posse.
const SampleHumanLook& SpeakerLook(size_t n)
{
    static const std::array<const SampleHumanLook& (*)(), 5> looks = {
        &SampleCampSprites::Soldier, &SampleTownSprites::Villain, &SampleTownSprites::Townsman,
        &SampleTownSprites::Townswoman, &SampleCampSprites::Prisoner};
    return looks[n % looks.size()]();
}

std::vector<ResourcePicture> Faces(uint32_t resource)
{
    const std::vector<uint32_t>& all = UiPictureGroups::FaceResources();
    const size_t n = static_cast<size_t>(std::find(all.begin(), all.end(), resource) - all.begin());
    // Speakers 1 to 6 (resources 195 to 199 and 223) are the posse; the others strangers.
    const size_t member = resource >= 195 && resource <= 199 ? resource - 195
                          : resource == 223                  ? 5
                                                             : Members().size();
    std::vector<ResourcePicture> frames;
    for (uint32_t mouth = 0; mouth < UiPictureGroups::kMouthFrames; ++mouth) {
        SampleCanvas c = PanelGround();
        const bool posse = member < Members().size();
        const SampleCanvas bust =
            posse ? MemberBust(Members()[member], 96, 104, Mood::kWell, static_cast<int>(mouth))
                  : Bust(96, 104, SpeakerLook(n), n % 5 == 3, Mood::kWell, static_cast<int>(mouth));
        Paste(c, bust, (kPanelWidth - 96) / 2, kBand + 3);
        frames.push_back(c.ToResourcePicture());
    }
    return frames;
}

ResourcePicture DecorationFrame() { return FrameCanvas().ToResourcePicture(); }

std::vector<ResourcePicture> PanelContents()
{
    std::vector<ResourcePicture> pictures;
    for (const MemberPictures& m : Members()) pictures.push_back(MemberPanel(m, Mood::kWell));
    for (const ModeContent& mode : kModeContents)
        pictures.push_back(MemberPanel(Members()[mode.member], Mood::kWell, mode.tile, mode.type));
    for (uint32_t look = 0; look < 4; ++look) pictures.push_back(GroupPanel(look));
    return pictures;
}

// An arrow of rows, pointing up or down from its tip.
void Arrow(SampleCanvas& c, int tipX, int tipY, int rows, int direction, uint16_t colour)
{
    for (int row = 0; row < rows + 2; ++row)
        c.FillRect(tipX - row - 1, tipY + direction * (row - 1), 2 * row + 3, 1, kBlack);
    for (int row = 0; row < rows; ++row)
        c.FillRect(tipX - row, tipY + direction * row, 2 * row + 1, 1, colour);
}

// A "play" triangle pointing right, its back at x, rows high each side of cy.
void Play(SampleCanvas& c, int x, int cy, int rows, uint16_t colour)
{
    for (int col = 0; col <= rows; ++col)
        c.FillRect(x + col, cy - (rows - col), 1, 2 * (rows - col) + 1, colour);
}

void Magnifier(SampleCanvas& c, int x, int y, int size, bool plus, uint16_t ink)
{
    c.Band(static_cast<float>(x + size - 4), static_cast<float>(y + size - 4),
           static_cast<float>(x + size + 3), static_cast<float>(y + size + 3), 1.5f, kBlack);
    c.FillEllipse(x, y, size, size, kBlack);
    c.FillEllipse(x + 2, y + 2, size - 4, size - 4, Rgb565(190, 220, 240));
    const int cx = x + size / 2;
    const int cy = y + size / 2;
    c.FillRect(cx - 3, cy - 1, 7, 2, ink);
    if (plus) c.FillRect(cx - 1, cy - 3, 2, 7, ink);
}

// A padlock, its shackle shut or lifted open on one side.
void Padlock(SampleCanvas& c, int x, int y, bool open, uint16_t body)
{
    const float left = static_cast<float>(x + 5);
    const float right = static_cast<float>(x + 13);
    const float top = static_cast<float>(y + 3);
    const float lift = open ? 4.0f : 0.0f;
    for (const auto& [half, colour] : {std::pair{2.5f, kBlack}, {1.2f, Rgb565(200, 200, 210)}}) {
        c.Band(left, static_cast<float>(y + 11), left, top - lift, half, colour);
        c.Band(left, top - lift, right, top - lift, half, colour);
        c.Band(right, top - lift, right, open ? top : static_cast<float>(y + 11), half, colour);
    }
    c.FillRect(x, y + 9, 18, 13, kBlack);
    c.FillRect(x + 1, y + 10, 16, 11, body);
    c.FillRect(x + 8, y + 13, 2, 5, kBlack);
}

void Clock(SampleCanvas& c, int x, int y, int size)
{
    c.FillEllipse(x, y, size, size, kBlack);
    c.FillEllipse(x + 2, y + 2, size - 4, size - 4, kWhite);
    const float cx = static_cast<float>(x) + static_cast<float>(size) / 2.0f;
    const float cy = static_cast<float>(y) + static_cast<float>(size) / 2.0f;
    c.Band(cx, cy, cx, cy - static_cast<float>(size) / 2.0f + 4.0f, 0.8f, kBlack);
    c.Band(cx, cy, cx + static_cast<float>(size) / 2.0f - 6.0f, cy + 2.0f, 0.8f, kRed);
}

// A beacon's flag on its pole, fluttering left or right, with its number when it has one.
void Beacon(SampleCanvas& c, bool left, int number, uint16_t colour)
{
    const int pole = left ? 11 : 4;
    c.FillRect(pole, 2, 2, 12, kBlack);
    for (int row = 0; row < 6; ++row) {
        const int width = 6 - row;
        c.FillRect(left ? pole - width : pole + 2, 3 + row, width, 1, colour);
    }
    if (number > 0) {
        c.FillRect(left ? 1 : 8, 8, 7, 8, kBlack);
        Write(c, left ? 2 : 9, 9, std::to_string(number), kWhite);
    }
}

// The sign on one of the strip's buttons, in the given ink (grey for a disabled look).
void StripSign(SampleCanvas& c, uint32_t id, bool disabled)
{
    const int w = c.Width();
    const int h = c.Height();
    const auto ink = [disabled](uint16_t colour) { return disabled ? Grey(colour) : colour; };
    switch (id) {
    case 14: // the posture arrows' plate
    case 17: // the gap between the portraits and the rest
    case 55: // the zoom buttons' plate
        c.FillRect(0, 0, w, h, Rgb565(40, 28, 18));
        c.FillRect(1, 1, w - 2, h - 2, kWood);
        for (int y = 4; y < h - 2; y += 5) c.FillRect(2, y, w - 4, 1, Rgb565(100, 70, 42));
        for (const auto& [x, y] : {std::pair{2, 2}, {w - 4, 2}, {2, h - 4}, {w - 4, h - 4}})
            c.FillRect(x, y, 2, 2, Rgb565(200, 190, 160));
        return;
    case 50: Clock(c, 2, 2, std::min(w, h) - 4); break;
    case 51: Arrow(c, w / 2, h - 3, 8, -1, ink(kWhite)); break;
    case 52: Arrow(c, w / 2, 3, 8, 1, ink(kWhite)); break;
    case 53:
    case 54: Padlock(c, (w - 18) / 2, 2, id == 54, ink(kAmber)); break;
    case 56:
    case 57: Magnifier(c, 4, 2, 14, id == 56, ink(kBlack)); break;
    case 58:
        // The inspected man's view cone.
        for (int row = 0; row < 10; ++row)
            c.FillRect(3, 3 + row, row + 1, 1, ink(Rgb565(250, 230, 120)));
        c.FillRect(2, 2, 3, 3, kBlack);
        break;
    case 96:
        // An eye: look at the whole scene.
        c.FillEllipse(1, 5, w - 2, h - 10, kBlack);
        c.FillEllipse(2, 6, w - 4, h - 12, ink(kWhite));
        c.FillEllipse(w / 2 - 3, h / 2 - 3, 6, 6, ink(Rgb565(60, 110, 170)));
        c.FillEllipse(w / 2 - 1, h / 2 - 1, 2, 2, kBlack);
        break;
    case 107:
        // Start the prepared action: go.
        Play(c, w / 2 - 3, h / 2, 5, ink(kGreen));
        break;
    case 108:
        // Being prepared: an hourglass.
        for (int row = 0; row < 5; ++row) {
            c.FillRect(w / 2 - 4 + row, 2 + row, 9 - 2 * row, 1, ink(kAmber));
            c.FillRect(w / 2 - row, h - 3 - (4 - row), 2 * row + 1, 1, ink(kAmber));
        }
        break;
    case 170:
        // Start every prepared action at once.
        Play(c, w / 2 - 8, h / 2, 6, ink(kGreen));
        Play(c, w / 2, h / 2, 6, ink(kGreen));
        break;
    default:
        if (id >= 59 && id <= 80) {
            const bool left = id < 70;
            const int base = left ? 60 : 71;
            const int number = static_cast<int>(id) > base ? static_cast<int>(id) - base : 0;
            Beacon(c, left, number, ink(kRed));
        }
        break;
    }
}

ResourcePicture StripButton(uint32_t id, uint32_t look, uint16_t width, uint16_t height)
{
    SampleCanvas c(width, height, kKey);
    if (id != 14 && id != 17 && id != 55) ButtonFace(c, 0, 0, width, height, look);
    StripSign(c, id, look == kDisabled);
    return c.ToResourcePicture();
}

// The button an action resource belongs to: each member's five in a row, Parson's second shot
// with his second button, the alternate first action with the first.
size_t SlotOfActionResource(uint32_t id)
{
    switch (id) {
    case 28: return 1;
    case 44: return 0;
    default: break;
    }
    for (uint32_t first : {18u, 23u, 29u, 34u, 39u, 45u})
        if (id >= first && id < first + 5) return id - first;
    return 0;
}

ResourcePicture ActionButton(uint32_t id, uint32_t look)
{
    return ButtonPicture(SlotOfActionResource(id), kActionResourceModes[id - kFirstActionResource],
                         look)
        .ToResourcePicture();
}

// The reload window's ground: dark, rimmed.
SampleCanvas ReloadGround(uint16_t width, uint16_t height)
{
    SampleCanvas c(width, height, kBlack);
    c.FillRect(1, 1, width - 2, height - 2, Rgb565(36, 28, 22));
    return c;
}

ResourcePicture Counter(uint32_t n, uint16_t width, uint16_t height)
{
    SampleCanvas c = ReloadGround(width, height);
    const std::string digits = std::to_string(n);
    const int tall = PixelFont::kGlyphHeight * 2;
    const int x = (width - PixelFont::MeasureLine(digits)) / 2;
    Write(c, x, (height - tall) / 2, digits, kWhite, 1, 2);
    return c.ToResourcePicture();
}

ResourcePicture ReloadPicture(uint32_t n, uint16_t width, uint16_t height)
{
    SampleCanvas c = ReloadGround(width, height);
    if (const uint16_t cursor = SampleHudPictures::ModeCursor(kReloadModes.at(n)); cursor != 0) {
        const int size = height - 4;
        Icon(c, cursor, (width - size) / 2, 2, size, false);
    }
    return c.ToResourcePicture();
}

// The reload button over the reload picture: a round arrow in its corner, the rest see-through.
ResourcePicture ReloadActivator(uint32_t n, uint16_t width, uint16_t height)
{
    SampleCanvas c(width, height, kKey);
    const uint16_t ink = n == 0 ? kAmber : kWhite;
    const int x = width - 13;
    const int y = height - 13;
    c.FillEllipse(x, y, 12, 12, kBlack);
    c.FillEllipse(x + 1, y + 1, 10, 10, ink);
    c.FillEllipse(x + 4, y + 4, 4, 4, kBlack);
    c.FillRect(x + 6, y, 6, 5, kKey);
    Arrow(c, x + 8, y + 1, 3, 1, ink);
    return c.ToResourcePicture();
}

// The second counter: a half mark when the tenths reach five.
ResourcePicture HalfMark(uint32_t n, uint16_t width, uint16_t height)
{
    SampleCanvas c = ReloadGround(width, height);
    if (n != 0) {
        c.FillRect(1, height / 2 + 4, 2, 2, kWhite);
        Write(c, 3, height / 2 - 3, "5", kWhite);
    }
    return c.ToResourcePicture();
}

ResourcePicture Drawn(uint32_t id, uint32_t index, const ResourcePicture& plain)
{
    const uint16_t w = plain.width;
    const uint16_t h = plain.height;
    if (id >= 2 && id <= 13) {
        const MemberPictures& m = Members()[(id - 2) / 2];
        const bool second = id % 2 == 1;
        // A portrait's disabled look is the empty slot of a member who is not there; the
        // second look's disabled one is the fallen member's.
        if (index == kDisabled && !second) return plain;
        const Mood mood = index == kDisabled ? Mood::kFallen : second ? Mood::kHurt : Mood::kWell;
        return Portrait(m, mood, index, w, h);
    }
    if (id >= kFirstActionResource && id < kFirstActionResource + kActionResourceModes.size())
        return ActionButton(id, index);
    switch (id) {
    case 99: return Counter(index, w, h);
    case 100: return ReloadPicture(index, w, h);
    case 101: return ReloadActivator(index, w, h);
    case 221: return HalfMark(index, w, h);
    default: return StripButton(id, index, w, h);
    }
}

} // namespace

std::array<SampleBox, 6> SampleHudPictures::GroupFaces()
{
    // Two rows of three in the panel's top left corner, which the five action buttons leave
    // free: the buttons may show while the group's picture fades in over a member's.
    constexpr int kWidth = 24;
    constexpr int kHeight = 28;
    constexpr int kStep = 2;
    std::array<SampleBox, 6> faces{};
    for (size_t i = 0; i < faces.size(); ++i) {
        const int x = 8 + static_cast<int>(i % 3) * (kWidth + kStep);
        const int y = 8 + static_cast<int>(i / 3) * (kHeight + kStep);
        faces[i] = {static_cast<int16_t>(x), static_cast<int16_t>(y),
                    static_cast<int16_t>(x + kWidth), static_cast<int16_t>(y + kHeight)};
    }
    return faces;
}

uint16_t SampleHudPictures::ModeCursor(uint16_t actionType)
{
    switch (actionType) {
    case 1:
    case 29:
    case 30: return MWCursorIds::kFire;
    case 3: return MWCursorIds::kBlow;
    case 5: return MWCursorIds::kWatch;
    case 6: return MWCursorIds::kDynamite;
    case 7: return MWCursorIds::kStab;
    case 9: return MWCursorIds::kHeal;
    case 10: return MWCursorIds::kParsonShot;
    case 11: return MWCursorIds::kParsonPlace;
    case 12: return MWCursorIds::kBottle;
    case 13: return MWCursorIds::kHollisSet;
    case 14: return MWCursorIds::kCharge;
    case 15: return MWCursorIds::kFlask;
    case 16: return MWCursorIds::kDagger;
    case 17: return MWCursorIds::kTieUp;
    case 19: return MWCursorIds::kMirror;
    case 20: return MWCursorIds::kCard;
    case 22: return MWCursorIds::kKick;
    case 24: return MWCursorIds::kStone;
    case 26: return MWCursorIds::kLumina;
    case 27: return MWCursorIds::kPeanut;
    case 28: return MWCursorIds::kCompanionGoes;
    // Parson's drift throw, Olmedo's lasting action and his step, Opal's pose, Fenwu's call.
    case 8:
    case 18:
    case 21:
    case 23:
    case 25: return MWCursorIds::kAct;
    default: return 0;
    }
}

std::vector<ResourcePicture> SampleHudPictures::Pictures(uint32_t resource)
{
    if (resource == UiPictureGroups::kPanelContents) return PanelContents();
    if (resource == UiPictureGroups::kDecorationFrame) return {DecorationFrame()};
    if (resource == UiPictureGroups::kFlashLooks) {
        std::vector<ResourcePicture> flashes;
        for (const MemberPictures& m : Members()) flashes.push_back(MemberPanel(m, Mood::kHurt));
        return flashes;
    }
    const std::vector<uint32_t>& faces = UiPictureGroups::FaceResources();
    if (std::find(faces.begin(), faces.end(), resource) != faces.end()) return Faces(resource);
    const std::vector<ResourcePicture> plain = HudPictureGroups::Pictures(resource);
    std::vector<ResourcePicture> pictures;
    for (uint32_t i = 0; i < plain.size(); ++i) pictures.push_back(Drawn(resource, i, plain[i]));
    return pictures;
}

bool SampleHudPictures::AddAll(ResourceFileWriter& writer)
{
    std::vector<uint32_t> ids = {UiPictureGroups::kPanelContents, UiPictureGroups::kDecorationFrame,
                                 UiPictureGroups::kFlashLooks};
    for (uint32_t id : UiPictureGroups::FaceResources()) ids.push_back(id);
    for (uint32_t id : HudPictureGroups::Resources()) ids.push_back(id);
    for (uint32_t id : ids)
        if (!writer.AddPictures(id, Pictures(id))) return false;
    return true;
}

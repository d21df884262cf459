/*
 * Draws simple pictures in memory and hands them, one group a resource, to a ResourceFileWriter.
 * SizeOf is the table the rest leans on: a width of zero means the id is not one of these
 * resources, and both Resources and Pictures test for it. AddAll walks the ids from Resources and
 * asks Pictures for each group, which comes from Numbered for 99, 100, 101 and 221 and otherwise
 * from Looks. Digit and Sign both draw through Fill, which clips to the picture.
 */
#include "ResourceBuilder/HudPictureGroups.h"

#include "ResourceBuilder/UiPictureGroups.h"

#include <array>

namespace {

constexpr uint16_t kInk = 0x0000;
constexpr uint16_t kLight = 0xFFDF;

struct Size {
    uint16_t width;
    uint16_t height;
};

// The size of a resource's pictures, by the widget that shows it.
Size SizeOf(uint32_t id)
{
    // The ranges are tried before the switch. Ids in no range and no case, such as 15 and 16, get
    // the zero size.
    if (id >= 2 && id <= 13) return {48, 40};
    if (id >= 18 && id <= 49) return {30, 28};
    if (id >= 59 && id <= 80) return {16, 16};
    switch (id) {
    case 14: return {36, 40};
    case 17: return {8, 40};
    case 50: return {24, 24};
    case 51:
    case 52: return {16, 16};
    case 53:
    case 54: return {24, 24};
    case 55: return {32, 46};
    case 56:
    case 57: return {24, 20};
    case 58: return {16, 16};
    case 96: return {20, 20};
    case 107:
    case 108: return {20, 14};
    case 170: return {24, 16};
    case 99: return {14, 27};
    case 100:
    case 101: return {32, 27};
    case 221: return {8, 27};
    default: return {0, 0};
    }
}

uint16_t ColourOf(uint32_t id) { return UiPictureGroups::ContentColour(id + 100); }

void Fill(ResourcePicture& p, int x, int y, int w, int h, uint16_t colour)
{
    // The bounds test for each pixel lets callers pass rectangles that reach over an edge; the
    // part outside is dropped.
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i)
            if (i >= 0 && j >= 0 && i < p.width && j < p.height) p.pixels[j * p.width + i] = colour;
}

// A seven-segment digit in a 6 x 11 cell.
void Digit(ResourcePicture& p, int x, int y, uint32_t digit)
{
    static constexpr std::array<uint8_t, 10> kSegments = {0x3F, 0x06, 0x5B, 0x4F, 0x66,
                                                          0x6D, 0x7D, 0x07, 0x7F, 0x6F};
    // The remainder lets a caller pass a whole number for its units: 47 draws a 7.
    const uint8_t s = kSegments[digit % 10];
    if (s & 0x01) Fill(p, x, y, 6, 1, kLight);
    if (s & 0x02) Fill(p, x + 5, y, 1, 6, kLight);
    if (s & 0x04) Fill(p, x + 5, y + 5, 1, 6, kLight);
    if (s & 0x08) Fill(p, x, y + 10, 6, 1, kLight);
    if (s & 0x10) Fill(p, x, y + 5, 1, 6, kLight);
    if (s & 0x20) Fill(p, x, y, 1, 6, kLight);
    if (s & 0x40) Fill(p, x, y + 5, 6, 1, kLight);
}

// A sign on a button: the arrows point, zoom shows plus or minus, the rest a centred dot.
void Sign(ResourcePicture& p, uint32_t id)
{
    const int w = p.width;
    const int h = p.height;
    const int cx = w / 2;
    const int cy = h / 2;
    if (id == 51 || id == 52 || id == 58) {
        const bool down = id != 52;
        for (int row = 0; row < 5; ++row)
            Fill(p, cx - row, down ? cy - 2 + row : cy + 2 - row, row * 2 + 1, 1, kInk);
    } else if (id == 56 || id == 57) {
        // Both signs share the level bar; 56 adds the upright that turns the minus into a plus.
        Fill(p, cx - 5, cy, 11, 2, kInk);
        if (id == 56) Fill(p, cx - 1, cy - 4, 2, 10, kInk);
    } else {
        Fill(p, cx - 1, cy - 1, 3, 3, kInk);
    }
}

// The even ids 2, 4, 6, 8, 10 and 12; the odd ids between them keep their ordinary disabled look.
bool IsPortrait(uint32_t id) { return id >= 2 && id <= 12 && id % 2 == 0; }

std::vector<ResourcePicture> Looks(uint32_t id)
{
    const Size s = SizeOf(id);
    std::vector<ResourcePicture> looks =
        UiPictureGroups::WidgetLooks(s.width, s.height, ColourOf(id));
    // Signs go on before the portrait's disabled look is replaced, so the empty slot carries none.
    for (ResourcePicture& p : looks) Sign(p, id);
    // A disabled portrait button belongs to a member who is not in the mission (or cannot be
    // picked): it shows the same empty slot for everyone, not a greyed member.
    if (IsPortrait(id))
        looks[0] = UiPictureGroups::WidgetLooks(s.width, s.height, HudPictureGroups::kEmptySlot)[1];
    return looks;
}

// One picture a value, each with its number in digits.
std::vector<ResourcePicture> Numbered(uint32_t id, uint32_t count)
{
    const Size s = SizeOf(id);
    std::vector<ResourcePicture> pictures;
    for (uint32_t n = 0; n < count; ++n) {
        // Stepping by 7 asks for another content colour for each value, so neighbours differ by
        // more than their digits.
        ResourcePicture p = ResourcePicture::Solid(s.width, s.height, ColourOf(id + n * 7));
        // Two digits need 14 pixels: the second cell starts at 8 and is 6 wide. A narrower
        // picture, such as the 8-pixel one of 221, gets a bar instead, 1 pixel high for zero and
        // 11 for other values.
        if (s.width >= 14) {
            // The tens stay a single digit because no caller asks for more than 100 pictures, so n
            // is at most 99.
            Digit(p, 1, 8, n / 10);
            Digit(p, 8, 8, n);
        } else {
            Fill(p, 1, 8, s.width - 2, n != 0 ? 11 : 1, kLight);
        }
        pictures.push_back(std::move(p));
    }
    return pictures;
}

} // namespace

const std::vector<uint32_t>& HudPictureGroups::Resources()
{
    static const std::vector<uint32_t> ids = [] {
        std::vector<uint32_t> out;
        for (uint32_t id = 2; id <= 80; ++id)
            if (SizeOf(id).width != 0) out.push_back(id);
        // Ids above 80 are listed by hand, in rising order to keep the whole list ascending. A new
        // one needs a size in SizeOf as well, or Pictures answers with an empty group.
        for (uint32_t id : {96u, 99u, 100u, 101u, 107u, 108u, 170u, 221u}) out.push_back(id);
        return out;
    }();
    return ids;
}

std::vector<ResourcePicture> HudPictureGroups::Pictures(uint32_t resource)
{
    switch (resource) {
    case 99: return Numbered(resource, kCounterPictures);
    case 100: return Numbered(resource, kReloadPictures);
    case 101:
    case 221: return Numbered(resource, 2);
    default: return SizeOf(resource).width != 0 ? Looks(resource) : std::vector<ResourcePicture>{};
    }
}

bool HudPictureGroups::AddAll(ResourceFileWriter& writer)
{
    // Stops at the first refusal; groups added before it stay in the writer.
    for (uint32_t id : Resources())
        if (!writer.AddPictures(id, Pictures(id))) return false;
    return true;
}

/*
 * Paints the interface's 16-bit (5-6-5) pictures pixel by pixel and hands them to a
 * ResourceFileWriter under fixed ids. Framed makes the widget looks, and Inset makes the panel
 * pictures that leave room for the decoration frame's band. Fill colours come from LookColour or
 * from a number spread by Distinct; the public colour functions let a pixel check compute the
 * colour it should find. AddAll runs the whole sequence and paints nothing more once the writer
 * refuses a group.
 */
#include "ResourceBuilder/UiPictureGroups.h"

namespace {

constexpr uint16_t Rgb(uint32_t r, uint32_t g, uint32_t b)
{
    // Each channel must be 0 to 255, or its bits spill into the next one. Rgb(200, 120, 40) packs
    // 25, 30 and 5 into 0xCBC5.
    return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

// Never the key: a colour made from a number keeps clear of 0x07C0 by its red bits.
uint16_t Distinct(uint32_t n) { return Rgb(64 + (n * 37) % 192, (n * 71) % 256, (n * 113) % 256); }

} // namespace

ResourcePicture UiPictureGroups::Framed(uint16_t width, uint16_t height, uint16_t colour)
{
    ResourcePicture p = ResourcePicture::Solid(width, height, colour);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            uint16_t& pixel = p.pixels[y * width + x];
            // The corner is tested before the rim, because three of its four pixels also lie on
            // the edge and would otherwise turn opaque.
            if (x < kCorner && y < kCorner)
                pixel = kKey;
            else if (x == 0 || y == 0 || x + 1 == width || y + 1 == height)
                pixel = kRim;
        }
    return p;
}

ResourcePicture UiPictureGroups::Inset(uint16_t width, uint16_t height, uint16_t colour)
{
    ResourcePicture p = ResourcePicture::Solid(width, height, colour);
    const uint32_t b = kFrameWidth;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            uint16_t& pixel = p.pixels[y * width + x];
            // At a width of 20, columns 0 to 3 and 16 to 19 are key and the rim stands in columns
            // 4 and 15. A side of 8 or less leaves only key. Adding on the left avoids an unsigned
            // subtraction that would wrap for small sizes.
            if (x < b || y < b || x + b >= width || y + b >= height)
                pixel = kKey;
            else if (x == b || y == b || x + b + 1 == width || y + b + 1 == height)
                pixel = kRim;
        }
    return p;
}

uint16_t UiPictureGroups::LookColour(uint16_t colour, uint32_t look)
{
    // All three channels are changed at once; the masks drop the bits a shift pushes into the
    // channel below. From 0xCBC5, look 0 gives 0x72E9, look 2 gives 0xCFD5 and look 3 gives
    // 0x61E2.
    switch (look) {
    // Greyed: a quarter of the colour over a mid grey, so each widget's stays its own.
    case 0: return static_cast<uint16_t>(((colour >> 2) & 0x39E7) + 0x4208);
    case 1: return colour;
    case 2: return static_cast<uint16_t>(colour | 0x8410);
    case 3: return static_cast<uint16_t>((colour >> 1) & 0x7BEF);
    // The complement of 0xF83F is the key and would make the fill transparent, so that colour is
    // kept as it is. Looks 0 and 2 cannot hit the key because they set red bits, nor can look 3,
    // which clears green's top bit.
    default: return static_cast<uint16_t>(colour ^ 0xFFFF) == kKey ? colour : colour ^ 0xFFFF;
    }
}

std::vector<ResourcePicture> UiPictureGroups::WidgetLooks(uint16_t width, uint16_t height,
                                                          uint16_t colour)
{
    std::vector<ResourcePicture> looks;
    for (uint32_t look = 0; look < 5; ++look)
        looks.push_back(Framed(width, height, LookColour(colour, look)));
    return looks;
}

uint16_t UiPictureGroups::ContentColour(uint32_t content) { return Distinct(content); }

uint16_t UiPictureGroups::FaceColour(uint32_t resource, uint32_t mouth)
{
    // Each resource owns five numbers, one per mouth: 194 takes 1970 to 1974 and 195 starts at
    // 1975. A sixth mouth frame would run into the next resource's colours.
    return Distinct(resource * 5 + mouth + 1000);
}

uint16_t UiPictureGroups::FlashColour(uint32_t content) { return Distinct(content + 500); }

std::vector<ResourcePicture> UiPictureGroups::PanelContents(uint16_t width, uint16_t height,
                                                            uint32_t portraits)
{
    std::vector<ResourcePicture> pictures;
    // Contents count from 1, so index i holds content i + 1. With six portraits, the button looks
    // are contents 7 to 10.
    for (uint32_t content = 1; content <= portraits + 4; ++content)
        pictures.push_back(Inset(width, height, ContentColour(content)));
    return pictures;
}

ResourcePicture UiPictureGroups::DecorationFrame(uint16_t width, uint16_t height)
{
    ResourcePicture p = ResourcePicture::Solid(width, height, kKey);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            if (x < kFrameWidth || y < kFrameWidth || x + kFrameWidth >= width ||
                y + kFrameWidth >= height)
                p.pixels[y * width + x] = kFrameColour;
    return p;
}

std::vector<ResourcePicture> UiPictureGroups::Face(uint16_t width, uint16_t height,
                                                   uint32_t resource)
{
    std::vector<ResourcePicture> frames;
    for (uint32_t mouth = 0; mouth < kMouthFrames; ++mouth) {
        ResourcePicture p = Inset(width, height, FaceColour(resource, mouth));
        // The mouth: a dark bar in the lower third, one row taller per opening.
        const uint32_t top = height * 2 / 3;
        // At a height of 60 the bar starts at row 40 and covers one row for mouth 0, five for
        // mouth 4. The second test keeps it off the last row, and so inside the pixels, when the
        // picture is low.
        for (uint32_t y = top; y < top + mouth + 1 && y + 1 < height; ++y)
            for (uint32_t x = width / 3; x < width * 2 / 3; ++x) p.pixels[y * width + x] = kRim;
        frames.push_back(std::move(p));
    }
    return frames;
}

std::vector<ResourcePicture> UiPictureGroups::FlashLooks(uint16_t width, uint16_t height)
{
    std::vector<ResourcePicture> pictures;
    for (uint32_t content = 1; content <= kPortraits; ++content)
        pictures.push_back(Inset(width, height, FlashColour(content)));
    return pictures;
}

const std::vector<uint32_t>& UiPictureGroups::FaceResources()
{
    // Built on the first call and kept for the program's run, so the returned reference stays
    // valid.
    static const std::vector<uint32_t> ids = [] {
        std::vector<uint32_t> out;
        for (uint32_t id = 194; id <= 199; ++id) out.push_back(id);
        for (uint32_t id = 223; id <= 239; ++id) out.push_back(id);
        out.push_back(255);
        return out;
    }();
    return ids;
}

bool UiPictureGroups::AddWidgetGroups(ResourceFileWriter& writer, uint16_t widgetWidth,
                                      uint16_t widgetHeight)
{
    return writer.AddPictures(kButtonLooks,
                              WidgetLooks(widgetWidth, widgetHeight, Rgb(200, 120, 40))) &&
           writer.AddPictures(kGaugeFull,
                              WidgetLooks(widgetWidth, widgetHeight, Rgb(40, 200, 60))) &&
           writer.AddPictures(kGaugeEmpty,
                              WidgetLooks(widgetWidth, widgetHeight, Rgb(200, 40, 40)));
}

bool UiPictureGroups::AddAll(ResourceFileWriter& writer, uint16_t panelWidth, uint16_t panelHeight,
                             uint16_t widgetWidth, uint16_t widgetHeight, uint32_t contents)
{
    bool ok = AddWidgetGroups(writer, widgetWidth, widgetHeight);
    ok = ok && writer.AddPictures(kPanelContents, PanelContents(panelWidth, panelHeight, contents));
    ok = ok && writer.AddPicture(kDecorationFrame, DecorationFrame(panelWidth, panelHeight));
    ok = ok && writer.AddPictures(kFlashLooks, FlashLooks(panelWidth, panelHeight));
    // Once ok is false the && skips Face as well, so the remaining ids cost no painting. Groups
    // added before the refusal are not taken back here.
    for (uint32_t id : FaceResources())
        ok = ok && writer.AddPictures(id, Face(panelWidth, panelHeight, id));
    return ok;
}

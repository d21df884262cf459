#include "SampleData/SampleMenus.h"

#include "SampleData/SampleBackground.h"
#include "SampleData/SampleCanvas.h"
#include "SampleData/SampleFont.h"

#include "SpriteBuilder/SpritePictureEncoder.h"

namespace {

constexpr uint16_t kMenuKey = SpritePictureEncoder::kColourKey;

ResourcePicture MenuPicture(const SampleCanvas& canvas)
{
    ResourcePicture picture;
    picture.width = static_cast<uint16_t>(canvas.Width());
    picture.height = static_cast<uint16_t>(canvas.Height());
    picture.pixels = canvas.Pixels();
    return picture;
}

} // namespace

const std::vector<SampleMenus::Font>& SampleMenus::Fonts()
{
    // Button states: disabled grey, normal parchment, hover amber, pressed red.
    static const std::vector<Font> fonts = {
        {"data/interface/fonts/buttons_0.fnt", Rgb565(120, 120, 120), 2, 6, 0},
        {"data/interface/fonts/buttons_1.fnt", Rgb565(235, 225, 200), 2, 6, 0},
        {"data/interface/fonts/buttons_2.fnt", Rgb565(250, 200, 70), 2, 6, 0},
        {"data/interface/fonts/buttons_3.fnt", Rgb565(220, 80, 50), 2, 6, 0},
        {"data/interface/fonts/entries_1.fnt", Rgb565(240, 235, 220), 2, 2, 4},
        {"data/interface/fonts/list_0.fnt", Rgb565(245, 240, 225), 2, 5, 5},
        {"data/interface/fonts/list_1.fnt", Rgb565(250, 200, 70), 2, 5, 5},
        {"data/interface/fonts/list_2.fnt", Rgb565(140, 150, 140), 2, 5, 5},
        {"data/interface/fonts/title.fnt", Rgb565(250, 215, 120), 3, 0, 0},
    };
    return fonts;
}

ResourcePicture SampleMenus::MainBackground()
{
    // Dusk over the ridge: sky bands, the hills, the board behind the buttons and the one behind
    // the statistics. Drawn for the default screen, so that the page shows it unstretched and
    // the boards lie under the layout's buttons and statistics.
    const int x0 = kLayoutLeft;
    const int y0 = kLayoutTop;
    SampleCanvas c(kScreenWidth, kScreenHeight, Rgb565(40, 30, 60));
    for (int band = 0; band < 12; ++band)
        c.FillRect(0, band * 32, kScreenWidth, 32,
                   Rgb565(static_cast<uint8_t>(50 + band * 13), static_cast<uint8_t>(35 + band * 6),
                          static_cast<uint8_t>(85 - band * 5)));
    c.FillEllipse(-200, 350, 800, 420, Rgb565(60, 70, 40));
    c.FillEllipse(400, 390, 800, 380, Rgb565(45, 55, 35));
    c.FillRect(0, y0 + 400, kScreenWidth, kScreenHeight - y0 - 400, Rgb565(35, 40, 25));
    c.FillRect(x0 + 455, y0 + 285, 177, 190, kBoard);
    c.FrameRect(x0 + 455, y0 + 285, 177, 190, Rgb565(25, 15, 10));
    c.FillRect(x0 + 50, y0 + 165, 360, 245, Rgb565(50, 40, 35));
    c.FrameRect(x0 + 50, y0 + 165, 360, 245, Rgb565(25, 15, 10));
    return MenuPicture(c);
}

ResourcePicture SampleMenus::Panel()
{
    SampleCanvas c(kPanelWidth, kPanelHeight, Rgb565(20, 25, 40));
    c.FrameRect(0, 0, kPanelWidth, kPanelHeight, Rgb565(200, 180, 120));
    return MenuPicture(c);
}

ResourcePicture SampleMenus::Marker()
{
    SampleCanvas c(kMarkerSize, kMarkerSize, kMenuKey);
    c.FillEllipse(0, 0, kMarkerSize, kMarkerSize, Rgb565(200, 30, 30));
    c.FillEllipse(6, 6, kMarkerSize - 12, kMarkerSize - 12, Rgb565(250, 230, 120));
    return MenuPicture(c);
}

std::vector<ResourcePicture> SampleMenus::FramePieces()
{
    // 0 left edge, 1 right edge, 2 bottom and top edges, 3 top-left corner, 4 bottom-right
    // corner, 5 bottom-left corner, 6 top-right corner.
    const uint16_t edge = Rgb565(180, 160, 110);
    const uint16_t dark = Rgb565(90, 70, 40);
    std::vector<ResourcePicture> pieces;
    auto piece = [&](int w, int h) {
        SampleCanvas c(w, h, edge);
        c.FrameRect(0, 0, w, h, dark);
        pieces.push_back(MenuPicture(c));
    };
    piece(4, 1);   // left edge, one row
    piece(4, 1);   // right edge, one row
    piece(1, 4);   // top and bottom edge, one column
    piece(24, 24); // top-left
    piece(12, 12); // bottom-right
    piece(12, 12); // bottom-left
    piece(12, 12); // top-right
    return pieces;
}

ResourcePicture SampleMenus::Map()
{
    // Parchment with a river, woods and the ridge where the mission lies, and a board under the
    // mission menu's buttons, whose disabled grey would not read on the parchment.
    SampleCanvas c(kMapWidth, kMapHeight, Rgb565(215, 195, 150));
    c.Band(0, 500, 1024, 380, 14, Rgb565(90, 130, 170));
    for (int i = 0; i < 12; ++i)
        c.FillEllipse(60 + i * 75, 80 + (i % 3) * 40, 60, 50, Rgb565(90, 120, 70));
    c.FillEllipse(250, 240, 200, 120, Rgb565(150, 120, 80));
    c.FrameRect(8, 8, kMapWidth - 16, kMapHeight - 16, Rgb565(110, 80, 50));
    c.FillRect(kLayoutLeft + 455, kLayoutTop + 252, 177, 220, kBoard);
    c.FrameRect(kLayoutLeft + 455, kLayoutTop + 252, 177, 220, Rgb565(25, 15, 10));
    return MenuPicture(c);
}

bool SampleMenus::AddPictures(ResourceFileWriter& writer)
{
    return writer.AddPicture(kMainBackground, MainBackground()) &&
           writer.AddPicture(kPanel, Panel()) && writer.AddPicture(kMapMarker, Marker()) &&
           writer.AddPictures(kObjectivesFrame, FramePieces());
}

bool SampleMenus::WriteFont(const Font& font, const std::string& path)
{
    std::string name = path.substr(path.find_last_of('/') + 1);
    name = name.substr(0, name.find('.'));
    return SampleFont::Write(path, name, font.ink, font.scale, font.leading, font.below);
}

bool SampleMenus::WriteMap(const std::string& path)
{
    const ResourcePicture map = Map();
    SampleCanvas canvas(map.width, map.height, 0);
    for (int y = 0; y < map.height; ++y)
        for (int x = 0; x < map.width; ++x)
            canvas.Plot(x, y, map.pixels[static_cast<size_t>(y) * map.width + x]);
    return SampleBackground::SavePicture(canvas, path);
}

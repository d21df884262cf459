// The front end's sample data: the menu fonts (our pixel font in the ink of each button state,
// the body, list and title inks), the menu pictures of "default.res" (the main menu's
// background, the mission menu's panel, the map marker and the seven pieces of the objectives
// frame) and the campaign map the mission menu shows.
#pragma once

#include "ResourceBuilder/ResourceFileWriter.h"
#include "SampleData/SampleCanvas.h"

#include <cstdint>
#include <string>
#include <vector>

class SampleMenus {
public:
    static constexpr uint32_t kMapMarker = 213;
    static constexpr uint32_t kMainBackground = 240;
    static constexpr uint32_t kPanel = 241;
    static constexpr uint32_t kObjectivesFrame = 251;
    static constexpr uint16_t kPanelWidth = 170;
    static constexpr uint16_t kPanelHeight = 215;
    static constexpr uint16_t kMarkerSize = 24;
    // The sample campaign's map picture (under data/interface/maps/) and where its one mission
    // lies on it, in the 640 x 480 menu layout.
    static constexpr const char* kMapName = "ridge.pic";
    static constexpr int kMapX = 210;
    static constexpr int kMapY = 190;
    static constexpr uint16_t kMapWidth = 1024;
    static constexpr uint16_t kMapHeight = 768;
    // The main menu's background and the map are drawn for the default screen, with the 640 x
    // 480 layout centred on it (its corner at kLayoutLeft, kLayoutTop); the buttons of both
    // pages stand on a board of this colour.
    static constexpr uint16_t kScreenWidth = 1024;
    static constexpr uint16_t kScreenHeight = 768;
    static constexpr int kLayoutLeft = (kScreenWidth - 640) / 2;
    static constexpr int kLayoutTop = (kScreenHeight - 480) / 2;
    static constexpr uint16_t kBoard = Rgb565(70, 45, 30);

    struct Font {
        const char* file; // lower-case path relative to the working folder
        uint16_t ink;
        int scale;
        // Blank rows above the glyphs: the buttons' labels keep clear of the frame above them
        // (the mission menu's first button box starts a row above its panel).
        int leading;
        // Blank rows below them. A wrapped text steps down by the line height (the rider box's
        // lines), the objectives by 4 rows less: the rows above and below keep the lines apart.
        int below;
    };
    static const std::vector<Font>& Fonts();

    // The menu picture groups, added to the interface resource file.
    static bool AddPictures(ResourceFileWriter& writer);
    static ResourcePicture MainBackground();
    static ResourcePicture Panel();
    static ResourcePicture Marker();
    static std::vector<ResourcePicture> FramePieces();
    static ResourcePicture Map();

    static bool WriteFont(const Font& font, const std::string& path);
    static bool WriteMap(const std::string& path);
};

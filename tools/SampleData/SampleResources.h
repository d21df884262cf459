// The sample resource files: "default.res" with the cursors the mission shows (menu arrow 110,
// watch 115, examine 258 and the world's cursors of SampleCursors), drawn by code, and the user interface's picture groups
// (widget looks, gauge pair, the portrait panel's contents, frame, faces and flash looks), the
// head-up display's pictures and the menus' pictures, and
// "texts.res" with text group 202 in our own words.
#pragma once

#include "SampleData/SampleCanvas.h"

#include <cstdint>
#include <string>
#include <vector>

class SampleResources {
public:
    static constexpr uint32_t kMenuCursor = 110;
    static constexpr uint32_t kWatchCursor = 115;
    static constexpr uint32_t kExamineCursor = 258;
    static constexpr uint16_t kCursorSize = 32;
    // The head-up display's portrait panel and its buttons.
    static constexpr uint16_t kPanelWidth = 180;
    static constexpr uint16_t kPanelHeight = 118;
    static constexpr uint16_t kWidgetSize = 40;
    // Cursor draw mode: colour-keyed over the screen, tinted by the cursor's tint.
    static constexpr uint16_t kCursorDrawMode = 2;
    static constexpr uint32_t kTextGroup = 202;
    static constexpr uint32_t kTextCount = 192;
    static constexpr uint32_t kSavedText = 151;
    static constexpr uint32_t kLoadedText = 152;

    static const std::vector<uint32_t>& CursorIds();
    // The cursor's one picture, the colour key where nothing shows.
    static SampleCanvas Cursor(uint32_t id);
    // The texts of group 202 in index order.
    static std::vector<std::string> Texts();

    // The two files at lower-case paths relative to the working folder.
    static bool WriteCursors(const std::string& path);
    static bool WriteTexts(const std::string& path);
};

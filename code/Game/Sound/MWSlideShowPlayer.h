// The slide-show player behind MWCampaign::PlaySlideShow: the 16-bit picture records of one
// file shown full screen one after the other, each until a key, a click or its delay; Escape
// ends the show. A modal loop on the main thread with the screen and the input queue its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class MWSlideShowPlayer {
public:
    static constexpr const char* kFolder = "Data\\Interface\\";
    static constexpr uint32_t kPauseMs = 250;
    static constexpr uint8_t kKeyEscape = 1;

    // False at once for an empty name; otherwise true, also when the file does not open.
    static bool Play(const std::string& name, uint16_t delay);

    // Tests: the pictures the last show put on the screen.
    static size_t LastSlidesShown();

private:
    static size_t gSlidesShown;
};

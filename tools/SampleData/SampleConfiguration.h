// The sample campaign's configuration files: the campaign file with its one mission, and the two
// predefined key sets (written through the key set's own record writer).
#pragma once

#include <array>
#include <cstdint>
#include <string>

class SampleConfiguration {
public:
    // Action slots of a key set that the sample bindings name.
    static constexpr uint16_t kZoomInSlot = 24;
    static constexpr uint16_t kZoomOutSlot = 25;
    static constexpr uint16_t kMenuSlot = 26;
    static constexpr uint16_t kQuickSaveSlot = 27;
    static constexpr uint16_t kQuickLoadSlot = 28;
    static constexpr uint16_t kPauseSlot = 30;
    static constexpr uint16_t kEscape = 0x01;

    // The campaign file's text: CR LF lines, one mission section and an empty "Final".
    static std::string CampaignText();
    // The 31 key codes of predefined set 0 or 1.
    static std::array<uint16_t, 31> KeyCodes(int set);
    // Writes key set 0 or 1 at a lower-case path relative to the working folder.
    static bool WriteKeySet(int set, const std::string& path);
};

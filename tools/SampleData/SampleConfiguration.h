// The sample campaign's configuration files: the campaign file with its three missions, and the
// two predefined key sets (written through the key set's own record writer).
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

    // The second and third missions' levels and titles. Until their levels are written, the
    // launcher leaves a mission whose level does not load for the menu.
    static constexpr const char* kCampLevelName = "sample_02";
    static constexpr const char* kCampTitle = "Camp at Dry Creek";
    static constexpr const char* kTownLevelName = "sample_03";
    static constexpr const char* kTownTitle = "Lanterns of San Vado";
    // The campaign's closing title: the movies page's row of the outro.
    static constexpr const char* kFinalTitle = "The Ride Home";

    // The campaign file's text: CR LF lines, three mission sections, each named by its mission's
    // title (each with its movie, the intro before the first, and its won debriefing picture),
    // and "Final" with its title, the outro and the winners' slide show.
    static std::string CampaignText();
    // The 31 key codes of predefined set 0 or 1.
    static std::array<uint16_t, 31> KeyCodes(int set);
    // Writes key set 0 or 1 at a lower-case path relative to the working folder.
    static bool WriteKeySet(int set, const std::string& path);
};

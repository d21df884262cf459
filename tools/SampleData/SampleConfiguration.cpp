#include "SampleData/SampleConfiguration.h"

#include "SampleData/SampleCinematics.h"
#include "SampleData/SampleLayout.h"
#include "SampleData/SampleMenuPages.h"
#include "SampleData/SampleMenus.h"

#include "Common/MWKeyConfig.h"
#include "VCLIBNG/File/VCFile.h"

namespace {

struct SampleMission {
    const char* level;
    const char* title;
    int mapX, mapY;
    // Played before the mission starts: the intro before the first, a movie of its own before
    // each of the others.
    const char* cinematic;
    // Its debriefing picture when won.
    const char* victory;
};

// Each section is named by its mission's title: the load page titles a mission's start row with
// its section's name.
std::string MissionSection(const SampleMission& mission)
{
    std::string text = std::string("[") + mission.title + "]\r\n";
    text += std::string("level=") + mission.level + "\r\n";
    text += std::string("title=") + mission.title + "\r\n";
    text += std::string("map=") + SampleMenus::kMapName + "\r\n";
    text += "Xposition=" + std::to_string(mission.mapX) + "\r\n";
    text += "Yposition=" + std::to_string(mission.mapY) + "\r\n";
    if (mission.cinematic != nullptr)
        text += std::string("cinematic=") + mission.cinematic + "\r\n";
    text += std::string("victory=") + mission.victory + "\r\n";
    text += std::string("defeat=") + SampleMenuPages::kDefeatName + "\r\n";
    return text + "\r\n";
}

} // namespace

std::string SampleConfiguration::CampaignText()
{
    const SampleMission missions[] = {
        {SampleLayout::kLevelName, SampleLayout::kMissionTitle, SampleMenus::kMapX,
         SampleMenus::kMapY, SampleCinematics::kIntroName, SampleMenuPages::kVictoryNames[0]},
        {kCampLevelName, kCampTitle, SampleMenus::kMapX + 120, SampleMenus::kMapY + 40,
         SampleCinematics::kCampName, SampleMenuPages::kVictoryNames[1]},
        {kTownLevelName, kTownTitle, SampleMenus::kMapX + 60, SampleMenus::kMapY + 110,
         SampleCinematics::kTownName, SampleMenuPages::kVictoryNames[2]},
    };
    std::string text = "; The sample campaign: three missions on our own levels.\r\n";
    for (const SampleMission& mission : missions) text += MissionSection(mission);
    text += "[Final]\r\n";
    text += std::string("title=") + kFinalTitle + "\r\n";
    text += std::string("outro=") + SampleCinematics::kOutroName + "\r\n";
    text += std::string("credits=") + SampleCinematics::kCreditsName + "\r\n";
    text += std::string("slidewin=") + SampleCinematics::kSlideShowName + "\r\n";
    text += "slidedelay=" + std::to_string(SampleCinematics::kSlideDelay) + "\r\n";
    return text;
}

std::array<uint16_t, 31> SampleConfiguration::KeyCodes(int set)
{
    // Key indexes (the scan-code numbering of the key table).
    // Set 0: members on 1 to 6, actions on the home row, zoom on the keypad's plus and minus,
    // quick save F5, quick load F9, pause P.
    static constexpr std::array<uint16_t, 31> kFirst = {
        0x02,    0x03, 0x04, 0x05, 0x06, 0x07, // members
        0x1E,    0x1F, 0x20, 0x21, 0x22,       // actions A S D F G
        0x2C,    0x2D, 0x2E, 0x30, 0x2F,       // select all Z, none X, stand C, down B, prepare V
        0x1C,    0x0E, 0x26, 0x0F, 0x23, // run Return, cancel Backspace, watch L, beacon Tab, H
        0x38,    0x1D, 0x32,             // default mode Alt, modifier Ctrl, map M
        0x4E,    0x4A,                   // zoom in, zoom out
        kEscape, 0x3F, 0x43, 0x31, 0x19, // menu, quick save, quick load, quick start N, pause
    };
    // Set 1: members on F1 to F6, zoom on Page Up and Page Down, quick save F7, quick load F8,
    // pause on the Pause key.
    static constexpr std::array<uint16_t, 31> kSecond = {
        0x3B,    0x3C, 0x3D, 0x3E, 0x3F, 0x40, // members
        0x10,    0x11, 0x12, 0x13, 0x14,       // actions Q W E R T
        0x2C,    0x2D, 0x2E, 0x30, 0x2F,       // select all Z, none X, stand C, down B, prepare V
        0x1C,    0x0E, 0x26, 0x0F, 0x23, // run Return, cancel Backspace, watch L, beacon Tab, H
        0x38,    0x1D, 0x32,             // default mode Alt, modifier Ctrl, map M
        0xC9,    0xD1,                   // zoom in, zoom out
        kEscape, 0x41, 0x42, 0x31, 0xC5, // menu, quick save, quick load, quick start N, pause
    };
    return set == 0 ? kFirst : kSecond;
}

bool SampleConfiguration::WriteKeySet(int set, const std::string& path)
{
    MWKeyConfig keys;
    keys.codes = KeyCodes(set);
    keys.setIndex = static_cast<uint16_t>(MWKeyConfig::kFirstPredefinedSet + set);
    VCFile file;
    if (file.Open(path, VCFile::ModeWrite) != VCFileNoError) return false;
    keys.Serialize(file);
    const bool written = file.GetLastError() == VCFileNoError;
    return file.Close() == 0 && written;
}

// One mission of the campaign, as its section of the campaign file describes it. Plain value
// held by MWCampaign's mission array in file order.
#pragma once

#include "VCLIBNG/Geometry/VCGeoPoint2D.h"

#include <cstdint>
#include <string>

struct MWCampaignLevel {
    std::string sectionName;
    std::string levelFile;
    std::string cinematic;
    std::string title;
    std::string slideShow;
    std::string mapPicture;
    std::string victoryFile = "Data\\Interface\\Debriefing\\Victory.sxt";
    std::string defeatFile = "Data\\Interface\\Debriefing\\GameOver1.sxt";
    uint8_t textAtBottom = 0;
    VCGeoPoint2D mapPosition{-1.0f, -1.0f};
    // Seconds per slide.
    uint16_t slideDelay = 5;
};

// Fuzz target: the campaign file through the whole load, then the mission cursor over what was
// read. The loader refuses a file whose file names are not plain names (that is an answer, not a
// fault); on every file it loads, the cursor must stay within the missions or one past the last.
#include "FuzzScratch.h"

#include "Profile/MWCampaign.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzScratch::Enter();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!FuzzScratch::Put("campaign.cpg", data, size)) return 0;
    MWCampaign campaign;
    if (!campaign.Load("campaign.cpg")) return 0;
    std::string level;
    const bool any = campaign.SelectMission(MWCampaign::kFirstMission, level);
    if (any == campaign.missions.empty()) __builtin_trap();
    while (campaign.SelectMission(MWCampaign::kNextMission, level)) {}
    if (campaign.currentMission != campaign.missions.size()) __builtin_trap();
    campaign.SelectMission(MWCampaign::kMissionAt, level, static_cast<uint32_t>(size));
    if (campaign.currentMission > campaign.missions.size()) __builtin_trap();
    return 0;
}

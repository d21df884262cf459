// The run loop's services over our sample data: what the sample's play tests set up before they
// make a mission of it (a scratch folder holding the data, the pointer hidden over the pictures
// they read, the first predefined key set).
#pragma once

#include "Common/GameSettings.h"
#include "Profile/MWPlayerProfileManager.h"
#include "VCLIBNG/Resource/VCResourceManager.h"
#include "support/Flow/MissionRunFixture.h"
#include "support/SampleDataCopy.h"

#include <gtest/gtest.h>

#include <string>

namespace missionrun {

class SampleMissionFixture : public MissionRunFixture {
protected:
    // Call from SetUp through ASSERT_NO_FATAL_FAILURE.
    void StartSampleServices(const char* prefix)
    {
        EnterScratchFolder(prefix);
        std::string failed;
        ASSERT_TRUE(sampledata::WriteForTest(".", failed)) << failed;
        GameSettings::Current().hideCursor = 1;
        MWPlayerProfileManager::GetActiveProfile()->activeKeys.LoadKeySet(0);
        StartRunLoopServices();
    }
    // As StartSampleServices, with the launcher's interface pictures (the head-up display's among
    // them) and the screen's centre where the launcher puts it.
    void StartSampleHudServices(const char* prefix)
    {
        ASSERT_NO_FATAL_FAILURE(StartSampleServices(prefix));
        ASSERT_TRUE(resources->LoadResourceFile("data/interface/default.res"));
        ScreenCentrePoint = VCGeoPoint2D(512.0f, 384.0f);
    }
};

} // namespace missionrun

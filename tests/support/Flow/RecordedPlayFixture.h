// A mission of our sample data played from a recording: the sample written into the scratch
// folder, the interface's resources, the first key set, the cursor hidden, the run loop's
// services, and what must not vary between two runs held still (the saves' date, the seed the
// AI draws from the clock).
#pragma once

#include "AI/MWArtificialIntelligence.h"
#include "Common/GameSettings.h"
#include "Platform/Shell.h"
#include "Profile/MWPlayerProfile.h"
#include "Profile/MWPlayerProfileManager.h"
#include "SampleData/SampleData.h"
#include "World/MWSaveGameRows.h"
#include "support/Flow/MissionRunFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace missionrun {

// A mission of our sample data: the sample written into the scratch folder named by `prefix`,
// the first key set, the cursor hidden, the run loop's services and the AI's seed held still.
class SampleMissionFixture : public MissionRunFixture {
protected:
    // Call from SetUp (ASSERT_NO_FATAL_FAILURE).
    void EnterSampleWorld(const char* prefix)
    {
        EnterScratchFolder(prefix);
        std::string failed;
        ASSERT_TRUE(SampleData::Write(".", failed)) << failed;
        GameSettings::Current().hideCursor = 1;
        MWPlayerProfileManager::GetActiveProfile()->activeKeys.LoadKeySet(0);
        StartRunLoopServices();
        MWArtificialIntelligence::gSeedClock = [] { return 1234u; };
        ScreenCentrePoint = VCGeoPoint2D(512.0f, 384.0f);
    }
    void TearDown() override
    {
        MWArtificialIntelligence::gSeedClock = savedSeedClock;
        MissionRunFixture::TearDown();
    }

    uint32_t (*savedSeedClock)() = MWArtificialIntelligence::gSeedClock;
};

class RecordedPlayFixture : public SampleMissionFixture {
protected:
    static void SampleDate(SystemTime& date)
    {
        date = SystemTime{};
        date.year = 2026;
        date.month = 12;
        date.day = 16;
    }

    // Call from SetUp (ASSERT_NO_FATAL_FAILURE): `prefix` names the scratch folder.
    void EnterSample(const char* prefix)
    {
        ASSERT_NO_FATAL_FAILURE(EnterSampleWorld(prefix));
        // The interface's pictures and texts, as the launcher loads them before any mission:
        // without them the head-up display's panel has no contents and passes no key on to
        // its action buttons.
        for (const char* file : {"Data\\Interface\\default.res", "Data\\Interface\\Texts.res"})
            ASSERT_TRUE(resources->LoadResourceFile(file)) << file;
        MWSaveGameRows::gDateSource = SampleDate;
    }
    void TearDown() override
    {
        MWSaveGameRows::gDateSource = LocalDateTime;
        SampleMissionFixture::TearDown();
    }
};

} // namespace missionrun

// The menu pages' fixture: the sample data written once per suite, a scratch folder per test
// linked to it, the first profile active, the interface resources, a started input with a
// scripted player, the sample campaign and the menu object.
#pragma once

#include "Common/GameSettings.h"
#include "Profile/MWCampaign.h"
#include "Profile/MWPlayerProfile.h"
#include "Profile/MWPlayerProfileManager.h"
#include "SampleData/SampleData.h"
#include "UI/MWMenu.h"
#include "UI/MWMenuPage.h"
#include "VCLIBNG/Draw/VCDrawManager.h"
#include "VCLIBNG/File/VCSearchPath.h"
#include "VCLIBNG/Input/VCThreadedInput.h"
#include "VCLIBNG/Resource/VCResourceManager.h"
#include "support/GLTestFixture.h"
#include "support/SampleDataCopy.h"
#include "support/ScratchFolder.h"
#include "support/SdlEvents.h"
#include "support/UI/MenuScript.h"

#include "Platform/Shell.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// The sample data is written once for the suite; each test's scratch folder links to it.
class MenuPagesFixture : public GLTestFixture {
protected:
    // The movies and credits the pages played, by name.
    static std::vector<std::string>& Played()
    {
        static std::vector<std::string> played;
        return played;
    }
    static void RecordPlay(MWCampaign::Play, const std::string& name) { Played().push_back(name); }

    static void SetUpTestSuite()
    {
        GLTestFixture::SetUpTestSuite();
        // Each suite its own folder: the suites of one program may run side by side.
        const ::testing::TestSuite* suite =
            ::testing::UnitTest::GetInstance()->current_test_suite();
        DataFolder() = std::filesystem::absolute(
            std::string(suite != nullptr ? suite->name() : "menupages") + "_sample_data");
        std::filesystem::remove_all(DataFolder());
        std::string failed;
        ASSERT_TRUE(sampledata::WriteForTest(DataFolder().string(), failed)) << failed;
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(DataFolder()); }
    static std::filesystem::path& DataFolder()
    {
        static std::filesystem::path folder;
        return folder;
    }

    void SetUp() override
    {
        scratch = std::make_unique<ScratchDirectory>("menupages_");
        LinkShaderFolder();
        std::filesystem::create_directory_symlink(DataFolder() / "data", "data");
        ClearSearchPaths();
        AddSearchPath("");
        GameSettings::Current().StoreStartValues(1, "");
        MWPlayerProfileManager::Load();
        profile = MWPlayerProfileManager::GetActiveProfile();
        ASSERT_NE(profile, nullptr);
        profile->currentMission = profile->highestMission = 0;
        ASSERT_TRUE(draw.Initialize(1024, 768, 1));
        ASSERT_TRUE(resources.LoadResourceFile("Data\\Interface\\default.res"));
        ASSERT_TRUE(resources.LoadResourceFile("Data\\Interface\\Texts.res"));
        input = std::make_unique<VCThreadedInput>();
        input->SetCursorTarget(kVCScreenSurfaceId);
        input->Start();
        ASSERT_TRUE(campaign.Load("Data\\Configuration\\Ridge.cpg"));
        std::string level;
        campaign.SelectMission(MWCampaign::kFirstMission, level);
        menu = std::make_unique<MWMenu>(input.get());
        script = std::make_unique<MenuScript>(input.get());
        MWCampaign::SetPlayObserver(RecordPlay);
        Played().clear();
        Edition = 1;
        QuitRequested = false;
        WindowFocused = true;
    }
    void TearDown() override
    {
        MWCampaign::SetPlayObserver(nullptr);
        script.reset();
        menu.reset();
        input.reset();
        Edition = 0;
        QuitRequested = false;
        GameSettings::Current() = GameSettings{};
        ClearSearchPaths();
        scratch.reset();
    }

    // The pointer onto a point of the page layout, then a left click.
    void ClickAt(float x, float y)
    {
        const VCGeoBoundingBox2D at = MWMenuPage::Place(x, y, x, y);
        const VCGeoPoint2D now = input->GetCursorPoint();
        input->PushSdlEvent(
            Motion(static_cast<int32_t>(at.min.x - now.x), static_cast<int32_t>(at.min.y - now.y)));
        input->PushSdlEvent(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT));
        input->PushSdlEvent(Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT));
    }

    // Every mission of the sample campaign is done: the campaign is finished.
    void FinishCampaign()
    {
        profile->currentMission = profile->highestMission =
            static_cast<uint32_t>(campaign.missions.size());
    }

    std::unique_ptr<ScratchDirectory> scratch;
    VCDrawManager draw;
    VCResourceManager resources;
    std::unique_ptr<VCThreadedInput> input;
    MWCampaign campaign;
    std::unique_ptr<MWMenu> menu;
    std::unique_ptr<MenuScript> script;
    MWPlayerProfile* profile = nullptr;
};

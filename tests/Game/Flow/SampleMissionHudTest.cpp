// Our sample mission's head-up display in the run loop, clicked with the mouse through the input
// queue: a click on the portrait selects the member, a click on an action button sets the mode
// that the order dispatcher then works in, and the zoom buttons zoom out and back in.
#include "Flow/MWGame.h"
#include "Platform/Shell.h"
#include "Posse/MWElementActorPC.h"
#include "Profile/MWPlayerProfileManager.h"
#include "SampleData/SampleData.h"
#include "SampleData/SampleLayout.h"
#include "World/MWEngine.h"
#include "support/Flow/MissionRunFixture.h"
#include "support/SdlEvents.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using namespace missionrun;

// Frames between two clicks: far enough apart that the second is no double click.
constexpr uint32_t kClickGap = 25;

class SampleMissionHudTest : public MissionRunFixture {
protected:
    void SetUp() override
    {
        EnterScratchFolder("samplehud_");
        std::string failed;
        ASSERT_TRUE(SampleData::Write(".", failed)) << failed;
        GameSettings::Current().hideCursor = 1;
        MWPlayerProfileManager::GetActiveProfile()->activeKeys.LoadKeySet(0);
        StartRunLoopServices();
        // The launcher's interface pictures, the head-up display's among them.
        ASSERT_TRUE(resources->LoadResourceFile("Data\\Interface\\default.res"));
        ScreenCentrePoint = VCGeoPoint2D(512.0f, 384.0f);
    }

    // Moves the pointer to the screen point with relative motion and clicks there.
    void ClickAt(const VCGeoPoint2D& at)
    {
        const VCGeoPoint2D now = input->GetCursorPoint();
        input->PushSdlEvent(Motion(static_cast<int32_t>(std::lround(at.x - now.x)),
                                   static_cast<int32_t>(std::lround(at.y - now.y))));
        input->PushSdlEvent(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT));
        input->PushSdlEvent(Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT));
    }
    // The middle of a widget's box.
    static VCGeoPoint2D Middle(const VCWidget& widget)
    {
        const VCGeoBoundingBox2D& box = widget.GetBox();
        return VCGeoPoint2D((box.min.x + box.max.x) / 2.0f, (box.min.y + box.max.y) / 2.0f);
    }
};

TEST_F(SampleMissionHudTest, PortraitActionButtonAndZoomButtons)
{
    MWGame& g = MissionRunFixture::Make(SampleLayout::kLevelName);
    ASSERT_TRUE(g.levelLoaded);
    bool selected = false;
    uint16_t hudMode = 0;
    uint16_t dispatcherMode = 0;
    float zoomedOut = 0.0f;
    float zoomedIn = 0.0f;
    gEachFrame = [&](MWGame& game) {
        MWEngine& world = *game.engine;
        const uint32_t f = game.framesRun;
        if (f == 2) ClickAt(Middle(game.selectionButtons[0]));
        if (f == 2 + kClickGap) {
            selected = world.selection.GetCount() == 1 &&
                       *world.selection.GetAt(0) == world.GetMember(MWEngine::kBitBrannock) &&
                       game.panelMember == 1;
            ClickAt(Middle(game.actionButtons[0]));
        }
        if (f == 4 + kClickGap) {
            hudMode = game.actionType;
            dispatcherMode = world.currentActionMode;
        }
        if (f == 2 + 2 * kClickGap) ClickAt(Middle(game.zoomOutButton));
        if (f == 2 + 4 * kClickGap) {
            zoomedOut = world.zoom;
            ClickAt(Middle(game.zoomInButton));
        }
        if (f == 2 + 6 * kClickGap) {
            zoomedIn = world.zoom;
            QuitRequested = true;
        }
    };
    EXPECT_EQ(g.Run(), MWGame::kQuit);
    EXPECT_TRUE(selected);
    EXPECT_EQ(hudMode, 1);
    EXPECT_EQ(dispatcherMode, 1);
    EXPECT_LT(zoomedOut, 1.0f);
    EXPECT_EQ(zoomedIn, 1.0f);
}

} // namespace

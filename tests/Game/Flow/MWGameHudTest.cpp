// The mission's head-up display on a fixture mission with five of the six posse members (Fenwu
// absent) and the head-up display's pictures of our resource builder: its windows and layout,
// the action modes of every member, ending a mode, the quick actions and their blink, portraits
// and health, the preview and its fade, the reload window's clicks and counters, the beacon
// pictures, and a save that carries a mode and a running blink.
#include "CatalogueBuilder/CatalogueWriter.h"
#include "Flow/MWGame.h"

#include "Elements/MWElementObject.h"
#include "LevelWriter/HunkFile.h"
#include "LevelWriter/LevelBytes.h"
#include "Posse/MWElementActorPC.h"
#include "ResourceBuilder/HudPictureGroups.h"
#include "ResourceBuilder/UiPictureGroups.h"
#include "UI/MWDialogue.h"
#include "VCLIBNG/File/VCFile.h"
#include "World/MWEngine.h"
#include "support/Flow/HudFixture.h"
#include "support/Posse/CharacterLevelSupport.h"

#include <gtest/gtest.h>

#include <bit>
#include <filesystem>
#include <memory>
#include <tuple>
#include <vector>

namespace {

using namespace missionrun;

constexpr const char* kHudLevel = "hudlevel";
constexpr uint16_t kBrannock = MWEngine::kBitBrannock;
constexpr uint16_t kParson = MWEngine::kBitParson;
constexpr uint16_t kHollis = MWEngine::kBitHollis;
constexpr uint16_t kOpal = MWEngine::kBitOpal;
constexpr uint16_t kOlmedo = MWEngine::kBitOlmedo;
constexpr uint16_t kFenwu = MWEngine::kBitFenwu;

class HudTest : public HudFixture {
protected:
    void SetUp() override
    {
        MakeHudMission("hud_", kHudLevel, charactertest::FivePosseMembers());
        if (HasFatalFailure()) return;
        input.memberHealth[5] = 0;
    }
    void TearDown() override
    {
        for (MWElementActorPC* member :
             world != nullptr ? Members() : std::vector<MWElementActorPC*>{})
            member->gun = nullptr;
        MissionRunFixture::TearDown();
    }

    std::vector<MWElementActorPC*> Members()
    {
        std::vector<MWElementActorPC*> out;
        for (uint16_t bit : MWEngine::kPosseBits)
            if (MWElementActorPC* member = world->GetMember(bit)) out.push_back(member);
        return out;
    }
};

TEST_F(HudTest, WindowsLayoutAndAbsentMembers)
{
    // The minimap first, the dialogue window last.
    ASSERT_EQ(g->ui.windows.size(), 5u);
    EXPECT_EQ(g->ui.windows[0], &g->minimap);
    EXPECT_EQ(g->ui.windows[1], &g->panel);
    EXPECT_EQ(g->ui.windows[2], &g->selectionWindow);
    EXPECT_EQ(g->ui.windows[3], &g->reloadWindow);
    EXPECT_EQ(g->ui.windows[4], &world->dialogue);
    EXPECT_EQ(g->ui.backgroundSurface, 0u) << "every window, the dialogue's too, draws each frame";
    const VCGeoBoundingBox2D strip = g->selectionWindow.GetBox();
    EXPECT_EQ(strip.max.y - strip.min.y, 41.0f);
    EXPECT_EQ(strip.max.x, 1024.0f);
    EXPECT_FALSE(g->reloadWindow.IsShown());
    EXPECT_TRUE(g->reloadWindow.IsHidden(&g->reloadActivator));
    for (size_t i = 0; i < 5; ++i) EXPECT_TRUE(g->selectionButtons[i].IsEnabled()) << i;
    EXPECT_FALSE(g->selectionButtons[5].IsEnabled());
    EXPECT_FALSE(g->quickStart.IsEnabled());
    for (const auto& quick : g->quickButtons) EXPECT_FALSE(quick.IsEnabled());
    // Brannock's portrait at (80, 0) of the strip's first box, 58 pixels high.
    EXPECT_EQ(g->selectionButtons[0].GetBox().min, VCGeoPoint2D(80.0f, 768.0f - 58.0f));

    g->RelayoutHUD(1280, 960);
    const VCGeoBoundingBox2D wide = g->selectionWindow.GetBox();
    EXPECT_EQ(wide.max.y - wide.min.y, 58.0f);
    EXPECT_EQ(wide.max.x, 1280.0f);
    EXPECT_EQ(g->locker.GetBox().min, VCGeoPoint2D(1280.0f - 93.0f, 960.0f - 58.0f + 6.0f));
    EXPECT_EQ(g->locker.renderer.box.min, g->locker.GetBox().min);
    EXPECT_EQ(g->locker.renderer.box.max, g->locker.GetBox().max);
    EXPECT_EQ(g->selectionButtons[1].GetBox().min, VCGeoPoint2D(184.0f, 902.0f));
    EXPECT_EQ(g->minimap.GetBox().min, VCGeoPoint2D(1280.0f - 67.0f, 960.0f - 82.0f));
}

TEST_F(HudTest, ActionModesOfEveryMember)
{
    struct Case {
        uint16_t member;
        uint16_t slot;
        uint16_t type;
        uint16_t content;
        uint16_t reload;
        int checked;
    };
    const Case cases[] = {
        {kBrannock, 1, 1, 7, 1, 1},  {kBrannock, 2, 3, 8, 0, 2},  {kBrannock, 5, 5, 11, 0, 5},
        {kParson, 1, 1, 12, 5, 1},   {kParson, 2, 18, 14, 7, 2},  {kParson, 4, 9, 16, 8, 4},
        {kParson, 6, 10, 13, 6, 2},  {kHollis, 2, 6, 19, 3, 2},   {kHollis, 3, 17, 20, 0, 3},
        {kOpal, 2, 20, 24, 10, 2},   {kOpal, 4, 19, 26, 0, 4},    {kOlmedo, 2, 12, 30, 13, 2},
        {kOlmedo, 5, 24, 33, 14, 5}, {kOlmedo, 6, 29, 29, 12, 1}, {kFenwu, 3, 26, 36, 16, 3},
        {kFenwu, 4, 27, 37, 17, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.member << " slot " << c.slot);
        Select(world->IsMemberPresent(c.member) ? c.member : kBrannock);
        g->actionType = 0;
        g->SetActionMode(c.member, c.slot);
        EXPECT_EQ(g->actionType, c.type);
        EXPECT_EQ(g->panelPicture, c.content);
        EXPECT_EQ(Shown(), c.content);
        EXPECT_EQ(g->reloadPicture, c.reload);
        EXPECT_EQ(Checked(), c.checked);
        EXPECT_EQ(g->panelMember, static_cast<uint16_t>(std::countr_zero(c.member) + 1 -
                                                        (c.member == kFenwu ? 1 : 0)));
        // Olmedo's sixth mode leaves the window to the end of the event pass.
        const bool shown = c.reload != 0 && !(c.member == kOlmedo && c.slot == 6);
        EXPECT_EQ(g->reloadWindow.IsShown(), shown);
        if (shown) {
            EXPECT_EQ(g->reloadAction.GetPictureIndex(), c.reload);
        }
        EXPECT_EQ(g->reloadWindow.IsHidden(&g->reloadCounterTenths),
                  c.slot != 6 || c.member != kOlmedo);
    }
    // Slot 0: the member's own content and no mode; Parson's "Action 2" goes off.
    Select(kParson);
    g->SetActionMode(kParson, 0);
    EXPECT_EQ(g->actionType, 0);
    EXPECT_EQ(Shown(), 2u);
    EXPECT_FALSE(g->actionButtons[1].IsEnabled());
    // A value above 6 runs only the first steps: the mode stays as it was.
    g->SetActionMode(kParson, 4);
    g->SetActionMode(kParson, 9);
    EXPECT_EQ(g->actionType, 9);
    EXPECT_EQ(Checked(), 0);
    // Two members selected: the group's content, no mode.
    Select(kBrannock | kHollis);
    g->actionType = 0;
    g->SetActionMode(kBrannock, 2);
    EXPECT_EQ(Shown(), 39u);
    EXPECT_EQ(g->panelMember, 39);
    EXPECT_EQ(g->actionType, 0);
    EXPECT_TRUE(g->panel.AreItemsShown());
}

TEST_F(HudTest, SlotsOfTypesAndEndingModes)
{
    const std::pair<uint16_t, uint16_t> slots[] = {{0, 0},  {31, 31}, {4, 1},  {1, 1},  {25, 2},
                                                   {26, 3}, {27, 4},  {28, 5}, {29, 6}, {30, 6},
                                                   {10, 6}, {2, 5},   {18, 2}, {15, 3}};
    for (const auto& [type, slot] : slots) EXPECT_EQ(MWGame::ActionSlotOfType(type), slot) << type;

    Select(kParson);
    g->SetActionMode(kParson, 2);
    g->actionButtons[1].SetEnabled(true);
    ASSERT_EQ(g->actionType, 18);
    g->ClearActionMode();
    EXPECT_EQ(g->actionType, 0);
    EXPECT_FALSE(g->actionButtons[1].IsChecked());
    EXPECT_FALSE(g->actionButtons[1].IsEnabled());
    EXPECT_FALSE(g->reloadWindow.IsShown());
    // Modes 4 and 30 only end the mode: the checked button stays.
    for (uint16_t type : {4, 30}) {
        Select(kBrannock);
        g->SetActionMode(kBrannock, 3);
        g->actionType = type;
        g->ClearActionMode();
        EXPECT_EQ(g->actionType, 0);
        EXPECT_TRUE(g->actionButtons[2].IsChecked()) << type;
        EXPECT_FALSE(g->reloadWindow.IsShown());
    }
}

TEST_F(HudTest, QuickActionBlinkAndReset)
{
    // Hollis's button blinks: six phases of five frames, off in the second, fourth and sixth.
    input.quickActionBlinkRequest[1] = 1;
    std::vector<bool> enabled;
    for (int frame = 0; frame < 30; ++frame) {
        g->UpdateQuickActionBlink(input);
        enabled.push_back(g->quickButtons[1].IsEnabled());
        if (frame == 0) {
            EXPECT_TRUE(g->quickStart.IsEnabled());
        }
    }
    EXPECT_EQ(input.quickActionBlinkRequest[1], 0);
    for (int frame = 0; frame < 29; ++frame)
        EXPECT_EQ(enabled[frame], (frame / 5) % 2 == 0) << frame;
    // The last phase's last frame ends the blink enabled.
    EXPECT_TRUE(enabled[29]);
    EXPECT_EQ(g->quickBlinkCount[1], 0);

    // A reset leaves "Clock" and the cursor alone, and the buttons of members with a plan.
    world->GetMember(kParson)->plannedSpecial = 1;
    world->GetMember(kOpal)->plannedSpecial = 1;
    g->quickButtons[2].SetEnabled(true);  // Parson
    g->quickButtons[3].SetEnabled(false); // Opal
    g->quickButtons[0].SetEnabled(true);  // Brannock: no plan
    g->clock.visualState = 3;
    g->cursorPreparing = 1;
    g->quickBlinkCount[0] = 4;
    g->ResetQuickActionButtons();
    EXPECT_TRUE(g->quickButtons[2].IsEnabled());
    EXPECT_FALSE(g->quickButtons[3].IsEnabled());
    EXPECT_FALSE(g->quickButtons[0].IsEnabled());
    EXPECT_EQ(g->quickBlinkCount[0], 0);
    EXPECT_EQ(g->clock.visualState, 3u);
    EXPECT_EQ(g->cursorPreparing, 1);
    EXPECT_TRUE(g->quickStart.IsEnabled());
    // The end of a preparation enables every planned member's button and clears the mark.
    g->EndQuickActionPreparation(input);
    EXPECT_TRUE(g->quickButtons[3].IsEnabled());
    EXPECT_EQ(g->cursorPreparing, 0);
    EXPECT_EQ(g->clock.visualState, 0u);
    world->GetMember(kParson)->plannedSpecial = 0;
    world->GetMember(kOpal)->plannedSpecial = 0;

    // "Clock" with a selection starts a preparation: the selected members' buttons wait.
    Select(kHollis);
    Frame();
    Frame({Event(VCUIEvent::kActivated, &g->clock)});
    EXPECT_EQ(g->preparingQuickAction, 1);
    EXPECT_EQ(input.planMode, 1);
    EXPECT_EQ(g->quickButtons[1].renderer.resourceId, 108u);
    EXPECT_EQ(g->cursorPreparing, 1);
    // The record's flag cleared: the refresh ends it.
    input.planMode = 0;
    Frame();
    EXPECT_EQ(g->preparingQuickAction, 0);
    EXPECT_EQ(g->quickButtons[1].renderer.resourceId, 107u);
}

TEST_F(HudTest, PortraitsFollowHealthAndTwoLoadsKeepThemRight)
{
    Frame();
    EXPECT_EQ(g->selectionButtons[1].renderer.resourceId, 4u);
    // Parson falls: one swap to the fallen picture, the button off.
    input.memberHealth[1] = 0;
    Frame();
    Frame();
    EXPECT_EQ(g->selectionButtons[1].renderer.resourceId, 5u);
    EXPECT_EQ(g->selectionButtons[1].renderer.secondResourceId, 4u);
    EXPECT_FALSE(g->selectionButtons[1].IsEnabled());
    // Out of control (character order: Hollis second) disables without a swap.
    input.memberOutOfControl[1] = 1;
    Frame();
    EXPECT_FALSE(g->selectionButtons[2].IsEnabled());
    EXPECT_EQ(g->selectionButtons[2].renderer.resourceId, 6u);
    input.memberOutOfControl[1] = 0;
    // Fenwu, absent, stays off whatever his health word says.
    input.memberHealth[5] = 100;
    Frame();
    EXPECT_FALSE(g->selectionButtons[5].IsEnabled());

    // A failed load followed by the restart save: the living portrait comes back once.
    g->RestoreSelectionPortraits();
    g->RestoreSelectionPortraits();
    EXPECT_EQ(g->selectionButtons[1].renderer.resourceId, 4u);
    EXPECT_EQ(g->selectionButtons[0].renderer.resourceId, 2u);
    // Still down after the load: the refresh shows him fallen again.
    Frame();
    EXPECT_EQ(g->selectionButtons[1].renderer.resourceId, 5u);
}

TEST_F(HudTest, PreviewFadeAndRightClick)
{
    Select(kBrannock);
    Frame();
    ASSERT_EQ(g->panelMember, 1);
    g->mouseMoved = 0;
    // Resting on "Action 2" of Brannock: no reload picture, the window hidden.
    Frame({Event(VCUIEvent::kHover, &g->actionButtons[1])});
    EXPECT_EQ(g->hoverPanelPicture, 8);
    EXPECT_FALSE(g->reloadWindow.IsShown());
    // On "Action 1": his gauge picture.
    Frame({Event(VCUIEvent::kHover, &g->actionButtons[0])});
    EXPECT_EQ(Shown(), 7u);
    EXPECT_TRUE(g->reloadWindow.IsShown());
    EXPECT_EQ(g->reloadAction.GetPictureIndex(), 1u);
    EXPECT_EQ(g->reloadFade, 50);
    // The pointer left: alpha 100 for 25 frames, 4 less a frame to 0 in the 50th, hidden in the
    // 51st; the preview content stays 13 frames and goes back in the 14th.
    input.pointerOverPanel = 0;
    for (int frame = 1; frame <= 51; ++frame) {
        Frame();
        const uint16_t alpha = g->reloadAction.renderer.alphaTarget;
        if (frame <= 25) {
            EXPECT_EQ(alpha, 100) << frame;
        }
        if (frame > 25 && frame <= 50) {
            EXPECT_EQ(alpha, 4 * (50 - frame)) << frame;
        }
        if (frame < 50) {
            EXPECT_TRUE(g->reloadWindow.IsShown()) << frame;
        }
        if (frame <= 13) {
            EXPECT_EQ(Shown(), 7u) << frame;
        }
        if (frame == 14) {
            EXPECT_EQ(Shown(), 1u);
        }
    }
    EXPECT_FALSE(g->reloadWindow.IsShown());

    // A right click on the checked button ends the mode.
    g->SetActionMode(kBrannock, 1);
    ASSERT_TRUE(g->reloadWindow.IsShown());
    Frame({Event(VCUIEvent::kRightClicked, &g->actionButtons[0])});
    EXPECT_EQ(g->actionType, 0);
    EXPECT_EQ(Shown(), 1u);
    EXPECT_FALSE(g->reloadWindow.IsShown());
}

TEST_F(HudTest, ReloadClicksAndOneActionClickAFrame)
{
    Select(kBrannock);
    Frame();
    // The gauge clicked in mode 1 asks for a reload and checks "Action 1"; in another mode not.
    g->SetActionMode(kBrannock, 1);
    g->actionButtons[0].SetChecked(false);
    Frame({Event(VCUIEvent::kActivated, &g->reloadAction)});
    EXPECT_EQ(input.reloadRequested, 1);
    EXPECT_TRUE(g->actionButtons[0].IsChecked());
    input.reloadRequested = 0;
    g->SetActionMode(kBrannock, 2);
    Frame({Event(VCUIEvent::kActivated, &g->reloadAction)});
    EXPECT_EQ(input.reloadRequested, 0);

    // Two action clicks in one frame: the first only.
    for (auto& button : g->actionButtons) button.SetShortcutKey(30);
    g->ClearActionMode();
    input.pointerOverPanel = 1;
    Frame({Event(VCUIEvent::kActivated, &g->actionButtons[2]),
           Event(VCUIEvent::kActivated, &g->actionButtons[3])});
    EXPECT_EQ(g->actionType, 7);
    EXPECT_EQ(g->actionButtons[0].GetShortcutKey(), 0);
    // Without "Action 1"'s key, no action click is taken.
    Frame({Event(VCUIEvent::kActivated, &g->actionButtons[4])});
    EXPECT_EQ(g->actionType, 7);
}

TEST_F(HudTest, CountersAndBeaconPictures)
{
    Select(kOlmedo);
    Frame();
    MWElementObject gun;
    world->GetMember(kOlmedo)->gun = &gun;
    // Olmedo's sixth mode shows the counter in tens and a half mark.
    g->SetActionMode(kOlmedo, 6);
    input.pointerOverPanel = 1;
    for (const auto& [quantity, tens, half] :
         std::vector<std::tuple<uint16_t, uint32_t, uint32_t>>{{57, 5, 1}, {54, 5, 0}}) {
        gun.quantity = quantity;
        Frame();
        EXPECT_EQ(g->reloadCounter.GetPictureIndex(), tens) << quantity;
        EXPECT_EQ(g->reloadCounterTenths.GetPictureIndex(), half) << quantity;
        EXPECT_FALSE(g->reloadWindow.IsHidden(&g->reloadCounterTenths));
    }

    // The beacon: with 12 humans seeing it "BeaconR" shows 71, with 3 it shows 74; a cycle
    // number of 10 gives "BeaconL" 60.
    // The beacon counts the non-player humans that see it: an element of the human kind.
    world->beacon.active = 1;
    MWElementObject seer;
    seer.kind = 0x7;
    struct Case {
        size_t humans;
        uint8_t cycling;
        uint16_t current;
        uint32_t right;
        uint32_t left;
    };
    for (const Case& c : {Case{12, 0, 0, 71, 60}, Case{3, 1, 2, 74, 63}, Case{3, 1, 9, 74, 60}}) {
        world->beacon.humans.assign(c.humans, &seer);
        world->beacon.cycling = c.cycling;
        world->beacon.current = c.current;
        Frame();
        EXPECT_EQ(g->beaconRight.renderer.resourceId, c.right) << c.humans;
        EXPECT_EQ(g->beaconLeft.renderer.resourceId, c.left) << c.current;
    }
    world->beacon.humans.clear();
    Frame();
    EXPECT_EQ(g->beaconLeft.renderer.resourceId, 59u);
    EXPECT_EQ(g->beaconRight.renderer.resourceId, 70u);
    EXPECT_EQ(g->beaconLeft.GetGroup().size(), 2u);
    world->beacon.active = 0;
    input.beaconBlinkRequest = 1;
    Frame();
    EXPECT_FALSE(g->beaconLeft.IsEnabled());
    // The record's blink request starts one blink of "BeaconL" for the run loop.
    EXPECT_EQ(input.beaconBlinkRequest, 0);
    EXPECT_EQ(g->blinkActive, 1);
    EXPECT_EQ(g->blinkCount, 1);
    EXPECT_EQ(g->blinkFrames, 5);
    EXPECT_EQ(g->beaconLeft.GetGroup().size(), 1u);
    world->GetMember(kOlmedo)->gun = nullptr;
}

TEST_F(HudTest, TheCursorsElementIsAskedForByHandleEachTime)
{
    {
        auto element = std::make_unique<MWElementObject>();
        input.cursorElement = element->GetHandle();
        ASSERT_NE(input.cursorElement, 0u);
        Frame();
        EXPECT_EQ(g->CursorElement(), element.get());
        // A record without one keeps the last.
        input.cursorElement = 0;
        Frame();
        EXPECT_EQ(g->CursorElement(), element.get());
    }
    // Gone since: never drawn from.
    Frame();
    EXPECT_EQ(g->CursorElement(), nullptr);
}

TEST_F(HudTest, SelectingHollisTakesHisRememberedMode)
{
    world->GetMember(kHollis)->rememberedActionMode = 6;
    input.pointerOverPanel = 1;
    Frame({Event(VCUIEvent::kActivated, &g->selectionButtons[2])});
    ASSERT_EQ(world->selection.GetCount(), 1u);
    EXPECT_EQ(g->actionType, 6);
    EXPECT_TRUE(g->actionButtons[1].IsChecked());
    EXPECT_EQ(Shown(), 19u);
    EXPECT_EQ(g->reloadPicture, 3);
    EXPECT_EQ(g->actionButtons[0].renderer.resourceId, 29u);
}

// A member's remembered mode (an action type) comes back as that mode on every path that hands
// the engine's mode to the display: a selection made in the world (a click on the member or a
// box), a click on his portrait, and the Down Arrow after it; modes above 6 and Hollis's mode 6
// included.
TEST_F(HudTest, EveryPathTurnsTheEnginesModeIntoItsSlot)
{
    struct Case {
        uint16_t member;
        size_t button;
        uint16_t mode;
        uint16_t content;
        int checked;
    };
    const Case cases[] = {{kBrannock, 0, 3, 8, 2},   {kBrannock, 0, 7, 9, 3},
                          {kBrannock, 0, 16, 10, 4}, {kHollis, 2, 6, 19, 2},
                          {kHollis, 2, 13, 21, 4},   {kOpal, 3, 20, 24, 2},
                          {kOlmedo, 4, 12, 30, 2},   {kParson, 1, 15, 15, 3}};
    enum class Path {
        kWorldSelection,
        kPortraitClick,
        kDownArrow
    };
    for (const Path path : {Path::kWorldSelection, Path::kPortraitClick, Path::kDownArrow})
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "path " << static_cast<int>(path) << ", member "
                                            << c.member << ", mode " << c.mode);
            Select(0);
            Frame();
            world->GetMember(c.member)->rememberedActionMode = c.mode;
            if (path == Path::kPortraitClick) {
                input.pointerOverPanel = 1;
                Frame({Event(VCUIEvent::kActivated, &g->selectionButtons[c.button])});
            } else {
                Select(c.member);
                Frame();
            }
            if (path == Path::kDownArrow) {
                // A frame in the mode, so that the record carries it, then the arrow.
                Frame();
                Frame({Event(VCUIEvent::kActivated, &g->downArrow)});
            }
            input.pointerOverPanel = 0;
            ASSERT_EQ(world->selection.GetCount(), 1u);
            EXPECT_EQ(g->actionType, c.mode);
            EXPECT_EQ(g->panelPicture, c.content);
            EXPECT_EQ(Shown(), c.content);
            EXPECT_EQ(Checked(), c.checked);
        }
}

TEST_F(HudTest, SaveCarriesModeContentAndBlink)
{
    Select(kHollis);
    Frame();
    g->SetActionMode(kHollis, 2);
    input.quickActionBlinkRequest[2] = 1;
    for (int frame = 0; frame < 7; ++frame) g->UpdateQuickActionBlink(input);
    const uint16_t count = g->quickBlinkCount[2];
    const uint16_t frames = g->quickBlinkFrames[2];
    {
        VCFile file;
        ASSERT_EQ(file.Open("hud.sav", VCFile::ModeWrite), 0);
        ASSERT_TRUE(g->Serialize(file, &input));
    }
    g->ClearActionMode();
    Select(kBrannock);
    Frame();
    g->quickBlinkCount.fill(0);
    g->quickBlinkFrames.fill(0);
    {
        VCFile file;
        ASSERT_EQ(file.Open("hud.sav", VCFile::ModeRead), 0);
        ASSERT_TRUE(g->Serialize(file, &input));
    }
    EXPECT_EQ(g->actionType, 6);
    EXPECT_EQ(g->panelPicture, 19);
    EXPECT_EQ(Shown(), 19u);
    EXPECT_TRUE(g->actionButtons[1].IsChecked());
    EXPECT_EQ(g->actionButtons[1].renderer.resourceId, 30u);
    EXPECT_EQ(g->actionButtons[1].renderer.crossFadeActive, 0);
    EXPECT_EQ(g->quickBlinkCount[2], count);
    EXPECT_EQ(g->quickBlinkFrames[2], frames);
    ASSERT_EQ(world->selection.GetCount(), 1u);
    EXPECT_EQ(*world->selection.GetAt(0), world->GetMember(kHollis));
}

} // namespace

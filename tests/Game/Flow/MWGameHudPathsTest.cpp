// The mission's head-up display on a fixture mission with all six posse members: the posture
// arrows, the locker, view, triangle and beacon buttons' commands, the member rules on entry
// (Opal, Olmedo, Fenwu), Hollis's alternate stance, the action buttons' enabled flags, the
// shortcut keys, the counters of the reload pictures and the action modes of every slot.
#include "CatalogueBuilder/CatalogueWriter.h"
#include "Flow/MWGame.h"

#include "AI/MWSequenceElement.h"
#include "AI/MWStepCommands.h"
#include "Elements/MWElementObject.h"
#include "LevelWriter/CharacterRecord.h"
#include "LevelWriter/HunkFile.h"
#include "LevelWriter/LevelBytes.h"
#include "Posse/MWBrannock.h"
#include "Posse/MWElementActorPC.h"
#include "Posse/MWFenwu.h"
#include "Posse/MWGameInputTranslator.h"
#include "Posse/MWHollis.h"
#include "Posse/MWOlmedo.h"
#include "Posse/MWOpal.h"
#include "Posse/MWParson.h"
#include "ResourceBuilder/HudPictureGroups.h"
#include "ResourceBuilder/UiPictureGroups.h"
#include "World/MWEngine.h"
#include "support/Flow/HudFixture.h"
#include "support/Posse/CharacterLevelSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace missionrun;

constexpr const char* kHudLevel = "hudsix";
constexpr uint16_t kBrannock = MWEngine::kBitBrannock;
constexpr uint16_t kParson = MWEngine::kBitParson;
constexpr uint16_t kHollis = MWEngine::kBitHollis;
constexpr uint16_t kOpal = MWEngine::kBitOpal;
constexpr uint16_t kOlmedo = MWEngine::kBitOlmedo;
constexpr uint16_t kFenwu = MWEngine::kBitFenwu;

// An "ELEM" hunk with the six posse members in a row, 60 units apart from (100, 100).
LevelBytes SixPosseMembers()
{
    LevelBytes elements;
    elements.U32(28).U16(6);
    uint16_t x = 100;
    for (uint16_t type : {CharacterRecord::kBrannockTypeCode, CharacterRecord::kParsonTypeCode,
                          CharacterRecord::kHollisTypeCode, CharacterRecord::kOpalTypeCode,
                          CharacterRecord::kOlmedoTypeCode, CharacterRecord::kFenwuTypeCode}) {
        elements.U16(type).Append(charactertest::Character(x, 100).Write());
        x = static_cast<uint16_t>(x + 60);
    }
    return elements;
}

class HudPathsTest : public HudFixture {
protected:
    void SetUp() override
    {
        MakeHudMission("hudpaths_", kHudLevel, SixPosseMembers());
        if (HasFatalFailure()) return;
        for (uint16_t bit : MWEngine::kPosseBits) ASSERT_NE(world->GetMember(bit), nullptr) << bit;
    }

    // The five action buttons' enabled flags as a string of 0 and 1.
    std::string Enabled() const
    {
        std::string flags;
        for (const auto& button : g->actionButtons) flags += button.IsEnabled() ? '1' : '0';
        return flags;
    }
};

// ---------------------------------------------------------------------------------------------
// Posture arrows

TEST_F(HudPathsTest, PostureArrowsShowTheSelectedPosture)
{
    // (hover look, shown when idle, checked) of each arrow.
    struct Look {
        bool hover, idle, checked;
    };
    struct Case {
        const char* name;
        uint16_t selection;
        int32_t brannockPosture;
        int32_t hollisPosture;
        int32_t brannockCode;
        Look up, down;
        bool enabled;
    };
    const Case cases[] = {
        {"nothing selected", 0, 0, 0, 0, {false, false, false}, {false, false, false}, false},
        {"standing", kBrannock, 0, 0, 0, {false, true, false}, {true, false, false}, true},
        {"lying", kBrannock, 2, 0, 0, {true, false, false}, {false, true, false}, true},
        {"crouching in command 6",
         kBrannock,
         10,
         0,
         6,
         {true, false, false},
         {false, true, true},
         true},
        {"standing in command 10",
         kBrannock,
         0,
         0,
         10,
         {false, true, true},
         {true, false, false},
         true},
        {"mixed", kBrannock | kHollis, 0, 5, 0, {true, true, false}, {true, true, false}, true},
        {"all low", kBrannock | kHollis, 2, 5, 0, {true, false, false}, {false, true, false}, true},
    };
    MWElementActorPC* brannock = world->GetMember(kBrannock);
    MWElementActorPC* hollis = world->GetMember(kHollis);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        brannock->sprite->posture = c.brannockPosture;
        hollis->sprite->posture = c.hollisPosture;
        brannock->actionCode = c.brannockCode;
        // Brannock selected first.
        Select(c.selection & kHollis);
        if ((c.selection & kBrannock) != 0) world->SelectByMask(kBrannock);
        Frame();
        ASSERT_EQ(world->IsFirstSelected(kBrannock), c.selection != 0);
        for (const auto& [arrow, look] :
             {std::pair{&g->upArrow, c.up}, std::pair{&g->downArrow, c.down}}) {
            SCOPED_TRACE(arrow == &g->upArrow ? "up" : "down");
            EXPECT_EQ(arrow->HasHoverLook(), look.hover);
            EXPECT_EQ(arrow->IsShownWhenIdle(), look.idle);
            EXPECT_EQ(arrow->IsChecked(), look.checked);
            EXPECT_EQ(arrow->IsEnabled(), c.enabled);
        }
    }
    brannock->actionCode = 0;
}

// ---------------------------------------------------------------------------------------------
// Locker, View, Triangle and the beacon

TEST_F(HudPathsTest, CameraButtonsGiveTheirCommands)
{
    Select(kBrannock);
    Frame();
    MWElementActorPC* brannock = world->GetMember(kBrannock);
    MWGameInputTranslator& keys = *g->translator;

    // "View": the watch mode, latched, and no action mode; a right click ends it.
    g->SetActionMode(kBrannock, 2);
    keys.record.watchLatched = 0;
    Frame({Event(VCUIEvent::kActivated, &g->view)});
    EXPECT_EQ(input.watchMode, 1);
    EXPECT_EQ(input.watchLatched, 1);
    EXPECT_EQ(keys.record.watchLatched, 1) << "the translator's command 0";
    EXPECT_EQ(g->actionType, 0);
    EXPECT_EQ(Checked(), 0);
    Frame({Event(VCUIEvent::kRightClicked, &g->view)});
    EXPECT_EQ(input.watchMode, 0);
    EXPECT_EQ(input.watchLatched, 0);

    // "Locker" released (value 0): examine mode, the follow stops, no action mode.
    world->trackedElement = brannock;
    world->followFlag = 1;
    g->SetActionMode(kBrannock, 2);
    Frame({Event(VCUIEvent::kActivated, &g->locker, 0)});
    EXPECT_EQ(input.examineMode, 1);
    EXPECT_EQ(world->followFlag, 0);
    EXPECT_EQ(g->actionType, 0);
    EXPECT_FALSE(g->locker.IsChecked()) << "checked only while following";
    // Pressed (value 1): the follow is left as it is and the translator takes examine mode.
    world->followFlag = 1;
    keys.record.examineMode = 0;
    Frame({Event(VCUIEvent::kActivated, &g->locker, 1)});
    EXPECT_EQ(world->followFlag, 1);
    EXPECT_EQ(keys.record.examineMode, 1);
    EXPECT_TRUE(g->locker.IsChecked());
    // A right click stops the follow.
    Frame({Event(VCUIEvent::kRightClicked, &g->locker)});
    EXPECT_EQ(world->followFlag, 0);
    // Activated again: back to the remembered element, examine mode off.
    input.examineMode = 1;
    keys.record.examineMode = 1;
    Frame({Event(VCUIEvent::kActivatedAgain, &g->locker)});
    EXPECT_EQ(input.examineMode, 0);
    EXPECT_EQ(keys.record.examineMode, 0);
    // Its picture follows the latched flag.
    input.hudToggle = 1;
    Frame();
    EXPECT_EQ(g->locker.renderer.resourceId, 53u);
    input.hudToggle = 0;
    Frame();
    EXPECT_EQ(g->locker.renderer.resourceId, 54u);

    // The beacon: a click steps through its elements (backwards with the modifier), a right
    // click switches it off.
    MWElementObject first, second;
    first.kind = second.kind = 0x7;
    world->beacon.active = 1;
    world->beacon.humans = {&first, &second};
    world->viewConeElement = nullptr;
    Frame({Event(VCUIEvent::kActivated, &g->beaconRight)});
    MWElement* next = world->viewConeElement;
    EXPECT_NE(next, nullptr);
    input.modifierHeld = 1;
    Frame({Event(VCUIEvent::kActivated, &g->beaconLeft)});
    input.modifierHeld = 0;
    EXPECT_NE(world->viewConeElement, nullptr);
    EXPECT_NE(world->viewConeElement, next) << "the previous element";
    // "Triangle" is enabled while there is something to inspect; a click centres the view on
    // it, a right click forgets it.
    ASSERT_TRUE(g->triangle.IsEnabled());
    for (MWElementObject* seen : {&first, &second}) {
        seen->sprite->SetPosition(VCGeoPoint2D(seen == &first ? 900.0f : 300.0f, 700.0f));
        seen->sprite->Update();
    }
    // A level large enough for the camera to move.
    world->levelSize = VCGeoVector2D(4000, 3000);
    const VCGeoPoint2D cameraBefore = world->cameraPosition;
    Frame({Event(VCUIEvent::kActivated, &g->triangle)});
    EXPECT_NE(world->cameraPosition, cameraBefore) << "centred on the inspected element";
    EXPECT_NE(world->viewConeElement, nullptr) << "the click keeps it";
    EXPECT_TRUE(g->triangle.IsEnabled());
    world->followFlag = 1;
    Frame({Event(VCUIEvent::kRightClicked, &g->triangle)});
    EXPECT_EQ(world->viewConeElement, nullptr);
    EXPECT_EQ(world->followFlag, 0);
    Frame({Event(VCUIEvent::kRightClicked, &g->beaconLeft)});
    EXPECT_EQ(world->beacon.active, 0);
    world->beacon.humans.clear();
    Frame();
    EXPECT_FALSE(g->triangle.IsEnabled());
    EXPECT_FALSE(g->beaconLeft.IsEnabled());
    EXPECT_FALSE(g->beaconRight.IsEnabled());
}

// ---------------------------------------------------------------------------------------------
// Member rules on entry and Hollis's stance

TEST_F(HudPathsTest, MembersEnterTheModeOfWhatTheyAreDoing)
{
    struct Case {
        const char* name;
        uint16_t bit;
        int32_t code;
        uint16_t type;
        uint16_t content;
        int checked;
    };
    // Olmedo with his mounted gun and Fenwu busy keep their own mode; Opal's mirror is taken
    // over by her remembered mode (here the same).
    const Case cases[] = {
        {"Olmedo on the gun", kOlmedo, 84, 8, 31, 3},
        {"Fenwu busy", kFenwu, 1, 28, 38, 5},
        {"Opal with the mirror", kOpal, 73, 21, 25, -1},
        {"Opal turning the mirror", kOpal, 74, 21, 25, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MWElementActorPC* member = world->GetMember(c.bit);
        member->actionCode = c.code;
        member->rememberedActionMode = c.bit == kOpal ? 21 : 0;
        Select(0);
        Frame();
        Select(c.bit);
        Frame();
        EXPECT_EQ(g->actionType, c.type);
        EXPECT_EQ(g->panelPicture, c.content);
        EXPECT_EQ(Shown(), c.content);
        if (c.checked > 0) {
            EXPECT_EQ(Checked(), c.checked);
        }
        if (c.bit == kFenwu) {
            // While busy his first four action buttons are off.
            EXPECT_EQ(Enabled().substr(0, 4), "0000");
        }
        member->actionCode = 0;
    }
    // Without its command the member has no mode of its own: Olmedo enters with none.
    Select(0);
    Frame();
    world->GetMember(kOlmedo)->rememberedActionMode = 0;
    Select(kOlmedo);
    Frame();
    EXPECT_EQ(g->actionType, 0);
    EXPECT_EQ(Shown(), 5u);
}

TEST_F(HudPathsTest, HollisAlternateStanceTakesAndReturnsTheFirstButton)
{
    auto* hollis = world->GetMember(kHollis);
    Select(kHollis);
    Frame();
    // He takes a mounted gun (his step command 61), the alternate action; the gun's order puts
    // him at it, which our fixture's sprite has no animation for.
    auto* gun = new MWElementObject;
    gun->sprite->SetPosition(hollis->sprite->groundPoint);
    world->elementList.push_back(gun);
    MWSequenceElement take;
    take.SetTargetAction(1, MWStepCommand::kTakeMachineGun, hollis, gun, 0, 0.0f);
    hollis->StartAction(&take, MWElementActor::kStepCommand);
    ASSERT_EQ(hollis->gun, gun);
    hollis->sprite->posture = 13;
    hollis->actorState = 4;
    Frame();
    EXPECT_EQ(g->actionType, 30);
    EXPECT_EQ(g->panelPicture, 29);
    EXPECT_EQ(Shown(), 29u);
    EXPECT_EQ(g->reloadPicture, 4);
    EXPECT_EQ(g->reloadAction.GetPictureIndex(), 4u);
    EXPECT_TRUE(g->reloadWindow.IsShown());
    EXPECT_EQ(g->actionButtons[0].renderer.resourceId, 44u);
    EXPECT_EQ(Checked(), 1);

    // Out of the stance (standing up), the mode goes and his own first button comes back.
    hollis->sprite->posture = 0;
    Frame();
    EXPECT_EQ(g->actionType, 0);
    EXPECT_EQ(g->panelPicture, 3);
    EXPECT_EQ(Shown(), 3u);
    EXPECT_EQ(g->actionButtons[0].renderer.resourceId, 29u);
    EXPECT_EQ(Checked(), 0);

    // With a second member selected the stance is not his alone: nothing changes.
    hollis->sprite->posture = 13;
    Select(kHollis | kBrannock);
    Frame();
    EXPECT_NE(g->actionType, 30);
}

// ---------------------------------------------------------------------------------------------
// Enabled flags, shortcut keys, counters

TEST_F(HudPathsTest, ASelectionClickSetsTheActionFlagsOfTheMember)
{
    // Brannock: each button its own type. The others: with type 1 off "Action 1" goes off, and
    // is otherwise left as it was; "Action 2" to "Action 5" their own types.
    struct Case {
        const char* name;
        uint16_t bit;
        size_t ability;
        bool firstBefore;
        const char* flags;
    };
    const Case cases[] = {
        {"Brannock without his firearm", kBrannock, 1, true, "0"},
        {"Brannock, first left off", kBrannock, 0, false, "1"},
        {"Hollis without his firearm", kHollis, 1, true, "0"},
        {"Hollis whole, first left off", kHollis, 0, false, "0"},
        {"Opal whole", kOpal, 0, true, "1"},
        {"Fenwu without his firearm", kFenwu, 1, true, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MWElementActorPC* member = world->GetMember(c.bit);
        member->abilityAvailable.fill(1);
        if (c.ability != 0) member->abilityAvailable[c.ability] = 0;
        member->rememberedActionMode = 0;
        Select(0);
        Frame();
        for (auto& button : g->actionButtons) button.SetEnabled(true);
        g->actionButtons[0].SetEnabled(c.firstBefore);
        size_t index = 0;
        while (MWEngine::kPosseBits[index] != c.bit) ++index;
        // The event pass alone: the refresh's every-frame rule would set the flags again.
        VCUIEvent click = Event(VCUIEvent::kActivated, &g->selectionButtons[index]);
        g->HandleHUDEvents(&click, input, g->translator);
        ASSERT_TRUE(world->IsFirstSelected(c.bit));
        const std::string flags = Enabled();
        EXPECT_EQ(flags.substr(0, 1), c.flags) << flags;
        const std::vector<uint16_t> types =
            c.bit == kBrannock ? std::vector<uint16_t>{1, 3, 7, 16, 5}
            : c.bit == kHollis ? std::vector<uint16_t>{1, 6, 17, 13, 14}
            : c.bit == kOpal   ? std::vector<uint16_t>{1, 20, 21, 19, 22}
                               : std::vector<uint16_t>{1, 25, 26, 27, 28};
        for (size_t i = 1; i < 5; ++i)
            EXPECT_EQ(g->actionButtons[i].IsEnabled(), world->IsActionAvailable(types[i])) << i;
        // The member's pictures came with the flags.
        EXPECT_EQ(g->actionButtons[4].renderer.resourceId, c.bit == kBrannock ? 22u
                                                           : c.bit == kHollis ? 33u
                                                           : c.bit == kOpal   ? 38u
                                                                              : 49u);
        member->abilityAvailable.fill(1);
    }
}

TEST_F(HudPathsTest, ShortcutKeysComeFromTheTranslatorsActions)
{
    MWGameInputTranslator& keys = *g->translator;
    for (size_t i = 0; i < keys.slots.size(); ++i) keys.slots[i] = static_cast<uint16_t>(200 + i);
    // Every action a key of its own, so that a mix-up shows.
    std::set<uint16_t> distinct;
    for (uint16_t action = 0; action <= 16; ++action) distinct.insert(keys.GetActionKey(action));
    ASSERT_EQ(distinct.size(), 17u);

    g->LoadShortcutKeys();
    for (uint16_t i = 0; i < 6; ++i)
        EXPECT_EQ(g->selectionButtons[i].GetShortcutKey(), keys.GetActionKey(i)) << i;
    EXPECT_EQ(g->upArrow.GetShortcutKey(), keys.GetActionKey(12));
    EXPECT_EQ(g->downArrow.GetShortcutKey(), keys.GetActionKey(11));
    EXPECT_EQ(g->panel.shortcutKey, keys.GetActionKey(6));
    for (uint16_t i = 0; i < 5; ++i)
        EXPECT_EQ(g->actionButtons[i].GetShortcutKey(), keys.GetActionKey(6 + i)) << i;
    EXPECT_EQ(g->clock.GetShortcutKey(), keys.GetActionKey(13));
    EXPECT_EQ(g->minimap.mapKey, keys.GetActionKey(14));
    EXPECT_EQ(world->dialogue.skipKey, keys.GetActionKey(16));
}

TEST_F(HudPathsTest, EveryReloadPictureShowsItsCounter)
{
    // Each counter a different value, read through the first selected (Olmedo).
    auto* parson = static_cast<MWParson*>(world->GetMember(kParson));
    auto* hollis = static_cast<MWHollis*>(world->GetMember(kHollis));
    auto* opal = static_cast<MWOpal*>(world->GetMember(kOpal));
    auto* olmedo = world->GetMember(kOlmedo);
    Select(kOlmedo);
    hollis->throwCount = 11;
    olmedo->roundsLoaded = 12;
    parson->secondFirearmRounds = 13;
    MWElementObject gun;
    gun.quantity = 14;
    olmedo->gun = &gun;
    parson->healCount = 15;
    parson->throwCount = 16;
    opal->throwItemCount = 17;
    for (uint16_t counter = 0; counter <= 10; ++counter)
        ASSERT_EQ(world->GetItemCount(counter) != 0 || counter >= 7, true) << counter;
    const std::pair<uint16_t, uint16_t> pictures[] = {
        {1, 1}, {2, 1}, {5, 1}, {9, 1},  {11, 1},  {15, 1}, {3, 0},  {4, 3},  {12, 3},
        {6, 2}, {7, 5}, {8, 4}, {10, 6}, {13, 10}, {14, 9}, {16, 7}, {17, 8},
    };
    for (const auto& [picture, counter] : pictures)
        EXPECT_EQ(g->CounterForReloadPicture(picture), world->GetItemCount(counter)) << picture;
    for (uint16_t none : {0, 18, 29, 100}) EXPECT_EQ(g->CounterForReloadPicture(none), 0) << none;
    olmedo->gun = nullptr;
}

// ---------------------------------------------------------------------------------------------
// The action-mode table's other slots

TEST_F(HudPathsTest, ActionModesOfTheRemainingSlots)
{
    struct Case {
        uint16_t member;
        uint16_t slot;
        uint16_t type;
        uint16_t content;
        uint16_t reload;
    };
    const Case cases[] = {
        {kBrannock, 3, 7, 9, 0}, {kBrannock, 4, 16, 10, 0}, {kParson, 3, 15, 15, 7},
        {kParson, 5, 11, 17, 0}, {kHollis, 1, 1, 18, 2},    {kHollis, 4, 13, 21, 0},
        {kHollis, 5, 14, 22, 0}, {kOpal, 1, 1, 23, 9},      {kOpal, 3, 21, 25, 0},
        {kOpal, 5, 22, 27, 0},   {kOlmedo, 1, 1, 28, 11},   {kOlmedo, 3, 8, 31, 0},
        {kOlmedo, 4, 23, 32, 0}, {kFenwu, 1, 1, 34, 15},    {kFenwu, 2, 25, 35, 0},
        {kFenwu, 5, 28, 38, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.member << " slot " << c.slot);
        Select(c.member);
        g->actionType = 0;
        g->SetActionMode(c.member, c.slot);
        EXPECT_EQ(g->actionType, c.type);
        EXPECT_EQ(g->panelPicture, c.content);
        EXPECT_EQ(Shown(), c.content);
        EXPECT_EQ(g->reloadPicture, c.reload);
        EXPECT_EQ(Checked(), c.slot);
        EXPECT_EQ(g->reloadWindow.IsShown(), c.reload != 0);
        if (c.reload != 0) {
            EXPECT_EQ(g->reloadAction.GetPictureIndex(), c.reload);
        }
    }
    // Slot 0 of each member: its own content, no mode.
    for (uint16_t i = 0; i < 6; ++i) {
        const uint16_t bit = MWEngine::kPosseBits[i];
        Select(bit);
        g->SetActionMode(bit, 1);
        g->SetActionMode(bit, 0);
        EXPECT_EQ(g->actionType, 0) << bit;
        EXPECT_EQ(g->panelMember, i + 1) << bit;
        EXPECT_EQ(Shown(), i + 1u) << bit;
        EXPECT_FALSE(g->reloadWindow.IsShown()) << bit;
    }
    // Parson's "Action 2": slot 1 gives it the sixth mode's picture, enabled when type 10 is;
    // slot 3 the aimed throw's, enabled with type 18; slots 4 and 5 switch it off, 6 on.
    Select(kParson);
    auto* parson = static_cast<MWParson*>(world->GetMember(kParson));
    parson->abilityAvailable.fill(1);
    parson->secondFirearmRounds = 3;
    const struct {
        uint16_t slot;
        uint32_t resource;
        bool enabled;
    } second[] = {{1, 24, true}, {3, 28, true}, {4, 0, false}, {5, 0, false}, {6, 0, true}};
    for (const auto& s : second) {
        SCOPED_TRACE(s.slot);
        g->actionButtons[1].SetEnabled(!s.enabled);
        g->SetActionMode(kParson, s.slot);
        EXPECT_EQ(g->actionButtons[1].IsEnabled(),
                  s.slot == 3 ? world->IsActionAvailable(18) : s.enabled);
        if (s.resource != 0) {
            EXPECT_EQ(g->actionButtons[1].renderer.resourceId, s.resource);
            EXPECT_EQ(g->actionButtons[1].renderer.crossFadeActive, 0);
        }
    }
}

} // namespace

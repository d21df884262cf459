// The head-up display's refresh: every widget brought in line with the record and the world each
// frame, after the orders. The renderers skip what did not change.
#include "Flow/MWGame.h"

#include "Elements/MWSprite.h"
#include "Flow/MWGameHudTables.h"
#include "Posse/MWElementActorPC.h"
#include "Posse/MWGameInputTranslator.h"
#include "World/MWEngine.h"

using namespace hud;

namespace {

// Copies the frame's input record and the engine's state into the widgets. RefreshHUD takes over
// the selection first, since the later steps read it, then goes through portraits, panel, members,
// arrows, view buttons, counters and reload activator. The panel step comes before the members
// because a newly selected single member replaces the panel's content with its own mode. A mode
// set earlier in the frame is marked by hudDirty, which keeps RefreshMember from adopting the
// engine's mode over it. The engine is used without a null test, so it must exist before the first
// refresh.
constexpr uint16_t kOpalMirrorCodes[] = {73, 74};
constexpr uint16_t kOlmedoAlternateCode = 84;
constexpr uint16_t kFenwuBusyCode = 1;
// Posture and actor state must both match, along with the alternate action, before
// RefreshHollisStance shows the stance.
constexpr uint16_t kHollisStancePosture = 13;
constexpr uint8_t kHollisStanceState = 4;
// No mode row has reload picture 4 or type 30, so RefreshHollisStance sets them directly. Picture
// 4 reads engine counter 3.
constexpr uint16_t kHollisStanceReload = 4;
constexpr uint16_t kHollisStanceType = 30;

// An arrow drawn only under the pointer (active) or always, without reacting (current).
template <typename T>
void SetArrowLook(T& arrow, bool hover, bool idle)
{
    arrow.SetHoverLook(hover);
    arrow.SetShownWhenIdle(idle);
}

// True for 1, 2, 5, 9, 11 and 15. Parson's picture 5 is a gauge, while his 7 is not, so the
// activator stays hidden with 7.
bool IsGaugePicture(uint16_t picture)
{
    for (const Member& m : kMemberTable)
        if (m.gaugePicture == picture) return true;
    return false;
}

} // namespace

bool MWGame::RefreshHUD(GameInput& g, MWGameInputTranslator*)
{
    // Zero keeps the last element.
    if (g.cursorElement != 0) cursorElement = g.cursorElement;
    for (size_t i = 0; i < kMembers; ++i) {
        MWUIRendererCustom& r = selectionButtons[i].renderer;
        // The renderer's value doubles as the last health shown, so the portrait flashes once per
        // change, up or down.
        if (static_cast<float>(g.memberHealth[i]) == r.value) continue;
        r.value = g.memberHealth[i];
        panel.FlashContent(static_cast<uint32_t>(i + 1));
    }
    // Must be compared before the copy below, or no change would ever be seen.
    const bool changed = selectionMask != g.selectionMask;
    selectionMask = g.selectionMask;
    int members = 0;
    // Counts bits 0 to 6, enough for Fenwu's 64: mask 0x44 is Hollis and Fenwu, so 2.
    for (int bit = 0; bit < 7; ++bit) members += (selectionMask >> bit) & 1;
    if (members == 0) ClearActionMode();
    RefreshPortraits(g);
    RefreshPanelForSelection(g, members);
    for (size_t i = 0; i < kMembers; ++i) {
        if ((g.selectionMask & kPosseBits[i]) != 0)
            RefreshMember(i, g, changed, members);
        else
            Uncheck(selectionButtons[i]);
    }
    RefreshArrows();
    RefreshViewButtons(g);
    if (members != 0) RefreshCounters();
    // States 5 and 8 are the pointed-at looks, unchecked and checked, that Check and Uncheck swap.
    if (actionButtons[0].visualState == 5 || actionButtons[0].visualState == 8) {
        reloadActivator.SetPictureIndex(0);
        reloadActivator.SetEnabled(true);
    } else if (engine->QueryState(MWEngine::kStateFirstSelectedReloading) == 1 ||
               engine->CanReloadSelected()) {
        reloadActivator.SetPictureIndex(1);
        reloadActivator.SetEnabled(true);
    } else {
        reloadActivator.SetEnabled(false);
    }
    // Repeated on each refresh in plan mode, so the clock stays held; EndQuickActionPreparation
    // releases it.
    if (g.planMode == 1) {
        clock.visualState = HudButton::kHeld;
        clock.event.kind = kFreshEvent;
    }
    if ((g.planMode == 0 || g.selectionMask == 0) && preparingQuickAction != 0)
        EndPreparationFromInput(g);
    // Cleared last, because RefreshMember may itself call SetActionMode; left set, it would block
    // adoption at the next selection change.
    hudDirty = 0;
    return true;
}

void MWGame::RefreshPortraits(GameInput& g)
{
    for (size_t i = 0; i < kMembers; ++i) {
        SelectionButton& button = selectionButtons[i];
        const uint16_t health = g.memberHealth[i];
        // Swaps the two pictures at the moment of death. The button is disabled just below, so the
        // next refresh does not swap them back.
        if (button.IsEnabled() && health == 0)
            std::swap(button.renderer.resourceId, button.renderer.secondResourceId);
        // A member the level lacks keeps its button off whatever the record says.
        const uint16_t bit = kPosseBits[i];
        // Health is in posse order but the out-of-control flags are in character order: Hollis is
        // 2 in the first and 1 in the second.
        button.SetEnabled(health > 0 && g.memberOutOfControl[CharacterIndex(bit)] == 0 &&
                          engine->IsMemberPresent(bit));
    }
    cursorIndicator = g.saveIndicator == 1 ? 1 : 0;
    if (g.watchMode != 0 && view.visualState != HudButton::kClicked)
        view.visualState = HudButton::kHover;
    if (g.watchLatched == 0) translator->SetCommandState(MWGameInputTranslator::kClearWatchLatched);
    if (g.examineMode == 0) translator->SetCommandState(MWGameInputTranslator::kClearExamineMode);
}

void MWGame::RefreshPanelForSelection(GameInput& g, int members)
{
    if (members == 0) {
        reloadWindow.SetShown(false);
        upArrow.SetEnabled(false);
        downArrow.SetEnabled(false);
        for (ActionButton& button : actionButtons) Uncheck(button);
        // Acts once when the selection empties; panelMember is 0 from then on.
        if (panelMember != 0) {
            panel.ShowContent(0);
            panelMember = 0;
            actionType = 0;
        }
    } else {
        upArrow.SetEnabled(true);
        downArrow.SetEnabled(true);
        // panelMember is still 0 on the first refresh after an empty selection, before the group
        // or member step sets it.
        if (panelMember == 0)
            for (ActionButton& button : actionButtons) button.renderer.alphaTarget = 0;
    }
    if (g.pointerOverPanel == 0 && g.actionMode == 0) {
        // Must come before ClearActionMode, which zeroes the type tested here.
        if (actionType != 0) panel.ShowContent(panelMember);
        ClearActionMode();
    }
    if (g.beaconBlinkRequest == 1) {
        // The request is consumed, so one request starts one blink.
        g.beaconBlinkRequest = 0;
        blinkActive = blinkVisible = 1;
        blinkCount = 1;
        blinkFrames = 5;
    }
    if (members >= 2) {
        if (reloadFade == 0) reloadWindow.SetShown(false);
        // Runs on entering the group view, not on later refreshes. Type 1 with a pressed panel is
        // the state ClearActionMode undoes.
        if (panelMember != kGroupContent) {
            panel.ShowContent(kGroupContent);
            panel.SetItemsShown(true, false);
            panelMember = kGroupContent;
            if (g.actionMode != 0) {
                actionType = 1;
                panel.SetPressed(true);
            }
        }
        if (g.actionMode == 30) panel.SetPressed(true);
        panel.enabled = engine->AnySelectedHasAbility0() ? 1 : 0;
    } else if (members == 1) {
        panel.SetItemsShown(false, true);
    }
}

void MWGame::RefreshMember(size_t i, GameInput& g, bool changed, int members)
{
    const Member& m = kMemberTable[i];
    const uint16_t bit = kPosseBits[i];
    Check(selectionButtons[i]);
    if (i == 0 && engine->CanReloadSelected()) reloadWindow.ShowWidget(&reloadActivator);
    // A hovered picture takes precedence over the current one. If Parson's current picture is 5
    // but 7 is hovered, his gauge reads 0; Fenwu's is shown regardless.
    const bool gaugeShown = (hoverReloadPicture == 0 && reloadPicture == m.gaugePicture) ||
                            hoverReloadPicture == m.gaugePicture || i == kFenwu;
    const float gauge = gaugeShown ? static_cast<float>(g.memberGauge[i]) : 0.0f;
    for (ReloadGauge* widget : {&reloadAction, &reloadCounter}) {
        widget->renderer.value = gauge;
        widget->renderer.maximum = kGaugeMaximum;
    }
    // Rebuilds the buttons for a new single selection, unless SetActionMode has already run since
    // the last refresh.
    if (changed && members == 1 && hudDirty == 0) {
        for (size_t s = 0; s < kSlots; ++s) {
            actionButtons[s].SetResource(m.resources[s]);
            Uncheck(actionButtons[s]);
        }
        reloadWindow.SetShown(false);
        panelMember = static_cast<uint16_t>(i + 1);
        panel.ShowContent(panelMember);
        reloadAction.SetPictureIndex(m.gaugePicture);
        reloadPicture = 0;
        if (i == kParson) actionButtons[1].SetEnabled(false);
        const uint16_t code = engine->GetMemberActionCode(bit);
        // Sets a mode without SetActionMode. The reload picture stays 0 and the window hidden,
        // which agrees with the table rows for types 8 and 28.
        const auto enter = [&](uint16_t type, uint16_t content, size_t button) {
            actionType = type;
            panel.ShowContent(content);
            panelPicture = content;
            Check(actionButtons[button]);
        };
        // False keeps the mode just entered; SetActionMode would uncheck its button and put the
        // engine's mode in its place.
        bool adopt = true;
        if (i == kOpal && (code == kOpalMirrorCodes[0] || code == kOpalMirrorCodes[1])) {
            enter(21, 25, 2);
        } else if (i == kOlmedo && code == kOlmedoAlternateCode) {
            enter(8, 31, 2);
            adopt = false;
        } else if (i == kFenwu && code == kFenwuBusyCode) {
            enter(28, 38, 4);
            adopt = false;
        }
        if (adopt) {
            // The engine's mode is an action type: its slot sets that mode.
            actionType = engine->currentActionMode;
            // SetActionMode can return before it sets a type, and then the value assigned above
            // stands. Type 30 gives slot 6, which is empty for Hollis, so 30 remains for
            // RefreshHollisStance to find.
            SetActionMode(bit, ActionSlotOfType(actionType));
        }
    }
    if (i == kOlmedo && engine->HasAlternateActionChanged(bit)) {
        if (engine->MemberHasAlternateAction(bit)) {
            actionButtons[0].SetResource(kOlmedoAlternatePicture);
        } else {
            // Type 29 is Olmedo's slot 6, the mode of the alternate action, so losing that action
            // sends him back to slot 1.
            if (actionType == 29) SetActionMode(bit, 1);
            actionButtons[0].SetResource(m.resources[0]);
        }
        actionButtons[0].renderer.EndCrossFade();
    }
    ApplyAvailableActions(i);
    if (i == kHollis) RefreshHollisStance(members);
    // Comes after ApplyAvailableActions so that this has the last word. The fifth button, which
    // belongs to his type 28, is left alone.
    if (i == kFenwu && engine->GetMemberActionCode(bit) == kFenwuBusyCode)
        for (size_t s = 0; s < 4; ++s) actionButtons[s].SetEnabled(false);
}

void MWGame::RefreshHollisStance(int members)
{
    const uint16_t bit = kPosseBits[kHollis];
    const MWElementActorPC* hollis = engine->GetMember(bit);
    // The pointer tests must come before the reads of sprite and actorState.
    const bool stance = engine->MemberHasAlternateAction(bit) && hollis != nullptr &&
                        hollis->sprite != nullptr &&
                        hollis->sprite->posture == kHollisStancePosture &&
                        hollis->actorState == kHollisStanceState && members == 1;
    if (stance) {
        // While another reload picture is hovered, the preview keeps the panel. The stance's
        // pictures are still recorded below for when the preview ends.
        if (hoverReloadPicture == 0) {
            panel.ShowContent(kHollisStanceContent);
            reloadAction.SetPictureIndex(kHollisStanceReload);
            if (hoverPanelPicture == 0) reloadWindow.ShowWidget(&reloadCounterTenths);
        }
        reloadPicture = kHollisStanceReload;
        panelPicture = kHollisStanceContent;
        actionButtons[0].SetResource(kOlmedoAlternatePicture);
        CheckRadio(actionButtons[0]);
        reloadWindow.SetShown(true);
        actionType = kHollisStanceType;
    } else if (actionType == kHollisStanceType && members == 1) {
        actionButtons[0].SetResource(kMemberTable[kHollis].resources[0]);
        actionType = 0;
        panel.ShowContent(MemberIndex(bit));
        panelPicture = MemberIndex(bit);
        Uncheck(actionButtons[0]);
    }
}

void MWGame::RefreshArrows()
{
    const bool none = selectionMask == 0;
    bool upCurrent = false;
    bool checked = false;
    if (none) {
        SetArrowLook(upArrow, false, false);
        SetArrowLook(downArrow, false, false);
    } else if (engine->IsFirstSelectedInAction6Or10() || !engine->IsSelectionPostureMixed()) {
        checked = engine->IsFirstSelectedInAction6Or10();
        upCurrent = engine->IsFirstSelectedStanding();
        SetArrowLook(upArrow, !upCurrent, upCurrent);
        SetArrowLook(downArrow, upCurrent, !upCurrent);
    } else {
        SetArrowLook(upArrow, true, true);
        SetArrowLook(downArrow, true, true);
    }
    // An arrow is checked in action 6 or 10 alone, and then it is the current one.
    if (checked && upCurrent) {
        Check(upArrow);
        Uncheck(downArrow);
    } else if (checked) {
        Uncheck(upArrow);
        Check(downArrow);
    } else {
        Uncheck(upArrow);
        Uncheck(downArrow);
    }
}

void MWGame::RefreshViewButtons(GameInput& g)
{
    const auto enableOrDisable = [](VCWidget& widget, bool on) {
        if (on)
            widget.SetEnabled(true);
        else
            Disable(widget);
    };
    enableOrDisable(zoomInButton, engine->CanZoomIn());
    enableOrDisable(zoomOutButton, engine->CanZoomOut());
    // Must follow the CanZoomIn test: a zoom still pending keeps its button on and held even where
    // no further zoom is possible.
    if (engine->QueryState(MWEngine::kStateZoomInPending) != 0) {
        zoomInButton.SetEnabled(true);
        zoomInButton.visualState = HudButton::kHeld;
    }
    if (engine->QueryState(MWEngine::kStateZoomOutPending) != 0) {
        zoomOutButton.SetEnabled(true);
        zoomOutButton.visualState = HudButton::kHeld;
    }
    triangle.SetEnabled(engine->HasWatchedOrBeaconElements());
    if (engine->QueryState(MWEngine::kStateFollowing) != 0)
        Check(locker);
    else
        Uncheck(locker);
    beaconRight.SetEnabled(true);
    const uint32_t q3 = engine->QueryState(MWEngine::kStateBeaconHumans);
    // Three looks: both halves off, idle as joined twins, or numbered by the two counts.
    if (q3 == 0 && engine->QueryState(MWEngine::kStateBeaconOff) == 1) {
        Disable(beaconLeft);
        Disable(beaconRight);
        beaconLeft.LeaveTwins();
    } else if (q3 == 0) {
        beaconLeft.SetEnabled(true);
        beaconLeft.JoinTwin(beaconRight);
        beaconLeft.SetResource(kBeaconLeftIdle);
        beaconRight.SetResource(kBeaconRightIdle);
    } else {
        // Counts 1 to 9 give resources 72 to 80; a larger one falls back to 71. The left half does
        // the same from 60, and there 0 also gives the base.
        beaconRight.SetResource(static_cast<uint32_t>(kBeaconRightBase + (q3 <= 9 ? q3 : 0)));
        const uint32_t q4 = engine->QueryState(MWEngine::kStateBeaconCycle);
        beaconLeft.SetEnabled(true);
        beaconLeft.SetResource(
            static_cast<uint32_t>(kBeaconLeftBase + (q4 >= 1 && q4 <= 9 ? q4 : 0)));
    }
    locker.SetResource(g.hudToggle == 1 ? kLockerLatched : kLockerFree);
}

void MWGame::RefreshCounters()
{
    const bool preview = hoverReloadPicture != 0;
    // A hovered picture replaces the current one for both the picture and the count.
    const uint16_t r = preview ? hoverReloadPicture : reloadPicture;
    reloadAction.SetPictureIndex(r);
    const uint16_t c = CounterForReloadPicture(r);
    // The count is in tenths, shown to the nearest half below: 37 gives picture 3 with the half
    // mark, 32 gives 3 without it.
    const auto tenths = [&] {
        reloadCounter.SetPictureIndex(c / 10u);
        reloadCounterTenths.SetPictureIndex(c % 10u >= 5 ? 1 : 0);
    };
    if (preview && hoverPanelPicture != 0) {
        // Content 29 serves both Hollis's stance and Olmedo's slot 6, the modes of types 30 and 29
        // that show tenths below.
        if (hoverPanelPicture == kHollisStanceContent)
            tenths();
        else
            reloadCounter.SetPictureIndex(c);
    } else if (!preview && actionType != 0) {
        if (actionType == 29 || actionType == 30) {
            reloadWindow.ShowWidget(&reloadCounterTenths);
            tenths();
        } else {
            reloadCounter.SetPictureIndex(c);
        }
    }
    // The activator needs both a gauge picture in view and a selection that can reload; this
    // overrides what RefreshMember showed for Brannock.
    if (IsGaugePicture(r) && engine->CanReloadSelected())
        reloadWindow.ShowWidget(&reloadActivator);
    else
        reloadWindow.HideWidget(&reloadActivator);
}

// MWEngine: posse queries, the selection and the orders that change it.
#include "World/MWEngine.h"

#include <algorithm>

#include "AI/MWPathFinder.h"
#include "AI/MWStepCommands.h"
#include "Elements/MWElementKind.h"
#include "Elements/MWElementObject.h"
#include "Elements/MWElementProjectile.h"
#include "Elements/MWSprite.h"
#include "Posse/GameInput.h"
#include "Posse/MWBrannock.h"
#include "Posse/MWElementActorPC.h"
#include "Posse/MWFenwu.h"
#include "Posse/MWHollis.h"
#include "Posse/MWOlmedo.h"
#include "Posse/MWOpal.h"
#include "Posse/MWParson.h"
#include "Sound/MWSound.h"
#include "Sound/MWSoundSource.h"
#include "VCLIBNG/Resource/VCResourceManager.h"
#include "World/MWSector.h"

// ---------------------------------------------------------------------------------------------
// Posse members
MWElementActorPC* MWEngine::GetMember(uint16_t bit) const
{
    // Expects exactly one bit. A mask of several bits matches no case and gives null, just like a
    // member who is absent, so callers go through the bits one by one.
    switch (bit) {
    case kBitBrannock: return brannock;
    case kBitParson: return parson;
    case kBitHollis: return hollis;
    case kBitOpal: return opal;
    case kBitOlmedo: return olmedo;
    case kBitFenwu: return fenwu;
    default: return nullptr;
    }
}

// ---------------------------------------------------------------------------------------------
// Posse, selection and display queries

namespace {

// The tit-bits shown over a member whose posture request changes.
constexpr uint16_t kTitBitSneak = 35;
constexpr uint16_t kTitBitWalk = 36;
// Sprite states and area flags that block a member's action.
constexpr int32_t kBlockedSpriteState = 4;
constexpr int32_t kBrannockBlockedState = 9;
constexpr uint32_t kBlockingAreaFlag = 0x2000;
// Postures that lock a member's actions.
constexpr int32_t kHitPosture = 9;
constexpr int32_t kKnockedPosture = 4;
// Action codes of the first selected member that display query 13 reports.
constexpr uint16_t kReportedActionFirst = 136;
constexpr uint16_t kReportedActionLast = 138;
// A struck element's marker, hit step and sound.
constexpr uint16_t kStruckMarkerKind = 4;
constexpr int32_t kCommandStrike = MWStepCommand::kHitWithoutBlow;
constexpr int32_t kStrikeValue = 1000;
constexpr uint16_t kStrikeSound = 112;
constexpr int32_t kStruckSpriteState = 14;

} // namespace

bool MWEngine::IsSelectable(const MWElementActorPC* member) const
{
    // The null test comes first, which lets IsMemberReady pass on whatever GetMember returned.
    return member != nullptr && member->health > 0 && member->stunned == 0 &&
           member->actorActive == 1;
}

MWElementActorPC* MWEngine::FirstSelected()
{
    // The first selected is the head of the list. SelectByMask adds at the head, so it is the
    // member added last.
    return selection.IsEmpty() ? nullptr : *selection.GetAt(0);
}

bool MWEngine::IsMemberPresent(uint16_t bit) const { return GetMember(bit) != nullptr; }

bool MWEngine::IsMemberReady(uint16_t bit) const { return IsSelectable(GetMember(bit)); }

bool MWEngine::HasPendingAction(uint16_t bit) const
{
    const MWElementActorPC* member = GetMember(bit);
    return member != nullptr && member->HasPlan();
}

bool MWEngine::MemberHasAlternateAction(uint16_t bit) const
{
    if (bit != kBitHollis && bit != kBitOlmedo) return false;
    const MWElementActorPC* member = GetMember(bit);
    return member != nullptr && member->gun != nullptr;
}

bool MWEngine::HasAlternateActionChanged(uint16_t bit)
{
    // Besides limiting the answer, this guard keeps the index below honest: past it, any bit that
    // is not Hollis must be Olmedo.
    if (bit != kBitHollis && bit != kBitOlmedo) return false;
    uint8_t& remembered = m_orders.rememberedAlternate[bit == kBitHollis ? 0 : 1];
    const uint8_t now = MemberHasAlternateAction(bit) ? 1 : 0;
    const bool changed = now != remembered;
    // Asking uses the change up: the new state is remembered at once, so a second call without a
    // further change returns false.
    remembered = now;
    return changed;
}

// The same test as a player character's own action lock: hit or knocked down, or inside a
// building.
bool MWEngine::IsActionBlockedFor(const MWElementActor* actor) const
{
    if (actor == nullptr) return false;
    const int32_t posture = actor->sprite->posture;
    const MWSector* area = actor->sprite->motionArea;
    return posture == kHitPosture || posture == kKnockedPosture ||
           (area != nullptr && (area->kindBits & kBlockingAreaFlag) != 0);
}

bool MWEngine::IsMemberBlocked(uint16_t bit) const
{
    // Differs from IsActionBlockedFor in one point: posture 9 blocks only Brannock here, but every
    // actor there. The building test is the same in both.
    const MWElementActorPC* member = GetMember(bit);
    if (member == nullptr) return false;
    const int32_t state = member->sprite->posture;
    const MWSector* area = member->sprite->motionArea;
    if (state == kBlockedSpriteState) return true;
    if (bit == kBitBrannock && state == kBrannockBlockedState) return true;
    return area != nullptr && (area->kindBits & kBlockingAreaFlag) != 0;
}

uint16_t MWEngine::GetMemberActionCode(uint16_t bit) const
{
    const MWElementActorPC* member = GetMember(bit);
    return member != nullptr ? member->GetActionCode() : 0;
}

bool MWEngine::CanReloadSelected()
{
    const MWElementActorPC* first = FirstSelected();
    // False with nobody selected and with a full magazine.
    return first != nullptr && first->roundsLoaded < first->magazineSize;
}

bool MWEngine::AnySelectedHasAbility0()
{
    for (uint32_t i = 0; i < selection.GetCount(); ++i)
        if ((*selection.GetAt(int32_t(i)))->abilityAvailable[0] == 1) return true;
    return false;
}

uint16_t MWEngine::GetItemCount(uint16_t index)
{
    MWElementActorPC* first = FirstSelected();
    switch (index) {
    case 0:
        // The count is signed and can be below zero. Without the clamp, -1 would turn into 65535
        // in the unsigned result.
        return hollis != nullptr ? static_cast<uint16_t>(std::max<int16_t>(hollis->throwCount, 0))
                                 : 0;
    case 1: return first != nullptr ? static_cast<uint16_t>(first->roundsLoaded) : 0;
    case 2: return parson != nullptr ? static_cast<uint16_t>(parson->secondFirearmRounds) : 0;
    case 3: {
        if (first == nullptr) return 0;
        // A null gun or one of another class gives null from the cast, and both count as zero.
        const auto* object = dynamic_cast<const MWElementObject*>(first->gun);
        return object != nullptr ? object->quantity : 0;
    }
    case 4: return parson != nullptr ? static_cast<uint16_t>(parson->healCount) : 0;
    case 5: return parson != nullptr ? static_cast<uint16_t>(parson->throwCount) : 0;
    case 6:
        return opal != nullptr ? static_cast<uint16_t>(std::max<int16_t>(opal->throwItemCount, 0))
                               : 0;
    case 7: return fenwu != nullptr ? fenwu->GetLuminaDoseCount() : 0;
    case 8: return fenwu != nullptr ? fenwu->GetPeanutCount() : 0;
    case 9: return olmedo != nullptr ? olmedo->GetThrowCount() : 0;
    case 10: return olmedo != nullptr ? olmedo->GetPlaceCount() : 0;
    default: return 0;
    }
}

bool MWEngine::IsActionAvailable(uint16_t type)
{
    MWElementActorPC* first = FirstSelected();
    // With nobody selected no action is available, even though most cases below test a particular
    // member and not the selected one.
    if (first == nullptr) return false;
    // Ability n of a member that must be present.
    auto ability = [](const MWElementActorPC* member, size_t n) {
        // Tests the member before reading the ability, so cases that use only this helper need no
        // null test of their own.
        return member != nullptr && member->abilityAvailable[n] != 0;
    };
    switch (type) {
    // The one case that asks the first selected member, whoever that is.
    case 1: return ability(first, 1);
    case 3: return ability(brannock, 2);
    case 5: return brannock != nullptr && brannock->CanUseActionMode5() && ability(brannock, 5);
    case 6:
        return hollis != nullptr && hollis->throwTemplate != nullptr && hollis->throwCount > 0 &&
               ability(hollis, 2);
    case 7: return brannock != nullptr && brannock->HasThrowingWeapon() && ability(brannock, 3);
    case 8: return ability(olmedo, 3);
    case 9: return parson != nullptr && parson->healCount > 0 && ability(parson, 4);
    case 10:
        // The second firearm needs rounds and two abilities, 1 and 2; losing either one closes the
        // mode.
        return parson != nullptr && parson->secondFirearmRounds > 0 && ability(parson, 2) &&
               ability(parson, 1);
    case 11: return parson != nullptr && parson->CanUseActionMode11() && ability(parson, 5);
    case 12: return olmedo != nullptr && olmedo->GetPlaceCount() > 0 && ability(olmedo, 2);
    case 13:
        return hollis != nullptr && hollis->personalObject != nullptr &&
               hollis->holdsPersonalObject != 0 && ability(hollis, 4);
    case 14:
        return hollis != nullptr && hollis->charge != nullptr && hollis->holdsCharge != 0 &&
               ability(hollis, 5);
    case 15: return parson != nullptr && parson->CanUseActionMode15() && ability(parson, 3);
    case 16: return brannock != nullptr && brannock->HasThrowingWeapon() && ability(brannock, 4);
    case 17: return ability(hollis, 3);
    case 18:
        // The conditions of case 15 plus ability 2, so the throw along the drift is never
        // available when the aimed throw is not.
        return parson != nullptr && parson->CanUseActionMode15() && ability(parson, 3) &&
               ability(parson, 2);
    // Needs `maskFlag` at zero. The same flag, when set, halves the dagger's reach in
    // PickDaggerTarget.
    case 19: return ability(opal, 4) && maskFlag == 0;
    case 20: return opal != nullptr && opal->CanUseActionMode20() && ability(opal, 2);
    case 21: return ability(opal, 3);
    case 22: return ability(opal, 5);
    case 23: return ability(olmedo, 4);
    case 24:
        return olmedo != nullptr && olmedo->throwTemplate != nullptr &&
               olmedo->GetThrowCount() > 0 && ability(olmedo, 5);
    case 25: return ability(fenwu, 2);
    case 26: return fenwu != nullptr && fenwu->GetLuminaDoseCount() > 0 && ability(fenwu, 3);
    case 27: return fenwu != nullptr && fenwu->GetPeanutCount() > 0 && ability(fenwu, 4);
    case 28: return fenwu != nullptr && fenwu->companionPresent != 0 && ability(fenwu, 5);
    default: return false;
    }
}

uint32_t MWEngine::QueryState(uint16_t index)
{
    switch (index) {
    case kStateBeaconOff: return beacon.active == 0 ? 1 : 0;
    case kStateBeaconHumans: {
        uint32_t humans = 0;
        // Empty entries are skipped. Only the low four bits are compared, so villains of kind 0x17
        // are counted as humans too.
        for (const MWElement* element : beacon.humans)
            if (element != nullptr && (element->kind & 0xF) == 0x7) ++humans;
        return humans;
    }
    case kStateBeaconCycle: return beacon.GetCycleNumber();
    case kStateFollowing: return trackedElement != nullptr && followFlag != 0 ? 1 : 0;
    case kStateZoomInPending: return viewState.zoomPending[0] != 0 ? 1 : 0;
    case kStateZoomOutPending: return viewState.zoomPending[1] != 0 ? 1 : 0;
    case kStateFirstSelectedReloading: {
        const MWElementActorPC* first = FirstSelected();
        if (first == nullptr) return 0;
        const uint16_t code = first->GetActionCode();
        // The range includes both ends: 136, 137 and 138 report 1, while 139 reports 0.
        return code >= kReportedActionFirst && code <= kReportedActionLast ? 1 : 0;
    }
    case kStateLevelDarkening: return miscLevelByte;
    case kStateTintColour: return tint;
    case kStateOrderByteSet: return watchLevelArmed != 0 ? 1 : 0;
    default: return 0;
    }
}

MWElementActorPC* MWEngine::GetPlayerCharacter(uint32_t index)
{
    // An index past the posse gives null, so callers can count up until they get it.
    if (index >= posseList.GetCount()) return nullptr;
    return *posseList.GetAt(static_cast<int32_t>(index));
}

void MWEngine::HandBackActionMode(MWElementActorPC* member)
{
    // Used for a member about to leave the selection. The mode kept here is the one SelectByMask
    // brings back when he is later selected alone.
    member->rememberedActionMode = currentActionMode;
    if (IsActionBlockedFor(member)) member->DisableAbilities();
}

uint16_t MWEngine::SelectByMask(uint16_t flags)
{
    // No bits means "select nobody". The modes must be handed to the members first, because the
    // call walks the selection and reads `currentActionMode`, and the next two lines clear both.
    if (flags == 0) {
        ApplyActionModeToSelection();
        selection.RemoveAll();
        currentActionMode = 0;
    }
    for (uint16_t bit : {kBitBrannock, kBitParson, kBitHollis, kBitOpal, kBitOlmedo, kBitFenwu}) {
        if ((flags & bit) == 0) continue;
        MWElementActorPC* member = GetMember(bit);
        // Absent, dead, stunned or inactive members are skipped without a message; the rest of the
        // mask is still carried out.
        if (!IsSelectable(member)) continue;
        // Members are added to the present selection and nobody is removed. The search prevents
        // duplicates. With an empty selection and the bits of Brannock and Parson, Parson is added
        // second and so becomes the first selected.
        if (selection.IndexOf(member, true) < 0) selection.AddHead(member);
        // Stands outside the duplicate test, so a member who was already selected answers as well.
        if ((flags & kAcknowledgeFlag) != 0) member->SayVoiceLine(0, 0, 255);
    }
    // A group does not take over any member's remembered mode; SyncShootingMode settles the mode
    // instead.
    if (selection.GetCount() >= 2) {
        boxSelectedGroup = 1;
        SyncShootingMode();
        previewShown = 0;
        return currentActionMode;
    }
    if (selection.GetCount() == 1) {
        // One member alone gets his own mode back. PrepareSpareProjectile chooses by
        // `currentActionMode`, so it has to follow this line.
        currentActionMode = FirstSelected()->rememberedActionMode;
        PrepareSpareProjectile();
    }
    boxSelectedGroup = 0;
    previewShown = 0;
    return currentActionMode;
}

void MWEngine::ApplyActionModeToSelection()
{
    for (uint32_t i = 0; i < selection.GetCount(); ++i) {
        MWElementActorPC* member = *selection.GetAt(int32_t(i));
        // Members of a group remember mode 0, not the mode of the group. `boxSelectedGroup` must
        // therefore still describe the old selection when this runs.
        member->rememberedActionMode = boxSelectedGroup != 0 ? 0 : currentActionMode;
        if (IsActionBlockedFor(member)) member->DisableAbilities();
    }
}

void MWEngine::DeselectByMask(uint16_t flags)
{
    for (uint16_t bit : {kBitBrannock, kBitParson, kBitHollis, kBitOpal, kBitOlmedo, kBitFenwu}) {
        if ((flags & bit) == 0) continue;
        MWElementActorPC* member = GetMember(bit);
        // An absent member is treated like one who is not selected: both give -1 and are skipped.
        const int32_t at = member != nullptr ? selection.IndexOf(member, true) : -1;
        if (at < 0) continue;
        // The mode is handed back before the removal, and the group flag is worked out only after
        // all removals.
        HandBackActionMode(member);
        selection.RemoveAt(at);
    }
    boxSelectedGroup = selection.GetCount() > 1 ? 1 : 0;
}

bool MWEngine::DeselectMember(MWElementActorPC* member)
{
    const int32_t at = member != nullptr ? selection.IndexOf(member, true) : -1;
    if (at >= 0) {
        HandBackActionMode(member);
        selection.RemoveAt(at);
    }
    boxSelectedGroup = selection.GetCount() > 1 ? 1 : 0;
    watchLevelArmed = 0;
    // True only while at least two members remain. One remaining member gives false, the same as
    // none, and also the same when the member was not selected at all.
    return selection.GetCount() > 1;
}

bool MWEngine::CancelPendingActions(uint16_t mask)
{
    for (uint16_t bit : kPosseBits)
        if ((mask & bit) != 0 && HasPendingAction(bit)) GetMember(bit)->ClearPlannedAction();
    return true;
}

bool MWEngine::HighlightMembers(uint16_t mask)
{
    for (uint16_t bit : kPosseBits) {
        // Members need not be selected. With several bits set, the view is centred on each in
        // turn, so the last one present decides where it was sent.
        MWElementActorPC* member = GetMember(bit);
        if ((mask & bit) == 0 || member == nullptr) continue;
        member->RestartHighlight();
        CenterOnMember(bit);
    }
    boxSelectedGroup = selection.GetCount() > 1 ? 1 : 0;
    return true;
}

bool MWEngine::ExecutePreparedActions(uint16_t mask, GameInput& record)
{
    for (uint16_t bit : kPosseBits) {
        if ((mask & bit) == 0 || !HasPendingAction(bit)) continue;
        MWElementActorPC* member = GetMember(bit);
        // A member who was hit, knocked down or is inside a building loses his abilities before
        // his plan is run, but only when the call comes out of planning.
        if (record.planMode != 0 && IsActionBlockedFor(member)) member->DisableAbilities();
        member->ExecutePlannedAction(record);
        record.wheelCaptured = 0;
        // Only Brannock's plan resets these two; running the plans of others leaves them as they
        // are.
        if (bit == kBitBrannock) {
            record.auxiliaryFlag = 0;
            watchLevelArmed = 0;
        }
    }
    // Cleared after the loop, because every member's lock test above reads it.
    record.planMode = 0;
    previewShown = 0;
    return true;
}

void MWEngine::SetSelectionPosture(GameInput& record, bool sneak)
{
    for (uint32_t i = 0; i < selection.GetCount(); ++i) {
        MWElementActorPC* member = *selection.GetAt(int32_t(i));
        if (record.planMode == 0) {
            if (sneak && currentActionMode == 10) {
                // Sneaking does not go with mode 10, so the running sequence is cancelled and the
                // mode ended before the posture changes.
                member->CancelSequence(8);
                currentActionMode = 0;
            }
            // Read after the reset above, so it sees the mode that is left. It is true only in
            // mode 1.
            const bool on = currentActionMode == 1;
            if (sneak)
                member->SwitchToSneaking(on);
            else
                member->SwitchToWalking(on);
        } else {
            // While planning the posture is not changed. The wish is stored as 1 for sneaking or 2
            // for walking, and an icon over the member shows it.
            member->plannedSpecial = sneak ? 1 : 2;
            member->CheckActionLock();
            titBits.Add(member->sprite->worldPoint, member->sprite->layer, MWTitBit::kActionIcon,
                        member, sneak ? kTitBitSneak : kTitBitWalk, member, false, 0);
        }
    }
    // Planning ends only after the loop. Cleared inside it, the first member would get a planned
    // posture and the others an immediate one.
    record.planMode = 0;
}

bool MWEngine::PrepareSpareProjectile()
{
    // The old preview is taken down completely before a new subtype is set, so no thrower, target
    // or flight path of the previous mode remains.
    previewThrower = nullptr;
    previewTarget = nullptr;
    previewShown = 0;
    SetPlannedPreview(false, 0, nullptr);
    previewProjectile->ClearFlightPath();
    struct ModeSubtype {
        uint16_t mode;
        uint16_t subtype;
    };
    // Pairs a mode with the projectile subtype shown for it: mode 15 gives subtype 9 and mode 18
    // gives 10. A mode missing from the table leaves the subtype as it was.
    constexpr ModeSubtype kSubtypes[] = {{5, 2},  {6, 6},   {15, 9},  {16, 8}, {18, 10},
                                         {20, 4}, {24, 15}, {26, 14}, {27, 13}};
    for (const ModeSubtype& entry : kSubtypes) {
        if (entry.mode != currentActionMode) continue;
        previewProjectile->SetSubtype(entry.subtype);
        // Mode 5 also starts with its watch level disarmed and set to 1; other modes do not touch
        // these two.
        if (currentActionMode == 5) {
            watchLevelArmed = 0;
            watchLevel = 1;
        }
        break;
    }
    return true;
}

void MWEngine::RunSpecialActionsOfSelection()
{
    // Goes through `posseList`, not the selection, so members who are not selected run their
    // special action as well.
    for (uint32_t i = 0; i < posseList.GetCount(); ++i)
        (*posseList.GetAt(int32_t(i)))->RunSpecialAction();
}

bool MWEngine::ExecuteViewCommand(uint16_t command)
{
    // The result tells whether the command is known, not whether it changed something: even
    // kViewNothing returns true.
    switch (command) {
    case kViewBeaconOff: beacon.SetActive(false); return true;
    case kViewNextBeaconElement: viewConeElement = beacon.NextElement(); return true;
    case kViewPreviousBeaconElement: viewConeElement = beacon.PreviousElement(); return true;
    case kViewFocusRemembered: FocusOnElement(focusElement); return true;
    case kViewStopFollowing: followFlag = 0; return true;
    case kViewNothing: return true;
    case kViewForgetInspected:
        // Goes further than kViewStopFollowing, which ends the following but keeps the element
        // being looked at.
        viewConeElement = nullptr;
        followFlag = 0;
        return true;
    case kViewClearOrderByte: watchLevelArmed = 0; return true;
    default: return false;
    }
}

void MWEngine::ShowScriptText(uint32_t entry)
{
    // Entries count from 1, which leaves 0 free to mean "hide the text".
    if (entry == 0) {
        scriptTextShown = 0;
        return;
    }
    // An entry past the dialogue window's list shows nothing.
    if (entry > dialogue.scriptTextIds.size()) return;
    // Emptied before the lookup. Without a resource manager an empty text is marked as shown, not
    // the previous one.
    scriptText.clear();
    // Entry 1 reads index 0, and an entry equal to the list's size reads the last one; the two
    // tests above keep the index in range.
    if (m_resourceManager != nullptr)
        m_resourceManager->GetText(dialogue.scriptTextResource, dialogue.scriptTextIds[entry - 1],
                                   scriptText);
    scriptTextShown = 1;
    scriptTextId = entry;
}

void MWEngine::StrikeElement(MWElement* element)
{
    // The null test must come first because the others read the element. Nothing happens to one in
    // sprite state 14, to a civilian, or to the element struck last. That last one can be struck
    // again only after another has taken its place in `lastStruck`.
    if (element == nullptr || element->sprite->posture == kStruckSpriteState ||
        MWElementKind::IsCivilian(element->kind) || element == m_orders.lastStruck)
        return;
    m_orders.lastStruck = element;
    pointerList.AddTail(new PointerRecord{kStruckMarkerKind, element->sprite->groundPoint});
    auto* hit = new MWSequenceElement;
    // The struck element takes the hit itself, as every hit step's acting element.
    hit->SetTargetParams3(0, kCommandStrike, element, nullptr, kStrikeValue, kStrikeValue, 0);
    // The hit goes through the sequence manager as a single step; this function does not lower any
    // health itself.
    sequenceManager.AddSingleStep(hit);
    auto* source = new MWSoundSource(kStrikeSound, MWSoundSource::kPlayOnce);
    source->on = 1;
    source->SetPoint(element->sprite->groundPoint);
    if (sound != nullptr) {
        // The source is handed to the sound system before it is asked to play. Without a sound
        // system nobody takes it over, so it is deleted below.
        sound->AddSoundSource(source);
        source->RequestPlay();
    } else {
        delete source;
    }
}

// This and StopPathFinder use `pathFinder` directly, so it has to be created before either is
// called.
void MWEngine::StartPathFinder() { pathFinder->StartThread(); }

void MWEngine::StopPathFinder() { pathFinder->StopThread(); }

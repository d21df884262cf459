// The action modes as the order dispatcher sees them: which operation serves each kind of
// mouse event, what keeps a mode available, and what entering and leaving one does.
#include "AI/MWSequenceManager.h"
#include "Elements/MWElementProjectile.h"
#include "Posse/GameInput.h"
#include "Posse/MWBrannock.h"
#include "Posse/MWElementActorPC.h"
#include "Posse/MWFenwu.h"
#include "Posse/MWHollis.h"
#include "Posse/MWOlmedo.h"
#include "Posse/MWOpal.h"
#include "Posse/MWParson.h"
#include "World/MWEngine.h"

namespace {

// The priority from which leaving a mode cancels the selection's running steps.
constexpr int32_t kLeaveCancelPriority = 8;
// Olmedo's actor state while he works a mounted gun.
constexpr int32_t kMountedGunState = 4;

using Member = void (MWEngine::*)(GameInput&, const VCGeoPoint2D&);

// The lambda holds the member pointer by value, so it outlives this call. The engine arrives as an
// argument at each call, so a table is not tied to the engine that built it.
MWEngine::ModeOperation CallMember(Member member)
{
    return [member](MWEngine& engine, GameInput& record, const VCGeoPoint2D& point) {
        (engine.*member)(record, point);
    };
}

// The cancel of the throwing modes: the mode ends and the preview waits for the cursor to move.
void CancelThrow(MWEngine& engine, GameInput& record, const VCGeoPoint2D&)
{
    // The mode number is held both in the engine and in the record of the pass, and both are
    // zeroed so that they agree. Unlike a throw, the cancel leaves stillPasses alone.
    engine.currentActionMode = 0;
    record.actionMode = 0;
    engine.previewShown = 0;
    engine.stillCountFrozen = 1;
}

// The plain cancel for modes 23 and 25, which have no preview to take down.
void EndMode(MWEngine& engine, GameInput& record, const VCGeoPoint2D&)
{
    engine.currentActionMode = 0;
    record.actionMode = 0;
}

// These seven are the same modes that DefaultModeOperations gives CancelThrow, and the two lists
// must be kept in step. Mode 16 also has a preview but its own enter, leave and cancel, so the
// callers name it beside this test.
bool IsThrowMode(uint16_t mode)
{
    switch (mode) {
    case 6:
    case 15:
    case 18:
    case 20:
    case 24:
    case 26:
    case 27: return true;
    default: return false;
    }
}

} // namespace

// Builds the table by value, one row per mode number. A slot that is not assigned stays empty, and
// LeaveActionMode and EnterActionMode test theirs before calling. Modes 2 and 4 get no operations
// at all.
MWEngine::ModeOperationTable MWEngine::DefaultModeOperations()
{
    ModeOperationTable t;
    // The default mode: its hover runs in the mouse phase of every mode, not here.
    t[0].click = CallMember(&MWEngine::ClickDefaultMode);
    t[0].doubleClick = CallMember(&MWEngine::DoubleClickDefaultMode);
    t[0].cancel = CallMember(&MWEngine::CancelDefaultMode);
    // Shooting.
    t[1].enter = CallMember(&MWEngine::EnterShootMode);
    // Leave and cancel share one operation, so LeaveShootMode must cope with being reached by
    // either way out. Modes 10, 16, 19, 29 and 30 are paired in the same manner.
    t[1].leave = CallMember(&MWEngine::LeaveShootMode);
    t[1].hover = CallMember(&MWEngine::HoverShootMode);
    t[1].press = CallMember(&MWEngine::ShootAtPointer);
    // Planning has its own press slot, so a press while planning goes to PlanShotWhileHeld and not
    // to ShootAtPointer.
    t[1].planningPress = CallMember(&MWEngine::PlanShotWhileHeld);
    t[1].holdFire = CallMember(&MWEngine::FireMountedGun);
    t[1].hold = CallMember(&MWEngine::PlanShotWhileHeld);
    t[1].click = CallMember(&MWEngine::ShootAtPointer);
    t[1].doubleClick = CallMember(&MWEngine::ShootAtPointer);
    t[1].cancel = CallMember(&MWEngine::LeaveShootMode);
    // Brannock: close combat, the pocket watch, the dagger, the dagger throw.
    t[3].hover = CallMember(&MWEngine::HoverCloseCombatMode);
    // The chain gives each of the three slots its own copy of the same operation, so replacing one
    // later does not affect the others.
    t[3].hold = t[3].click = t[3].doubleClick = CallMember(&MWEngine::ExecuteCloseCombatMode);
    t[3].cancel = CallMember(&MWEngine::CancelBrannockMode);
    t[5].hover = CallMember(&MWEngine::HoverWatchMode);
    t[5].click = t[5].doubleClick = CallMember(&MWEngine::ExecuteWatchMode);
    t[5].cancel = CallMember(&MWEngine::CancelWatchMode);
    t[7].hover = CallMember(&MWEngine::HoverDaggerMode);
    t[7].hold = t[7].click = t[7].doubleClick = CallMember(&MWEngine::ExecuteDaggerMode);
    t[7].cancel = CallMember(&MWEngine::CancelBrannockMode);
    t[16].enter = CallMember(&MWEngine::EnterDaggerThrowMode);
    t[16].leave = CallMember(&MWEngine::LeaveDaggerThrowMode);
    t[16].hover = CallMember(&MWEngine::HoverDaggerThrowMode);
    t[16].hold = t[16].click = t[16].doubleClick = CallMember(&MWEngine::ExecuteDaggerThrowMode);
    t[16].cancel = CallMember(&MWEngine::LeaveDaggerThrowMode);
    // Parson: healing, the second firearm, placing, the two flask throws.
    t[9].hover = CallMember(&MWEngine::HoverHealMode);
    t[9].hold = t[9].click = t[9].doubleClick = CallMember(&MWEngine::ExecuteHealMode);
    t[9].cancel = CallMember(&MWEngine::CancelParsonMode);
    t[10].enter = CallMember(&MWEngine::EnterSecondFirearmMode);
    t[10].leave = CallMember(&MWEngine::LeaveSecondFirearmMode);
    t[10].hover = CallMember(&MWEngine::HoverSecondFirearmMode);
    t[10].hold = CallMember(&MWEngine::PlanSecondFirearmWhileHeld);
    t[10].click = t[10].doubleClick = CallMember(&MWEngine::ShootSecondFirearm);
    t[10].cancel = CallMember(&MWEngine::LeaveSecondFirearmMode);
    t[11].hover = CallMember(&MWEngine::HoverParsonPlaceMode);
    t[11].click = t[11].doubleClick = CallMember(&MWEngine::ExecuteParsonPlaceMode);
    t[11].cancel = CallMember(&MWEngine::CancelParsonMode);
    // The rows of the throwing modes leave cancel empty here; the loop further down fills it.
    t[15].hover = CallMember(&MWEngine::HoverParsonThrowMode);
    t[15].click = CallMember(&MWEngine::ExecuteParsonThrowMode);
    t[18].hover = CallMember(&MWEngine::HoverLevelVectorMode);
    t[18].click = CallMember(&MWEngine::ExecuteLevelVectorMode);
    // Hollis: dynamite, placing, the charge, tying up.
    t[6].hover = CallMember(&MWEngine::HoverHollisThrowMode);
    t[6].click = CallMember(&MWEngine::ExecuteHollisThrowMode);
    t[13].hover = CallMember(&MWEngine::HoverHollisPlaceMode);
    t[13].click = t[13].doubleClick = CallMember(&MWEngine::ExecuteHollisPlaceMode);
    t[13].cancel = CallMember(&MWEngine::CancelHollisMode);
    t[14].hover = CallMember(&MWEngine::HoverChargeMode);
    t[14].click = t[14].doubleClick = CallMember(&MWEngine::ExecuteChargeMode);
    t[14].cancel = CallMember(&MWEngine::CancelHollisMode);
    t[17].hover = CallMember(&MWEngine::HoverTieUpMode);
    t[17].hold = t[17].click = t[17].doubleClick = CallMember(&MWEngine::ExecuteTieUpMode);
    t[17].cancel = CallMember(&MWEngine::CancelHollisMode);
    // Opal: the mirror, cards, the pose, the kick.
    t[19].enter = CallMember(&MWEngine::EnterMirrorMode);
    t[19].leave = CallMember(&MWEngine::LeaveMirrorMode);
    t[19].hover = CallMember(&MWEngine::HoverMirrorMode);
    t[19].hold = CallMember(&MWEngine::PlanMirrorWhileHeld);
    t[19].click = CallMember(&MWEngine::PlanMirrorMode);
    t[19].cancel = CallMember(&MWEngine::LeaveMirrorMode);
    t[20].hover = CallMember(&MWEngine::HoverOpalThrowMode);
    t[20].click = CallMember(&MWEngine::ExecuteOpalThrowMode);
    t[21].hover = CallMember(&MWEngine::HoverPoseMode);
    t[21].click = CallMember(&MWEngine::ExecutePoseMode);
    t[21].cancel = CallMember(&MWEngine::EndPoseMode);
    t[22].hover = CallMember(&MWEngine::HoverKickMode);
    t[22].hold = t[22].click = t[22].doubleClick = CallMember(&MWEngine::ExecuteKickMode);
    t[22].cancel = CallMember(&MWEngine::CancelOpalMode);
    // Olmedo: the lasting action, bottles, the one-step action, stones.
    t[8].hover = CallMember(&MWEngine::HoverOlmedoLastingMode);
    // No double click is set for this mode, unlike the placing and one-step rows of the same
    // character.
    t[8].click = CallMember(&MWEngine::ExecuteOlmedoLastingMode);
    t[8].cancel = CallMember(&MWEngine::EndOlmedoLastingMode);
    t[12].hover = CallMember(&MWEngine::HoverOlmedoPlaceMode);
    t[12].click = t[12].doubleClick = CallMember(&MWEngine::ExecuteOlmedoPlaceMode);
    t[12].cancel = CallMember(&MWEngine::CancelOlmedoMode);
    t[23].hover = CallMember(&MWEngine::HoverOlmedoStepMode);
    t[23].click = t[23].doubleClick = CallMember(&MWEngine::ExecuteOlmedoStepMode);
    // EndMode already has the signature of a table operation, so it goes in without CallMember.
    t[23].cancel = EndMode;
    t[24].hover = CallMember(&MWEngine::HoverOlmedoThrowMode);
    // Of the seven throwing modes only this one also acts on a held button.
    t[24].hold = CallMember(&MWEngine::ThrowStoneWhileHeld);
    t[24].click = CallMember(&MWEngine::ExecuteOlmedoThrowMode);
    // Fenwu: the call, lumina doses, peanuts, the companion.
    t[25].hover = CallMember(&MWEngine::HoverCallMode);
    t[25].click = CallMember(&MWEngine::ExecuteCallMode);
    t[25].cancel = EndMode;
    t[26].hover = CallMember(&MWEngine::HoverFenwuThrowMode);
    t[26].click = CallMember(&MWEngine::ExecuteFenwuThrowMode);
    t[27].hover = CallMember(&MWEngine::HoverPeanutThrowMode);
    t[27].click = CallMember(&MWEngine::ExecutePeanutThrowMode);
    t[28].hover = CallMember(&MWEngine::HoverCompanionMode);
    t[28].hold = t[28].click = CallMember(&MWEngine::SendCompanionMode);
    t[28].cancel = CallMember(&MWEngine::RecallCompanion);
    // Fills the cancel slot that these rows left empty. A cancel set in one of the rows above
    // would be overwritten here. Mode 16 is not listed and keeps LeaveDaggerThrowMode.
    for (uint16_t mode : {6, 15, 18, 20, 24, 26, 27}) t[mode].cancel = CancelThrow;
    // The mounted guns fire at the press and on every held pass.
    for (uint16_t mode : {29, 30}) {
        // Both modes share one set of operations. They have no enter slot, because EnterActionMode
        // sets Olmedo's state for them itself.
        t[mode].leave = CallMember(&MWEngine::LeaveMountedGunMode);
        t[mode].hover = CallMember(&MWEngine::HoverMountedGunMode);
        t[mode].press = CallMember(&MWEngine::ShootAtPointer);
        t[mode].planningPress = CallMember(&MWEngine::PlanShotWhileHeld);
        t[mode].holdFire = CallMember(&MWEngine::FireMountedGun);
        t[mode].planningHoldFire = CallMember(&MWEngine::PlanMountedGunShot);
        t[mode].click = CallMember(&MWEngine::ShootAtPointer);
        t[mode].cancel = CallMember(&MWEngine::LeaveMountedGunMode);
    }
    return t;
}

// Each listed mode needs its character present and something left to use; the null test comes
// first, so a missing character answers false without being touched. When throwCount goes from 1
// to 0, mode 6 stops being available. A number without a case, such as 0, 3 or 29, is answered
// with true.
bool MWEngine::IsModeStillAvailable(uint16_t mode) const
{
    switch (mode) {
    case 5: return brannock != nullptr && brannock->CanUseActionMode5();
    case 6: return hollis != nullptr && hollis->throwCount != 0;
    // Modes 7 and 16 depend on the same weapon, so losing it ends both.
    case 7:
    case 16: return brannock != nullptr && brannock->HasThrowingWeapon();
    case 9: return parson != nullptr && parson->healCount != 0;
    case 10: return parson != nullptr && parson->secondFirearmRounds != 0;
    case 11: return parson != nullptr && parson->CanUseActionMode11();
    case 12: return olmedo != nullptr && olmedo->GetPlaceCount() != 0;
    case 13: return hollis != nullptr && hollis->holdsPersonalObject != 0;
    case 14: return hollis != nullptr && hollis->holdsCharge != 0;
    // One test serves both flask throws, so they become unavailable together.
    case 15:
    case 18: return parson != nullptr && parson->CanUseActionMode15();
    case 20: return opal != nullptr && opal->CanUseActionMode20();
    case 24: return olmedo != nullptr && olmedo->GetThrowCount() != 0;
    case 26: return fenwu != nullptr && fenwu->GetLuminaDoseCount() != 0;
    case 27: return fenwu != nullptr && fenwu->GetPeanutCount() != 0;
    default: return true;
    }
}

// Two records are in play: the leave operation gets leaveRecord, while defaultModeHeld is read
// from passRecord and wheelCaptured is cleared there. The function itself does not reset
// currentActionMode.
void MWEngine::LeaveActionMode(uint16_t mode, GameInput& leaveRecord, GameInput& passRecord)
{
    // Mode 0 has nothing to leave, and the upper bound keeps the index inside modeOperations.
    if (mode == 0 || mode >= kActionModeCount) return;
    const ModeOperations& operations = modeOperations[mode];
    const VCGeoPoint2D origin;
    // A mode with its own leave operation is wholly responsible for its steps: the general cancel
    // below is skipped for it. Without one, as in mode 6, every selected member's steps are
    // cancelled from priority 8, unless the default-mode key is held.
    if (operations.leave) {
        operations.leave(*this, leaveRecord, origin);
    } else if (passRecord.defaultModeHeld == 0) {
        // Held default-mode key: the mode is only suspended and its members keep their steps.
        for (uint32_t i = 0; i < selection.GetCount(); ++i)
            (*selection.GetAt(int32_t(i)))->CancelSequence(kLeaveCancelPriority);
    }
    // This runs after either branch, so mode 16 gets both its own leave operation and this reset.
    if (mode == 5 || mode == 16 || IsThrowMode(mode)) {
        // Mode 5 shares the level and wheel reset with the throwing modes but leaves previewShown
        // as it is.
        if (mode != 5) previewShown = 0;
        watchLevelArmed = 0;
        passRecord.wheelCaptured = 0;
    }
}

void MWEngine::EnterActionMode(uint16_t mode, GameInput& record)
{
    // The same bounds as in LeaveActionMode: mode 0 needs no preparation, and a number past the
    // table is ignored.
    if (mode == 0 || mode >= kActionModeCount) return;
    const ModeOperations& operations = modeOperations[mode];
    // The enter operation runs before the projectile is prepared and gets a default point, not the
    // pointer's, so it must not rely on the position.
    if (operations.enter) operations.enter(*this, record, VCGeoPoint2D());
    if (mode == 5 || mode == 16 || IsThrowMode(mode)) {
        // The preview projectile takes the subtype of the mode being entered.
        const uint16_t inForce = currentActionMode;
        // PrepareSpareProjectile takes no argument, so the new mode is lent to it through
        // currentActionMode and the old one put back. Going from mode 0 to 6, the field holds 6
        // during the call and 0 after it. Making the mode current is therefore not done here.
        currentActionMode = mode;
        PrepareSpareProjectile();
        currentActionMode = inForce;
    }
    // His state changes only when he is first in the selection; selected behind another member, he
    // keeps the state he had.
    if ((mode == 29 || mode == 30) && olmedo != nullptr && IsFirstSelected(kBitOlmedo))
        olmedo->actorState = kMountedGunState;
}

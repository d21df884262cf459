// The two vocabularies of every sequence: step commands (what a step is to achieve, a step's
// command) and action codes (how the acting element acts: a step's actionCode, an order's
// kind). Every step builder and every carrier of steps names them from here.
#pragma once

#include <cstdint>

namespace MWStepCommand {

// General commands, carried out by the engine or by any actor.
inline constexpr int32_t kCheck = 2;
// Lock and unlock are both in IsImmediateEngineCommand. The pair has to stay together there, or an
// unlock could overtake a lock that still waits in the queue.
inline constexpr int32_t kLockSelection = 4;
inline constexpr int32_t kUnlockSelection = 5;
// In neither immediate list below, unlike kCameraJump, which the engine carries out on dispatch.
inline constexpr int32_t kCameraScroll = 6;
inline constexpr int32_t kCameraJump = 7;
inline constexpr int32_t kZoom = 8;
inline constexpr int32_t kScriptFlag = 9;
inline constexpr int32_t kPickLockAndPass = 10;
inline constexpr int32_t kEngineWait = 11;
inline constexpr int32_t kDialogue = 12;
inline constexpr int32_t kCutSceneStart = 13;
inline constexpr int32_t kCutSceneEnd = 14;
inline constexpr int32_t kCameraFocus = 15;
inline constexpr int32_t kCameraStop = 16;
// AbortActorSequences ends this command, kGoTo, kCheck and kWait while they are queued.
// MWSequenceManager.cpp tests for the bare numbers 22, 23, 2 and 27, so these values must agree
// with it.
inline constexpr int32_t kPassage = 22;
inline constexpr int32_t kGoTo = 23;
inline constexpr int32_t kFollowPath = 24;
inline constexpr int32_t kAwaitPath = 25;
inline constexpr int32_t kEnterOrLeaveArea = 26;
// Not to be confused with kEngineWait (11), which is an immediate engine command; this one is in
// neither immediate list and can be ended while queued.
inline constexpr int32_t kWait = 27;
inline constexpr int32_t kTurnAtPoint = 28;
inline constexpr int32_t kTurn = 29;
inline constexpr int32_t kAnimationOnce = 32;
inline constexpr int32_t kAnimationLooped = 33;
inline constexpr int32_t kAnimationOnTarget = 34;
inline constexpr int32_t kUseLift = 36;
// Replacing and restoring are both immediate element commands, so the two keep their order
// relative to each other.
inline constexpr int32_t kReplaceAnimation = 37;
inline constexpr int32_t kRestoreAnimation = 38;
// Asked of a human standing in the way of another actor's move.
inline constexpr int32_t kStepAside = 39;
inline constexpr int32_t kRiderHitFollowUp = 43;
inline constexpr int32_t kCloseCombatStrike = 44;
inline constexpr int32_t kHit = 45;
// The number in the name is the command's value and sets it apart from kHit (45).
inline constexpr int32_t kHit46 = 46;
inline constexpr int32_t kHitWithoutBlow = 47;
inline constexpr int32_t kHit48 = 48;
inline constexpr int32_t kHitWithoutBlow49 = 49;
inline constexpr int32_t kShoot = 50;
inline constexpr int32_t kMount = 51;
inline constexpr int32_t kDismount = 52;
inline constexpr int32_t kThrownOffHorse = 53;
inline constexpr int32_t kFallOffHorse = 54;
inline constexpr int32_t kNoAction = 55;
inline constexpr int32_t kRaiseHands = 56;
inline constexpr int32_t kLowerHands = 57;
inline constexpr int32_t kStanceChange = 58;
inline constexpr int32_t kDeathOnTheSpot = 59;
// The stun blow: the step's integer parameter is the stun it adds.
inline constexpr int32_t kChangeHealth = 60;
inline constexpr int32_t kTakeMachineGun = 61;
inline constexpr int32_t kLeaveMannedObject = 62;
inline constexpr int32_t kLastingActionStart = 63;
inline constexpr int32_t kLastingActionEnd = 64;
inline constexpr int32_t kGetUp = 65;
inline constexpr int32_t kBodyFound = 66;
inline constexpr int32_t kHumanAction67 = 67;
inline constexpr int32_t kReload = 68;
inline constexpr int32_t kFallingOffHit = 69;
inline constexpr int32_t kStandUp = 70;
inline constexpr int32_t kLieDown = 71;
// Carried out on dispatch, whereas kGoTo and kApproach are in neither immediate list.
inline constexpr int32_t kPlaceAtPoint = 74;
inline constexpr int32_t kLeaveWeaponStance = 75;
inline constexpr int32_t kTakeAim = 76;
inline constexpr int32_t kTakeAimSecond = 77;
inline constexpr int32_t kLeaveAim = 78;
inline constexpr int32_t kLiftBody = 79;
inline constexpr int32_t kPutBodyDown = 80;
inline constexpr int32_t kApproach = 81;
inline constexpr int32_t kJumpOntoHorse = 84;
inline constexpr int32_t kTowHorse = 85;
// This command and kActivation belong to the immediate engine list; kArrival, the next number
// after them, does not.
inline constexpr int32_t kActionAvailability = 86;
inline constexpr int32_t kActivation = 87;
inline constexpr int32_t kArrival = 88;
// Lies inside the run of the kHollis commands, 99 to 106, which therefore skips 102.
inline constexpr int32_t kTieUp = 102;
inline constexpr int32_t kEnterBarrel = 145;
inline constexpr int32_t kLeaveBarrel = 146;
inline constexpr int32_t kCompanionActionOnObject = 147;
inline constexpr int32_t kCompanionActionOnPerson = 148;
inline constexpr int32_t kLookRound = 164;
// Stands ahead of 166 to 168, so the list is not in numeric order: search the whole namespace
// before giving a new command a number.
inline constexpr int32_t kActOnTarget = 169;
inline constexpr int32_t kLockBehaviour = 166;
inline constexpr int32_t kUnlockBehaviour = 167;
inline constexpr int32_t kScriptEvent = 168;
inline constexpr int32_t kWarning = 170;
// An immediate element command, while kDialogue (12) is in neither list.
inline constexpr int32_t kSpeak = 171;
inline constexpr int32_t kMobileMoveOn = 173;
inline constexpr int32_t kMobileStop = 174;
// Goes to the engine on dispatch, while kSpeak goes to the acting element.
inline constexpr int32_t kAmbientSound = 176;

// The characters' own commands (their Parts say what each does).
inline constexpr int32_t kBrannockStab = 89;
// The character commands, 89 to 140 apart from kTieUp, are in neither immediate list, so both
// tests below answer false for them.
inline constexpr int32_t kBrannockSetWatchDown = 90;
inline constexpr int32_t kBrannockPickWatchUp = 91;
inline constexpr int32_t kBrannockDrawDagger = 92;
inline constexpr int32_t kBrannockSheatheDagger = 93;
inline constexpr int32_t kBrannockThrowDagger = 94;
inline constexpr int32_t kBrannockPickDaggerUp = 95;
inline constexpr int32_t kBrannockPickItemUp = 96;
inline constexpr int32_t kBrannockPutCarriedDown = 97;
inline constexpr int32_t kBrannockCutGirth = 98;
inline constexpr int32_t kHollisThrow = 99;
inline constexpr int32_t kHollisSetObjectDown = 100;
inline constexpr int32_t kHollisPickObjectUp = 101;
inline constexpr int32_t kHollisSetChargeDown = 103;
inline constexpr int32_t kHollisPickChargeUp = 104;
inline constexpr int32_t kHollisLightTrail = 105;
inline constexpr int32_t kHollisPickSupplyUp = 106;
inline constexpr int32_t kOpalKick = 107;
inline constexpr int32_t kOpalThrow = 108;
inline constexpr int32_t kOpalPickItemUp = 109;
inline constexpr int32_t kOpalTakePose = 110;
inline constexpr int32_t kOpalLeavePose = 111;
inline constexpr int32_t kOpalRaiseMirror = 112;
inline constexpr int32_t kOpalLowerMirror = 113;
inline constexpr int32_t kOpalShineMirror = 114;
inline constexpr int32_t kParsonTreat = 115;
inline constexpr int32_t kParsonRevive = 116;
// The number 117 is unassigned in this list, as are 129, 130, 132, 133 and 135 further down.
inline constexpr int32_t kParsonTakeUpFirearm = 118;
inline constexpr int32_t kParsonPutAwayFirearm = 119;
inline constexpr int32_t kParsonSetObjectDown = 120;
inline constexpr int32_t kParsonPickObjectUp = 121;
inline constexpr int32_t kParsonThrow = 122;
inline constexpr int32_t kParsonThrowAlongLevel = 123;
inline constexpr int32_t kParsonPickSupplyUp = 124;
inline constexpr int32_t kParsonPickSupplyUp2 = 125;
inline constexpr int32_t kParsonPickSupplyUp3 = 126;
inline constexpr int32_t kOlmedoSetBottleDown = 127;
inline constexpr int32_t kOlmedoOneStepAction = 128;
inline constexpr int32_t kOlmedoThrowStone = 131;
inline constexpr int32_t kFenwuCall = 134;
inline constexpr int32_t kFenwuThrowLumina = 136;
inline constexpr int32_t kFenwuThrowPeanut = 137;
inline constexpr int32_t kFenwuSendCompanion = 138;
inline constexpr int32_t kFenwuReceiveCompanion = 139;
inline constexpr int32_t kFenwuCallCompanion = 140;

// Where a command is carried out on its dispatch: by the acting element, or by the engine.
inline constexpr bool IsImmediateElementCommand(int32_t command)
{
    // A command missing from this list falls to the default and counts as not immediate, so a new
    // immediate command must be entered here or in the engine's list. kSpeak (171) gives true here
    // and false there; kGoTo (23) gives false in both.
    switch (command) {
    case kCheck:
    case kReplaceAnimation:
    case kRestoreAnimation:
    case kPlaceAtPoint:
    case kLockBehaviour:
    case kUnlockBehaviour:
    case kScriptEvent:
    case kSpeak:
    case kMobileMoveOn:
    case kMobileStop: return true;
    default: return false;
    }
}
inline constexpr bool IsImmediateEngineCommand(int32_t command)
{
    // Shares no command with the element's list, so at most one of the two tests is true for a
    // given command. A new entry belongs in one list only.
    switch (command) {
    case kLockSelection:
    case kUnlockSelection:
    case kCameraJump:
    case kEngineWait:
    case kActionAvailability:
    case kActivation:
    case kAmbientSound: return true;
    default: return false;
    }
}

} // namespace MWStepCommand

namespace MWActionCode {

// A code left at zero therefore reads as idle, which is a different value from kNoOrder (186).
inline constexpr int32_t kIdle = 0;
// Action codes are numbered apart from step commands: 57 is kPickLock here but kLowerHands there,
// and 79 is kMove79 here but kLiftBody there. Both are plain int32_t, so the compiler does not
// catch a mix-up.
inline constexpr int32_t kWalk = 3;
inline constexpr int32_t kRun = 5;
inline constexpr int32_t kMoveLow = 9;
// Walking has several codes: 3, 18, 195, 198 and the passage walk 240. A comparison with kWalk
// alone misses the others, and the same holds for kRun.
inline constexpr int32_t kWalk2 = 18;
inline constexpr int32_t kRun2 = 19;
inline constexpr int32_t kCarryBody = 42;
inline constexpr int32_t kPickLock = 57;
inline constexpr int32_t kMove79 = 79;
inline constexpr int32_t kMove89 = 89;
inline constexpr int32_t kFromCommand = 185;
inline constexpr int32_t kNoOrder = 186;
inline constexpr int32_t kStarting = 187;
// Two sets in the same order, walk, run and low: adding 3 to a code of the first gives its
// counterpart in the second, as 195 becomes 198.
inline constexpr int32_t kWalk3 = 195;
inline constexpr int32_t kRun3 = 196;
inline constexpr int32_t kLow3 = 197;
inline constexpr int32_t kWalk4 = 198;
inline constexpr int32_t kRun4 = 199;
inline constexpr int32_t kLow4 = 200;
inline constexpr int32_t kHotCornerStep = 214;
inline constexpr int32_t kParkHorse = 215;
inline constexpr int32_t kPassageWalk = 240;
inline constexpr int32_t kPassageRun = 241;

// Actions that must not be broken off: a step going ahead of one lets this order finish.
inline constexpr bool IsUninterruptible(int32_t code)
{
    // These are action codes, so 12 is not kDialogue and 15 is not kCameraFocus. None of the seven
    // has a named constant in this namespace, so a search by name will not find them.
    return code == 12 || code == 15 || code == 20 || code == 46 || code == 47 || code == 119 ||
           code == 194;
}

} // namespace MWActionCode

// Movement styles of the style switch.
namespace MWMoveStyle {
// A third numbering, separate from the action codes: kRun is 3 here, but 3 as an action code is
// kWalk, and kWalk is 2 here. Convert between the two, never pass one for the other.
inline constexpr int32_t kLow = 1;
inline constexpr int32_t kWalk = 2;
inline constexpr int32_t kRun = 3;
} // namespace MWMoveStyle

// The ids of the cursors the pointer takes in a mission, named once: the default hover, the
// elements' answers to it and every action mode set them, and the cursor resource must hold a
// picture for each one that kAll lists.
#pragma once

#include <array>
#include <cstdint>

namespace MWCursorIds {

// The ground: walkable, not walkable, the modifier's look-below forms, a lift, and Hollis over a
// gunpowder dot. The walk cursor is the menus' arrow too.
inline constexpr uint16_t kWalk = 110;
inline constexpr uint16_t kNoWalk = 112;
inline constexpr uint16_t kWalkBelow = 181;
inline constexpr uint16_t kNoWalkBelow = 182;
inline constexpr uint16_t kLift = 114;
inline constexpr uint16_t kPowderDot = 132;

// Doors: plain, with civilians, with villains, empty, and the same locked; Parson's picks or
// not; a door that lets only some through, and one that lets the selection pass.
inline constexpr uint16_t kDoor = 154;
inline constexpr uint16_t kDoorCivilians = 155;
inline constexpr uint16_t kDoorVillains = 156;
inline constexpr uint16_t kDoorEmpty = 157;
inline constexpr uint16_t kLocked = 171;
inline constexpr uint16_t kLockedCivilians = 172;
inline constexpr uint16_t kLockedVillains = 173;
inline constexpr uint16_t kLockedEmpty = 174;
inline constexpr uint16_t kParsonPicks = 140;
inline constexpr uint16_t kParsonCannot = 141;
inline constexpr uint16_t kRestricted = 205;
inline constexpr uint16_t kRestrictedMayPass = 206;

// The elements: a member, a body or an object, Parson over a body he can revive, a knife to pick
// up, a barrel, a vehicle, and a horse to lead, to saddle or to use.
inline constexpr uint16_t kMember = 111;
inline constexpr uint16_t kBody = 116;
inline constexpr uint16_t kRevive = 252;
inline constexpr uint16_t kKnife = 179;
inline constexpr uint16_t kBarrel = 254;
inline constexpr uint16_t kDrive = 144;
inline constexpr uint16_t kLead = 187;
inline constexpr uint16_t kSaddle = 253;
inline constexpr uint16_t kUse = 256;

// The act at a point that several modes share (Parson's drift throw, Olmedo's step, Opal's pose,
// Fenwu's call).
inline constexpr uint16_t kAct = 164;

// Shooting: planning, nobody can fire, someone must step aside first, a shot is possible.
inline constexpr uint16_t kPlanShot = 207;
inline constexpr uint16_t kCannotFire = 176;
inline constexpr uint16_t kFiringSpot = 208;
inline constexpr uint16_t kFire = 113;

// Each pair: the mode's action is possible, or refused.
inline constexpr uint16_t kBlow = 124;
inline constexpr uint16_t kNoBlow = 125;
inline constexpr uint16_t kStab = 130;
inline constexpr uint16_t kNoStab = 131;
inline constexpr uint16_t kDagger = 177;
inline constexpr uint16_t kNoDagger = 178;
inline constexpr uint16_t kWatch = 138;
inline constexpr uint16_t kNoWatch = 139;
// The watch's delay, from level 0 to level kWatchLevelTop.
inline constexpr uint16_t kWatchLevel = 147;
inline constexpr uint16_t kWatchLevelTop = 6;
static_assert(kWatchLevelTop == 6, "kAll lists seven watch levels");

inline constexpr uint16_t kHeal = 160;
inline constexpr uint16_t kNoHeal = 161;
inline constexpr uint16_t kParsonShot = 117;
inline constexpr uint16_t kNoParsonShot = 180;
inline constexpr uint16_t kParsonPlace = 136;
inline constexpr uint16_t kNoParsonPlace = 137;
inline constexpr uint16_t kFlask = 162;
inline constexpr uint16_t kNoFlask = 163;

inline constexpr uint16_t kDynamite = 134;
inline constexpr uint16_t kNoDynamite = 135;
inline constexpr uint16_t kHollisSet = 126;
inline constexpr uint16_t kNoHollisSet = 127;
inline constexpr uint16_t kCharge = 118;
inline constexpr uint16_t kNoCharge = 119;
inline constexpr uint16_t kTieUp = 183;
inline constexpr uint16_t kNoTieUp = 184;

inline constexpr uint16_t kBottle = 145;
inline constexpr uint16_t kNoBottle = 146;
inline constexpr uint16_t kStone = 166;
inline constexpr uint16_t kNoStone = 167;

inline constexpr uint16_t kMirror = 165;
inline constexpr uint16_t kNoMirror = 175;
inline constexpr uint16_t kCard = 120;
inline constexpr uint16_t kNoCard = 121;
inline constexpr uint16_t kKick = 142;
inline constexpr uint16_t kNoKick = 143;

inline constexpr uint16_t kCompanionGoes = 168;
inline constexpr uint16_t kCompanionCannot = 169;
inline constexpr uint16_t kLumina = 122;
inline constexpr uint16_t kNoLumina = 123;
inline constexpr uint16_t kPeanut = 128;
inline constexpr uint16_t kNoPeanut = 129;

// Watching a member and examining, which the game sets over any mode.
inline constexpr uint16_t kWatching = 115;
inline constexpr uint16_t kExamine = 258;

// Every id above, each once.
// clang-format off
inline constexpr std::array kAll = {
    kWalk, kNoWalk, kWalkBelow, kNoWalkBelow, kLift, kPowderDot,
    kDoor, kDoorCivilians, kDoorVillains, kDoorEmpty,
    kLocked, kLockedCivilians, kLockedVillains, kLockedEmpty,
    kParsonPicks, kParsonCannot, kRestricted, kRestrictedMayPass,
    kMember, kBody, kRevive, kKnife, kBarrel, kDrive, kLead, kSaddle, kUse,
    kAct, kPlanShot, kCannotFire, kFiringSpot, kFire,
    kBlow, kNoBlow, kStab, kNoStab, kDagger, kNoDagger, kWatch, kNoWatch,
    uint16_t(kWatchLevel + 0), uint16_t(kWatchLevel + 1), uint16_t(kWatchLevel + 2),
    uint16_t(kWatchLevel + 3), uint16_t(kWatchLevel + 4), uint16_t(kWatchLevel + 5),
    uint16_t(kWatchLevel + kWatchLevelTop),
    kHeal, kNoHeal, kParsonShot, kNoParsonShot, kParsonPlace, kNoParsonPlace, kFlask, kNoFlask,
    kDynamite, kNoDynamite, kHollisSet, kNoHollisSet, kCharge, kNoCharge, kTieUp, kNoTieUp,
    kBottle, kNoBottle, kStone, kNoStone,
    kMirror, kNoMirror, kCard, kNoCard, kKick, kNoKick,
    kCompanionGoes, kCompanionCannot, kLumina, kNoLumina, kPeanut, kNoPeanut,
    kWatching, kExamine};
// clang-format on

} // namespace MWCursorIds

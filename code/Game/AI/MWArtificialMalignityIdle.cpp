// The hostile behaviour between reactions: whether the NPC is busy, the idle activity it picks at
// the end of a waypoint's commands (back to the post, a break, a siesta, a drunken idle action)
// and the look towards a point.
#include "AI/MWArtificialMalignity.h"

#include "AI/MWSequenceElement.h"
#include "AI/MWSequenceManager.h"
#include "Elements/MWElementActorNPC.h"
#include "Elements/MWSprite.h"
#include "Platform/ShellRandom.h"
#include "World/MWFastFindGrid.h"
#include "World/MWSiestaPoint.h"

#include <algorithm>
#include <cmath>

namespace {

// The behaviour codes in which a searching (3) or looking (4) NPC counts as busy, and those in
// which it does only while the fourth alert countdown runs.
bool BusySearching(int32_t code)
{
    return code == 15 || (code >= 17 && code <= 23) || (code >= 26 && code <= 34) || code == 56 ||
           code == 67 || code == 68 || code == 71 || code == 72;
}
bool BusyLooking(int32_t code)
{
    return code == 81 || code == 82 || (code >= 96 && code <= 108) || code == 110 ||
           code == 111 || code == 113 || code == 114 || code == 118;
}
constexpr int32_t kSearchWhileCounting = 70;
constexpr int32_t kLookWhileCounting[] = {78, 91};
constexpr int32_t kCountdownWord = 3;

// Behaviours going back to the post or on the patrol, which pick no idle activity.
constexpr int32_t kNoIdleBehaviours[] = {123, 125, 127};
// Farther from the post than this (larger coordinate difference), a drunk NPC without a patrol
// path goes back to it.
constexpr float kPostStrayDistance = 50.0f;
// The break: its command, the behaviour it sets. The drunken idle action: the same.
constexpr int32_t kBreakCommand = 151;
constexpr int32_t kBreakBehaviour = 137;
constexpr int32_t kDrunkCommand = 160;
constexpr int32_t kDrunkBehaviour = 138;
constexpr int32_t kIdleAction = 185;
constexpr uint16_t kDrunkReactionTicks = 50;
// The siesta: only above this much alcohol, by a roll with these anchors; then the phrase, the
// state and behaviour, the vision mode of the walk there.
constexpr uint8_t kSiestaAlcohol = 50;
constexpr int16_t kSiestaAnchors[] = {0, 0, 0, 20, 70};
constexpr int32_t kSiestaPhrase = 42;
constexpr int32_t kSiestaBehaviour = 7;
constexpr uint32_t kSiestaVision = 13;

bool IsOneOf(const int32_t* begin, const int32_t* end, int32_t code)
{
    return std::find(begin, end, code) != end;
}

} // namespace

bool MWArtificialMalignity::IsBusy()
{
    const bool counting = alertWords[kCountdownWord] != 0;
    switch (state) {
    case kStateAlerted:
    case kStateRoutine:
    case kStateEngaged: return true;
    case kStateSearching:
        if (behaviourCode == kSearchWhileCounting) return counting;
        return BusySearching(behaviourCode);
    case kStateLooking:
        if (IsOneOf(std::begin(kLookWhileCounting), std::end(kLookWhileCounting), behaviourCode))
            return counting;
        return BusyLooking(behaviourCode);
    default: return false;
    }
}

bool MWArtificialMalignity::PickIdleActivity()
{
    if (IsOneOf(std::begin(kNoIdleBehaviours), std::end(kNoIdleBehaviours), behaviourCode))
        return false;

    if (bloodAlcohol != 0 && hasPatrolPath == 0 && owner != nullptr) {
        const VCGeoPoint2D here = owner->sprite->groundPoint;
        const VCGeoPoint2D post = owner->postLocation.GetPoint();
        if (std::max(std::fabs(here.x - post.x), std::fabs(here.y - post.y)) >
            kPostStrayDistance) {
            ResumeRoutine();
            return true;
        }
    }

    auto idleStep = [this](int32_t command) {
        if (stepManager == nullptr) return;
        auto* step = new MWSequenceElement;
        step->SetCodes(1, command, owner, 0, 0, kIdleAction, 0);
        stepManager->AddSingleStep(step);
    };

    if (breakCounter != 0 && idleActionPermit != 0) {
        idleStep(kBreakCommand);
        if (breakCounter != kEndlessBreaks) --breakCounter;
        SetState(kStateRoutine, kBreakBehaviour);
        if (owner != nullptr) owner->ClearLookState();
        idleActionPermit = 0;
        return true;
    }

    // The drink's vote is cast whenever the NPC has drunk; only above the siesta's alcohol does
    // a roll take it here, otherwise it stays for the next roll.
    if (bloodAlcohol != 0) AddTraitVote(80, 1);
    if (bloodAlcohol > kSiestaAlcohol) {
        if (RollByVote(kSiestaAnchors[0], kSiestaAnchors[1], kSiestaAnchors[2], kSiestaAnchors[3],
                       kSiestaAnchors[4])) {
            siestaPoint = FindNearestSiestaPoint();
            if (siestaPoint != nullptr) {
                Say(kSiestaPhrase, 0);
                siestaPoint->occupied = 1;
                SetState(kStateAlerted, kSiestaBehaviour);
                if (owner != nullptr) owner->SetVisionMode(kSiestaVision);
                GoTo(siestaPoint->location, 0);
                return true;
            }
        }
    }

    const bool mounted = owner != nullptr && owner->horse != nullptr;
    if (!mounted && (ShellRand() & 0xFF) < bloodAlcohol) {
        idleStep(kDrunkCommand);
        SetState(kStateRoutine, kDrunkBehaviour);
        if (owner != nullptr) owner->ClearLookState();
        StartReactionTimer(kDrunkReactionTicks);
        return true;
    }
    return false;
}

void MWArtificialMalignity::LookAt(const VCGeoPoint2D& point)
{
    MWLocation place;
    place.x = point.x;
    place.y = point.y;
    int16_t layer = 0;
    if (const MWFastFindGrid* grid = MWFastFindGrid::gInstance)
        grid->FindWalkableSectorAt(point, place.area, layer);
    place.layer = static_cast<uint16_t>(std::max<int16_t>(layer, 0));
    // The reminder level starts here; the periodic update raises it.
    if (daze == 0) daze = 1;
    if (owner != nullptr) owner->AlertToEvent(place, kGlanceTicks);
}

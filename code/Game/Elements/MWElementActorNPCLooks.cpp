// Where the NPC looks when told to (event points, points, actors, behind), glances, the
// interruption of its actions, distraction and composure, and the queries about its alarm.
#include "Elements/MWElementActorNPC.h"

#include "AI/MWOrder.h"
#include "Elements/MWSprite.h"

#include <algorithm>

namespace {

// Look states.
constexpr uint8_t kLookAtPoint = 4;
constexpr uint8_t kTurnToPoint = 5;
constexpr uint8_t kTrackActor = 6;
constexpr uint8_t kTurnToActor = 7;
constexpr uint8_t kLookAlarm = 9;
// The sprite state of a rider: the body does not turn on horseback.
constexpr int32_t kStateMounted = 1;
// Orders of a watching NPC: watching, turned round, turning back.
constexpr int32_t kOrderWatching = 105;
constexpr int32_t kOrderTurnedRound = 207;
constexpr int32_t kOrderTurningBack = 208;
// Actions that an interruption leaves alone.
constexpr int32_t kUninterruptible[] = {67, 68};
// Steps of this class and above are cancelled by an interruption.
constexpr int32_t kInterruptedPriority = 8;
// Ticks of a charm and of a startle.
constexpr uint16_t kCharmTicks = 20;
constexpr uint16_t kStartleTicks = 100;
// The wake-up ramp of a charmed NPC without composure left.
constexpr uint16_t kCharmRamp = 500;
// Bit 0 of the distraction flags: distracted by a timed distraction.
constexpr uint8_t kDistracted = 0x01;
// Alert states.
constexpr int32_t kCalm = 0;
constexpr int32_t kAlarmed = 2;

uint32_t CurrentTick()
{
    const uint32_t* counter = MWArtificialIntelligence::gTickCounter;
    return counter != nullptr ? *counter : 0;
}

// The composure a vigilance gives; none above a vigilance of 100.
uint8_t FullComposure(uint8_t vigilance)
{
    return static_cast<uint8_t>(std::max(0, (100 - vigilance) / 10));
}

// Alert states 1, 3, 4 and 5 rank by the alarm word.
bool IsRankedByAlarmWord(int32_t alertState)
{
    return alertState == 1 || (alertState >= 3 && alertState <= 5);
}

} // namespace

void MWElementActorNPC::FaceEventPoint(const MWLocation& location, bool turn)
{
    const MWVector3D ground = GetElevatedPoint(location);
    FacePoint(VCGeoPoint2D(ground.x, ground.y), turn);
}

void MWElementActorNPC::FacePoint(const VCGeoPoint2D& point, bool turn)
{
    glanceTimerOn = 0;
    vision.lookPoint = point;
    if (sprite->posture != kStateMounted && turn) {
        InterruptActions();
        sprite->SetDirection(
            static_cast<uint16_t>(point.VectorFrom(GetPosition2D()).GetDirection16(1.0f)));
        vision.lookState = kTurnToPoint;
    } else {
        vision.lookState = kLookAtPoint;
    }
}

void MWElementActorNPC::FaceActor(MWElement* actor, bool turn)
{
    glanceTimerOn = 0;
    if (actor == nullptr) return;
    vision.trackedActor = actor;
    if (sprite->posture != kStateMounted && turn) {
        InterruptActions();
        sprite->SetDirection(static_cast<uint16_t>(
            actor->GetPosition().VectorFrom(GetPosition2D()).GetDirection16(1.0f)));
        vision.lookState = kTurnToActor;
    } else {
        vision.lookState = kTrackActor;
    }
}

void MWElementActorNPC::StopTrackingActor(MWElement* actor)
{
    if (actor == nullptr) return;
    // The actor may be on its way out of the level: neither the cone nor the one a glance
    // returns to may keep it, nor may a save.
    for (MWVisionSettings* v : {&vision, &savedVision}) {
        if (actor != v->trackedActor) continue;
        if (v->lookState == kTrackActor || v->lookState == kTurnToActor) {
            actor->sprite->Update();
            v->lookPoint = actor->GetPosition();
            v->lookState = v->lookState == kTrackActor ? kLookAtPoint : kTurnToPoint;
        }
        v->trackedActor = nullptr;
    }
}

void MWElementActorNPC::RestoreLookState()
{
    SetLookState(savedLookState, false);
    if (currentOrder != nullptr &&
        (currentOrder->kind == kOrderWatching || currentOrder->kind == kOrderTurnedRound)) {
        sprite->SetDirection(savedDirection);
        currentOrder->kind = kOrderTurningBack;
    }
}

void MWElementActorNPC::LookBehind()
{
    if (currentOrder == nullptr || currentOrder->kind != kOrderWatching) return;
    sprite->SetDirection(static_cast<uint16_t>(savedDirection ^ 8));
    currentOrder->kind = kOrderTurnedRound;
}

void MWElementActorNPC::AlertToEvent(const MWLocation& location, uint32_t ticks)
{
    glanceDeadline = CurrentTick() + ticks;
    if (glanceTimerOn == 0) savedVision = vision;
    FaceEventPoint(location, false);
    if (attentionDiverted != 0) {
        savedLookState = kLookAlarm;
    } else {
        vision.reAim = vision.lookState != kLookAlarm ? 1 : 0;
        vision.lookState = kLookAlarm;
    }
    glanceTimerOn = 1;
}

void MWElementActorNPC::InterruptActions()
{
    // A cancelled move must not come back as a failure while the NPC is being interrupted.
    const uint8_t wasRefusing = refuseFailure;
    refuseFailure = 1;
    const int32_t action = GetActionCode();
    if (std::find(std::begin(kUninterruptible), std::end(kUninterruptible), action) ==
        std::end(kUninterruptible)) {
        CancelSequence(kInterruptedPriority);
        busyStep = 0;
    }
    refuseFailure = wasRefusing;
}

void MWElementActorNPC::Distract(bool byOpal)
{
    const int32_t action = GetActionCode();
    if (action == kOrderTurnedRound || action == kOrderTurningBack) return;
    savedDirection = static_cast<uint8_t>(sprite->targetDirection);
    attentionDiverted = 1;
    if (byOpal) {
        charmedThisTick = 1;
        if (composure != 0)
            StartTimedDistraction(kCharmTicks, true);
        else
            vision.wakeUpRamp = kCharmRamp;
        return;
    }
    charmedThisTick = 0;
    StartTimedDistraction(kStartleTicks, false);
    distractionFlags = static_cast<uint8_t>(distractionFlags | kDistracted);
}

void MWElementActorNPC::RegainComposure()
{
    if (composure < FullComposure(GetVigilance())) ++composure;
}

void MWElementActorNPC::ResetComposure() { composure = FullComposure(GetVigilance()); }

bool MWElementActorNPC::IsAwareOfPC(MWElement* pc)
{
    if (pc == nullptr) return false;
    const uint8_t index = pc->GetIndex();
    return index < kPosseSize && awareness[index] != 0;
}

bool MWElementActorNPC::OutranksNPC(MWElementActorNPC* other)
{
    if (other == nullptr) return true;
    const int32_t mine = alertState;
    const int32_t theirs = other->alertState;
    if (mine == kCalm) return theirs == kCalm && other->alertWords[0] < alertWords[0];
    if (mine == kAlarmed) return true;
    if (!IsRankedByAlarmWord(mine)) return false;
    if (theirs == kCalm) return true;
    return IsRankedByAlarmWord(theirs) && other->alertWords[1] < alertWords[1];
}

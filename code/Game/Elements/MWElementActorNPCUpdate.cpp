// The NPC's tick, which drives its behaviour object, the behaviour's timers and the decay of the
// noise the NPC heard.
#include "Elements/MWElementActorNPC.h"

#include "AI/MWSequenceElement.h"
#include "AI/MWSequenceManager.h"
#include "Common/GameSettings.h"
#include "Common/IsOneOf.h"
#include "Elements/MWElementKind.h"
#include "Elements/MWSprite.h"
#include "ScriptAPI/CurrentScriptElement.h"

#include <cstdint>

namespace {

// Postures: in a passage or climb (the pause posture, in which an NPC left without an order is
// set going again), dead.
constexpr int32_t kInPassage = 4;
constexpr int32_t kDead = 14;
// The stun blow a loud noise gives, and the action it is carried out as.
constexpr uint16_t kNoiseStunIndex = 1;
constexpr int32_t kStunCommand = 60;
constexpr int32_t kFromCommand = 185;
// Behaviour events of the tick.
constexpr uint16_t kEventStunned = 17;
constexpr uint16_t kEventWaitOver = 19;
constexpr uint16_t kEventReactionTimer = 8;
// Idle ticks after which the NPC goes back to its routine.
constexpr uint16_t kIdleTicks = 25;
// The distraction flags: distracted by a timed distraction, paused.
constexpr uint8_t kDistracted = 0x01;
constexpr uint8_t kPaused = 0x02;
// Actions that keep a distraction.
constexpr int32_t kDistractedActions[2] = {207, 208};
constexpr int32_t kWatchingAction = 105;
// The action the awaited actor is in while the NPC waits.
constexpr int32_t kAwaitedAction = 27;
// A reaction deadline this far ahead cannot be meant: it fires at once.
constexpr int64_t kFarDeadline = 1'000'000;
// The waypoint commands go on after a wait in state 1 or at a waypoint.
constexpr int32_t kWaypointState = 1;
constexpr int32_t kAtWaypoint = 133;
constexpr int32_t kPrisoner = 216;
// The periodic update runs once in this many ticks.
constexpr uint32_t kPeriod = 16;

bool ScriptsOn() { return GameSettings::Current().scriptOptions == 1; }

// The world's tick; 0 without a world.
uint32_t CurrentTick()
{
    const uint32_t* counter = MWArtificialIntelligence::gTickCounter;
    return counter != nullptr ? *counter : 0;
}

bool IsDue(uint32_t deadline, uint32_t now) { return deadline <= now; }

// The action of an element that may be an actor; -1 for anything else.
int32_t ActionOf(MWElement* element)
{
    if (element == nullptr || !MWElementKind::IsActor(element->kind)) return -1;
    return static_cast<MWElementActor*>(element)->GetActionCode();
}

} // namespace

bool MWElementActorNPC::Update()
{
    // The first NPC works off the deferred events of all NPCs, once a tick.
    if (npcIndex == 0) DispatchDeferredEvents();
    UpdateNoiseStun();
    if (!MWElementActorHuman::Update()) return false;

    if (reRegisterRequest != 0) {
        reRegisterRequest = 0;
        RegisterWithOtherNPCs();
    }
    ReportActionChange();

    UpdateGaze();
    UpdatePerception();
    TickUpdate();
    GetDeafness();
    UpdateSectorEntry();

    if (distractionTimerOn != 0 && IsDue(distractionDeadline, CurrentTick())) {
        distractionTimerOn = 0;
        RenewTimedDistraction();
    }
    UpdatePauseBit();
    if (distractionFlags != 0) {
        attentionDiverted = 0;
        charmedThisTick = 0;
    }
    const int32_t action = GetActionCode();
    const bool keepsDistraction = IsOneOf(action, kDistractedActions) ||
                                  (action == kWatchingAction && distractionTimerOn != 0);
    if (!keepsDistraction) distractionFlags = static_cast<uint8_t>(distractionFlags & ~kDistracted);
    UpdateIdleCounter();

    if (distractionFlags != 0 || locked != 0) {
        // Timers stand still while the behaviour cannot act.
        ++reactionDeadline;
        ++waypointWaitDeadline;
        ++glanceDeadline;
        return true;
    }
    return RunBehaviourTimers();
}

bool MWElementActorNPC::RunBehaviourTimers()
{
    const uint32_t now = CurrentTick();
    if (sprite->posture != kDead) {
        const auto phase = static_cast<uint8_t>((now & 0xFFu) - npcIndex);
        if (phase % kPeriod == 0) PeriodicUpdate(phase);
    }
    if (waitForAction != 0 && ActionOf(linkedActor) != kAwaitedAction) {
        waitForAction = 0;
        PostEvent(kEventWaitOver);
    }
    if (reactionTimerOn != 0 &&
        (IsDue(reactionDeadline, now) ||
         static_cast<int64_t>(reactionDeadline) - static_cast<int64_t>(now) > kFarDeadline)) {
        reactionTimerOn = 0;
        PostEvent(kEventReactionTimer);
    }
    if (waypointWaitTimerOn != 0 && IsDue(waypointWaitDeadline, now)) {
        waypointWaitTimerOn = 0;
        if (state == kWaypointState || behaviourCode == kAtWaypoint) ExecuteWaypointCommands(false);
    }
    if (glanceTimerOn != 0 && IsDue(glanceDeadline, now)) {
        glanceTimerOn = 0;
        vision = savedVision;
    }
    while (!eventQueue.IsEmpty()) {
        if (distractionFlags != 0 || locked != 0) return true;
        const MWAIEvent event = *eventQueue.GetAt(0);
        eventQueue.RemoveHead();
        HandleEvent(event);
    }
    attentionDiverted = 0;
    charmedThisTick = 0;
    DecayNoiseLevel();
    CheckPrisoner();
    return true;
}

void MWElementActorNPC::UpdateNoiseStun()
{
    if (noiseCountdown == 0) return;
    --noiseCountdown;
    if (noiseCountdown != 0) return;
    if (WouldBeStunned(noiseStrength)) {
        if (MWSequenceManager* manager = MWSequenceManager::gInstance) {
            auto* step = new MWSequenceElement;
            step->SetCodes(kNoiseStunIndex, kStunCommand, this, noiseStrength, 0, kFromCommand, 0);
            manager->AddSingleStep(step);
        }
        PostEvent(kEventStunned);
    } else {
        SetStunLevel(static_cast<uint16_t>(stunLevel + noiseStrength), false);
    }
}

void MWElementActorNPC::ReportActionChange()
{
    if (scriptBound != 1 || !ScriptsOn()) return;
    const int32_t action = GetActionCode();
    if (action == reportedActionCode) return;
    const int32_t previous = reportedActionCode;
    reportedActionCode = action;
    CurrentScriptElement::Scope scope(this);
    RaiseActionChange(action, previous);
}

void MWElementActorNPC::UpdatePauseBit()
{
    const bool paused = IsInPauseState();
    if (paused && m_wasInPause == 0)
        distractionFlags = static_cast<uint8_t>(distractionFlags | kPaused);
    else if (!paused && m_wasInPause != 0)
        distractionFlags = static_cast<uint8_t>(distractionFlags & ~kPaused);
    m_wasInPause = paused ? 1 : 0;
}

void MWElementActorNPC::UpdateIdleCounter()
{
    if (sprite->posture != kInPassage || currentOrder != nullptr || locked != 0 ||
        enteredSector != nullptr) {
        idleCounter = 0;
        return;
    }
    if (++idleCounter > kIdleTicks) {
        ResumeRoutine();
        idleCounter = 0;
    }
}

int32_t MWElementActorNPC::DecayedNoise(uint16_t level)
{
    const int32_t step = level <= 300 ? 10 : level / 300 * 50;
    return static_cast<int32_t>(level) - step;
}

void MWElementActorNPC::DecayNoiseLevel()
{
    if (noiseLevel == 0) return;
    const auto decayed = static_cast<int16_t>(DecayedNoise(noiseLevel));
    noiseLevel = decayed < 0 ? 0 : static_cast<uint16_t>(decayed);
}

void MWElementActorNPC::CheckPrisoner()
{
    if (behaviourCode != kPrisoner) return;
    if (waitForAction != 0) {
        if (ActionOf(linkedActor) != kAwaitedAction) PostEvent(kEventWaitOver);
        return;
    }
    if (attacker != nullptr && MWElementKind::IsHuman(attacker->kind) &&
        !attacker->IsElementInFront(this))
        PostEvent(kEventWaitOver);
}

// ---------------------------------------------------------------------------------------------
// Timers

void MWElementActorNPC::StartAITimer(uint32_t delay, bool waypointWait)
{
    const uint32_t deadline = CurrentTick() + delay;
    if (waypointWait) {
        waypointWaitDeadline = deadline;
        waypointWaitTimerOn = 1;
        return;
    }
    timerBehaviour = behaviourCode;
    reactionDeadline = deadline;
    reactionTimerOn = 1;
}

void MWElementActorNPC::StopAITimer(bool waypointWait)
{
    if (waypointWait)
        waypointWaitTimerOn = 0;
    else
        reactionTimerOn = 0;
}

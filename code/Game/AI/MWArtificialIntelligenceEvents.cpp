// The common front and end of every behaviour event's handling, and the shared deferred queue.
#include "AI/MWArtificialIntelligence.h"

#include "Common/GameSettings.h"
#include "Elements/MWElementActorNPC.h"
#include "Elements/MWElementKind.h"
#include "Elements/MWPositionInterface.h"
#include "Elements/MWSprite.h"
#include "Posse/MWElementActorPC.h"
#include "ScriptAPI/CurrentScriptElement.h"
#include "ScriptAPI/ScriptEventCall.h"
#include "World/MWEngine.h"

// Filters a behaviour event before the NPC's kind may react to it, and settles up afterwards.
// PreHandleEvent notes the source, asks the NPC's script, queues or drops what comes at a bad time
// and deals with some codes itself; false keeps the kind out. FinishEvent then raises the movement
// results noted during the handling and reports a change of state. PreHandleEvent raises the
// nesting depth before its first return, so FinishEvent has to follow even after false. Depth,
// tick count and deferred queue are shared by all NPCs.
CursorList<MWAIEvent> MWArtificialIntelligence::gDeferredEvents;
uint8_t MWArtificialIntelligence::gNestingDepth = 0;
uint16_t MWArtificialIntelligence::gEventsThisTick = 0;
uint32_t MWArtificialIntelligence::gLastCountedTick = 0;
int32_t MWArtificialIntelligence::gOutermostStartState = 0;

namespace {

constexpr int32_t kUnknownToScripts = -2;
// Script ids of codes 27 to 45 (the codes below run through or are unknown, see ScriptEventId).
constexpr int32_t kLateScriptIds[] = {37, 40, 39, -2, 41, 9,  -1, -2, 27, 28,
                                      29, 30, 31, 32, 33, 34, 35, 36, 38};
constexpr int32_t kFirstLateCode = 27;
constexpr int32_t kLastScriptCode = 45;

// Stimulus types that name a posse member, and those that name an NPC.
bool NamesPosseMember(int32_t type) { return type == 0 || type == 1 || type == 10; }
bool NamesNPC(int32_t type) { return type == 2 || type == 3; }

// Actions during which a timed distraction keeps its action bit.
bool KeepsDistractionAction(int32_t action)
{
    return action == 105 || action == 207 || action == 208;
}

constexpr int32_t kActorStateHeld = 6;
constexpr int32_t kPostureHeld = 6;
constexpr int32_t kLookStateFading = 8;
// What events 16 and 17 put the behaviour into.
constexpr int32_t kFlightState = 8;
// FleeToDoor does not count this code among those of an NPC already in flight, so a blow alone
// never lets it stay where it is.
constexpr int32_t kFlightBehaviour = 197;
constexpr int32_t kVillainHitState = 10;
constexpr int32_t kVillainHitBehaviour = 175;
constexpr int32_t kPassiveState = 0;
constexpr uint16_t kAlarmWord = 8192;
// The same bit as GoTo's stay-mounted flag: a rider on his way back to the patrol keeps his horse.
constexpr uint16_t kRoutineWalkFlag = 0x40;

} // namespace

// Codes up to 26 keep their number, except 7, 9 and 21; later ones go through the table. Code 32
// takes entry 32 - 27 = 5 and becomes 9, while code 9 itself is unknown to scripts.
int32_t MWArtificialIntelligence::ScriptEventId(int32_t code)
{
    if (code < 0 || code > kLastScriptCode) return kUnknownToScripts;
    if (code >= kFirstLateCode) return kLateScriptIds[code - kFirstLateCode];
    if (code == 7 || code == 9 || code == 21) return kUnknownToScripts;
    return code;
}

// Drops the waiting events unhandled. The depth starts again at 0, so this belongs between
// handlings, not inside one.
void MWArtificialIntelligence::ClearDeferredEvents()
{
    gDeferredEvents.RemoveAll();
    gNestingDepth = 0;
    gEventsThisTick = 0;
    gLastCountedTick = 0;
}

void MWArtificialIntelligence::PostEvent(int32_t code) { HandleEvent(MWAIEvent::Bare(code)); }

// Null has two meanings, told apart by set: with true the event names nobody and the old source is
// cleared, with false it says nothing about a source and the old one stays.
MWElement* MWArtificialIntelligence::ResolveSource(const MWAIEvent& event, bool& set)
{
    set = true;
    MWEngine* engine = MWEngine::Instance();
    switch (event.sourceKind) {
    case MWAIEvent::kSourceStimulus:
        // An index past the posse or the NPC table names nobody.
        if (event.index == MWAIEvent::kNoIndex || engine == nullptr) return nullptr;
        if (NamesPosseMember(event.stimulusType)) return engine->GetPlayerCharacter(event.index);
        if (NamesNPC(event.stimulusType) && event.index < engine->npcList.size())
            return engine->npcList[event.index];
        return nullptr;
    case MWAIEvent::kSourcePlayerCharacter:
        return event.element != nullptr && MWElementKind::IsActor(event.element->kind)
                   ? event.element
                   : nullptr;
    case MWAIEvent::kSourceElement: return event.element;
    default: set = false; return nullptr;
    }
}

bool MWArtificialIntelligence::ScriptRefuses(int32_t scriptId)
{
    if (scriptBound == 0 || GameSettings::Current().scriptOptions == 0 || owner == nullptr)
        return false;
    // Makes the owner the current script element for as long as the script runs.
    CurrentScriptElement::Scope scope(owner);
    int32_t answer = 0;
    // A class without the function must not make its NPC deaf: only a run that answered 0
    // refuses.
    const bool ran =
        ScriptEventCall::TryRaise(owner->script, IActorNPCScript::kFilterEvent,
                                  {ScriptEventCall::HandleOf(eventSource), scriptId}, answer);
    return ran && answer == 0;
}

// The order matters: the source is stored before the script is asked, because ScriptRefuses hands
// eventSource over, and the budget counts only events that were neither refused nor held back.
bool MWArtificialIntelligence::PreHandleEvent(const MWAIEvent& event)
{
    ++gNestingDepth;
    movementFailed = 0;
    movementDone = 0;
    stateAtEventStart = state;
    // Nested events leave this alone, so ReportStateChange can compare with the state before the
    // whole chain.
    if (gNestingDepth == 1) gOutermostStartState = state;

    const int32_t scriptId = ScriptEventId(event.code);

    bool set = false;
    MWElement* source = ResolveSource(event, set);
    if (set) eventSource = source;

    // A stimulus dropped here reaches neither the script nor the queue.
    if (event.code == MWAIEvent::kStimulus && !TakeStimulusNoise(event, source)) return false;

    // Done before HoldsEventBack, which queues on any set bit: once the action is over, this bit
    // no longer holds events up.
    if (owner != nullptr && !KeepsDistractionAction(owner->GetActionCode()))
        distractionFlags &= static_cast<uint8_t>(~1u);

    // Comes before the script and the lock, so the alert state falls even if the event itself is
    // then refused or queued.
    if (event.code == MWAIEvent::kPostureSet) SetAlertState(0, true);

    if (ScriptRefuses(scriptId)) return false;

    // Cleared again, so that a movement result noted while the script ran is not taken for one of
    // this handling.
    movementFailed = 0;
    movementDone = 0;

    if (HoldsEventBack(event)) return false;
    CountEventForBudget();
    if (IsStaleOrDeadEvent(event)) return false;
    return PassesByCode(event);
}

// A stimulus raises the noise level; false drops it.
bool MWArtificialIntelligence::TakeStimulusNoise(const MWAIEvent& event, MWElement* source)
{
    // A quarter of the range is added and the fraction cut off: range 210 on a level of 10 gives
    // 52.5 + 10 = 62.5, stored as 62.
    if (event.stimulusType <= 5)
        noiseLevel = static_cast<uint16_t>(static_cast<int32_t>(
            static_cast<float>(event.range) * 0.25f + static_cast<float>(noiseLevel)));
    // A routine NPC's noise does not alarm the others.
    if (event.stimulusType == 2 && source != nullptr) {
        const MWArtificialIntelligence& other = *static_cast<MWElementActorNPC*>(source);
        // The noise level has already risen by now; only the reaction is left out.
        if (other.state == kStateRoutine) return false;
    }
    return true;
}

// A locked or distracted behaviour queues the event (or drops it); a held or stunned NPC lets
// only its recovery and its posture through.
bool MWArtificialIntelligence::HoldsEventBack(const MWAIEvent& event)
{
    // The lock is tested before the distraction, so its rules win when both apply: ends of
    // movements and steps are dropped here, though a distraction alone would queue them.
    if (locked != 0) {
        if (keepEventsWhileLocked != 0 && event.code != MWAIEvent::kMovementDone &&
            event.code != MWAIEvent::kStepEnded)
            eventQueue.AddTail(event);
        return true;
    }
    if (distractionFlags != 0) {
        eventQueue.AddTail(event);
        return true;
    }
    // Events stopped here are lost, not queued. A recovery is stopped too while the sprite is
    // still in the held posture.
    if (owner != nullptr && (owner->actorState == kActorStateHeld || owner->stunned != 0)) {
        if (event.code == MWAIEvent::kRecovered) {
            if (owner->sprite->posture == kPostureHeld) return true;
        } else if (event.code != MWAIEvent::kPostureSet) {
            return true;
        }
    }
    return false;
}

// The event counts against this tick's budget of deferred events.
void MWArtificialIntelligence::CountEventForBudget()
{
    const uint32_t now = Now();
    // The first event of a new tick starts the count at 1, since it counts itself.
    if (now != gLastCountedTick) {
        gLastCountedTick = now;
        gEventsThisTick = 1;
    } else {
        ++gEventsThisTick;
    }
    countedMarker = 0;
}

// A timer of an earlier behaviour, a dead NPC, or a passive one that has not recovered.
bool MWArtificialIntelligence::IsStaleOrDeadEvent(const MWAIEvent& event)
{
    if (reactionTimerOn != 0) {
        // Only the timer is switched off; the event at hand goes on to the next tests.
        if (behaviourCode != timerBehaviour) reactionTimerOn = 0;
    } else if (event.code == MWAIEvent::kReactionTimer && behaviourCode != timerBehaviour) {
        // The behaviour changed since the timer started: a stale expiry.
        return true;
    }

    if (owner != nullptr && owner->sprite->posture == MWPositionInterface::kPostureDead)
        return true;
    return behaviourCode == kBehaviourPassive && event.code != MWAIEvent::kRecovered;
}

// The last filter, by code: true lets the kind react.
bool MWArtificialIntelligence::PassesByCode(const MWAIEvent& event)
{
    switch (event.code) {
    case MWAIEvent::kForgotten: {
        MWElement* element = event.element;
        if (element == nullptr || MWElementKind::IsObject(element->kind) ||
            !MWElementKind::IsActor(element->kind))
            return true;
        // A held actor concerns only an NPC that is guarding.
        return !static_cast<MWElementActor*>(element)->IsHeld() || state == kStateGuarding;
    }
    case MWAIEvent::kMovementDone:
        moving = 0;
        routeFlag = 0;
        // The movement flags fall in any case, but the kind hears of the end only when no commands
        // are running.
        return commandsRunning == 0;
    case MWAIEvent::kMovementFailed:
        // Returns before the flags are touched, so the NPC still counts as moving.
        if (refuseFailure != 0) return false;
        moving = 0;
        routeFlag = 0;
        return true;
    case MWAIEvent::kRecovered:
        if (behaviourCode == 0 || behaviourCode == kBehaviourPassive || behaviourCode == 6)
            return true;
        return state == kStateAnyTarget;
    // Settled here by the change of state; the kind does not see the blow.
    case MWAIEvent::kHitByBlow:
        StopReaction();
        if (owner != nullptr && MWElementKind::IsVillain(owner->kind))
            SetState(kVillainHitState, kVillainHitBehaviour);
        else
            SetState(kFlightState, kFlightBehaviour);
        if (owner != nullptr) owner->SetLookState(kLookStateFading, false);
        return false;
    case MWAIEvent::kPostureSet:
        StopReaction();
        SetState(kPassiveState, kBehaviourPassive);
        if (owner != nullptr) owner->SetLookState(kLookStateFading, false);
        SetAlertState(0, true);
        // Word 2 is left out, so a comrade's alarm taken earlier still blocks the next one.
        alertWords[0] = 0;
        alertWords[1] = 0;
        alertWords[3] = 0;
        alertWords[4] = 0;
        return false;
    case MWAIEvent::kComradeAlarm:
        // The first alarm lifts the word to 8192 and passes; a second finds 8192 >= 8192 and is
        // dropped.
        if (alertWords[2] >= kAlarmWord) return false;
        alertWords[2] = kAlarmWord;
        return true;
    case MWAIEvent::kObjectAlert: return owner != nullptr && MWElementKind::IsVillain(owner->kind);
    case MWAIEvent::kWorkOffQueue: return WorkOffQueue();
    case MWAIEvent::kResumeRoutine: ResumeRoutine(); return false;
    case MWAIEvent::kGuardingCall: return state == kStateGuarding;
    default: return true;
    }
}

bool MWArtificialIntelligence::WorkOffQueue()
{
    while (!eventQueue.IsEmpty()) {
        // Tested before each event, because handling the previous one may have locked or
        // distracted the NPC again. The rest stays queued in its order.
        if (distractionFlags != 0 || locked != 0) return false;
        // Copied and removed before it is handled, since the handling may itself change the queue.
        const MWAIEvent queued = *eventQueue.GetAt(0);
        eventQueue.RemoveHead();
        // A queued 33 would only work off the queue again.
        if (queued.code != MWAIEvent::kWorkOffQueue) HandleEvent(queued);
    }
    // Outside the routine the kind decides what comes next. In the routine the NPC goes back to
    // its patrol here, or to ResumeRoutine if it has no way with waypoints.
    if (state != kStateRoutine) return true;
    if (const MWHikingGuide::Way* way = patrolWalker.GetWay(); way != nullptr && !way->empty()) {
        patrolWalker.SetWay(patrolWalker.wayIndex);
        SetState(kStateRoutine, kBehaviourToWaypoint);
        GoToWaypoint((*way)[patrolWalker.current],
                     static_cast<uint16_t>(walkFlags | kRoutineWalkFlag));
        return false;
    }
    ResumeRoutine();
    return false;
}

// Stops endless recursion when a handler's own go-to ends or fails at once: shallow nesting posts
// the event, deeper nesting only resumes the routine, and beyond kDepthDoNothing nothing happens.
void MWArtificialIntelligence::PostMovementEvent(int32_t code)
{
    if (gNestingDepth < kDepthResumeInstead)
        PostEvent(code);
    else if (gNestingDepth <= kDepthDoNothing)
        ResumeRoutine();
}

void MWArtificialIntelligence::ReportStateChange()
{
    // Only the outermost handling reports, against the state its event began with: nested
    // events in between overwrite the state at event start.
    if (gNestingDepth != 1 || scriptBound == 0 || GameSettings::Current().scriptOptions == 0 ||
        owner == nullptr || state == gOutermostStartState)
        return;
    CurrentScriptElement::Scope scope(owner);
    // The source is the latest one, which a nested event may have replaced since the outermost
    // event began.
    owner->RaiseAIStateChange(state, gOutermostStartState, ScriptEventCall::HandleOf(eventSource));
}

void MWArtificialIntelligence::FinishEvent()
{
    if (movementFailed != 0) {
        movementFailed = 0;
        PostMovementEvent(MWAIEvent::kMovementFailed);
    }
    // Tested after the failure has been worked off, so a movement end noted during that is still
    // picked up.
    if (movementDone != 0) {
        movementDone = 0;
        PostMovementEvent(MWAIEvent::kMovementDone);
    }
    // Must come before the depth is lowered, as the report is made only at depth 1.
    ReportStateChange();
    // The test keeps the unsigned depth from wrapping to 255 if ClearDeferredEvents reset it
    // during the handling.
    if (gNestingDepth > 0) --gNestingDepth;
}

void MWArtificialIntelligence::DispatchDeferredEvents()
{
    const uint32_t now = Now();
    if (now != gLastCountedTick) {
        gLastCountedTick = now;
        gEventsThisTick = 0;
    }
    // Three events plus a fifth of the queue, rounded down: 4 waiting give 3, 10 give 5. Worked
    // out once, so events added during the loop do not raise it.
    const auto budget =
        static_cast<uint16_t>(static_cast<float>(gDeferredEvents.GetCount()) * 0.2f + 3.0f);
    // The count includes events handled directly in this tick, so a busy tick leaves less room for
    // deferred ones.
    while (!gDeferredEvents.IsEmpty() && gEventsThisTick < budget) {
        const MWAIEvent event = *gDeferredEvents.GetAt(0);
        gDeferredEvents.RemoveHead();
        // An event without a recipient is discarded and uses up none of the budget.
        if (event.recipient != nullptr) event.recipient->HandleEvent(event);
    }
}

// The behaviour's operations that are not movement: speech and the shared memory of what was
// said, the timed distraction, the lock while a script or a cut-scene controls the NPC, and
// the housekeeping several kinds share.
#include "AI/MWArtificialIntelligence.h"

#include "AI/MWSequenceElement.h"
#include "AI/MWSequenceManager.h"
#include "Elements/MWElementActorNPC.h"

namespace {

// The phrase of a distracted NPC, and its attitude meanwhile.
constexpr int32_t kPhraseDistracted = 4;
constexpr int32_t kAttitudeDistracted = 4;
// Bit 0 of the distraction flags: the distraction with an action runs.
constexpr uint8_t kDistractedWithAction = 1;
// The step the NPC steps aside with, and what the distraction does to its senses.
constexpr int32_t kActionCommand = 1;
constexpr int32_t kDistractionAction = 157;
constexpr uint16_t kDistractionRamp = 100;
constexpr uint8_t kDistractionTension = 70;
// How long a renewed distraction lasts.
constexpr uint32_t kRenewalTicks = 20;
// The lock leaves this command running and cancels every other from this priority on.
constexpr int32_t kCommandKeptOnLock = 166;
constexpr int32_t kLockCancelPriority = 8;

} // namespace

void MWArtificialIntelligence::Say(int32_t phrase, uint16_t flags)
{
    (void)flags;
    currentPhrase = phrase;
}

void MWArtificialIntelligence::EmitSpeechStimulus(int32_t phrase, uint16_t lifetime,
                                                  uint16_t hearingFlags)
{
    (void)phrase;
    (void)lifetime;
    (void)hearingFlags;
}

bool MWArtificialIntelligence::WasPhraseHeard(int32_t phrase)
{
    (void)phrase;
    return false;
}

void MWArtificialIntelligence::StartTimedDistraction(uint16_t ticks, bool withAction)
{
    if (attentionDiverted != 0) {
        // A second diversion in one tick keeps a running distraction and costs composure.
        if (distractionTimerOn != 0) return;
        if (owner == nullptr || owner->composure == 0) return;
        --owner->composure;
    }
    Say(kPhraseDistracted, 0);
    attitude = kAttitudeDistracted;
    distractionTimerOn = 1;
    distractionDeadline = Now() + ticks;
    if (owner == nullptr) return;
    if (withAction) {
        distractionFlags = static_cast<uint8_t>(distractionFlags | kDistractedWithAction);
        if (stepManager != nullptr) {
            auto* step = new MWSequenceElement;
            step->SetCodes(1, kActionCommand, owner, 0, 0, kDistractionAction, 0);
            stepManager->AddSingleStep(step);
        }
        savedLookState = owner->vision.lookState;
        owner->SetLookState(1, true);
        owner->vision.wakeUpRamp = kDistractionRamp;
        RaiseTension(kDistractionTension);
    } else {
        owner->LookBehind();
    }
}

bool MWArtificialIntelligence::RenewDistraction()
{
    if (attentionDiverted != 0 && owner != nullptr && owner->composure != 0) {
        --owner->composure;
        Say(kPhraseDistracted, 0);
        attitude = kAttitudeDistracted;
        distractionTimerOn = 1;
        distractionDeadline = Now() + kRenewalTicks;
        owner->LookBehind();
        return true;
    }
    distractionFlags = static_cast<uint8_t>(distractionFlags & ~kDistractedWithAction);
    return false;
}

void MWArtificialIntelligence::RenewTimedDistraction()
{
    if (!RenewDistraction() && owner != nullptr) owner->RestoreLookState();
}

void MWArtificialIntelligence::RenewDistractionAtStepEnd() { RenewDistraction(); }

void MWArtificialIntelligence::LockAI(bool keepEvents)
{
    locked = 1;
    keepEventsWhileLocked = keepEvents ? 1 : 0;
    if (owner != nullptr && owner->GetCurrentCommand() != kCommandKeptOnLock)
        owner->CancelSequence(kLockCancelPriority);
    StopReaction();
}

void MWArtificialIntelligence::UnlockAI()
{
    for (int32_t& level : awareness) level = 0;
    bool workOffQueued = false;
    for (uint32_t i = 0; i < eventQueue.GetCount(); ++i)
        if (eventQueue.GetAt(static_cast<int32_t>(i))->code == MWAIEvent::kWorkOffQueue)
            workOffQueued = true;
    locked = 0;
    // A queued 33 resumes the routine itself once it is handled.
    if (state != 0 && !workOffQueued && (owner == nullptr || owner->stunned == 0))
        PostEvent(MWAIEvent::kResumeRoutine);
}

void MWArtificialIntelligence::StopReaction()
{
    commandsRunning = 0;
    waypointWaitTimerOn = 0;
    threeElements[1] = nullptr;
}

void MWArtificialIntelligence::StartReactionTimer(uint16_t ticks)
{
    if (owner != nullptr) owner->StartAITimer(ticks != 0 ? ticks : 1, false);
}

void MWArtificialIntelligence::NotifyWatchersOfChange() {}

void MWArtificialIntelligence::UnwatchActor(MWElementActor* actor) { (void)actor; }

void MWArtificialIntelligence::ForgetActor(MWElement* element)
{
    for (CursorList<MWElement*>* list : {&attentionList, &attentionList2}) {
        for (uint32_t i = 0; i < list->GetCount(); ++i) {
            if (*list->GetAt(static_cast<int32_t>(i)) != element) continue;
            list->RemoveAt(static_cast<int32_t>(i));
            break;
        }
    }
    if (owner != nullptr) owner->StopTrackingActor(element);
}

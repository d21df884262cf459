// The behaviour's operations that are not movement: speech and the shared memory of what was
// said, the timed distraction, the lock while a script or a cut-scene controls the NPC, and
// the housekeeping several kinds share.
#include "AI/MWArtificialIntelligence.h"

#include "AI/MWArtificialMalignity.h"
#include "AI/MWSequenceElement.h"
#include "AI/MWSequenceManager.h"
#include "AI/MWSpeechStimulus.h"
#include "Elements/MWElementActorNPC.h"
#include "Elements/MWElementKind.h"
#include "Elements/MWSprite.h"
#include "Sound/MWSound.h"
#include "World/MWEngine.h"

namespace {

// Say's flags.
constexpr uint16_t kSayInSector = 0x1;
constexpr uint16_t kSayInterrupting = 0x2;
constexpr uint16_t kSayEvenIfHeard = 0x4;
constexpr uint8_t kSpeakerVillain = 1;
constexpr uint8_t kSpeakerOther = 2;
// Only the phrases of this range are remembered. The two about bodies are heard by everyone;
// the speaker's own remarks are kept from the speaker for longer than from its kind.
constexpr int32_t kFirstRememberedPhrase = 4;
constexpr int32_t kLastRememberedPhrase = 57;
constexpr int32_t kPhraseBody = 5;
constexpr int32_t kPhraseDeadBody = 6;
constexpr int32_t kFirstOwnPhrase = 39;
constexpr int32_t kLastOwnPhrase = 41;
constexpr uint16_t kHeardTicks = 200;
constexpr uint16_t kOwnPhraseTicks = 1000;
// An emitter's flag: the speaker's own kind hears it.
constexpr uint16_t kHeardByOwnKind = 0x1000;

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
// The behaviours that watch an actor lying before them.
constexpr int32_t kBehaviourNearBody = 9;
constexpr int32_t kBehaviourAtBody = 11;
constexpr int32_t kBehaviourAtStunned = 84;

} // namespace

void MWArtificialIntelligence::Say(int32_t phrase, uint16_t flags)
{
    if ((flags & kSayEvenIfHeard) == 0 && WasPhraseHeard(phrase)) return;
    if ((flags & kSayInSector) == 0 && owner != nullptr && owner->enteredSector != nullptr) return;
    MWEngine* engine = MWEngine::Instance();
    MWSound* sound = engine != nullptr ? engine->sound : nullptr;
    if (currentPhrase != kNoPhrase) {
        if ((flags & kSayInterrupting) == 0) return;
        if (sound != nullptr) sound->StopExpressionOf(owner);
    }
    const uint16_t voiceSet = GetVoiceSet();
    if (voiceSet != 0 && sound != nullptr && owner != nullptr)
        sound->PlayExpression(OwnerIsVillain() ? kSpeakerVillain : kSpeakerOther, voiceSet, phrase,
                              owner->sprite->GetPosition(), owner);
    // Without a voice set the phrase still counts as spoken, and is remembered.
    currentPhrase = phrase;
    if (phrase < kFirstRememberedPhrase || phrase > kLastRememberedPhrase) return;
    if (phrase == kPhraseBody || phrase == kPhraseDeadBody) {
        EmitSpeechStimulus(phrase, kHeardTicks,
                           MWSpeechStimulus::kCivilians | MWSpeechStimulus::kVillains);
    } else if (phrase >= kFirstOwnPhrase && phrase <= kLastOwnPhrase) {
        EmitSpeechStimulus(phrase, kHeardTicks, MWSpeechStimulus::kSameVoice);
        EmitSpeechStimulus(phrase, kOwnPhraseTicks, MWSpeechStimulus::kSpeaker);
    } else {
        EmitSpeechStimulus(phrase, kHeardTicks, MWSpeechStimulus::kSameVoice);
    }
}

void MWArtificialIntelligence::EmitSpeechStimulus(int32_t phrase, uint16_t lifetime,
                                                  uint16_t hearingFlags)
{
    const bool villain = OwnerIsVillain();
    if ((hearingFlags & kHeardByOwnKind) != 0)
        hearingFlags = static_cast<uint16_t>(
            hearingFlags | (villain ? MWSpeechStimulus::kVillains : MWSpeechStimulus::kCivilians));
    MWSpeechStimulus record;
    record.phrase = phrase;
    record.hearingFlags = hearingFlags;
    record.voiceSet = GetVoiceSet();
    record.speakerIndex = owner != nullptr ? owner->GetIndex() : 0;
    record.villain = villain ? 1 : 0;
    record.expiry = Now() + lifetime;
    MWSpeechStimulus::gRecords.AddTail(record);
}

bool MWArtificialIntelligence::WasPhraseHeard(int32_t phrase)
{
    CursorList<MWSpeechStimulus>& records = MWSpeechStimulus::gRecords;
    const uint32_t now = Now();
    const bool villain = OwnerIsVillain();
    const uint16_t voiceSet = GetVoiceSet();
    const uint16_t index = owner != nullptr ? owner->GetIndex() : 0;
    for (int32_t i = 0; i < static_cast<int32_t>(records.GetCount());) {
        const MWSpeechStimulus& record = *records.GetAt(i);
        if (record.expiry < now) {
            records.RemoveAt(i);
            continue;
        }
        ++i;
        if (record.phrase != phrase) continue;
        const uint16_t flags = record.hearingFlags;
        if ((flags & MWSpeechStimulus::kSameVoice) != 0 && (record.villain != 0) == villain &&
            record.voiceSet == voiceSet)
            return true;
        if ((flags & MWSpeechStimulus::kSpeaker) != 0 && record.speakerIndex == index) return true;
        if ((flags & (villain ? MWSpeechStimulus::kVillains : MWSpeechStimulus::kCivilians)) != 0)
            return true;
    }
    return false;
}

bool MWArtificialIntelligence::OwnerIsVillain() const
{
    return owner != nullptr && MWElementKind::IsVillain(owner->kind);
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

void MWArtificialIntelligence::NotifyWatchersOfChange()
{
    MWEngine* engine = MWEngine::Instance();
    if (engine == nullptr || owner == nullptr) return;
    // By index: an NPC's reaction may change the list.
    for (size_t i = 0; i < engine->npcList.size(); ++i) {
        MWElementActorNPC* npc = engine->npcList[i];
        if (npc != nullptr && npc != owner) npc->UnwatchActor(owner);
    }
}

void MWArtificialIntelligence::UnwatchActor(MWElementActor* actor)
{
    if (owner == nullptr || actor == owner) return;
    const int32_t index = watchers.IndexOf(actor, true);
    const bool found = index >= 0;
    if (found) watchers.RemoveAt(index);
    if (auto* hostile = dynamic_cast<MWArtificialMalignity*>(this))
        hostile->RemoveCheckedActor(actor);
    if (found || actor != watchedActor) return;
    if (behaviourCode != kBehaviourNearBody && behaviourCode != kBehaviourAtBody &&
        behaviourCode != kBehaviourAtStunned)
        return;
    uint16_t score = 0;
    if (owner->RateActorVisibility(actor, &score, nullptr, 0) != 0)
        PostEvent(MWAIEvent::kWatchedActorChanged);
}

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

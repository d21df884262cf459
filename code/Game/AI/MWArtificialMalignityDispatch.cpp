// The hostile behaviour's event handler: it notes what the event found, lets the base's front
// decide, keeps the history of codes, classifies the stimulus, adjusts tension and suspicion for
// what was perceived and hands the event to the reactions of the NPC's state. Also the stimulus
// class, the suspicion steps and the stress.
#include "AI/MWArtificialMalignity.h"

#include "AI/MWAIEvent.h"
#include "Elements/MWElementActor.h"
#include "Elements/MWElementActorNPC.h"
#include "Elements/MWElementKind.h"
#include "Elements/MWElementObject.h"
#include "Elements/MWSprite.h"
#include "Platform/Shell.h"
#include "World/MWSector.h"

#include <algorithm>
#include <initializer_list>

namespace {

constexpr const char* kDispatchSource = "..\\code\\Game\\AI\\MWArtificialMalignityDispatch";
constexpr const char* kNestingCapText =
    "Events nested deeper than %u: further events only end, the handling posts itself";

// The events a state reacts to, one bit per code.
using CodeSet = uint64_t;
constexpr CodeSet Codes(std::initializer_list<int32_t> codes)
{
    CodeSet set = 0;
    for (int32_t code : codes) set |= CodeSet{1} << code;
    return set;
}
constexpr CodeSet Range(int32_t first, int32_t last)
{
    CodeSet set = 0;
    for (int32_t code = first; code <= last; ++code) set |= CodeSet{1} << code;
    return set;
}
bool Has(CodeSet set, int32_t code) { return code >= 0 && code < 64 && ((set >> code) & 1) != 0; }

constexpr CodeSet kDownFainted = Codes({8, 11, 32});
constexpr CodeSet kDown = Codes({3, 8, 15, 32, 39});
constexpr CodeSet kAlerted =
    Codes({0, 1, 3, 4, 5, 8, 26, 35, 37, 39, 43, 44, 46}) | Range(10, 15) | Range(29, 32);
constexpr CodeSet kRoutine = Codes({0, 1, 3, 4, 24}) | Range(6, 21) | Range(26, 46);
constexpr CodeSet kSearching = Range(0, 6) | Codes({8, 10, 11, 13, 14, 20, 29, 31, 32, 44, 45}) |
                               Range(22, 27) | Range(35, 37) | Range(39, 42);
constexpr CodeSet kLooking = Range(0, 6) | Codes({8, 20, 39, 44}) | Range(10, 14) | Range(23, 27) |
                             Range(29, 32) | Range(35, 37);
constexpr CodeSet kGuarding = Codes({0, 1, 8, 11, 18, 26, 38}) | Range(3, 6);
constexpr CodeSet kPositioned = Codes({0, 4, 5, 6, 11, 13, 14, 26, 39});
constexpr CodeSet kEngaged = Codes({0, 11, 13, 14, 22, 26, 37, 39, 44});
constexpr CodeSet kFleeing = Codes({0, 1, 3, 4, 5, 8, 11, 14, 22, 26});
constexpr CodeSet kPrisoner = Codes({0, 2, 8, 19, 22, 26, 39, 44});
constexpr CodeSet kMannedWeapon = Codes({4, 5, 6, 8, 15});

// State 0's behaviour in which the NPC lies in a faint, and the combat behaviours that react.
constexpr int32_t kBehaviourFainted = 4;
constexpr int32_t kFirstCombatBehaviour = 151;
constexpr int32_t kLastCombatBehaviour = 188;

// Event codes the dispatch itself reads.
constexpr int32_t kEventSighting = 14;
constexpr int32_t kEventHollisObject = 23;
constexpr int32_t kEventGiveUp = 26;
constexpr int32_t kEventFullAlarm = 36;
constexpr int32_t kEventAlertFive = 35;
// The order of a player character who talks his way past (Opal's disguise and the like).
constexpr int32_t kOrderTalking = 84;
// Stimulus types.
constexpr int32_t kTypeCameIntoSight = 10;
// Orders of a posse member coming into sight that make the NPC tense.
constexpr int32_t kOrderAiming = 5;
constexpr int32_t kOrderThreatening = 196;
// The history's repeat count stops here.
constexpr uint16_t kHistoryCountLimit = 1000;

struct SuspicionStep {
    uint8_t increment;
    uint8_t cap;
};
constexpr SuspicionStep kSuspicionSteps[8] = {{10, 40}, {50, 50}, {20, 20}, {20, 40},
                                              {20, 20}, {20, 20}, {20, 70}, {20, 40}};

// The current order code of an actor; -1 for anything else.
int32_t OrderOf(const MWElement* element)
{
    if (element == nullptr || !MWElementKind::IsActor(element->kind)) return -1;
    return static_cast<const MWElementActor*>(element)->GetActionCode();
}

// The class an attention kind 1 to 15 gives; 0 leaves the class as it was.
uint16_t ClassOfAttentionKind(uint32_t kind)
{
    switch (kind) {
    case 2:
    case 3:
    case 8:
    case 15: return 3;
    case 5:
    case 7:
    case 9:
    case 14: return 4;
    case 6: return 9;
    case 12: return 11;
    case 1:
    case 4:
    case 10:
    case 11:
    case 13: return 2;
    default: return 0;
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The handler.

bool MWArtificialMalignity::HandleEvent(const MWAIEvent& event)
{
    // The handling may post further events to this NPC; the original stays as it came.
    const MWAIEvent copy = event;
    stateAtLastEvent = state;
    behaviourAtLastEvent = behaviourCode;
    lastEventCode = copy.code;

    // The nesting byte would wrap; an NPC that keeps posting to itself would overflow the stack.
    if (gNestingDepth >= kNestingCap) {
        if (!gNestingCapReported) {
            gNestingCapReported = true;
            ReportMessage(1, kDispatchSource, __LINE__, kNestingCapText,
                          static_cast<unsigned>(kNestingCap));
        }
        ++gNestingDepth;
        FinishEvent();
        return true;
    }

    if (!PreHandleEvent(copy)) {
        FinishEvent();
        return true;
    }
    RecordEventHistory(copy.code);
    ClassifyStimulus(copy);
    if (copy.code == kEventSighting && IsRelayOfFlaggedMember(copy)) {
        FinishEvent();
        return true;
    }
    if (copy.code == MWAIEvent::kStimulus) AdjustForStimulus(copy);
    if (copy.code == MWAIEvent::kNewlyNoticed && OrderOf(copy.element) != kOrderTalking)
        suspicion.fill(0);

    bool answer = true;
    switch (state) {
    case 0: answer = HandleDownEvent(copy); break;
    case 1: HandleAlertedEvent(copy); break;
    case 2: HandleRoutineEvent(copy); break;
    case 3: HandleSearchingEvent(copy); break;
    case 4: HandleLookingEvent(copy); break;
    case 5: HandleGuardingEvent(copy); break;
    case 6: HandlePositionedEvent(copy); break;
    case 7: HandleEngagedEvent(copy); break;
    case 8: HandleFleeingEvent(copy); break;
    case 9: HandlePrisonerEvent(copy); break;
    case 10: HandleCombatEvent(copy); break;
    case 11: HandleMannedWeaponEvent(copy); break;
    default: break;
    }
    FinishEvent();
    return answer;
}

void MWArtificialMalignity::RecordEventHistory(int32_t code)
{
    if (code != historyCodes[0]) {
        std::copy_backward(historyCodes, historyCodes + 4, historyCodes + 5);
        std::copy_backward(historyCounts, historyCounts + 4, historyCounts + 5);
        historyCodes[0] = code;
        historyCounts[0] = 1;
    } else if (historyCounts[0] <= kHistoryCountLimit) {
        ++historyCounts[0];
    }
}

bool MWArtificialMalignity::IsRelayOfFlaggedMember(const MWAIEvent& event) const
{
    MWElement* sender = event.element;
    if (sender == nullptr || !MWElementKind::IsNPC(sender->kind)) return false;
    const auto* guard = static_cast<MWElementActorNPC*>(sender);
    if (guard->state != kStateGuarding) return false;
    // A guard without a target, or a member past the flag bytes, is no known relay.
    MWElement* target = guard->targetActor;
    if (target == nullptr) return false;
    const size_t index = target->GetIndex();
    return index < perMemberBytes.size() && perMemberBytes[index] != 0;
}

void MWArtificialMalignity::AdjustForStimulus(const MWAIEvent& event)
{
    const float strength = static_cast<float>(event.range);
    // The tension's raise is taken to a byte before it is added.
    const auto raise = [this](float value) {
        RaiseTension(static_cast<uint8_t>(static_cast<uint32_t>(value)));
    };
    switch (event.stimulusType) {
    case 0:
    case 1:
    case 2:
    case 3:
        if (state == 10) {
            RaiseTension(1);
        } else {
            AddSuspicion(0);
            raise(strength * 0.2f + 10.0f);
        }
        break;
    case 4:
    case 5:
        AddSuspicion(1);
        raise(strength * 0.1f + 30.0f);
        break;
    case 7:
    case 8:
    case 9:
    case 16:
    case 17:
    case 18: suspicion[7] = static_cast<uint8_t>(std::min(suspicion[7] + 20, 40)); break;
    case kTypeCameIntoSight: {
        if (event.index == MWAIEvent::kNoIndex) break;
        const int32_t order = OrderOf(GetPCByIndex(event.index));
        if (order == kOrderAiming || order == kOrderThreatening) RaiseTension(15);
        break;
    }
    case 13: suspicion[5] = static_cast<uint8_t>(std::min(suspicion[5] + 20, 20)); break;
    case 14: suspicion[6] = static_cast<uint8_t>(std::min(suspicion[6] + 20, 70)); break;
    default: break;
    }
}

// ---------------------------------------------------------------------------------------------
// The states. Each passes the codes it lists to the reactions; the rest only end.

bool MWArtificialMalignity::HandleDownEvent(const MWAIEvent& event)
{
    if (Has(behaviourCode == kBehaviourFainted ? kDownFainted : kDown, event.code))
        ReactWhileDown(event);
    return !IsDeclinedWhileDown(behaviourCode, event.code);
}

void MWArtificialMalignity::HandleAlertedEvent(const MWAIEvent& event)
{
    if (Has(kAlerted, event.code)) ReactWhileAlerted(event);
}

void MWArtificialMalignity::HandleRoutineEvent(const MWAIEvent& event)
{
    if (Has(kRoutine, event.code)) ReactWhileRoutine(event);
}

void MWArtificialMalignity::HandleSearchingEvent(const MWAIEvent& event)
{
    if (Has(kSearching, event.code)) ReactWhileSearching(event);
}

void MWArtificialMalignity::HandleLookingEvent(const MWAIEvent& event)
{
    if (Has(kLooking, event.code)) ReactWhileLooking(event);
}

void MWArtificialMalignity::HandleGuardingEvent(const MWAIEvent& event)
{
    if (Has(kGuarding, event.code)) ReactWhileGuarding(event);
}

void MWArtificialMalignity::HandlePositionedEvent(const MWAIEvent& event)
{
    if (Has(kPositioned, event.code)) ReactWhilePositioned(event);
}

void MWArtificialMalignity::HandleEngagedEvent(const MWAIEvent& event)
{
    if (Has(kEngaged, event.code)) ReactWhileEngaged(event);
}

void MWArtificialMalignity::HandleFleeingEvent(const MWAIEvent& event)
{
    if (Has(kFleeing, event.code)) ReactWhileFleeing(event);
}

void MWArtificialMalignity::HandlePrisonerEvent(const MWAIEvent& event)
{
    if (Has(kPrisoner, event.code)) ReactWhilePrisoner(event);
}

void MWArtificialMalignity::HandleCombatEvent(const MWAIEvent& event)
{
    if (behaviourCode >= kFirstCombatBehaviour && behaviourCode <= kLastCombatBehaviour)
        ReactInCombat(event);
}

void MWArtificialMalignity::HandleMannedWeaponEvent(const MWAIEvent& event)
{
    if (Has(kMannedWeapon, event.code)) ReactAtMannedWeapon(event);
}

void MWArtificialMalignity::React(const MWAIEvent& event)
{
    switch (event.code) {
    case kEventHollisObject: InvestigateHollisObject(); break;
    case kEventGiveUp: GiveUp(); break;
    default: DispatchEvent(event); break;
    }
}

// ---------------------------------------------------------------------------------------------
// Stimulus class, suspicion and stress.

void MWArtificialMalignity::ClassifyStimulus(const MWAIEvent& event)
{
    switch (event.code) {
    case MWAIEvent::kNewlyNoticed:
    case MWAIEvent::kForgotten: {
        MWElement* source = event.element;
        bool talking = source != nullptr && MWElementKind::IsPlayerCharacter(source->kind) &&
                       OrderOf(source) == kOrderTalking;
        if (talking) {
            const MWSector* area =
                owner != nullptr && owner->sprite != nullptr ? owner->sprite->motionArea : nullptr;
            const bool inBuilding =
                area != nullptr && (area->kindBits & MWSector::kKindBuilding) != 0;
            const bool activeOutside =
                owner != nullptr && owner->active != 0 && !inBuilding && attributes[2] < 90;
            talking = bloodAlcohol > 50 || activeOutside;
        }
        stimulusClass = talking ? 3 : 10;
        break;
    }
    case 1:
    case 16:
    case 18:
    case kEventFullAlarm: stimulusClass = 10; break;
    case MWAIEvent::kStimulus: {
        const int32_t type = event.stimulusType;
        if (type >= 0 && type <= 5)
            stimulusClass = 7;
        else if (type == kTypeCameIntoSight || (type >= 13 && type <= 18))
            stimulusClass = 3;
        else if (type == 11 || type == 12)
            stimulusClass = 9;
        break;
    }
    case 10: stimulusClass = 6; break;
    case 11: {
        // Only objects (and the projectiles among them) carry an attention kind.
        const auto* object = dynamic_cast<const MWElementObject*>(event.element);
        if (object == nullptr) break;
        const uint16_t value = ClassOfAttentionKind(object->subtype);
        if (value != 0) stimulusClass = value;
        break;
    }
    case 13:
    case 25: stimulusClass = 2; break;
    case kEventSighting: stimulusClass = 8; break;
    case 22:
    case 43: stimulusClass = 3; break;
    case 23:
    case 31:
    case 37:
    case 38:
    case 39:
    case 40:
    case 41: stimulusClass = 9; break;
    case 29: stimulusClass = 1; break;
    case kEventAlertFive:
        currentPriority = basePriority;
        stimulusClass = 2;
        break;
    default: break;
    }
}

void MWArtificialMalignity::AddSuspicion(uint8_t kind)
{
    if (kind >= suspicion.size()) return;
    const SuspicionStep step = kSuspicionSteps[kind];
    suspicion[kind] = static_cast<uint8_t>(
        std::min<int32_t>(suspicion[kind] + step.increment, std::max(suspicion[kind], step.cap)));
}

void MWArtificialMalignity::RaiseStress(uint8_t amount)
{
    const float rise = static_cast<float>(100 - attributes[3]) * 0.01f * static_cast<float>(amount);
    // Kept in a byte first, as the gauge is one; only then capped.
    const auto raised =
        static_cast<uint8_t>(static_cast<int32_t>(static_cast<float>(stress) + rise));
    stress = std::min<uint8_t>(raised, 100);
}

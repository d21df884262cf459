// The hostile NPC's regular updates: the watch of ambush points every tick, and every 16 ticks
// the slow gauges (suspicion, tension, stress), the reminder, the release of comrades waiting on
// each other, the break permit, the idle talk, the clean-up of the memory and the idle resume.
#include "AI/MWArtificialMalignity.h"

#include "Elements/MWElementActorNPC.h"
#include "Elements/MWElementKind.h"
#include "Elements/MWSprite.h"
#include "Platform/ShellRandom.h"
#include "World/MWAmbushPoint.h"
#include "World/MWEngine.h"
#include "World/MWFastFindGrid.h"

#include <algorithm>
#include <iterator>

namespace {

// Ambush points are watched above this vigilance (attribute 2), or when told to.
constexpr uint8_t kWatchfulVigilance = 70;
constexpr uint32_t kAmbushLookTicks = 20;
// Ambush point states: outside, inside with the line blocked, inside and looked at.
constexpr uint32_t kAmbushOutside = 0;
constexpr uint32_t kAmbushBlocked = 1;
constexpr uint32_t kAmbushSeen = 2;

// Behaviours the periodic update reads.
constexpr int32_t kBehaviourIdleWatch = 6;
constexpr int32_t kBehaviourQuiet = 0;
constexpr int32_t kBehaviourPartnerSearch = 37;
constexpr int32_t kBehaviourPartnerSearchLast = 42;
constexpr int32_t kBehaviourHeldFirst = 75;
constexpr int32_t kBehaviourHeldLast = 76;
constexpr int32_t kBehaviourWaitingForComrade = 150;
constexpr int32_t kBehaviourHeldByScript = 149;
constexpr int32_t kStatePassive = 0;
constexpr int32_t kBehaviourStunned = 2;
constexpr int32_t kStateGuardingTarget = 5;
// The partner's search round the NPC's place: radius, flags and any facing.
constexpr uint16_t kPartnerSearchRadius = 300;
constexpr uint16_t kAnyFacing = 666;

// The reminder: events, the level's step and top, the countdown after the top.
constexpr int32_t kEventRecovered = 15;
constexpr int32_t kEventReminderTop = 26;
constexpr int32_t kEventSynchronised = 28;
constexpr int32_t kReminderStep = 20;
constexpr uint8_t kReminderTop = 100;
constexpr uint16_t kReminderCountdown = 15;
// Comrades waiting on each other are followed this far round.
constexpr uint16_t kWaitingChainLength = 10;

// Stress: the personality tests of the calm-down, the order codes that tire and their factors.
constexpr int8_t kTraitCalm = 61;
constexpr int8_t kTraitUneasy = -60;
constexpr int32_t kCalmDownDraw = 3;
constexpr uint8_t kTensionStep = 10;
constexpr uint8_t kTensionEase = 3;
uint8_t TiringFactor(int32_t orderCode)
{
    switch (orderCode) {
    case 3:
    case 4: return 1;
    case 5: return 5;
    case 19:
    case 69: return 2;
    default: return 0;
    }
}

// Every 64 ticks: the orders under which the NPC regains its composure.
bool IsComposureOrder(int32_t code) { return code == 105 || code == 207 || code == 208; }

// Idle talk: its phrases, and the countdown above which any is said.
constexpr int32_t kIdlePhraseFirst = 39;
constexpr uint8_t kIdleTalkFloor = 20;
constexpr uint8_t kIdleTalkSecond = 50;
constexpr uint8_t kIdleTalkThird = 85;
// The memory is let go this long after the level start.
constexpr uint32_t kMemoryTicks = 30000;
// Idle periods before the routine resumes, and the behaviours that are never woken.
constexpr uint16_t kIdlePeriods = 10;
constexpr int32_t kNeverWoken[] = {6, 37, 38, 39, 116, 128, 130, 139, 149, 194, 206, 215};

bool LiesDead(const MWElementActorNPC& npc)
{
    return npc.sprite != nullptr && npc.sprite->posture == MWPositionInterface::kPostureDead;
}

} // namespace

bool MWArtificialMalignity::IsBehaviour99Or100()
{
    return behaviourCode == 99 || behaviourCode == 100;
}

// ---------------------------------------------------------------------------------------------
// Ambush points.

void MWArtificialMalignity::TickUpdate()
{
    if (owner == nullptr) return;
    if (!(attributes[2] > kWatchfulVigilance || ambushWatch != 0)) return;
    CursorList<MWAmbushPoint*>& points = MWAmbushPoint::GlobalList();
    const auto count = static_cast<size_t>(points.GetCount());
    // A list grown since the level start starts its new points outside.
    if (ambushStates.size() < count) ambushStates.resize(count, kAmbushOutside);

    const bool watching = state == kStateRoutine || state == kStateSearching ||
                          state == kStateLooking || state == kStateEngaged;
    if (!watching) {
        if (ambushStatesValid == 0) {
            std::fill(ambushStates.begin(), ambushStates.end(), kAmbushOutside);
            ambushStatesValid = 1;
        }
        return;
    }

    MWElementActorNPC& npc = *owner;
    const VCGeoPoint2D at = npc.sprite->GetPosition();
    const MWFastFindGrid* grid = npc.grid;
    auto lineClear = [&](const MWAmbushPoint& point) {
        MWVector3D body;
        npc.GetBodyPoint(body, MWElementActor::kCurrentPosture);
        return grid == nullptr || grid->IsLineClear3D(body, point.vector, 1);
    };
    for (size_t i = 0; i < count; ++i) {
        const MWAmbushPoint* point = *points.GetAt(static_cast<int32_t>(i));
        if (point == nullptr) continue;
        const bool inside = point->location.area == npc.sprite->motionArea &&
                            point->location.layer == npc.sprite->GetLayer() &&
                            point->box.Contains(at);
        uint32_t& s = ambushStates[i];
        switch (s) {
        case kAmbushOutside:
            if (inside) {
                s = lineClear(*point) ? kAmbushSeen : kAmbushBlocked;
                ambushStatesValid = 0;
            }
            break;
        case kAmbushBlocked:
            if (!inside) {
                s = kAmbushOutside;
            } else if (lineClear(*point)) {
                npc.AlertToEvent(point->location, kAmbushLookTicks);
                s = kAmbushSeen;
            }
            break;
        default:
            if (!inside) s = kAmbushOutside;
            break;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// The periodic update.

void MWArtificialMalignity::PeriodicUpdate(uint8_t phase)
{
    // The behaviour base's timing statistics are left out: a diagnostic nothing reads.
    if (owner == nullptr) return;
    MWElementActorNPC& npc = *owner;
    if (LiesDead(npc)) return;
    if (npc.stunned != 0) SetState(kStatePassive, kBehaviourStunned);
    EaseGauges();
    UpdateReminder();
    if (state == kStateGuardingTarget && targetActor != nullptr &&
        MWElementKind::IsPlayerCharacter(targetActor->kind))
        BroadcastSighting(targetActor);
    CheckPartnerAndHeldObject();
    UpdateStressAndTension();
    BreakWaitingCircle();

    if ((phase & 0x3F) != 0) return;
    idleActionPermit = 1;
    if (IsComposureOrder(npc.GetActionCode())) npc.RegainComposure();

    if (phase != 0) return;
    if (state == kStateRoutine && alertWords[3] == 0 && locked == 0 &&
        behaviourCode != kBehaviourHeldByScript)
        SetAlertState(0, false);
    TalkIdly();
    ForgetOldEvents();
    if (state == kStatePassive) return;
    ResumeWhenIdle();
}

// The suspicion and the rank wait ebb; lost health raises the tension; the smoothed stress
// follows the stress.
void MWArtificialMalignity::EaseGauges()
{
    for (uint8_t& level : suspicion)
        if (level > 0) --level;
    if (rankWait > 0) --rankWait;

    const int32_t health = std::max<int32_t>(owner->health, 0);
    if (health < healthSeen) {
        RaiseTension(static_cast<uint8_t>(healthSeen - health));
        healthSeen = static_cast<uint8_t>(health);
    }
    if (smoothedStress < stress)
        ++smoothedStress;
    else if (smoothedStress > stress)
        --smoothedStress;
}

// A partner search ends once the partner gave it up; a held object that is gone ends the
// holding.
void MWArtificialMalignity::CheckPartnerAndHeldObject()
{
    if (behaviourCode == kBehaviourPartnerSearch) {
        MWElement* partner = threeElements[2];
        if (partner != nullptr && MWElementKind::IsNPC(partner->kind)) {
            const int32_t code = static_cast<MWElementActorNPC*>(partner)->behaviourCode;
            if (code < kBehaviourPartnerSearch || code > kBehaviourPartnerSearchLast)
                StartSearch(GetElementLocation(owner, false), kPartnerSearchRadius, 0, kAnyFacing);
        }
    } else if (behaviourCode >= kBehaviourHeldFirst && behaviourCode <= kBehaviourHeldLast) {
        MWElement* held = threeElements[0];
        if (held == nullptr || held->active == 0) ResumeRoutine();
    }
}

// Two guards each waiting for the other would wait for ever: the circle is broken here.
void MWArtificialMalignity::BreakWaitingCircle()
{
    if (behaviourCode != kBehaviourWaitingForComrade || threeElements[2] == nullptr ||
        !MWElementKind::IsNPC(threeElements[2]->kind))
        return;
    auto* comrade = static_cast<MWElementActorNPC*>(threeElements[2]);
    if (!comrade->IsInPartnerChain(owner, kWaitingChainLength)) return;
    MWAIEvent event = MWAIEvent::Bare(kEventSynchronised);
    event.sourceKind = MWAIEvent::kSourceValue;
    event.value = synchWaypoint;
    HandleEvent(event);
}

// The drunker the NPC, the more it has to say while nothing is up; the drink wears off.
void MWArtificialMalignity::TalkIdly()
{
    if (bloodAlcohol == 0) return;
    if (state != kStatePassive && alertState == 0 && bloodAlcohol > kIdleTalkFloor) {
        const uint32_t choices = 1u + (bloodAlcohol > kIdleTalkSecond ? 1u : 0u) +
                                 (bloodAlcohol > kIdleTalkThird ? 1u : 0u);
        Say(kIdlePhraseFirst + static_cast<int32_t>(ShellRand() % choices), 0);
    }
    --bloodAlcohol;
}

void MWArtificialMalignity::ForgetOldEvents()
{
    if (attentionList2.IsEmpty()) return;
    const MWEngine* engine = MWEngine::Instance();
    const uint32_t now = engine != nullptr ? engine->tickCounter : 0;
    if (now - static_cast<uint32_t>(levelStartReference) > kMemoryTicks) attentionList2.RemoveAll();
}

// An NPC left idle too long takes up its routine again, unless its behaviour keeps it still.
void MWArtificialMalignity::ResumeWhenIdle()
{
    if (owner->GetActionCode() != 0 || reactionTimerOn != 0 || waypointWaitTimerOn != 0) return;
    ++countedMarker;
    if (countedMarker > kIdlePeriods && std::find(std::begin(kNeverWoken), std::end(kNeverWoken),
                                                  behaviourCode) == std::end(kNeverWoken)) {
        countedMarker = 0;
        ResumeRoutine();
    }
}

void MWArtificialMalignity::UpdateReminder()
{
    if (spareWord2 > 0) {
        --spareWord2;
        if (spareWord2 == 0) {
            PostEvent(kEventRecovered);
            daze = 0;
        }
    } else if (daze > 0) {
        const int32_t level = daze + kReminderStep;
        if (level >= kReminderTop) {
            daze = kReminderTop;
            PostEvent(kEventReminderTop);
            spareWord2 = kReminderCountdown;
        } else {
            daze = static_cast<uint8_t>(level);
        }
    }
}

void MWArtificialMalignity::UpdateStressAndTension()
{
    // The calm-down's step, drawn by the NPC's character; none means the tension step only.
    int32_t step = -1;
    if (behaviourCode == kBehaviourIdleWatch) {
        AddTraitVote(kTraitCalm, 1);
        AddTraitVote(kTraitUneasy, 1);
        step = RandomByVote(kCalmDownDraw, 4, 10);
    } else if (behaviourCode == kBehaviourQuiet) {
        if (stress > 0) {
            --stress;
        } else if (commandsRunning == 0) {
            tension = attributes[5];
            PostEvent(kEventRecovered);
        }
    } else if (commandsRunning != 0 && waypointWaitTimerOn != 0) {
        AddTraitVote(kTraitCalm, 1);
        AddTraitVote(kTraitUneasy, 1);
        step = RandomByVote(kCalmDownDraw, 2, 5);
    } else {
        if (owner != nullptr) {
            const uint8_t factor = TiringFactor(owner->GetActionCode());
            if (factor != 0) RaiseStress(factor);
        }
        if (alertWords[0] == 0 && ambushWatch == 0) {
            if (tension >= kTensionEase) tension = static_cast<uint8_t>(tension - kTensionEase);
            tension = std::max(tension, attributes[5]);
        }
        return;
    }
    if (step >= 0) {
        const int32_t above = attributes[3] + step;
        stress = stress > above ? static_cast<uint8_t>(stress - step) : uint8_t{0};
    }
    if (tension >= kTensionStep) tension = static_cast<uint8_t>(tension - kTensionStep);
    tension = std::max(tension, attributes[5]);
}

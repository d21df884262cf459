// The hostile NPC's level start: its gauges and lists made fresh, its place by its initial action,
// moved clear of walls, its post, its patrol way or the gun it mans, the ambush states, its
// script's start and its rounds.
#include "AI/MWArtificialMalignity.h"

#include "AI/MWHikingGuide.h"
#include "Common/GameSettings.h"
#include "Elements/MWElementActorNPC.h"
#include "Elements/MWElementKind.h"
#include "Elements/MWElementObject.h"
#include "Elements/MWFirearm.h"
#include "Elements/MWSprite.h"
#include "Platform/Shell.h"
#include "ScriptAPI/CurrentScriptElement.h"
#include "ScriptAPI/IActorNPCScript.h"
#include "ScriptAPI/ScriptEventCall.h"
#include "World/MWAmbushPoint.h"
#include "World/MWEngine.h"
#include "World/MWFastFindGrid.h"
#include "World/MWSector.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr const char* kLevelStartSource = "..\\code\\Game\\AI\\MWArtificialMalignityLevelStart";
constexpr const char* kStuck = "NPC at position (%u, %u) stuck in obstacle, unable to find a good "
                               "position for him.";
constexpr const char* kBlocksAllEvents =
    "******* Warning: NPC at (%u, %u) has a script with blocks "
    "all events. Is this intended? *******";

// The level-wide count of hostile NPCs started.
constexpr size_t kHostileCounter = 0;
constexpr uint16_t kStartCombatDecisionWord = 50;
// The routine's first behaviours: walking the way, manning a gun.
constexpr int32_t kBehaviourWalkingOn = 122;
constexpr int32_t kBehaviourManning = 139;
// The initial action of a villain that simply starts its routine.
constexpr int32_t kInitialRoutine = 0;
// A gun to man: its subtype, and the squared reach within which the NPC takes it at the start.
constexpr uint32_t kGunSubtype = 12;
constexpr float kManningReachSquared = 900.0f;
constexpr size_t kOperateAnimation = 68;
constexpr uint32_t kVisionCalm = 0;
// The event a script's filter is asked about at the start.
constexpr int32_t kStartFilterEvent = 99;

unsigned Coordinate(float value) { return static_cast<unsigned>(static_cast<int32_t>(value)); }

bool CanOperateObjects(const MWElementActorNPC& npc)
{
    const std::vector<uint16_t>& rows = npc.sprite->firstRows;
    return rows.size() > kOperateAnimation && rows[kOperateAnimation] != MWSprite::kNoRow;
}

} // namespace

void MWArtificialMalignity::StartLevelForNPC()
{
    ++gLevelCounters[kHostileCounter];
    if (owner == nullptr) return;
    MWElementActorNPC& npc = *owner;
    ResetGaugesForLevel();
    ResetPerMemberLists();
    const bool startsRoutine = StartInitialAction();
    MoveClearOfWalls();
    npc.SetPostHere();
    TakeUpPatrolOrPost(startsRoutine);

    ambushStatesValid = 1;
    ambushStates.assign(MWAmbushPoint::GlobalList().GetCount(), 0);
    MWEngine* engine = MWEngine::Instance();
    interestStamp = engine != nullptr ? static_cast<int32_t>(engine->tickCounter) : 0;
    combatDecisionFlag = 0;
    prisonerNoticeFlag = 0;
    aimFlag = 0;

    const bool scripted = scriptBound != 0 && GameSettings::Current().scriptOptions != 0;
    if (scripted) {
        CurrentScriptElement::Scope scope(&npc);
        npc.IActorNPCScript::RaiseInitialize();
    }
    levelStartReference = interestStamp;
    // Without a firearm there is nothing to shoot: no rounds.
    rounds = npc.weapon != nullptr
                 ? static_cast<int8_t>(std::min<int32_t>(npc.weapon->roundsPerLoad, 127))
                 : int8_t{0};
    if (scripted) WarnOfScriptBlockingAllEvents();
    npc.ResetComposure();
}

// The suspicion, tension, stress and health gauges, the outside flag, the kept direction, the
// view ranges and the alert countdowns.
void MWArtificialMalignity::ResetGaugesForLevel()
{
    MWElementActorNPC& npc = *owner;
    suspicion.fill(0);
    tension = attributes[5];
    stress = 0;
    smoothedStress = 0;
    healthSeen = static_cast<uint8_t>(std::clamp<int16_t>(npc.health, 0, 255));
    healthAtStart = healthSeen;

    const MWSector* area = npc.sprite->motionArea;
    outsideFlag = area != nullptr && (area->kindBits & MWSector::kKindBuilding) != 0 ? 0 : 1;
    combatDecisionWord = kStartCombatDecisionWord;

    npc.lastBodyDirection = static_cast<int16_t>(npc.sprite->direction);
    npc.vision.baseRange = gAlertTimeBase;
    npc.vision.effectiveRange = gAlertTimeBase;
    std::fill(std::begin(alertWords), std::end(alertWords), uint16_t{0});
}

// One entry per posse member and one for the posse animal; one byte per horse.
void MWArtificialMalignity::ResetPerMemberLists()
{
    checkedActors.RemoveAll();
    std::fill(std::begin(awareness), std::end(awareness), 0);
    std::fill(std::begin(lastKnownPlaces), std::end(lastKnownPlaces), MWLocation());
    std::fill(std::begin(perceived), std::end(perceived), uint8_t{0});
    MWEngine* engine = MWEngine::Instance();
    const size_t posse = engine != nullptr ? engine->posseList.GetCount() : 0;
    perMemberBytes.assign(posse + 1, 0);
    reportedBytes.RemoveAll();
    for (size_t i = 0; i <= posse; ++i) reportedBytes.AddTail(0);
    horseBytes.assign(engine != nullptr ? engine->horseList.size() : 0, 0);
}

// A patrol way is walked from the start of the routine; without one, an NPC starting its
// routine mans a gun nearby.
void MWArtificialMalignity::TakeUpPatrolOrPost(bool startsRoutine)
{
    MWElementActorNPC& npc = *owner;
    const MWHikingGuide::Way* way = patrolWalker.GetWay();
    if (way != nullptr && !way->empty()) {
        // The check reports what is wrong with the way; the NPC walks it all the same.
        (void)patrolWalker.CheckWay(npc);
        hasPatrolPath = 1;
        npc.heldObject = nullptr;
        timerBehaviour = behaviourCode;
        if (startsRoutine) {
            SetState(kStateRoutine, kBehaviourWalkingOn);
            ResumeRoutine();
        }
        return;
    }
    hasPatrolPath = 0;
    if (startsRoutine && initialAction == kInitialRoutine) {
        npc.heldObject = nullptr;
        npc.SetVisionMode(kVisionCalm);
        ManNearbyGun();
    }
}

// A class without the filter blocks nothing; only a filter that ran and refused does.
void MWArtificialMalignity::WarnOfScriptBlockingAllEvents()
{
    MWElementActorNPC& npc = *owner;
    CurrentScriptElement::Scope scope(&npc);
    int32_t answer = 0;
    const bool ran =
        ScriptEventCall::TryRaise(npc.script, IActorNPCScript::kFilterEvent,
                                  {ScriptEventCall::HandleOf(nullptr), kStartFilterEvent}, answer);
    if (ran && answer == 0) {
        const VCGeoPoint2D at = npc.sprite->GetPosition();
        ReportMessage(0, kLevelStartSource, __LINE__, kBlocksAllEvents, Coordinate(at.x),
                      Coordinate(at.y));
    }
}

void MWArtificialMalignity::MoveClearOfWalls()
{
    MWElementActorNPC& npc = *owner;
    const MWFastFindGrid* grid = npc.grid;
    VCGeoBoundingBox2D box = npc.sprite->GetCurrentPosturePosition();
    // Without a grid or a body there is nothing to be stuck in.
    if (grid == nullptr || !box.IsValid()) return;
    const VCGeoPoint2D at = npc.sprite->GetPosition();
    box = box.Plus(at);
    if (grid->PushBoxOutOfLinesFacing(box, at, npc.sprite->GetLayer())) {
        npc.sprite->SetPosition(box.GetCenter());
        npc.sprite->Update();
        return;
    }
    if (MWEngine* engine = MWEngine::Instance()) engine->BuildRectangleOutline(box.min, box.max);
    ReportMessage(0, kLevelStartSource, __LINE__, kStuck, Coordinate(at.x), Coordinate(at.y));
}

void MWArtificialMalignity::ManNearbyGun()
{
    MWElementActorNPC& npc = *owner;
    MWEngine* engine = MWEngine::Instance();
    if (engine == nullptr || !CanOperateObjects(npc)) return;
    const VCGeoPoint2D at = npc.sprite->GetPosition();
    for (MWElement* element : engine->elementList) {
        if (element == nullptr || !MWElementKind::IsObject(element->kind)) continue;
        MWElementObject* gun = MWElementObject::FromElement(element);
        if (gun == nullptr || gun->subtype != kGunSubtype || gun->user != nullptr) continue;
        if (gun->sprite->GetLayer() != npc.sprite->GetLayer() ||
            gun->sprite->motionArea != npc.sprite->motionArea)
            continue;
        if (!(gun->sprite->GetPosition().VectorFrom(at).SquaredLength() < kManningReachSquared))
            continue;
        gun->user = &npc;
        operatedObject = gun;
        npc.TakePlaceAt(gun);
        npc.SetVisionMode(kVisionCalm);
        SetState(kStateRoutine, kBehaviourManning);
        return;
    }
}

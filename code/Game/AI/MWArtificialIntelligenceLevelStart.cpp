// The behaviour's level start: the shared statics reset, the tactical points the searches use,
// every NPC placed by its initial action, the posse numbered and its items recorded, and the
// prisoners paired with the menacers that guard them.
#include "AI/MWArtificialIntelligence.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "AI/BroadcastEventToNPCs.h"
#include "AI/MWArtificialMalignity.h"
#include "AI/MWHikingGuide.h"
#include "Common/GameSettings.h"
#include "Common/ReportedCoordinate.h"
#include "Elements/MWElementActorHorse.h"
#include "Elements/MWElementActorNPC.h"
#include "Elements/MWElementKind.h"
#include "Elements/MWElementObject.h"
#include "Elements/MWSprite.h"
#include "Platform/Shell.h"
#include "Platform/ShellRandom.h"
#include "Posse/MWBrannock.h"
#include "Posse/MWCheatConsole.h"
#include "Posse/MWElementActorPC.h"
#include "Posse/MWFenwu.h"
#include "Posse/MWHollis.h"
#include "Posse/MWParson.h"
#include "World/MWAmbushPoint.h"
#include "World/MWConnection.h"
#include "World/MWCoverLine.h"
#include "World/MWEngine.h"
#include "World/MWFastFindGrid.h"
#include "World/MWHidePoint.h"
#include "World/MWHotCorner.h"
#include "World/MWRallyPoint.h"
#include "World/MWSectorBuilding.h"
#include "World/MWSectorMotionArea.h"
#include "World/MWSeekPoint.h"

uint16_t MWArtificialIntelligence::gLevelCounters[2] = {};
CursorList<MWSector*> MWArtificialIntelligence::gBuildingAreas;
CursorList<MWElementActor*> MWArtificialIntelligence::gPrisoners;
CursorList<MWElementActorNPC*> MWArtificialIntelligence::gMenacers;
MWElement* MWArtificialIntelligence::gPosseItems[PosseItemCount] = {};
uint8_t MWArtificialIntelligence::gSettingsBytes[3] = {};

namespace {

const char* const kLevelStartSource = "..\\code\\Game\\AI\\MWArtificialIntelligenceLevelStart";

// Warnings and errors of the level data; the level goes on either way.
constexpr int kWarning = 0;
constexpr int kError = 1;

// Heights above the ground: a combat point's eyes, a hide point's head and foot, an ambush
// point's raised point.
constexpr float kCombatEyeRaise = 12.0f;
constexpr float kHideHeadRaise = 32.0f;
constexpr float kHideFootRaise = 5.0f;
constexpr float kAmbushRaise = 32.0f;
// Hide points lie at most this far apart along a cover line.
constexpr float kHideSpacing = 10.0f;
// A hide point an NPC starts at lies nearer than this (squared distance).
constexpr float kHidePointReachSquared = 50.0f;
// A horse an NPC starts on stands nearer than this (squared 3-D distance).
constexpr float kHorseReachSquared = 54321.0f;
// A seek point moves onto a door this near (larger coordinate difference).
constexpr float kSeekDoorReach = 10.0f;
// A rally point at a building door gathers within this radius.
constexpr uint32_t kDoorRallyRadius = 100;
// A villain held at the start reacts after this many ticks.
constexpr uint16_t kPrisonerReactionTicks = 200;

// Initial actions of the level records.
enum InitialAction : int32_t {
    InitialAtRoutine = 0,
    InitialAtPost = 1,
    InitialSociable = 2,
    InitialAtHidePoint = 7,
    InitialOnHorse = 16,
    InitialPrisoner = 22,
    InitialMenacer = 27,
    InitialStunned = 30,
    InitialStunnedLong = 31,
    InitialStunnedShort = 32,
    InitialDead = 33,
    InitialLying = 84,
    InitialAtCombatPoint = 117
};

// States and behaviour codes the start sets.
constexpr int32_t kStatePassive = 0;
constexpr int32_t kStatePrisoner = 9;
constexpr int32_t kBehaviourStunned = 2;
constexpr int32_t kBehaviourLying = 1;
constexpr int32_t kBehaviourAtPost = 128;
constexpr int32_t kBehaviourAtCombatPoint = 129;
constexpr int32_t kBehaviourInBuilding = 130;
constexpr int32_t kBehaviourHoldingPrisoner = 194;
constexpr int32_t kBehaviourHeld = 216;

// Vision modes, look states and action codes of the start.
constexpr uint32_t kVisionCalm = 0;
constexpr uint32_t kVisionSociable = 1;
constexpr uint32_t kVisionGuard = 8;
constexpr uint32_t kVisionHeld = 10;
constexpr uint8_t kLookState8 = 8;
constexpr int32_t kActionStunned = 211;
constexpr int32_t kActionDying = 210;
constexpr int32_t kAlertStateHolding = 4;

// Alert countdowns 1 and 2 of a knocked-out NPC.
void ClearFirstAlertWords(MWArtificialIntelligence& ai)
{
    ai.alertWords[0] = 0;
    ai.alertWords[1] = 0;
}

// The nearest free combat point (no hot corner) of the place's area and layer within reach.
MWCombatPoint* NearestFreeCombatPoint(const MWLocation& here)
{
    const VCGeoPoint2D at = here.GetPoint();
    MWCombatPoint* best = nullptr;
    float bestDistance = kHidePointReachSquared;
    for (MWCombatPoint* point : MWArtificialIntelligence::gCombatPoints) {
        if (point == nullptr || point->IsHotCorner() || point->inUse != 0) continue;
        const MWLocation& place = point->GetLocation();
        if (place.layer != here.layer || place.area != here.area) continue;
        const float dx = place.x - at.x;
        const float dy = place.y - at.y;
        const float d = dx * dx + dy * dy;
        if (d < bestDistance) {
            bestDistance = d;
            best = point;
        }
    }
    return best;
}

// The nearest horse without a rider within reach of the NPC.
MWElementActorHorse* NearestFreeHorse(const MWElementActorNPC& npc)
{
    MWEngine* engine = MWEngine::Instance();
    if (engine == nullptr) return nullptr;
    MWElementActorHorse* horse = nullptr;
    const MWVector3D& from = npc.sprite->worldPoint;
    float bestDistance = kHorseReachSquared;
    for (MWElement* element : engine->elementList) {
        if (element == nullptr || element->kind != MWElementKind::kHorse) continue;
        auto* candidate = dynamic_cast<MWElementActorHorse*>(element);
        if (candidate == nullptr || candidate->rider != nullptr) continue;
        const MWVector3D& to = candidate->sprite->worldPoint;
        const float dx = to.x - from.x, dy = to.y - from.y, dz = to.z - from.z;
        const float d = dx * dx + dy * dy + dz * dz;
        if (d < bestDistance) {
            bestDistance = d;
            horse = candidate;
        }
    }
    return horse;
}

MWVector3D Raised(const MWLocation& location, float height)
{
    MWVector3D point = MWArtificialIntelligence::GetElevatedPoint(location);
    point.z += height;
    return point;
}

void ReportAt(int level, int line, const char* format, const MWElement* element)
{
    const VCGeoPoint2D at = element->GetPosition();
    ReportMessage(level, kLevelStartSource, line, format, ReportedCoordinate(at.x),
                  ReportedCoordinate(at.y));
}

// Step 3: the level's hot corners, as combat points of the behaviour's own, head and second
// eye 12 above the step-out place and the place the point answers. Copies made by an earlier
// start are replaced; hide points stay.
void MakeCornerCombatPoints()
{
    using AI = MWArtificialIntelligence;
    std::vector<MWCombatPoint*> points;
    CursorList<MWHotCorner*>& corners = MWHotCorner::GlobalList();
    for (uint32_t i = 0; i < corners.GetCount(); ++i) {
        const MWHotCorner* corner = *corners.GetAt(static_cast<int32_t>(i));
        if (corner == nullptr) continue;
        auto* copy = new MWHotCorner(*corner);
        copy->inUse = 0;
        copy->eye1 = Raised(copy->location2, kCombatEyeRaise);
        copy->eye2 = Raised(copy->GetLocation(), kCombatEyeRaise);
        points.push_back(copy);
    }
    for (MWCombatPoint* point : AI::gCombatPoints) {
        if (point != nullptr && point->IsHotCorner())
            delete point;
        else
            points.push_back(point);
    }
    AI::gCombatPoints = std::move(points);
    AI::gCombatPointsChanged = 1;
}

// Step 4: every cover line becomes hide points and goes.
void TurnCoverLinesIntoHidePoints()
{
    CursorList<MWCoverLine*>& lines = MWCoverLine::GlobalList();
    while (!lines.IsEmpty()) {
        MWCoverLine* line = *lines.GetAt(0);
        if (line != nullptr) MWArtificialIntelligence::CoverLineToHidePoints(*line);
        delete line;
        lines.RemoveAt(0);
    }
}

// Step 6: the posse's indexes and the items the level linked to its members.
void NumberPosse(MWEngine& engine)
{
    using AI = MWArtificialIntelligence;
    MWElementActorPC::NumberPosse(engine.posseList);
    AI::gPosseItems[AI::PosseItemParson] =
        engine.parson != nullptr ? engine.parson->personalObject : nullptr;
    AI::gPosseItems[AI::PosseItemBrannock] =
        engine.brannock != nullptr ? engine.brannock->watch : nullptr;
    AI::gPosseItems[AI::PosseItemHollis] =
        engine.hollis != nullptr ? engine.hollis->personalObject : nullptr;
    AI::gPosseItems[AI::PosseItemFenwusAnimal] =
        engine.fenwu != nullptr && engine.fenwu->companionPresent != 0 ? engine.fenwu->companion
                                                                       : nullptr;
}

// Step 9: ambush points numbered and raised; no covering noise.
void PrepareAmbushPoints()
{
    CursorList<MWAmbushPoint*>& points = MWAmbushPoint::GlobalList();
    for (uint32_t i = 0; i < points.GetCount(); ++i) {
        MWAmbushPoint* point = *points.GetAt(static_cast<int32_t>(i));
        if (point == nullptr) continue;
        point->index = static_cast<uint16_t>(i);
        point->vector = Raised(point->location, kAmbushRaise);
    }
    ClearCoveringNoise();
    gCoveringNoise.place.area = nullptr;
}

// Step 10: posse members a menacer sees start as prisoners.
void AddSeenPosseMembers(MWEngine& engine)
{
    using AI = MWArtificialIntelligence;
    for (uint32_t m = 0; m < AI::gMenacers.GetCount(); ++m) {
        MWElementActorNPC* menacer = *AI::gMenacers.GetAt(static_cast<int32_t>(m));
        for (uint32_t i = 0; i < engine.posseList.GetCount(); ++i) {
            MWElementActorPC* member = *engine.posseList.GetAt(static_cast<int32_t>(i));
            if (member != nullptr && menacer->CanSeeActor(member))
                AI::gPrisoners.AddTailUnique(member);
        }
    }
}

// Step 11.
void ReportBalance()
{
    using AI = MWArtificialIntelligence;
    const unsigned menacers = AI::gMenacers.GetCount();
    const unsigned prisoners = AI::gPrisoners.GetCount();
    if (prisoners == 0 && menacers != 0)
        ReportMessage(kWarning, kLevelStartSource, __LINE__,
                      "There are %u menacers, but no prisoners", menacers);
    else if (prisoners != 0 && menacers == 0)
        ReportMessage(kWarning, kLevelStartSource, __LINE__,
                      "There are %u prisoners, but no menacers", prisoners);
    else if (menacers < prisoners)
        ReportMessage(kWarning, kLevelStartSource, __LINE__,
                      "More prisoners (%u) than menacers (%u).", prisoners, menacers);
}

// The menacer of the group that guards the prisoner: the nearest (larger coordinate
// difference) that sees it, else the group's first with a report.
size_t ChooseMenacer(const std::vector<MWElementActorNPC*>& group, MWElementActor* prisoner)
{
    const VCGeoPoint2D at = prisoner->GetPosition();
    size_t best = group.size();
    float bestDistance = 0.0f;
    for (size_t i = 0; i < group.size(); ++i) {
        if (!group[i]->CanSeeActor(prisoner)) continue;
        const float d = group[i]->GetPosition().VectorFrom(at).MaxNorm();
        if (best == group.size() || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    if (best != group.size()) return best;
    ReportAt(kWarning, __LINE__, "Prisoner at point (%u, %u) couldn't find a menacer.", prisoner);
    return 0;
}

// The menacer holds the prisoner from now on.
void Pair(MWElementActorNPC* menacer, MWElementActor* prisoner, MWElementActorNPC* leader)
{
    menacer->targetActor = prisoner;
    menacer->callerForHelp = leader;
    menacer->callerForHelpByte = menacer == leader ? 1 : 0;
    menacer->FaceActor(prisoner, true);
    menacer->SetVisionMode(kVisionGuard);
    menacer->SetAlertState(kAlertStateHolding, false);
    menacer->SetBasicActionCode(InitialMenacer);

    prisoner->linkedActor = menacer;
    prisoner->captiveTaken = 0;
    prisoner->captivePaired = 1;
    if (auto* npc = dynamic_cast<MWElementActorNPC*>(prisoner)) {
        npc->targetActor = menacer;
        npc->FaceActor(menacer, true);
        npc->SetVisionMode(kVisionGuard);
        npc->SetAlertState(kAlertStateHolding, false);
        if (MWElementKind::IsVillain(npc->kind)) npc->StartReactionTimer(kPrisonerReactionTicks);
    }
    prisoner->SetBasicActionCode(InitialPrisoner);
}

// Step 12: the first menacer left leads a group of the menacers it sees and holds the
// prisoners it sees, each guarded by the nearest menacer of the group that sees it.
void FormMenacerGroup()
{
    using AI = MWArtificialIntelligence;
    MWElementActorNPC* leader = *AI::gMenacers.GetAt(0);
    AI::gMenacers.RemoveAt(0);
    leader->callerForHelpByte = 1;
    leader->groupLists[0].RemoveAll();
    auto* hostile = dynamic_cast<MWArtificialMalignity*>(leader);
    if (hostile != nullptr) hostile->knownTargets.RemoveAll();
    leader->groupLists[0].AddTail(leader);

    std::vector<MWElementActorNPC*> group{leader};
    for (int32_t i = 0; i < static_cast<int32_t>(AI::gMenacers.GetCount());) {
        MWElementActorNPC* menacer = *AI::gMenacers.GetAt(i);
        if (!leader->CanSeeActor(menacer)) {
            ++i;
            continue;
        }
        AI::gMenacers.RemoveAt(i);
        group.push_back(menacer);
        menacer->callerForHelp = leader;
        menacer->callerForHelpByte = 0;
        leader->groupLists[0].AddTail(menacer);
    }

    std::vector<MWElementActor*> held;
    for (int32_t i = 0; i < static_cast<int32_t>(AI::gPrisoners.GetCount());) {
        MWElementActor* prisoner = *AI::gPrisoners.GetAt(i);
        if (!leader->CanSeeActor(prisoner)) {
            ++i;
            continue;
        }
        AI::gPrisoners.RemoveAt(i);
        held.push_back(prisoner);
        if (hostile != nullptr) hostile->knownTargets.AddTail(prisoner);
    }

    if (group.size() < held.size())
        ReportAt(kWarning, __LINE__,
                 "Prisoner distribution failed near point (%u, %u): Too much prisoners.", leader);
    // A group without prisoners pairs nothing: its menacers keep guarding where they stand.
    if (held.empty()) return;
    size_t next = 0;
    while (!group.empty()) {
        MWElementActor* prisoner = held[next];
        const size_t chosen = ChooseMenacer(group, prisoner);
        MWElementActorNPC* menacer = group[chosen];
        group.erase(group.begin() + static_cast<std::ptrdiff_t>(chosen));
        Pair(menacer, prisoner, leader);
        // Surplus menacers guard the same prisoners again.
        next = (next + 1) % held.size();
    }
}

// Step 14: the NPCs inside each building numbered, and a rally point at each of its doors.
void PrepareBuildingAreas()
{
    using AI = MWArtificialIntelligence;
    while (!AI::gBuildingAreas.IsEmpty()) {
        MWSector* sector = *AI::gBuildingAreas.GetAt(0);
        AI::gBuildingAreas.RemoveAt(0);
        if (auto* building = dynamic_cast<MWSectorBuilding*>(sector)) {
            uint16_t number = 0;
            for (uint32_t i = 0; i < building->actorsInside.GetCount(); ++i) {
                auto* npc =
                    dynamic_cast<MWElementActorNPC*>(*building->actorsInside.GetAt(int32_t(i)));
                if (npc != nullptr) npc->buildingOccupant = number++;
            }
        }
        auto* area = dynamic_cast<MWSectorMotionArea*>(sector);
        if (area == nullptr) continue;
        for (uint32_t i = 0; i < area->connections.GetCount(); ++i) {
            MWConnection* door = *area->connections.GetAt(static_cast<int32_t>(i));
            if (door == nullptr) continue;
            auto* rally = new MWRallyPoint();
            rally->location = MWLocation{door->pointA.x, door->pointA.y, door->sideA, door->layerA};
            rally->value = kDoorRallyRadius;
            rally->data = door;
            MWRallyPoint::GlobalList().AddTail(rally);
        }
    }
}

// Step 15: a seek point at a door is searched from the door's first side.
void MoveSeekPointsToDoors()
{
    MWFastFindGrid* grid = MWFastFindGrid::gInstance;
    if (grid == nullptr) return;
    const std::vector<MWConnection*>& doors = grid->GetConnectionTable();
    for (MWSeekPoint* point : MWSeekPoint::GlobalVector()) {
        if (point == nullptr) continue;
        for (const MWConnection* door : doors) {
            if (door == nullptr || door->kind != MWConnection::kKindBuilding ||
                door->pointA.VectorFrom(point->location.GetPoint()).MaxNorm() > kSeekDoorReach)
                continue;
            point->location = MWLocation{door->pointA.x, door->pointA.y, door->sideA, door->layerA};
            break;
        }
    }
}

} // namespace

void MWArtificialIntelligence::StartLevel()
{
    // Lists of an earlier start name actors that may be gone.
    gLevelCounters[0] = gLevelCounters[1] = 0;
    gNestingDepth = 0;
    gBuildingAreas.RemoveAll();
    gPrisoners.RemoveAll();
    gMenacers.RemoveAll();
    PosseInvisibilitySwitch() = 0;

    MWEngine* engine = MWEngine::Instance();
    if (MWHikingGuide* guide = MWHikingGuide::Instance()) guide->MoveWaypointsThroughPassages();
    MakeCornerCombatPoints();
    TurnCoverLinesIntoHidePoints();
    if (engine != nullptr)
        for (size_t i = 0; i < engine->npcList.size(); ++i)
            if (MWElementActorNPC* npc = engine->npcList[i]) npc->StartLevelForNPC();
    if (engine != nullptr) NumberPosse(*engine);

    ShellSeedRandom(gSeedClock());
    gVote = VoteAccumulator{};
    gAlertMaximumAll = 0;
    gAlertMaximumVillains = 0;
    const GameSettings& settings = GameSettings::Current();
    gSettingsBytes[0] = settings.levelLoaderOption;
    gSettingsBytes[1] = settings.eventLog;
    gSettingsBytes[2] = settings.behaviourOption;

    PrepareAmbushPoints();
    if (engine != nullptr) AddSeenPosseMembers(*engine);
    ReportBalance();
    while (!gMenacers.IsEmpty()) FormMenacerGroup();
    if (!gPrisoners.IsEmpty())
        ReportAt(kWarning, __LINE__, "Prisoner at point (%u, %u) has no menacer",
                 *gPrisoners.GetAt(0));
    PrepareBuildingAreas();
    MoveSeekPointsToDoors();
}

void MWArtificialIntelligence::CoverLineToHidePoints(const MWCoverLine& line)
{
    VCGeoVector2D v = line.p1.VectorFrom(line.p0);
    const float length = v.Length();
    // A line too long for the 16-bit count (or not a number) gives no points.
    if (!(length < 655350.0f)) return;
    const auto n = static_cast<uint16_t>(static_cast<int32_t>(length / kHideSpacing) + 1);
    if (n > 1) v = VCGeoVector2D(v.x / static_cast<float>(n - 1), v.y / static_cast<float>(n - 1));
    VCGeoPoint2D at = line.p0;
    for (uint16_t i = 0; i < n; ++i) {
        auto* point = new MWHidePoint();
        point->location1 = MWLocation{at.x, at.y, line.area, line.layer};
        point->eye1 = Raised(point->location1, kHideHeadRaise);
        point->eye2 = Raised(point->location1, kHideFootRaise);
        gCombatPoints.push_back(point);
        at = VCGeoPoint2D(at.x + v.x, at.y + v.y);
    }
    gCombatPointsChanged = 1;
}

bool MWArtificialIntelligence::StartInitialAction()
{
    usedHorse = nullptr;
    postFlag = 0;
    inBuildingStart = 0;
    combatPointStart = 0;
    if (owner == nullptr) return false;

    MWSector* area = owner->sprite->motionArea;
    if (area != nullptr && (area->kindBits & MWSector::kKindBuilding) != 0) {
        inBuildingStart = 1;
        owner->enteredSector = area;
        SetState(kStateRoutine, kBehaviourInBuilding);
        // Numbered and given its rally points once, however many NPCs stand in it.
        gBuildingAreas.AddTailUnique(area);
        return false;
    }

    switch (initialAction) {
    case InitialAtRoutine:
        SetState(kStateRoutine, kBehaviourAtPost);
        ArmStartTimer();
        owner->SetVisionMode(kVisionCalm);
        return true;
    case InitialAtPost:
        SetState(kStateRoutine, kBehaviourAtPost);
        ArmStartTimer();
        owner->SetBasicActionCode(InitialAtPost);
        postFlag = 1;
        return false;
    case InitialSociable:
        SetState(kStateRoutine, kBehaviourAtPost);
        owner->SetVisionMode(kVisionSociable);
        ArmStartTimer();
        return true;
    case InitialAtHidePoint:
    case InitialAtCombatPoint: StartAtCombatPoint(); return false;
    case InitialOnHorse: StartOnHorse(); return true;
    case InitialPrisoner:
        gPrisoners.AddTailUnique(owner);
        owner->SetVisionMode(kVisionHeld);
        waitForAction = 1;
        SetState(kStatePrisoner, kBehaviourHeld);
        return false;
    case InitialMenacer:
        gMenacers.AddTailUnique(owner);
        owner->SetVisionMode(kVisionHeld);
        SetState(kStateGuarding, kBehaviourHoldingPrisoner);
        return false;
    case InitialStunned:
    case InitialStunnedLong:
    case InitialStunnedShort: StartStunned(); return false;
    case InitialDead: StartDead(); return false;
    case InitialLying:
        SetState(kStatePassive, kBehaviourLying);
        owner->SetLookState(kLookState8, false);
        ClearFirstAlertWords(*this);
        owner->ClearLookState();
        owner->SetBasicActionCode(InitialLying);
        return false;
    default: {
        const VCGeoPoint2D at = owner->GetPosition();
        ReportMessage(kError, kLevelStartSource, __LINE__,
                      "Actor at (%f, %f): Initial action %u not supported by AI.", double{at.x},
                      double{at.y}, static_cast<unsigned>(initialAction));
        return false;
    }
    }
}

// The routine's first reaction comes after 30 to 99 ticks, so that the NPCs do not start as one.
void MWArtificialIntelligence::ArmStartTimer()
{
    StartReactionTimer(static_cast<uint16_t>(ShellRand() % 70 + 30));
}

// At the nearest free combat point of the NPC's area and layer, when one is near enough.
void MWArtificialIntelligence::StartAtCombatPoint()
{
    combatPointStart = 1;
    MWCombatPoint* best = NearestFreeCombatPoint(OwnLocation());
    if (best != nullptr) {
        combatPoint = best;
        combatPoint2 = best;
        best->inUse = 1;
        owner->sprite->SetPosition(best->GetLocation().GetPoint());
        owner->sprite->Update();
    }
    SetState(kStateRoutine, kBehaviourAtCombatPoint);
    owner->SetVisionMode(kVisionCalm);
    owner->SetBasicActionCode(InitialAtCombatPoint);
    ArmStartTimer();
}

// On the nearest free horse; without a free horse near, the NPC starts on foot and the rest of
// the row runs.
void MWArtificialIntelligence::StartOnHorse()
{
    MWElementActorHorse* horse = NearestFreeHorse(*owner);
    if (horse == nullptr)
        ReportAt(kWarning, __LINE__,
                 MWElementKind::IsVillain(owner->kind)
                     ? "Villain on (%u, %u) didn't find a horse !"
                     : "Civilist on (%u, %u) didn't find a horse !",
                 owner);
    usedHorse = horse;
    if (horse != nullptr) owner->MountHorse(horse);
    SetState(kStateRoutine, kBehaviourAtPost);
    owner->SetVisionMode(kVisionCalm);
    horseAssigned = 1;
    ArmStartTimer();
}

// Stunned for the long, the longer or the short time of its initial action.
void MWArtificialIntelligence::StartStunned()
{
    static constexpr uint16_t kStun[] = {200, 300, 150};
    SetState(kStatePassive, kBehaviourStunned);
    owner->SetLookState(kLookState8, false);
    owner->SetStunLevel(kStun[initialAction - InitialStunned], false);
    ClearFirstAlertWords(*this);
    owner->ClearLookState();
    owner->SetBasicActionCode(initialAction == InitialStunnedShort ? InitialStunnedShort
                                                                   : kActionStunned);
}

void MWArtificialIntelligence::StartDead()
{
    SetState(kStatePassive, kBehaviourStunned);
    owner->ClearLookState();
    owner->health = 0;
    owner->SetBasicActionCode(kActionDying);
    // It lies dead from the start: no death to report now.
    owner->sprite->SetPosture(MWPositionInterface::kPostureDead);
}

// The hostile waypoint commands that tie a guard to a comrade: the look over at the comrade's
// patrol way (or post), and the wait at a waypoint until the comrade has reached one of his own,
// which keeps two patrols in step.
#include "AI/MWArtificialMalignity.h"

#include "AI/MWHikingGuide.h"
#include "AI/MWWaypoint.h"
#include "Elements/MWElementActorNPC.h"
#include "Elements/MWElementKind.h"
#include "Elements/MWSprite.h"
#include "Platform/Shell.h"
#include "World/MWEngine.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr const char* kCheckForSource = "..\\code\\Game\\AI\\MWArtificialMalignityCheckFor";
constexpr const char* kIllegalGuy =
    "Waypoint command 'CheckFor' at (%u, %u): Illegal ID for guy to check.";
constexpr const char* kNotAnNPC = "Waypoint command 'CheckFor' at (%u, %u): Can only check NPCs!";
constexpr const char* kSelfCheck = "CheckFor at (%u, %u) applied on yourself? Funny idea... ";
constexpr const char* kWayNotVisible =
    "Waypoint command 'CheckFor' at (%u, %u): No waypoint of the other guy's path is visible. "
    "Path begins at (%d, %d).";
constexpr const char* kPostNotVisible =
    "Waypoint command 'CheckFor' at (%u, %u): The other guy's post at (%u, %u) is not visible.";
constexpr const char* kSynchWithoutWay =
    "Waypoint command 'CheckForSynch' at (%u, %u): Hey, Tobin, you cannot synchronize with the "
    "path pf someone who has no path!";

// The waypoint value of a pure look, and the largest absolute waypoint value; above it a value
// counts from the NPC's own waypoint, 1000 being that waypoint itself.
constexpr uint16_t kLookOnly = 0xFFFF;
constexpr uint16_t kLastAbsoluteWaypoint = 500;
constexpr uint16_t kRelativeBase = 1000;
// A waypoint is looked at this much above its raised point.
constexpr float kLookRaise = 15.0f;
// The look: its state and behaviour, vision mode and first timer; the look rounds share a full
// turn of 8192.
constexpr int32_t kBehaviourLooking = 116;
constexpr uint32_t kVisionLooking = 1;
constexpr uint16_t kLookTicks = 10;
constexpr uint32_t kFullTurn = 8192;
constexpr uint32_t kMostLookRounds = 255;
// Waiting for the comrade.
constexpr int32_t kBehaviourWaitingForComrade = 150;
constexpr int32_t kBehaviourWalkingOn = 122;

unsigned Coordinate(float value) { return static_cast<unsigned>(static_cast<int32_t>(value)); }

bool LiesDead(const MWElementActorNPC& npc)
{
    return npc.sprite != nullptr && npc.sprite->posture == MWPositionInterface::kPostureDead;
}

} // namespace

uint16_t MWArtificialMalignity::ResolveSynchWaypoint(uint16_t waypoint) const
{
    if (waypoint <= kLastAbsoluteWaypoint) return waypoint;
    return static_cast<uint16_t>(patrolWalker.current + waypoint - kRelativeBase);
}

void MWArtificialMalignity::GoOnWithWaypointCommands()
{
    SetState(kStateRoutine, kBehaviourAtWaypoint);
    ExecuteWaypointCommands(false);
}

void MWArtificialMalignity::CheckFor(uint16_t guy, uint16_t rounds, uint16_t waypoint)
{
    if (owner == nullptr) return;
    const VCGeoPoint2D here = owner->sprite->GetPosition();
    const unsigned x = Coordinate(here.x);
    const unsigned y = Coordinate(here.y);

    MWEngine* engine = MWEngine::Instance();
    const size_t npcCount = engine != nullptr ? engine->npcList.size() : 0;
    MWElementActorNPC* other = nullptr;
    if (guy >= npcCount) {
        ReportMessage(1, kCheckForSource, __LINE__, kIllegalGuy, x, y);
    } else {
        other = engine->npcList[guy];
        if (other == nullptr || !MWElementKind::IsNPC(other->kind)) {
            ReportMessage(1, kCheckForSource, __LINE__, kNotAnNPC, x, y);
            other = nullptr;
        }
    }
    // Without a comrade to look at, the patrol goes on as from a way out of sight.
    if (other == nullptr) {
        GoOnWithWaypointCommands();
        return;
    }
    // The comrade checked is the actor the perception follows: seeing him ends the look (or
    // the search for him) with the comrade-seen event.
    threeElements[1] = other;
    followedActor = other;
    if (other == owner) ReportMessage(1, kCheckForSource, __LINE__, kSelfCheck, x, y);
    if (checkedActors.IndexOf(other, true) >= 0) {
        threeElements[1] = nullptr;
        followedActor = nullptr;
        GoOnWithWaypointCommands();
        return;
    }

    if (rounds != 0 || waypoint == kLookOnly)
        LookOverAtComrade(*other, rounds, waypoint);
    else
        WaitForComrade(*other, waypoint);
}

void MWArtificialMalignity::LookOverAtComrade(MWElementActorNPC& other, uint16_t rounds,
                                              uint16_t waypoint)
{
    const VCGeoPoint2D here = owner->sprite->GetPosition();
    // The points to look at: the leftmost, the most nearly straight ahead and the rightmost of
    // the comrade's visible waypoints, or his post.
    VCGeoPoint2D least, middle, most;
    const MWHikingGuide::Way* way = other.patrolWalker.GetWay();
    if (way != nullptr && !way->empty()) {
        if (!FindVisibleWaypoints(*way, least, middle, most)) {
            const MWWaypoint* first = (*way)[0];
            ReportMessage(0, kCheckForSource, __LINE__, kWayNotVisible, Coordinate(here.x),
                          Coordinate(here.y), first != nullptr ? int{first->x} : 0,
                          first != nullptr ? int{first->y} : 0);
            GoOnWithWaypointCommands();
            return;
        }
    } else {
        least = middle = most = SeeComradesPost(other, waypoint);
    }
    lookPoints[0] = least;
    lookPointCount = 1;
    if (!(middle == least)) lookPoints[lookPointCount++] = middle;
    if (!(most == least) && !(most == middle)) lookPoints[lookPointCount++] = most;

    if (waypoint == kLookOnly) {
        threeElements[2] = nullptr;
        synchWaypoint = kLookOnly;
    } else {
        threeElements[2] = &other;
        synchWaypoint = ResolveSynchWaypoint(waypoint);
    }

    // A long look stays the longest the counter can count, never wrapping to no rounds at all.
    // The rounds go to the base's look-around counter, which the looking loop counts down.
    const uint32_t lookRounds = std::min<uint32_t>(rounds / 10u + 1u, kMostLookRounds);
    investigationKind = static_cast<uint8_t>(lookRounds);
    lookStep = static_cast<uint16_t>(kFullTurn / lookRounds);

    SetState(kStateLooking, kBehaviourLooking);
    lastLookDirection =
        static_cast<uint8_t>(lookPoints[0].VectorFrom(here).GetDirection16(1.0f) & 15);
    TurnTowards(lookPoints[0], false);
    owner->SetVisionMode(kVisionLooking);
    StartReactionTimer(kLookTicks);
}

// Of the comrade's waypoints the NPC can see: the leftmost, the most nearly straight ahead and
// the rightmost; false when it sees none.
bool MWArtificialMalignity::FindVisibleWaypoints(const MWHikingGuide::Way& way, VCGeoPoint2D& least,
                                                 VCGeoPoint2D& middle, VCGeoPoint2D& most)
{
    const VCGeoPoint2D here = owner->sprite->GetPosition();
    const VCGeoVector2D side = owner->GetFacingVector().Perpendicular(true);
    bool any = false;
    float leastOffset = 0.0f;
    float middleOffset = 0.0f;
    float mostOffset = 0.0f;
    for (const MWWaypoint* point : way) {
        if (point == nullptr) continue;
        MWVector3D raised = GetElevatedPoint(point->GetPlace());
        raised.z += kLookRaise;
        if (!owner->CanSeePoint(raised)) continue;
        const VCGeoPoint2D at(static_cast<float>(point->x), static_cast<float>(point->y));
        const VCGeoVector2D toPoint = at.VectorFrom(here);
        const float offset = toPoint.x * side.x + toPoint.y * side.y;
        if (!any) {
            any = true;
            least = middle = most = at;
            leastOffset = mostOffset = offset;
            middleOffset = std::fabs(offset);
            continue;
        }
        if (offset < leastOffset) {
            leastOffset = offset;
            least = at;
        }
        if (std::fabs(offset) < middleOffset) {
            middleOffset = std::fabs(offset);
            middle = at;
        }
        if (offset > mostOffset) {
            mostOffset = offset;
            most = at;
        }
    }
    return any;
}

// A comrade without a way is looked at at his post; a post out of sight, or a meeting asked of
// a comrade without a way, is reported.
VCGeoPoint2D MWArtificialMalignity::SeeComradesPost(const MWElementActorNPC& other,
                                                    uint16_t waypoint)
{
    const VCGeoPoint2D here = owner->sprite->GetPosition();
    const unsigned x = Coordinate(here.x);
    const unsigned y = Coordinate(here.y);
    const MWLocation& post = other.postLocation;
    MWVector3D raised = GetElevatedPoint(post);
    if (!owner->CanSeePoint(raised)) {
        raised.z += kLookRaise;
        if (!owner->CanSeePoint(raised))
            ReportMessage(1, kCheckForSource, __LINE__, kPostNotVisible, x, y, Coordinate(post.x),
                          Coordinate(post.y));
    }
    if (waypoint != kLookOnly) ReportMessage(1, kCheckForSource, __LINE__, kSynchWithoutWay, x, y);
    return post.GetPoint();
}

void MWArtificialMalignity::WaitForComrade(MWElementActorNPC& other, uint16_t waypoint)
{
    synchWaypoint = ResolveSynchWaypoint(waypoint);
    threeElements[2] = &other;
    threeElements[1] = nullptr;
    followedActor = nullptr;
    if (other.state != kStateRoutine || LiesDead(other)) {
        GoOnWithWaypointCommands();
        return;
    }

    bool reached = false;
    const bool comparable =
        other.commandsRunning != 0 || other.behaviourCode == kBehaviourWalkingOn;
    if (comparable) {
        const uint16_t index =
            other.commandsRunning != 0 ? other.patrolWalker.current : other.patrolWalker.previous;
        if (waypoint <= kLastAbsoluteWaypoint) {
            reached = index == synchWaypoint;
        } else {
            // Counted from the own waypoint: walking the same way, the comrade must have got
            // as far along it; walking against each other, they meet whenever this NPC walks
            // forward.
            const uint8_t d = patrolWalker.forward;
            if (other.patrolWalker.forward != d)
                reached = d != 0;
            else
                reached = (d != 0 && index >= synchWaypoint) || (d == 0 && index <= synchWaypoint);
        }
    }
    if (reached) {
        GoOnWithWaypointCommands();
        return;
    }
    if (MWElementKind::IsVillain(other.kind))
        if (auto* hostile = dynamic_cast<MWArtificialMalignity*>(&other))
            hostile->waitingComrades.AddTailUnique(owner);
    SetState(kStateRoutine, kBehaviourWaitingForComrade);
}

// Questions about the selection for the head-up display and the order modes, and the cursor
// over a door or building entrance.
#include "Elements/MWSprite.h"
#include "Posse/GameInput.h"
#include "Posse/MWElementActorPC.h"
#include "VCLIBNG/Cursor/VCMouseCursor.h"
#include "View/MWTitBit.h"
#include "World/MWConnection.h"
#include "World/MWEngine.h"
#include "World/MWSectorBuilding.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// Postures: the low ones (crouched, prone, lying).
bool IsLowPosture(int32_t posture) { return posture == 10 || posture == 5 || posture == 2; }

constexpr int32_t kActionCode6 = 6;
constexpr int32_t kActionCode10 = 10;
// A member nearer a door than this (larger coordinate difference) fills the hover counter.
constexpr float kDoorNearDistance = 40.0f;
// Still passes after which the occupancy shows, and the last one whose progress is drawn.
constexpr uint16_t kOccupancyPasses = 70;
constexpr uint16_t kProgressPasses = 50;
constexpr uint32_t kOccupancyTitBitKind = 3;
constexpr float kTitBitRise = 20.0f;

} // namespace

bool MWEngine::IsSelectionBlocked() const
{
    auto& list = const_cast<CursorList<MWElementActorPC*>&>(selection);
    for (uint32_t i = 0; i < list.GetCount(); ++i)
        if (IsActionBlockedFor(*list.GetAt(int32_t(i)))) return true;
    return false;
}

bool MWEngine::IsFirstSelected(uint16_t bit)
{
    const MWElementActorPC* member = GetMember(bit);
    return member != nullptr && FirstSelected() == member;
}

bool MWEngine::SeekSelected(MWElementActorPC* member)
{
    return selection.IndexOf(member, true) >= 0;
}

bool MWEngine::IsFirstSelectedStanding()
{
    const MWElementActorPC* first = FirstSelected();
    return first != nullptr && !IsLowPosture(first->sprite->posture);
}

bool MWEngine::IsSelectionPostureMixed()
{
    const uint32_t count = selection.GetCount();
    if (count < 2) return false;
    const bool firstLow = IsLowPosture((*selection.GetAt(0))->sprite->posture);
    for (uint32_t i = 1; i < count; ++i)
        if (IsLowPosture((*selection.GetAt(int32_t(i)))->sprite->posture) != firstLow) return true;
    return false;
}

bool MWEngine::IsFirstSelectedInAction6Or10()
{
    const MWElementActorPC* first = FirstSelected();
    if (first == nullptr) return false;
    const int32_t code = first->GetActionCode();
    return code == kActionCode6 || code == kActionCode10;
}

bool MWEngine::HasWatchedOrBeaconElements() const
{
    return !beacon.humans.empty() || viewConeElement != nullptr;
}

namespace {

void SetDoorProgress(MWEngine& e, float percent)
{
    e.cursorProgress = percent;
    if (e.mouseCursor != nullptr) e.mouseCursor->SetCursorProgress(percent);
}

void ResetDoorHover(MWEngine& e)
{
    e.doorHoverCounter = 0;
    SetDoorProgress(e, 0.0f);
}

// A door that lets only some through: whether a selected member may pass, inside members asked
// first, then outside ones.
uint16_t AuthorisationCursor(MWEngine& e, const MWConnection& connection)
{
    CursorList<MWElementActorPC*>& selection = e.selection;
    const struct {
        const MWSectorMotionArea* area;
        uint8_t direction;
    } sides[] = {{connection.sideB, MWConnection::kDirectionBToA},
                 {connection.sideA, MWConnection::kDirectionAToB}};
    for (const auto& side : sides) {
        for (uint32_t i = 0; i < selection.GetCount(); ++i) {
            const MWElementActorPC* member = *selection.GetAt(int32_t(i));
            if (side.area != nullptr && member->sprite->motionArea == side.area &&
                connection.PassAuthorisation(member, side.direction))
                return MWEngine::kCursorRestrictedMayPass;
        }
    }
    return MWEngine::kCursorRestricted;
}

// Who is inside a building: villains first, then civilians, else nobody; count takes how many.
uint16_t OccupancyCursor(const MWSectorBuilding* building, bool locked, uint16_t& count)
{
    const int found =
        building != nullptr ? building->CountOccupants(count) : MWSectorBuilding::kNobodyInside;
    if (found == MWSectorBuilding::kHostilesInside)
        return locked ? MWEngine::kCursorLockedVillains : MWEngine::kCursorDoorVillains;
    if (found == MWSectorBuilding::kCiviliansInside)
        return locked ? MWEngine::kCursorLockedCivilians : MWEngine::kCursorDoorCivilians;
    return locked ? MWEngine::kCursorLockedEmpty : MWEngine::kCursorDoorEmpty;
}

// A selected member inside the building sees its occupancy at once; one near the door sees it
// after the pointer rested long enough, with the progress drawn until then. Answers the
// occupancy cursor, or 0 to fall back to the plain door.
uint16_t HoverBuildingDoor(MWEngine& e, GameInput& record, const MWConnection& connection,
                           bool locked)
{
    const MWSectorMotionArea* inside = connection.sideB;
    const auto* building = dynamic_cast<const MWSectorBuilding*>(inside);
    bool near = false;
    for (uint32_t i = 0; i < e.selection.GetCount(); ++i) {
        const MWElementActorPC* member = *e.selection.GetAt(int32_t(i));
        if (inside != nullptr && member->sprite->motionArea == inside) {
            uint16_t count = 0;
            return OccupancyCursor(building, locked, count);
        }
        const VCGeoPoint2D at = member->sprite->GetPosition();
        const float dx = std::fabs(at.x - connection.middlePoint.x);
        const float dy = std::fabs(at.y - connection.middlePoint.y);
        if (std::max(dx, dy) < kDoorNearDistance) near = true;
    }
    if (!near) {
        ResetDoorHover(e);
        return 0;
    }
    // Saturates: a long hover must not wrap round to an empty progress.
    if (e.stillPasses == 0)
        e.doorHoverCounter = 0;
    else if (e.doorHoverCounter < UINT16_MAX)
        ++e.doorHoverCounter;
    if (e.doorHoverCounter >= kOccupancyPasses) {
        uint16_t count = 0;
        const uint16_t cursor = OccupancyCursor(building, locked, count);
        const bool somebody =
            cursor != MWEngine::kCursorDoorEmpty && cursor != MWEngine::kCursorLockedEmpty;
        if (e.doorHoverCounter == kOccupancyPasses && somebody)
            e.titBits.Add(MWVector3D(e.lastWorldPoint.x, e.lastWorldPoint.y - kTitBitRise, 0.0f),
                          uint16_t(e.pickedLayer), kOccupancyTitBitKind, nullptr, count, nullptr,
                          false, 0);
        return cursor;
    }
    record.cursorProgressShown = 1;
    if (e.doorHoverCounter <= kProgressPasses) SetDoorProgress(e, 2.0f * e.doorHoverCounter);
    return 0;
}

} // namespace

uint16_t MWEngine::GetDoorCursor(GameInput& record, const MWConnection* connection)
{
    if (connection == nullptr) {
        ResetDoorHover(*this);
        return kCursorDoor;
    }
    const bool locked = connection->lockedForPlayers != 0;
    const bool parsonSelected = (shownSelectionMask & kBitParson) != 0;
    const uint16_t parsonCursor =
        connection->lockPickable != 0 ? kCursorParsonPicks : kCursorParsonCannot;
    if (connection->authorisationOn != 0 && locked) return AuthorisationCursor(*this, *connection);
    if (connection->kind == MWConnection::kKindGate) {
        if (!locked) return kCursorRestrictedMayPass;
        return parsonSelected ? parsonCursor : kCursorRestricted;
    }
    const bool building12 = connection->kind == MWConnection::kKindBuilding ||
                            connection->kind == MWConnection::kKindBuildingNoCivilians;
    if (building12 && locked && parsonSelected) return parsonCursor;
    if (building12 && !selection.IsEmpty()) {
        if (const uint16_t cursor = HoverBuildingDoor(*this, record, *connection, locked))
            return cursor;
    } else {
        if (locked && parsonSelected) return parsonCursor;
        ResetDoorHover(*this);
    }
    return locked ? kCursorLocked : kCursorDoor;
}

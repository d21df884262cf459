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

uint16_t MWEngine::GetDoorCursor(GameInput& record, const MWConnection* connection)
{
    auto setProgress = [this](float percent) {
        cursorProgress = percent;
        if (mouseCursor != nullptr) mouseCursor->SetCursorProgress(percent);
    };
    auto resetHover = [&]() {
        doorHoverCounter = 0;
        setProgress(0.0f);
    };
    if (connection == nullptr) {
        resetHover();
        return kCursorDoor;
    }
    const bool locked = connection->lockedForPlayers != 0;
    const bool parsonSelected = (shownSelectionMask & kBitParson) != 0;
    const uint16_t parsonCursor =
        connection->lockPickable != 0 ? kCursorParsonPicks : kCursorParsonCannot;
    const MWSectorMotionArea* inside = connection->sideB;
    const MWSectorMotionArea* outside = connection->sideA;

    if (connection->authorisationOn != 0 && locked) {
        // Inside first for every member, then outside.
        for (uint32_t i = 0; i < selection.GetCount(); ++i) {
            const MWElementActorPC* member = *selection.GetAt(int32_t(i));
            if (inside != nullptr && member->sprite->motionArea == inside &&
                connection->PassAuthorisation(member, MWConnection::kDirectionBToA))
                return kCursorRestrictedMayPass;
        }
        for (uint32_t i = 0; i < selection.GetCount(); ++i) {
            const MWElementActorPC* member = *selection.GetAt(int32_t(i));
            if (outside != nullptr && member->sprite->motionArea == outside &&
                connection->PassAuthorisation(member, MWConnection::kDirectionAToB))
                return kCursorRestrictedMayPass;
        }
        return kCursorRestricted;
    }
    if (connection->kind == MWConnection::kKindGate) {
        if (!locked) return kCursorRestrictedMayPass;
        return parsonSelected ? parsonCursor : kCursorRestricted;
    }

    // Who is inside a building: villains first, then civilians, else nobody.
    const auto* building = dynamic_cast<const MWSectorBuilding*>(inside);
    auto occupancy = [&](uint16_t& count) -> uint16_t {
        const int found =
            building != nullptr ? building->CountOccupants(count) : MWSectorBuilding::kNobodyInside;
        if (found == MWSectorBuilding::kHostilesInside)
            return locked ? kCursorLockedVillains : kCursorDoorVillains;
        if (found == MWSectorBuilding::kCiviliansInside)
            return locked ? kCursorLockedCivilians : kCursorDoorCivilians;
        return locked ? kCursorLockedEmpty : kCursorDoorEmpty;
    };

    const bool building12 = connection->kind == MWConnection::kKindBuilding ||
                            connection->kind == MWConnection::kKindBuildingNoCivilians;
    if (building12 && locked && parsonSelected) return parsonCursor;
    if (building12 && !selection.IsEmpty()) {
        bool near = false;
        for (uint32_t i = 0; i < selection.GetCount(); ++i) {
            const MWElementActorPC* member = *selection.GetAt(int32_t(i));
            if (inside != nullptr && member->sprite->motionArea == inside) {
                uint16_t count = 0;
                return occupancy(count);
            }
            const VCGeoPoint2D at = member->sprite->GetPosition();
            const float dx = std::fabs(at.x - connection->middlePoint.x);
            const float dy = std::fabs(at.y - connection->middlePoint.y);
            if (std::max(dx, dy) < kDoorNearDistance) near = true;
        }
        if (!near) {
            resetHover();
        } else {
            // Saturates: a long hover must not wrap round to an empty progress.
            if (stillPasses == 0)
                doorHoverCounter = 0;
            else if (doorHoverCounter < UINT16_MAX)
                ++doorHoverCounter;
            if (doorHoverCounter >= kOccupancyPasses) {
                uint16_t count = 0;
                const uint16_t cursor = occupancy(count);
                const bool somebody = cursor != kCursorDoorEmpty && cursor != kCursorLockedEmpty;
                if (doorHoverCounter == kOccupancyPasses && somebody)
                    titBits.Add(MWVector3D(lastWorldPoint.x, lastWorldPoint.y - kTitBitRise, 0.0f),
                                uint16_t(pickedLayer), kOccupancyTitBitKind, nullptr, count,
                                nullptr, false, 0);
                return cursor;
            }
            record.cursorProgressShown = 1;
            if (doorHoverCounter <= kProgressPasses) setProgress(2.0f * doorHoverCounter);
        }
    } else {
        if (locked && parsonSelected) return parsonCursor;
        resetHover();
    }
    return locked ? kCursorLocked : kCursorDoor;
}

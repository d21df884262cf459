// The sequence commands an actor carries out on the spot: the proximity check, the animation
// substitutions and the placement at a point.
#include "Elements/MWElementActor.h"

#include "AI/MWSequenceElement.h"
#include "AI/MWStepCommands.h"
#include "Elements/MWSprite.h"
#include "Posse/MWElementActorPC.h"
#include "View/MWTitBit.h"
#include "World/MWEngine.h"
#include "World/MWFastFindGrid.h"
#include "World/MWSectorPlane.h"
#include "World/MWSightObstacle.h"

#include <algorithm>
#include <cmath>

namespace {

// The move ghost a placed character leaves where it stood, in ticks.
constexpr uint16_t kPlacementFade = MWElementActorPC::kPreviewLength;
// The five markers that rise where a character vanishes and appears.
constexpr uint16_t kMarkerValues[] = {4, 12, 20, 12, 4};
constexpr uint32_t kMarkerKind = 1;
constexpr float kMarkerOffset = -4.0f;
// The walkable search starts above every layer.
constexpr int16_t kSearchFromTop = 100;

// Release and Cancel pass the same carry value, so the two outcomes differ only in the state the
// step ends in.
void Release(MWSequenceElement* step)
{
    step->SetState(MWSequenceElement::kDone, MWSequenceElement::kCarryToNextGroup);
}

void Cancel(MWSequenceElement* step)
{
    step->SetState(MWSequenceElement::kCancelled, MWSequenceElement::kCarryToNextGroup);
}

} // namespace

// Every listed command settles its step before this returns: the two animation cases release it
// here, the check and the placement do so in their own handlers. A command that is not listed
// leaves the step's state as it was.
void MWElementActor::HandleSequenceCommand(MWSequenceElement* step)
{
    switch (step->command) {
    case MWStepCommand::kCheck: HandleProximityCheck(step); break;
    case MWStepCommand::kReplaceAnimation:
        sprite->SetAnimationSubstitute(step->actionCode, step->actionCode2);
        Release(step);
        break;
    case MWStepCommand::kRestoreAnimation:
        sprite->RemoveAnimationSubstitute(step->actionCode);
        Release(step);
        break;
    case MWStepCommand::kPlaceAtPoint: HandlePlaceAtPoint(step); break;
    default: break;
    }
}

// Without a sector on the step this is a distance test, with one it asks whether the target is in
// that very sector. A null target passes neither, so the step is cancelled. The distance is the
// larger of the two axis offsets and the comparison is strict: with valueA at 10, an offset of (9,
// -9) passes and one of (10, 0) does not.
void MWElementActor::HandleProximityCheck(MWSequenceElement* step)
{
    const MWElement* target = step->target;
    bool near = false;
    if (target != nullptr && step->sector == nullptr) {
        const VCGeoVector2D offset = target->sprite->groundPoint.VectorFrom(step->point);
        near = std::max(std::fabs(offset.x), std::fabs(offset.y)) < step->valueA;
    } else if (target != nullptr) {
        near = target->sprite->motionArea == step->sector;
    }
    if (near)
        Release(step);
    else
        Cancel(step);
}

// Point and counters are written only when the point differs from the stored one, so repeating a
// point does not restart its countdown. The result says whether a ghost was still showing before
// this call. An actor that is not an MWElementActorPC stores nothing and gives false.
bool MWElementActor::StoreLastPlacement(const VCGeoPoint2D& point, uint16_t countdown)
{
    auto* pc = dynamic_cast<MWElementActorPC*>(this);
    if (pc == nullptr) return false;
    // The character's drawing shows the ghost and counts its ticks down.
    const bool fading = pc->previewTicks > 0;
    if (pc->previewPoint != point) {
        pc->previewPoint = point;
        pc->previewTicks = countdown;
        pc->previewTotal = countdown;
    }
    return fading;
}

// Five markers need four quarter steps to reach from the foot point to the body point: with the
// foot at z 0 and the body at z 40 they stand at 0, 10, 20, 30 and 40. The offset of -4 in x and y
// is applied to the start and so carries through to the last one.
void MWElementActor::PlaceMarkers() const
{
    MWEngine* engine = MWEngine::Instance();
    if (engine == nullptr) return;
    MWVector3D foot;
    MWVector3D body;
    GetFootPoint(foot);
    GetBodyPoint(body);
    const MWVector3D quarter((body.x - foot.x) / 4.0f, (body.y - foot.y) / 4.0f,
                             (body.z - foot.z) / 4.0f);
    MWVector3D at(foot.x + kMarkerOffset, foot.y + kMarkerOffset, foot.z);
    for (uint16_t value : kMarkerValues) {
        engine->titBits.Add(at, sprite->layer, kMarkerKind, nullptr, value, nullptr, false,
                            sprite->displayLayer);
        at = MWVector3D(at.x + quarter.x, at.y + quarter.y, at.z + quarter.z);
    }
}

// PlaceMarkers reads the actor's current points, so the first call has to come before the sprite
// moves and the second after it. If no walkable sector is found at the point the actor stays where
// it is, but its sequence is still cancelled and an idle action chosen.
void MWElementActor::HandlePlaceAtPoint(MWSequenceElement* step)
{
    const VCGeoPoint2D point = step->point;
    bool marked = false;
    // A ghost that is still fading makes StoreLastPlacement return true, so a second placement
    // within that time moves the character without markers.
    if (dynamic_cast<const MWElementActorPC*>(this) != nullptr && sprite->groundPoint != point)
        marked = !StoreLastPlacement(sprite->groundPoint, kPlacementFade);
    if (marked) PlaceMarkers();

    MWSector* walkable = nullptr;
    int16_t layer = kSearchFromTop;
    // The layer goes in as the start of the search and comes back as the layer found, which the
    // plane lookup and the sprite then use.
    if (grid != nullptr && grid->FindWalkableSectorAt(point, walkable, layer) >= 0 &&
        walkable != nullptr) {
        // The cell of the found layer: without it upper layers would read layer 0's cells.
        MWSightObstacle* viewArea = nullptr;
        CursorList<MWSector*> planes;
        grid->GatherCellSectors(planes, grid->GetCellIndex(point, static_cast<uint16_t>(layer)),
                                MWSector::kKindPlane);
        for (uint32_t i = 0; i < planes.GetCount(); ++i) {
            const auto* plane =
                dynamic_cast<const MWSectorPlane*>(*planes.GetAt(static_cast<int32_t>(i)));
            if (plane == nullptr || plane->obstacle == nullptr) continue;
            // The first plane on the found layer that contains the point wins. If there is none,
            // viewArea stays null and the sprite is given null.
            if (plane->obstacle->layer == static_cast<uint16_t>(layer) && plane->Contains(point)) {
                viewArea = plane->obstacle;
                break;
            }
        }
        sprite->SetPosition(point);
        sprite->layer = static_cast<uint16_t>(layer);
        SetMotionAreaById(walkable->id);
        sprite->SetViewArea(viewArea);
        sprite->Update();
        sprite->ComputeDisplayLayer(0);
        sprite->SetDepthNear(nullptr, false);
        if (ClimbKind() == 2) SetPostureAndState(4, 0);
        if (marked) PlaceMarkers();
    }
    CancelSequence(8);
    ChooseIdleAction(false);
    // Pending, the step would never end: it is released unless the cancellation ended it.
    if (step->state != MWSequenceElement::kCancelled && step->state != MWSequenceElement::kEnded &&
        step->state != MWSequenceElement::kDone)
        Release(step);
}

// The player's actions on an NPC: the cursor it shows, which actions a click allows, and the
// approach to a lying NPC, done at once or planned.
#include "Elements/MWElementActorNPC.h"

#include "AI/MWSequence.h"
#include "AI/MWSequenceElement.h"
#include "AI/MWStepCommands.h"
#include "Common/MWCursorIds.h"
#include "Elements/MWElementEvent.h"
#include "Elements/MWElementKind.h"
#include "Elements/MWSprite.h"
#include "Elements/MWSpriteRenderRequest.h"
#include "Posse/GameInput.h"
#include "Posse/MWBrannock.h"
#include "Posse/MWElementActorPC.h"
#include "Posse/MWOlmedo.h"
#include "VCLIBNG/Draw/VCDrawManager.h"
#include "World/MWEngine.h"
#include "World/MWSector.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// The animation of lifting a body.
constexpr uint32_t kLiftAnimation = 41;
// Cursors over a lying NPC: act on the body, or pull the stuck knife out.
constexpr uint16_t kCursorBody = MWCursorIds::kBody;
constexpr uint16_t kCursorStuckKnife = MWCursorIds::kKnife;
// Action codes of a lying NPC: tied up, knocked down, knocked out.
constexpr int32_t kActionTiedUp = 139;
constexpr int32_t kActionKnockedDown = 211;
constexpr int32_t kActionKnockedOut = 271;
// Action codes while the NPC is carried.
constexpr int32_t kCarriedFirst = 108;
constexpr int32_t kCarriedLast = 110;
// A look at the NPC's eye (action type 14) reaches this far (largest coordinate difference).
constexpr float kEyeReach = 15.0f;
// The approach to a body and what is done there.
constexpr uint32_t kApproachRunFlag = 0x8;
constexpr int32_t kApproachWalking = 3;
constexpr int32_t kApproachRunning = 5;
constexpr int32_t kRetrieveCommand = MWStepCommand::kBrannockPickDaggerUp;
constexpr int32_t kBodyCommand = MWStepCommand::kLiftBody;
// The tooltip icons of a planned approach.
constexpr uint32_t kTooltipKind = 2;
constexpr uint16_t kIconRetrieve = 19;
constexpr uint16_t kIconBody = 22;
// The highlight colours of a flash and of a fading NPC.
constexpr uint16_t kFlashColour = 70;
constexpr uint16_t kFadeColour = 69;

bool IsLyingAction(int32_t action)
{
    return action == kActionTiedUp || action == kActionKnockedDown || action == kActionKnockedOut;
}

} // namespace

std::unique_ptr<MWElementEvent> MWElementActorNPC::gSharedCursor;

MWElementEvent* MWElementActorNPC::GetCursorEvent(MWElementActor* actor)
{
    if (gSharedCursor == nullptr) gSharedCursor = std::make_unique<MWElementEvent>();
    const bool dead = sprite->posture == MWPositionInterface::kPostureDead;
    if (actor != nullptr && (dead || IsLyingAction(GetActionCode()))) {
        const bool knife = attachedProjectile != nullptr && actor->kind == MWElementKind::kBrannock;
        gSharedCursor->SetCursor(knife ? kCursorStuckKnife : kCursorBody, this, nullptr);
    }
    return gSharedCursor.get();
}

bool MWElementActorNPC::IsHitAt(const VCGeoPoint2D& point)
{
    if (pictureSurface == kNoSurface) return false;
    return sprite->IsOpaqueAt(point, static_cast<VCSurfaceId>(pictureSurface));
}

bool MWElementActorNPC::CanPerformAction(const VCGeoPoint2D& point, MWElementActor* actor, int type)
{
    if (active == 0 || actorState == 6) return false;
    const bool dead = sprite->posture == MWPositionInterface::kPostureDead;
    const int32_t action = GetActionCode();
    const bool carried = action >= kCarriedFirst && action <= kCarriedLast;
    switch (type) {
    case 0:
    case 9:
    case 15: return IsHitAt(point);
    case 1:
    case 2:
    case 4:
        if (actor == nullptr || !(dead || IsLyingAction(action))) return false;
        if (const auto* brannock = dynamic_cast<const MWBrannock*>(actor))
            return brannock->heldActor == nullptr && !carried && IsHitAt(point);
        if (actor->kind == MWElementKind::kOlmedo) {
            if (actor->ReservedQuery5() || action == 109 || action == 110) return false;
            // Carrying the body off, he may take it wherever he clicks.
            return action == kCarriedFirst || IsHitAt(point);
        }
        return false;
    case 3: return dead && health > 0 && IsHitAt(point);
    case 5:
    case 6:
    case 7: return !dead && IsHitAt(point);
    case 11: return stunned != 0 && !IsHeld() && IsHitAt(point);
    case 12:
        if (!dead && action == kActionTiedUp) return false;
        return IsHitAt(point);
    case 14: {
        MWVector3D eye;
        GetEyePoint(eye);
        const float dx = std::fabs(point.x - eye.x);
        const float dy = std::fabs(point.y - (eye.y - eye.z));
        return std::max(dx, dy) <= kEyeReach;
    }
    default: return false;
    }
}

void MWElementActorNPC::PerformAction(uint16_t, const VCGeoPoint2D& point, uint32_t flags,
                                      MWElementActor* actor)
{
    GameInput now;
    PerformAction(now, point, flags, actor);
}

void MWElementActorNPC::PerformAction(GameInput& input, const VCGeoPoint2D&, uint32_t flags,
                                      MWElementActor* actor)
{
    if (actor == nullptr || !MWElementKind::IsPlayerCharacter(actor->kind)) return;
    if (sprite->posture != MWPositionInterface::kPostureDead && !IsLyingAction(GetActionCode()))
        return;
    auto* character = static_cast<MWElementActorPC*>(actor);
    const bool run = (flags & kApproachRunFlag) != 0;
    const bool planned = input.planMode != 0;
    if (run && !planned) character->SetPlannedAction(nullptr);
    const int32_t mode = run ? kApproachRunning : kApproachWalking;
    // The knife comes out first; Olmedo takes the body with it.
    const bool retrieve = attachedProjectile != nullptr && actor->kind != MWElementKind::kOlmedo;
    // A body is taken up from the reach of the lifting animation, as a member's body is: the
    // body's own footprint keeps the carrier from its very ground point, and a walk to that
    // point would never end.
    const float reach = retrieve ? 0.0f : actor->sprite->DistanceToHotPoint(kLiftAnimation);
    const auto appendAct = [&](MWSequence& sequence, uint16_t index) {
        auto* act = new MWSequenceElement;
        act->SetTargetAction(index, retrieve ? kRetrieveCommand : kBodyCommand, character, this, 0,
                             0.0f);
        if (!retrieve) act->count = attachedProjectile != nullptr ? -1 : 0;
        act->AppendTo(sequence);
    };

    if (planned) {
        auto* plan = new MWSequence;
        auto* approach = new MWSequenceElement;
        approach->SetPointArea(1, MWStepCommand::kApproach, character, sprite->groundPoint,
                               sprite->layer, sprite->motionArea, mode, reach);
        approach->AppendTo(*plan);
        appendAct(*plan, 2);
        character->SetPlannedAction(plan);
        if (MWEngine* engine = MWEngine::Instance())
            engine->titBits.Add(sprite->worldPoint, sprite->layer, kTooltipKind, this,
                                retrieve ? kIconRetrieve : kIconBody, character, run,
                                sprite->displayLayer);
        input.planMode = 0;
        return;
    }

    character->WalkUpTo(*this, mode, reach, appendAct);
}

MWElementEvent* MWElementActorNPC::Draw(int32_t surface, float zoom,
                                        const VCGeoBoundingBox2D& visibleBox, int32_t, uint32_t)
{
    // Passing a door into a building leaves the NPC inactive there, yet his outline still shows
    // in the doorway; any other inactive NPC (taken off the level) shows nothing.
    const bool inside = sprite->motionArea != nullptr &&
                        (sprite->motionArea->kindBits & MWSector::kKindBuilding) != 0;
    if (active == 0 && !inside) return nullptr;
    UpdateFade();
    MWElementEvent* result = nullptr;
    if (const uint16_t sound = sprite->PollFrameSound(); sound != 0) {
        eventRecord.SetSound(sound, sprite->groundPoint, 0, nullptr);
        result = &eventRecord;
    }
    const int32_t action = GetActionCode();
    if (inside) {
        // Inside only the outline shows, and nothing of a body being carried.
        if (action < kCarriedFirst || action > kCarriedLast)
            DrawSilhouette(visibleBox, zoom, colour3, colour1, true);
        return result;
    }
    DrawPicture(static_cast<VCSurfaceId>(surface), zoom, visibleBox);
    if (flashRequest != 0) {
        DrawSilhouette(visibleBox, zoom, kFlashColour, kFlashColour, true);
        flashRequest = 0;
    } else {
        DrawSilhouette(visibleBox, zoom, kFadeColour, kFadeColour, false);
    }
    return result;
}

void MWElementActorNPC::DrawPicture(VCSurfaceId destination, float zoom,
                                    const VCGeoBoundingBox2D& visibleBox)
{
    if (drawManager == nullptr || pictureSurface == kNoSurface) return;
    if (!sprite->UpdateFrameRect(visibleBox)) return;
    const MWEngine* engine = MWEngine::Instance();
    MWSpriteRenderRequest request;
    request.surface = pictureSurface;
    request.eraseMasked = 1;
    // In a mask region the level's masks cut the picture as the engine's flag says.
    request.applyMasks =
        GetMaskSector() != kNoMaskSector && engine != nullptr ? engine->maskFlag : 0;
    sprite->RenderFrame(request);
    VCGeoBoundingBox2D source, target;
    if (!sprite->ComputeBlitRects(visibleBox, zoom, source, target)) return;
    drawManager->Blit(static_cast<VCSurfaceId>(pictureSurface), &source, destination, &target,
                      kVCBlitColorKey);
}

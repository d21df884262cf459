// Opal's identity and save record, her mirror gauge and the mirror's reach, the soft walk near
// NPCs and her cards thrown at a point.
#include "Posse/MWOpal.h"

#include "Common/MWSaveRecord.h"
#include "Elements/MWElementActorNPC.h"
#include "Elements/MWElementKind.h"
#include "Elements/MWElementObject.h"
#include "Elements/MWElementProjectile.h"
#include "Elements/MWLocation.h"
#include "Elements/MWSprite.h"
#include "World/MWEngine.h"
#include "World/MWFastFindGrid.h"
#include "World/MWSectorLift.h"
#include "World/MWSectorShadow.h"

#include <algorithm>
#include <cmath>

namespace {

const char* const kOpalSource = "code/Game/MWOpal";
// The screen's y against the ground's in every reach of hers.
constexpr float kDepthRatio = 1.33f;
// The 3-D point under a screen point is picked on any surface.
constexpr uint32_t kPickAny = 8;
// The light's line ends this far back from the lit point towards her eye.
constexpr float kLineShortening = 0.1f;
// The gauge's outer and inner values grow over these distances.
constexpr float kOuterStart = 100.0f;
constexpr float kOuterSpan = 600.0f;
constexpr float kInnerStart = 10.0f;
constexpr float kInnerSpan = 300.0f;
// The soft walk's animation.
constexpr uint32_t kSoftWalk = 79;
constexpr int32_t kWalkMove = 195;
// The card's flat throw.
constexpr float kThrowApex = 7.0f;
constexpr float kThrowGravity = 0.1f;
constexpr uint32_t kLiftAtRest = 1;
constexpr uint16_t kLineCannot = 5;
constexpr uint8_t kAnyVariant = 255;

uint16_t GaugeValue(float distance, float start, float span)
{
    const float share = std::clamp((distance - start) / span, 0.0f, 1.0f);
    return static_cast<uint16_t>(share * MWOpal::kGaugeFull);
}

float DepthWeighted(MWVector3D v)
{
    v.y *= kDepthRatio;
    return v.x * v.x + v.y * v.y + v.z * v.z;
}

// A landing outside every area, or on a lift that is moving or kept for Brannock, loses the card.
bool IsCardLost(const MWSector* area)
{
    if (area == nullptr) return true;
    if ((area->kindBits & MWSector::kKindLift) == 0) return false;
    const auto* lift = dynamic_cast<const MWSectorLift*>(area);
    return lift == nullptr || lift->liftType != kLiftAtRest;
}

} // namespace

MWOpal::MWOpal() : MWElementActorPC(MWElementKind::kOpal) { TakeProfile(kProfileId); }

uint16_t MWOpal::GetVoiceCooldown(uint16_t type)
{
    return type == 12 ? kShortLineCooldown : kOwnLineCooldown;
}

bool MWOpal::Serialize(VCFile& file)
{
    MWSaveRecord record(file, kOpalSource);
    record.Field(throwItemCount).Field(groundKnown).Field(walkingSoftly).Field(throwItemCount);
    if (!record.Ok()) return false;
    MWElement* item = throwItem;
    if (!SerializeElementRef(file, item)) return false;
    if (file.IsReading()) throwItem = MWElementObject::FromElement(item);
    if (!record.EndWithMarker()) return false;
    return MWElementActorPC::Serialize(file);
}

const std::array<uint16_t, MWOpal::kGaugeSize>&
MWOpal::ComputeLightGauge(const VCGeoPoint2D& pointer, const VCGeoPoint2D& ground)
{
    const float d = pointer.VectorFrom(ground).Length();
    const uint16_t a = GaugeValue(d, kOuterStart, kOuterSpan);
    const uint16_t b = GaugeValue(d, kInnerStart, kInnerSpan);
    lightGauge = {a, b, kGaugeFull, b, a};
    return lightGauge;
}

bool MWOpal::IsInMirrorRange(const MWVector3D& aim) const
{
    return DepthWeighted(aim.Minus(sprite->worldPoint)) <= kMirrorLimit;
}

bool MWOpal::CanShineAt(const VCGeoPoint2D& screenPoint, MWVector3D& seen) const
{
    const MWFastFindGrid* sectors = grid != nullptr ? grid : MWFastFindGrid::gInstance;
    if (sectors == nullptr) return false;
    sectors->PickScreenPoint(seen, screenPoint, kPickAny);
    if (!IsInMirrorRange(seen)) return false;
    if (MWSectorShadow::Covers(*sectors, sprite->groundPoint, sprite->GetLayer())) return false;
    MWVector3D eye;
    GetEyePoint(eye);
    const MWVector3D back = eye.Minus(seen);
    const MWVector3D end(seen.x + back.x * kLineShortening, seen.y + back.y * kLineShortening,
                         seen.z + back.z * kLineShortening);
    return sectors->IsLineClear3D(eye, end, 0);
}

// ---------------------------------------------------------------------------------------------
// The soft walk

bool MWOpal::HearsHerSteps(bool awakeOutside)
{
    MWEngine* engine = MWEngine::Instance();
    if (engine == nullptr || groundKnown == 0) return false;
    const auto range = static_cast<float>(GetWalkNoiseRadius());
    for (MWElementActorNPC* npc : engine->npcList) {
        if (npc == nullptr || !npc->IsHuman()) continue;
        if (awakeOutside && !npc->IsActiveOutsideBuilding()) continue;
        if (npc->IsWithinDistanceOf(this, range)) return true;
    }
    return false;
}

int32_t MWOpal::PlaySoftWalk(MWOrder* order)
{
    walkingSoftly = 1;
    MWOrder* next = currentStep != nullptr ? currentStep->GetNextOrder() : nullptr;
    return sprite->PlayAnimationMoving(order, next, kSoftWalk, 1, 0, false);
}

int32_t MWOpal::AnimateMove(MWOrder* order, MWOrder* nextOrder, int32_t moveCode)
{
    if (moveCode != kWalkMove || !HearsHerSteps(false))
        return MWElementActorPC::AnimateMove(order, nextOrder, moveCode);
    sprite->TurnStep();
    return PlaySoftWalk(order);
}

// ---------------------------------------------------------------------------------------------
// The card throw

void MWOpal::ThrowItem(const MWVector3D& target)
{
    if (throwItem == nullptr) return;
    auto* card = new MWElementProjectile;
    card->CopyAppearance(true, throwItem);
    card->SetThrownAnimation(false);
    MWVector3D start;
    GetEyePoint(start);
    MWVector3D velocity;
    ComputeThrowVelocity(velocity, target.Minus(start), kThrowApex, kThrowGravity, nullptr);
    card->Launch(start, velocity);
    card->sprite->displayLayer = sprite->displayLayer;
    MWEngine* engine = MWEngine::Instance();
    if (engine == nullptr || IsCardLost(card->sprite->motionArea)) {
        delete card;
        SayVoiceLine(kLineCannot, 0, kAnyVariant);
        return;
    }
    if (!card->flightPath.empty()) {
        // The NPCs that notice the card go where it first comes down.
        card->targetLocation.x = card->flightPath.front().point.x;
        card->targetLocation.y = card->flightPath.front().point.y;
    }
    card->Update();
    --throwItemCount;
    MWLocation here;
    sprite->GetLocation(here);
    card->sprite->SetLocation(here);
    engine->elementList.push_back(card);
    engine->elementListChanged = 1;
}

// What an actor does to the actors around a point: noises they will react to, blows dealt to
// everyone around, bumps into those ahead, and the far seek point a fleeing creature runs to.
#include "Elements/MWElementActor.h"

#include "AI/MWSequence.h"
#include "AI/MWSequenceElement.h"
#include "AI/MWSequenceManager.h"
#include "AI/MWStepCommands.h"
#include "Elements/MWElementActorHuman.h"
#include "Elements/MWElementActorNPC.h"
#include "Elements/MWElementObject.h"
#include "Elements/MWElementProjectile.h"
#include "Elements/MWSprite.h"
#include "Posse/MWElementActorPC.h"
#include "Posse/MWHollis.h"
#include "Posse/MWOlmedo.h"
#include "World/MWEngine.h"
#include "World/MWFastFindGrid.h"
#include "World/MWSectorMotionArea.h"
#include "World/MWSeekPoint.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>

namespace {

// Noise strength at the source.
constexpr float kNoiseStrength = 300.0f;
// A bump reaches this far ahead, with this strength and duration.
constexpr float kBumpReach = 15.0f;
constexpr uint16_t kBumpStrength = 3;
constexpr uint16_t kBumpDuration = 20;
// Blows sweep round the striker, two directions a tick, after this many ticks.
constexpr int32_t kStrikeDelay = 9;
// Postures in which an actor can be struck.
constexpr int32_t kStrikablePostures[] = {0, 1, 4, 7, 10, 11, 12, 13};
// The striker's voice line after a blow.
constexpr uint16_t kStrikeVoiceLine = 10;
constexpr uint8_t kFullVolume = 255;
// Hollis's snake and explosive, and what a loud noise makes them do.
constexpr uint16_t kSubtypeSnake = 7;
constexpr uint16_t kSubtypeExplosive = 5;
constexpr int32_t kSnakeCommand = 47;
// A thrown stone (Olmedo's) knocks the NPCs it passes: reach, blow, actions it spares, and the
// behaviour event it raises.
constexpr uint16_t kSubtypeStone = 15;
constexpr float kStoneReach = 15.0f;
constexpr uint16_t kStoneStrength = 30;
constexpr uint16_t kStoneDuration = 20;
constexpr int32_t kStoneSparedActions[] = {32, 44, 211};
constexpr uint16_t kStoneEvent = 17;
// Seek points nearer than this are never chosen; beyond the range the search tries this far.
constexpr float kSeekMinimum = 10.0f;
constexpr uint16_t kSeekFallbackRange = 10000;

// Every non-player human, then every posse member.
template <typename Visit>
void ForEachHuman(Visit&& visit)
{
    MWEngine* engine = MWEngine::Instance();
    if (engine == nullptr) return;
    for (MWElementActorNPC* npc : engine->npcList)
        if (npc != nullptr) visit(*npc);
    for (uint32_t i = 0; i < engine->posseList.GetCount(); ++i)
        if (MWElementActorPC* member = *engine->posseList.GetAt(static_cast<int32_t>(i)))
            visit(*member);
}

float SquaredDistance3D(const MWVector3D& a, const MWVector3D& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    const float dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// A float truncated to an integer and kept in 16 bits; beyond 32 bits it saturates first.
uint16_t TruncatedTo16(float value)
{
    if (!(value > -2147483648.0f)) return static_cast<uint16_t>(INT32_MIN);
    if (!(value < 2147483648.0f)) return static_cast<uint16_t>(INT32_MAX);
    return static_cast<uint16_t>(static_cast<int32_t>(value));
}

void AddSingleStep(MWSequenceElement* step)
{
    MWEngine* engine = MWEngine::Instance();
    if (engine != nullptr)
        engine->sequenceManager.AddSingleStep(step);
    else
        delete step;
}

// A blow of strength and duration from the direction, with the striker as target (or none).
MWSequenceElement* NewBlow(uint16_t stepIndex, MWElement* struck, MWElement* striker,
                           uint16_t strength, uint16_t duration, uint16_t direction)
{
    auto* blow = new MWSequenceElement;
    blow->SetTargetParams3(stepIndex, MWStepCommand::kHit, struck, striker, strength, duration,
                           direction);
    return blow;
}

uint16_t DirectionOf(const VCGeoVector2D& vector)
{
    return static_cast<uint16_t>(vector.GetDirection16(1.0f));
}

} // namespace

void MakeNoise(const MWVector3D& point, uint16_t range, uint16_t base, float factor)
{
    const double limit = static_cast<double>(range) * range;
    ForEachHuman([&](MWElementActor& actor) {
        if (!actor.IsActiveOutsideBuilding()) return;
        // q is the squared distance as an unsigned integer: q < limit exactly when the float is
        // below it, and the root of q and of the float floor alike. Beyond 32 bits (where the
        // conversion would be undefined) or NaN, nothing is heard.
        const double q = SquaredDistance3D(point, actor.sprite->worldPoint);
        if (!(q < limit)) return;
        const auto d = static_cast<uint16_t>(std::sqrt(q));
        const uint16_t delay = TruncatedTo16(static_cast<float>(d) * factor + base);
        // The earliest noise sets the countdown; the last one made, the strength.
        if (actor.noiseCountdown == 0 || actor.noiseCountdown > delay) actor.noiseCountdown = delay;
        actor.noiseStrength = static_cast<int16_t>(static_cast<float>(range - d) /
                                                   static_cast<float>(range) * kNoiseStrength);
    });
    if (MWEngine* engine = MWEngine::Instance())
        engine->AlertAnimalsByNoise(point.x, point.y, point.z, range);
}

void MWElementActor::AnnounceLoudNoise(MWElement* source, uint16_t a, uint16_t b, uint16_t range)
{
    if (source == nullptr) return;
    const MWVector3D& at = source->sprite->worldPoint;
    const float limit = static_cast<float>(range) * static_cast<float>(range);
    const VCGeoPoint2D source2D(at.x, at.y);
    ForEachHuman([&](MWElementActor& actor) {
        const auto* member = dynamic_cast<const MWElementActorPC*>(&actor);
        if (member ? member->enteredSector != nullptr : !actor.IsActiveOutsideBuilding()) return;
        const float squared = SquaredDistance3D(at, actor.sprite->worldPoint);
        if (!(squared < limit)) return;
        auto* step = new MWSequenceElement;
        step->SetPointTargetParams4(1, MWStepCommand::kFallingOffHit, &actor, source2D, source, a,
                                    b, range,
                                    static_cast<uint16_t>(std::floor(std::sqrt(squared))));
        AddSingleStep(step);
    });
    MWEngine* engine = MWEngine::Instance();
    if (engine == nullptr) return;
    engine->AlertAnimalsByNoise(at.x, at.y, at.z, range);
    // Hollis's snake wakes up when the noise reaches it, and his explosive goes off while armed.
    MWHollis* hollis = engine->hollis;
    if (hollis == nullptr) return;
    for (MWElement* item : {static_cast<MWElement*>(hollis->throwTemplate),
                            static_cast<MWElement*>(hollis->personalObject),
                            static_cast<MWElement*>(hollis->charge)}) {
        const auto* object = dynamic_cast<const MWElementObject*>(item);
        if (object == nullptr || !(object->subtype == kSubtypeSnake ||
                                   (object->subtype == kSubtypeExplosive && object->armed != 0)))
            continue;
        if (!(SquaredDistance3D(at, item->sprite->worldPoint) < limit)) continue;
        auto* step = new MWSequenceElement;
        step->SetTargetAction(1, kSnakeCommand, item, nullptr, MWActionCode::kFromCommand, 0.0f);
        AddSingleStep(step);
    }
}

void MWElementActor::HitNPCsAround(const MWElementProjectile& projectile)
{
    MWEngine* engine = MWEngine::Instance();
    if (engine == nullptr || projectile.subtype != kSubtypeStone || engine->olmedo == nullptr)
        return;
    const MWVector3D& at = projectile.sprite->worldPoint;
    for (MWElementActorNPC* npc : engine->npcList) {
        if (npc == nullptr) continue;
        const int32_t action = npc->GetActionCode();
        if (std::find(std::begin(kStoneSparedActions), std::end(kStoneSparedActions), action) !=
            std::end(kStoneSparedActions))
            continue;
        MWVector3D body;
        npc->GetBodyPoint(body);
        if (std::fabs(body.x - at.x) > kStoneReach || std::fabs(body.y - at.y) > kStoneReach ||
            std::fabs(body.z - at.z) > kStoneReach)
            continue;
        AddSingleStep(
            NewBlow(1, npc, nullptr, kStoneStrength, kStoneDuration, projectile.direction));
        npc->PostEvent(kStoneEvent);
    }
}

void MWElementActor::BumpActorsAhead(const MWElement* excluded)
{
    const VCGeoVector2D m = GetLastStep();
    if (m.x == 0.0f && m.y == 0.0f) return;
    const VCGeoPoint2D from = GetPosition2D();
    ForEachHuman([&](MWElementActor& other) {
        if (&other == excluded || &other == this) return;
        const VCGeoVector2D v = other.GetPosition2D().VectorFrom(from);
        if (v.MaxNorm() < kBumpReach && v.SquaredLength() < kBumpReach * kBumpReach &&
            m.Dot(v) > 0.0f)
            AddSingleStep(NewBlow(1, &other, this, kBumpStrength, kBumpDuration, DirectionOf(v)));
    });
}

void MWElementActor::StrikeAround(uint16_t range, uint16_t strength, uint16_t duration)
{
    uint16_t facing = sprite->direction;
    if (IsSpecialVillain()) facing ^= 8;
    const VCGeoPoint2D from = GetPosition2D();
    const auto reach = static_cast<float>(range);
    bool struck = false;
    ForEachHuman([&](MWElementActor& other) {
        if (&other == this || dynamic_cast<const MWOlmedo*>(&other) != nullptr) return;
        if (!other.IsActiveOutsideBuilding() || other.IsSpecialVillain() ||
            other.sprite->layer != sprite->layer)
            return;
        const VCGeoVector2D v = other.GetPosition2D().VectorFrom(from);
        if (!(v.MaxNorm() < reach && v.Length() < reach)) return;
        bool strikable = false;
        for (int32_t posture : kStrikablePostures) strikable |= other.sprite->posture == posture;
        if (!strikable) return;
        const uint16_t d = DirectionOf(v);
        const int32_t r = (facing - d) & 15;
        // A rider's horse stops with him.
        other.CancelSequence(8);
        auto* sequence = new MWSequence;
        auto* wait = new MWSequenceElement;
        wait->SetCodes(1, MWStepCommand::kEngineWait, nullptr, r / 2 + kStrikeDelay, 0,
                       MWActionCode::kFromCommand, 0);
        wait->AppendTo(*sequence);
        NewBlow(2, &other, this, strength, duration, d)->AppendTo(*sequence);
        if (sequenceManager != nullptr)
            sequenceManager->AddSequence(sequence);
        else
            delete sequence;
        struck = true;
    });
    if (!struck) return;
    if (auto* human = dynamic_cast<MWElementActorHuman*>(this))
        human->SayVoiceLine(kStrikeVoiceLine, 0, kFullVolume);
}

bool MWElementActor::CanReachSeekPoint(const MWSeekPoint& point)
{
    if (point.location.area == sprite->motionArea) return true;
    if (grid == nullptr) return false;
    CursorList<MWConnection*> route;
    return grid->FindDoorRouteToPoint(route, this, sprite->groundPoint,
                                      dynamic_cast<MWSectorMotionArea*>(sprite->motionArea),
                                      point.location.GetPoint(),
                                      dynamic_cast<MWSectorMotionArea*>(point.location.area));
}

MWSeekPoint* MWElementActor::FindFarthestSeekPoint(const VCGeoPoint2D& point, uint16_t range)
{
    MWSeekPoint* found = nullptr;
    float best = kSeekMinimum;
    for (MWSeekPoint* candidate : MWSeekPoint::GlobalVector()) {
        if (candidate == nullptr) continue;
        const VCGeoPoint2D at = candidate->location.GetPoint();
        const float d = at.VectorFrom(point).MaxNorm();
        if (!(d > best) || d > static_cast<float>(range)) continue;
        if (!CanReachSeekPoint(*candidate)) continue;
        best = d;
        found = candidate;
    }
    if (found == nullptr && range < kSeekFallbackRange)
        return FindFarthestSeekPoint(point, kSeekFallbackRange);
    return found;
}

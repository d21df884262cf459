// Shots: the spread of a pellet, where it ends, the chance and damage of a hit, and the humans a
// pellet meets on its way. Every random draw happens in a fixed order so that replays repeat.
#include "Elements/MWElementActorHuman.h"

#include "AI/MWArtificialIntelligence.h"
#include "AI/MWSequenceElement.h"
#include "AI/MWSequenceManager.h"
#include "Elements/MWArmsTrader.h"
#include "Elements/MWElementActorNPCVillain.h"
#include "Elements/MWElementObject.h"
#include "Elements/MWFirearm.h"
#include "Elements/MWSprite.h"
#include "Platform/ShellRandom.h"
#include "World/MWEngine.h"
#include "World/MWFastFindGrid.h"
#include "World/MWSector.h"
#include "World/MWSightObstacle.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace {

// The level's ground is foreshortened in y: lengths count y this much more.
constexpr float kGroundScale = 1.33f;
// A pellet meant to miss flies this far past its point; one further than this above the floor
// leaves no mark.
constexpr float kMissLengthening = 50.0f;
constexpr float kMarkHeightLimit = 50.0f;
// A pellet that is not short ends a tenth beyond its point.
constexpr float kOvershoot = 1.1f;
// A human within this of the line is on it; the search box grows by as much.
constexpr float kLineTolerance = 10.0f;
constexpr float kNoNearest = 65432.0f;
constexpr uint16_t kImpactNoise = 20;
constexpr uint32_t kImpactMark = 0;
constexpr int32_t kHitCommand = 47;
constexpr uint16_t kHitPhrase = 49;
// The behaviour state in which an NPC's shots may hit anyone.
constexpr int32_t kFreeFireState = 11;
// Object subtypes that take a shot: the explosive, the snake and the thrown item.
constexpr std::array<uint16_t, 3> kShootableSubtypes = {5, 7, 10};
constexpr float kObjectAimHeight = 3.0f;
// The posture whose sight points may lie at another element's place.
constexpr int32_t kMergedPosture = 3;
// Chance bands: the first value of g of each band, then per band the chance at its start and
// its end, at 0 % and at 100 % accuracy, for a standing and a low target.
constexpr std::array<uint16_t, 8> kBandStart = {0, 12, 25, 37, 50, 62, 75, 87};
struct Band {
    uint8_t start0, start100, end0, end100;
};
constexpr std::array<std::array<Band, 8>, 2> kBands = {{
    {{{100, 100, 95, 100},
      {95, 100, 90, 100},
      {90, 100, 70, 100},
      {70, 100, 40, 100},
      {40, 100, 20, 100},
      {20, 100, 10, 100},
      {10, 100, 0, 90},
      {0, 90, 0, 0}}},
    {{{100, 100, 90, 100},
      {90, 100, 80, 100},
      {80, 100, 50, 100},
      {50, 100, 20, 100},
      {20, 100, 10, 90},
      {10, 90, 5, 80},
      {5, 80, 0, 50},
      {0, 50, 0, 0}}},
}};
constexpr float kBandStep = 0.083333f;

float GroundLength(const MWVector3D& v)
{
    const float y = v.y * kGroundScale;
    return std::sqrt(v.x * v.x + y * y + v.z * v.z);
}

MWVector3D Minus(const MWVector3D& a, const MWVector3D& b)
{
    return MWVector3D(a.x - b.x, a.y - b.y, a.z - b.z);
}

MWVector3D Plus(const MWVector3D& a, const MWVector3D& b)
{
    return MWVector3D(a.x + b.x, a.y + b.y, a.z + b.z);
}

MWVector3D Scaled(const MWVector3D& v, float factor)
{
    return MWVector3D(v.x * factor, v.y * factor, v.z * factor);
}

// A float to an unsigned 16-bit value, saturating; NaN gives 0.
uint16_t SaturateU16(float value)
{
    if (!(value > 0.0f)) return 0;
    if (value >= 65535.0f) return 65535;
    return static_cast<uint16_t>(value);
}

uint8_t SaturateU8(float value)
{
    if (!(value > 0.0f)) return 0;
    if (value >= 255.0f) return 255;
    return static_cast<uint8_t>(value);
}

// The distance of P from the line through A and B, y foreshortened; from A itself when A = B.
float DistanceFromLine(const MWVector3D& a, const MWVector3D& b, const MWVector3D& p)
{
    const MWVector3D ab(b.x - a.x, (b.y - a.y) * kGroundScale, b.z - a.z);
    const MWVector3D ap(p.x - a.x, (p.y - a.y) * kGroundScale, p.z - a.z);
    const float lengthSquared = ab.x * ab.x + ab.y * ab.y + ab.z * ab.z;
    if (!(lengthSquared > 0.0f)) return std::sqrt(ap.x * ap.x + ap.y * ap.y + ap.z * ap.z);
    const MWVector3D cross(ab.y * ap.z - ab.z * ap.y, ab.z * ap.x - ab.x * ap.z,
                           ab.x * ap.y - ab.y * ap.x);
    return std::sqrt((cross.x * cross.x + cross.y * cross.y + cross.z * cross.z) / lengthSquared);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Hit chance and damage.

uint8_t MWElementActorHuman::GetHitChance(float fraction, bool lowTarget, bool secondary)
{
    if (MWEngine* engine = MWEngine::Instance(); engine != nullptr && engine->maskFlag != 0)
        fraction *= 2.0f;
    if (HasLethalShots(secondary)) return 100;
    // Past the range, or no range to measure against: no chance.
    const float g = fraction * 100.0f;
    if (!std::isfinite(g) || g > 100.0f || g < 0.0f) {
        hitChance = 0;
        return 0;
    }
    const uint16_t rated = SaturateU16(g);
    const float m = static_cast<float>(secondary ? GetSecondaryAccuracy() : GetAccuracy()) / 100.0f;
    size_t band = kBandStart.size() - 1;
    while (band > 0 && rated < kBandStart[band]) --band;
    uint32_t o = rated - kBandStart[band];
    if (o == 13) o = 12;
    const Band& b = kBands[lowTarget ? 1 : 0][band];
    const uint8_t start = SaturateU8(b.start0 + (float(b.start100) - float(b.start0)) * m);
    const uint8_t end = SaturateU8(b.end0 + (float(b.end100) - float(b.end0)) * m);
    const float chance = float(start) + (float(end) - float(start)) * float(o) * kBandStep;
    hitChance = SaturateU8(chance);
    return hitChance;
}

uint16_t MWElementActorHuman::RollHitDamage(MWElement* target, MWFirearm* firearm)
{
    if (target == nullptr || firearm == nullptr) return 0;
    const MWVector3D v = Minus(target->sprite->worldPoint, sprite->worldPoint);
    const float length = GroundLength(v);
    const int32_t distance = length < float(std::numeric_limits<int32_t>::max())
                                 ? static_cast<int32_t>(length)
                                 : std::numeric_limits<int32_t>::max();
    return firearm->RollDamage(firearm->range, distance);
}

// ---------------------------------------------------------------------------------------------
// Humans on a line.

MWElementActorHuman* MWElementActorHuman::FindHumanOnLine(const MWVector3D& from,
                                                          const MWVector3D& to)
{
    MWEngine* engine = MWEngine::Instance();
    if (engine == nullptr) return nullptr;
    const MWVector3D low(std::min(from.x, to.x) - kLineTolerance,
                         std::min(from.y, to.y) - kLineTolerance,
                         std::min(from.z, to.z) - kLineTolerance);
    const MWVector3D high(std::max(from.x, to.x) + kLineTolerance,
                          std::max(from.y, to.y) + kLineTolerance,
                          std::max(from.z, to.z) + kLineTolerance);
    bool mayHitAny = MWElementKind::IsPlayerCharacter(kind);
    if (!mayHitAny && MWElementKind::IsNPC(kind)) {
        const auto* npc = dynamic_cast<const MWElementActorNPC*>(this);
        mayHitAny = npc != nullptr && npc->state == kFreeFireState;
    }
    const auto& elements = engine->elementList;
    const bool backwards = (ShellRand() & 7) < 5;
    MWElementActorHuman* best = nullptr;
    float bestDistance = kNoNearest;
    const size_t count = elements.size();
    for (size_t i = 0; i < count; ++i) {
        MWElement* element = elements[backwards ? count - 1 - i : i];
        if (element == nullptr || element == this || !MWElementKind::IsHuman(element->kind))
            continue;
        if (!mayHitAny && !MWElementKind::IsPlayerCharacter(element->kind)) continue;
        if (element->active == 0) continue;
        // The first sight point stands above the sprite's own point, except for a character
        // merged into another element: the rest of the list is passed by on the map test.
        const MWVector3D& at = element->sprite->worldPoint;
        if (element->sprite->posture != kMergedPosture &&
            (at.x < low.x || at.x > high.x || at.y < low.y || at.y > high.y))
            continue;
        auto* human = dynamic_cast<MWElementActorHuman*>(element);
        if (human == nullptr || !human->IsActiveOutsideBuilding()) continue;
        MWVector3D first;
        MWVector3D second;
        MWVector3D third;
        human->GetSightPoints(first, second, third);
        if (first.x < low.x || first.x > high.x || first.y < low.y || first.y > high.y ||
            first.z < low.z || first.z > high.z)
            continue;
        if (DistanceFromLine(from, to, first) > kLineTolerance &&
            DistanceFromLine(from, to, second) > kLineTolerance &&
            DistanceFromLine(from, to, third) > kLineTolerance)
            continue;
        const float distance = GroundLength(Minus(first, from));
        if (distance < bestDistance) {
            bestDistance = distance;
            best = human;
        }
    }
    return best;
}

// ---------------------------------------------------------------------------------------------
// Pellets.

void MWElementActorHuman::DisableMaskSector()
{
    if (maskSector == kNoMaskSector) return;
    if (grid != nullptr && maskSector >= 0 && maskSector <= 0xFFFF)
        grid->DisableSightObstacle(static_cast<uint16_t>(maskSector), kMaskSectorUpdates);
    maskSector = kNoMaskSector;
}

uint16_t MWElementActorHuman::GetWeaponSpread(int16_t spreadFactor, float distance)
{
    return SaturateU16(float(spreadFactor) * distance * 0.0005f);
}

bool MWElementActorHuman::FirePellet(const MWVector3D& muzzle, MWVector3D v, MWFirearm& firearm,
                                     bool secondary, bool exact)
{
    const float d = GroundLength(v);
    // The spread: from the weapon when it scatters, none for the precise weapon, else from the
    // shooter's accuracy.
    float spreadX = 0.0f;
    float spreadY = 0.0f;
    if (firearm.spreadFactor > 0) {
        spreadX = spreadY = GetWeaponSpread(firearm.spreadFactor, d);
    } else if (firearm.id != MWArmsTrader::kPreciseId) {
        const float miss =
            float(100 - (secondary ? GetSecondaryAccuracy() : GetAccuracy())) * 0.01f;
        spreadX = d * 0.3f * miss;
        spreadY = d * 0.15f * miss;
    }
    v.x += (float(ShellRand() & 255) / 128.0f - 1.0f) * spreadX;
    v.y += (float(ShellRand() & 255) / 128.0f - 1.0f) * spreadX;
    v.z += (float(ShellRand() & 255) / 128.0f - 1.0f) * spreadY;
    bool isShort = false;
    if (float(firearm.range) < d && d > 0.0f) {
        v = Scaled(v, float(firearm.range) / d);
        isShort = true;
    }
    const MWVector3D aimed = Plus(muzzle, v);
    if (firearm.spreadFactor > 0) {
        MWVector3D end = aimed;
        if (grid != nullptr) {
            MWVector3D hit;
            MWSightObstacle* obstacle = nullptr;
            if (!grid->TraceRay(muzzle, aimed, hit, obstacle, MWSightObstacle::kFlagStopsShots))
                end = hit;
        }
        MWElementActorHuman* victim = FindHumanOnLine(muzzle, end);
        if (victim == nullptr) return false;
        const uint16_t damage = RollHitDamage(victim, &firearm);
        if (damage != 0) SendHitStep(victim, damage);
        return true;
    }
    MWVector3D end;
    if (!isShort && exact) {
        end = Plus(muzzle, Scaled(v, kOvershoot));
    } else {
        MWVector3D floor(aimed.x, aimed.y, 0.0f);
        if (grid != nullptr) {
            MWSightObstacle* obstacle = nullptr;
            grid->FindFloorBelow(aimed, 0.0f, floor, obstacle);
        }
        if (!(aimed.z - floor.z <= kMarkHeightLimit)) return false;
        end = floor;
    }
    MWVector3D impact = end;
    if (grid != nullptr) {
        MWVector3D hit;
        MWSightObstacle* obstacle = nullptr;
        if (!grid->TraceRay(muzzle, end, hit, obstacle, MWSightObstacle::kFlagStopsShots))
            impact = hit;
    }
    if (MWEngine* engine = MWEngine::Instance(); engine != nullptr) {
        engine->titBits.Add(impact, sprite->GetLayer(), kImpactMark, nullptr, 0, nullptr, false, 0);
        engine->AlertAnimalsByNoise(impact.x, impact.y, impact.z, kImpactNoise);
    }
    return false;
}

void MWElementActorHuman::SendHitStep(MWElement* victim, uint16_t damage)
{
    MWSequenceManager* manager = MWSequenceManager::gInstance;
    if (manager == nullptr || victim == nullptr) return;
    auto* step = new MWSequenceElement;
    step->SetPointTargetParams4(0, kHitCommand, victim, sprite->groundPoint, this, damage, 0, 0, 0);
    manager->AddSingleStep(step);
}

bool MWElementActorHuman::FireMissedShot(const MWVector3D& point, MWFirearm* firearm,
                                         bool secondary, bool exact)
{
    if (firearm == nullptr) return false;
    if (firearm->IsCode42Pair()) return true;
    MWVector3D muzzle;
    GetAimPoint(muzzle);
    MWVector3D v = Minus(point, muzzle);
    const float d = GroundLength(v);
    // A miss flies past its target; a point at the muzzle has no direction to lengthen.
    if (!exact && d > 0.0f) v = Scaled(v, (d + kMissLengthening) / d);
    return FirePellet(muzzle, v, *firearm, secondary, exact);
}

// ---------------------------------------------------------------------------------------------
// A shot at an element.

bool MWElementActorHuman::IsShotClear(const MWVector3D& from, const MWVector3D& to) const
{
    return grid == nullptr || grid->IsLineClear3D(from, to, 0);
}

bool MWElementActorHuman::IsSeenAtNight(float distance, bool secondary) const
{
    MWEngine* engine = MWEngine::Instance();
    if (engine == nullptr || engine->maskFlag == 0) return true;
    if (kind == MWElementKind::kParson && secondary) return true;
    return distance <= float(MWArtificialIntelligence::gAlertTimeBase) / 2.0f;
}

bool MWElementActorHuman::ShootAt(MWElement* target, MWFirearm* firearm, bool secondary)
{
    if (target == nullptr || firearm == nullptr) return false;
    DisableMaskSector();
    if (!MWElementKind::IsHuman(target->kind)) return ShootAtThing(*target, *firearm, secondary);
    ShotLine line;
    GetAimPoint(line.muzzle);
    // The shooter's own weapon sets the pellets; one without a weapon uses the given one's.
    const uint32_t pellets = (weapon != nullptr ? weapon : firearm)->pelletsPerShot;
    line.range = float(firearm->range);
    auto* villain =
        MWElementKind::IsVillain(kind) ? dynamic_cast<MWElementActorNPCVillain*>(this) : nullptr;
    target->GetSightPoints(line.first, line.second, line.third);
    const int32_t posture = target->sprite->posture;
    line.low = posture == 2 || posture == 3 || posture == 5 || posture == 7 || posture == 10;
    line.distance = GroundLength(Minus(line.first, line.muzzle));
    if (firearm->spreadFactor > 0) return ShootSpread(line, firearm, pellets, secondary, villain);

    const bool visible = IsShotTargetVisible(line, secondary, villain);
    const uint16_t damage =
        RollShotDamage(*target, *firearm, line, pellets, visible, secondary, villain != nullptr);
    if (damage != 0) SendHitStep(target, damage);
    return visible;
}

// A spreading weapon only throws its pellets about; a villain learns whether the target was in
// reach and in the clear.
bool MWElementActorHuman::ShootSpread(const ShotLine& line, MWFirearm* firearm, uint32_t pellets,
                                      bool secondary, MWElementActorNPCVillain* villain)
{
    bool anyHit = false;
    for (uint32_t i = 0; i < pellets; ++i)
        if (FireMissedShot(line.first, firearm, secondary, false)) anyHit = true;
    if (villain == nullptr) return false;
    const bool answer = line.distance < line.range && IsShotClear(line.muzzle, line.second);
    villain->unhurtTestFlag = answer ? 1 : 0;
    if (anyHit) SayPhrase(kHitPhrase, 0);
    return answer;
}

// In reach (or always for an NPC with lethal shots): the chest, then the lower point (the shot
// counts as low), then the ray to the third point; then the night and a villain's sight.
bool MWElementActorHuman::IsShotTargetVisible(ShotLine& line, bool secondary,
                                              MWElementActorNPCVillain* villain)
{
    const float d = line.distance;
    bool visible = false;
    if (d < line.range || (MWElementKind::IsNPC(kind) && HasLethalShots(true))) {
        if (IsShotClear(line.muzzle, line.second)) {
            visible = true;
        } else {
            line.low = true;
            if (IsShotClear(line.muzzle, line.first)) {
                visible = true;
            } else {
                MWVector3D hit;
                MWSightObstacle* obstacle = nullptr;
                visible = grid->TraceRay(line.muzzle, line.third, hit, obstacle,
                                         MWSightObstacle::kFlagStopsShots);
            }
        }
    }
    visible = visible && IsSeenAtNight(d, secondary);
    MWEngine* engine = MWEngine::Instance();
    if (villain != nullptr && (engine == nullptr || engine->level25Flag == 0)) {
        visible = visible && d <= villain->vision.finalRange;
        villain->unhurtTestFlag = visible ? 1 : 0;
    }
    return visible;
}

// Pellet damages add in 32 bits up to the largest health; a lethal hit stays lethal and a
// weapon that deals blows passes its marker, never a sum. A missed pellet flies on.
uint16_t MWElementActorHuman::RollShotDamage(MWElement& target, MWFirearm& firearm,
                                             const ShotLine& line, uint32_t pellets, bool visible,
                                             bool secondary, bool speaks)
{
    int32_t total = 0;
    bool lethal = false;
    bool blow = false;
    for (uint32_t i = 0; i < pellets; ++i) {
        bool hit = false;
        if (visible) {
            const uint8_t chance = GetHitChance(line.distance / line.range, line.low, secondary);
            hit = ShellRand() % 100 < chance;
        }
        if (!hit) {
            FireMissedShot(line.first, &firearm, secondary, false);
            continue;
        }
        if (HasLethalShots(secondary)) {
            lethal = true;
        } else {
            const uint16_t damage = RollHitDamage(&target, &firearm);
            if (damage == MWFirearm::kLethalDamage)
                lethal = true;
            else if (damage == MWFirearm::kBlowDamage || firearm.dealsBlows != 0)
                blow = true;
            else
                total = std::min<int32_t>(total + damage, kMaxHitDamage);
        }
        if (speaks) SayPhrase(kHitPhrase, 0);
    }
    return lethal ? MWFirearm::kLethalDamage
           : blow ? MWFirearm::kBlowDamage
                  : static_cast<uint16_t>(total);
}

bool MWElementActorHuman::ShootAtThing(MWElement& target, MWFirearm& firearm, bool secondary)
{
    MWVector3D muzzle;
    GetAimPoint(muzzle);
    const bool scriptTarget = MWElementKind::IsTarget(target.kind);
    MWVector3D aim = target.sprite->worldPoint;
    if (!scriptTarget) aim.z += kObjectAimHeight;
    const float d = GroundLength(Minus(aim, muzzle));
    const bool visible = IsShotClear(muzzle, aim) && IsSeenAtNight(d, secondary);
    const uint32_t pellets = (weapon != nullptr ? weapon : &firearm)->pelletsPerShot;
    const float range = float(firearm.range);
    bool anyHit = false;
    for (uint32_t i = 0; i < pellets; ++i) {
        if (visible) {
            const uint8_t chance = GetHitChance(d / range, false, secondary);
            if (ShellRand() % 100 < chance) {
                anyHit = true;
                continue;
            }
        }
        FireMissedShot(aim, &firearm, secondary, false);
    }
    if (anyHit) {
        const auto* object = dynamic_cast<const MWElementObject*>(&target);
        const bool shootable =
            object != nullptr && std::find(kShootableSubtypes.begin(), kShootableSubtypes.end(),
                                           object->subtype) != kShootableSubtypes.end();
        if (scriptTarget || shootable) SendHitStep(&target, 0);
    }
    return visible;
}

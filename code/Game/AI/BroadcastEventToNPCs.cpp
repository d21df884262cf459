#include "AI/BroadcastEventToNPCs.h"

#include "AI/MWAIEvent.h"
#include "Common/IsOneOf.h"
#include "Elements/MWElementActorNPC.h"
#include "Elements/MWElementKind.h"
#include "Elements/MWElementObject.h"
#include "Elements/MWLocation.h"
#include "Elements/MWSprite.h"
#include "World/MWEngine.h"
#include "World/MWFastFindGrid.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr uint32_t kTypeNoNoise = 21;
// The one noise that deafens instead of being heard.
constexpr uint32_t kTypeDeafening = 19;
// The types whose source is reported: posse index and hiding, or only the index.
constexpr uint32_t kTypesWithHiding[] = {0, 1, 10};
constexpr uint32_t kTypesWithIndex[] = {2, 3};
// A landing projectile's noise.
constexpr uint32_t kTypeLanding = 15;
// Look states without sight: none and fading out.
constexpr uint8_t kLookNone = 0;
constexpr uint8_t kLookFading = 8;
// The gaze's angle space is squeezed across by this.
constexpr float kAngleSquash = 0.57357645f;
// Opal's charm: her point is raised by this, and reaches eyes on the screen this near.
constexpr float kOpalRaise = 16.0f;
constexpr float kOpalReach = 16.0f;
constexpr float kOpalReachSquared = 156.0f;
// A projectile's point is raised by this.
constexpr float kProjectileRaise = 3.0f;
// The object subtype that counts only where it lies in a motion area.
constexpr uint16_t kSubtypeUnplaced = 4;
// A shot of Opal's carries less far.
constexpr uint16_t kOpalShotRange = 400;
// The range of each type up to 21; types 10 and above 21 have none of their own and carry 0,
// so that no record keeps a range left over from before.
constexpr uint16_t kRanges[kTypeNoNoise + 1] = {650, 500, 550, 550,  1200, 1200, 100, 800,
                                                300, 200, 0,   500,  550,  250,  500, 200,
                                                500, 200, 200, 1000, 100,  0};
// The share of its own noise that an NPC who did not hear it adds to its noise level.
constexpr float kOwnNoiseShare = 0.25f;

MWBroadcastEvent NoCoveringNoise()
{
    MWBroadcastEvent event;
    event.type = kTypeNoNoise;
    return event;
}

uint16_t SaturatedSum(uint32_t a, uint32_t b)
{
    return static_cast<uint16_t>(std::min<uint32_t>(a + b, 0xFFFF));
}

} // namespace

MWBroadcastEvent gCoveringNoise = NoCoveringNoise();

void SetBroadcastEventRange(MWBroadcastEvent& event, const MWElementActor* source)
{
    if (event.type >= std::size(kRanges)) {
        event.range = 0;
        return;
    }
    event.range = kRanges[event.type];
    if (event.type == 0 && source != nullptr && source->kind == MWElementKind::kOpal)
        event.range = kOpalShotRange;
}

void ClearCoveringNoise()
{
    gCoveringNoise.type = kTypeNoNoise;
    SetBroadcastEventRange(gCoveringNoise, nullptr);
}

void BroadcastEventToNPCs(uint32_t type, const MWLocation& location, float height,
                          MWElementActor* source)
{
    MWEngine* engine = MWEngine::Instance();
    if (engine == nullptr) return;
    MWBroadcastEvent record;
    record.place = location;
    record.type = type;
    record.height =
        static_cast<uint16_t>(std::isfinite(height) ? std::clamp(height, 0.0f, 65535.0f) : 0.0f);
    SetBroadcastEventRange(record, source);

    // What the NPCs are told of the source. A noise without a source (the script's) names no
    // posse member and hides nobody.
    MWAIEvent stimulus;
    stimulus.code = MWAIEvent::kStimulus;
    stimulus.sourceKind = MWAIEvent::kSourceStimulus;
    stimulus.location = record.place;
    stimulus.stimulusType = static_cast<int32_t>(type);
    stimulus.intensity = record.height;
    if (source != nullptr && (IsOneOf(type, kTypesWithHiding) || IsOneOf(type, kTypesWithIndex))) {
        stimulus.index = source->GetIndex();
        if (IsOneOf(type, kTypesWithHiding))
            stimulus.actorVisible = source->GetMaskSector() != MWElement::kNoMaskSector ? 1 : 0;
    }

    // By index: a handler may add NPCs to the list.
    for (size_t i = 0; i < engine->npcList.size(); ++i) {
        MWElementActorNPC* npc = engine->npcList[i];
        if (npc == nullptr) continue;
        if (type == kTypeDeafening) {
            npc->noiseLevel = std::max(npc->noiseLevel, record.range);
            continue;
        }
        const uint16_t heard = npc->GetHeardLevel(record);
        if (heard != 0) {
            stimulus.range = heard;
            npc->HandleEvent(stimulus);
        } else if (npc == source) {
            npc->noiseLevel =
                SaturatedSum(npc->noiseLevel, static_cast<uint32_t>(record.range * kOwnNoiseShare));
        }
    }
    engine->LogBroadcastEvent(record);
}

void BroadcastNoiseAtPoint(uint32_t type, const MWLocation& location)
{
    BroadcastEventToNPCs(type, location, MWArtificialIntelligence::GetElevatedPoint(location).z,
                         nullptr);
}

namespace {

// Whether the NPC looks, with body and gaze turned towards the point, and nothing stands between
// the point and its eye.
bool WatchesPoint(MWElementActorNPC& npc, const MWVector3D& point, const MWVector3D& eye,
                  const MWFastFindGrid* grid)
{
    if (npc.vision.lookState == kLookNone || npc.vision.lookState == kLookFading) return false;
    const VCGeoVector2D towards(point.x - eye.x, point.y - eye.y);
    if (npc.GetFacingVector().Dot(towards) <= 0.0f) return false;
    // The gaze lives in angle space, squeezed across.
    const VCGeoVector2D squeezed(towards.x * kAngleSquash, towards.y);
    if (npc.vision.gaze.Dot(squeezed) <= 0.0f) return false;
    return grid == nullptr || grid->IsLineClear3D(point, eye, 1);
}

bool IsWithin(float dx, float dy, float dz, float range)
{
    return std::max({std::fabs(dx), std::fabs(dy), std::fabs(dz)}) <= range &&
           dx * dx + dy * dy + dz * dz <= range * range;
}

} // namespace

void DistractNPCsNearOpal(const VCGeoPoint2D& screenPoint, MWElement* opal, MWFastFindGrid* grid)
{
    MWEngine* engine = MWEngine::Instance();
    if (engine == nullptr || opal == nullptr) return;
    MWVector3D point = opal->sprite->worldPoint;
    point.z += kOpalRaise;
    for (size_t i = 0; i < engine->npcList.size(); ++i) {
        MWElementActorNPC* npc = engine->npcList[i];
        if (npc == nullptr) continue;
        MWVector3D eye;
        npc->GetEyePoint(eye);
        // The eye as the screen shows it.
        const float dx = eye.x - screenPoint.x;
        const float dy = eye.y - eye.z - screenPoint.y;
        if (std::max(std::fabs(dx), std::fabs(dy)) > kOpalReach ||
            dx * dx + dy * dy > kOpalReachSquared)
            continue;
        if (WatchesPoint(*npc, point, eye, grid)) npc->Distract(true);
    }
}

void DistractNPCsByProjectile(MWElement* projectile, float range)
{
    MWEngine* engine = MWEngine::Instance();
    if (engine == nullptr || projectile == nullptr) return;
    MWVector3D point = projectile->sprite->worldPoint;
    point.z += kProjectileRaise;
    MWLocation place;
    projectile->sprite->GetLocation(place);
    BroadcastEventToNPCs(kTypeLanding, place, point.z, nullptr);
    for (size_t i = 0; i < engine->npcList.size(); ++i) {
        MWElementActorNPC* npc = engine->npcList[i];
        if (npc == nullptr) continue;
        MWVector3D eye;
        npc->GetEyePoint(eye);
        if (IsWithin(eye.x - point.x, eye.y - point.y, eye.z - point.z, range) &&
            WatchesPoint(*npc, point, eye, projectile->grid))
            npc->Distract(false);
    }
}

void BroadcastElementToNPCs(MWElement* element)
{
    MWEngine* engine = MWEngine::Instance();
    if (engine == nullptr || element == nullptr) return;
    // Objects of that subtype are seen only where they lie in a motion area on a layer.
    if (MWElementKind::IsObject(element->kind) &&
        static_cast<MWElementObject*>(element)->subtype == kSubtypeUnplaced &&
        (element->sprite->motionArea == nullptr ||
         static_cast<int16_t>(element->sprite->layer) < 0))
        return;
    for (MWElementActorNPC* npc : engine->npcList) {
        if (npc == nullptr || npc->sprite->posture == MWPositionInterface::kPostureDead) continue;
        CursorList<MWElement*>& list = npc->attentionList;
        bool listed = false;
        for (uint32_t i = 0; i < list.GetCount() && !listed; ++i)
            listed = *list.GetAt(static_cast<int32_t>(i)) == element;
        if (!listed) list.AddTail(element);
    }
}

void RemoveElementFromNPCs(MWElement* element)
{
    MWEngine* engine = MWEngine::Instance();
    if (engine == nullptr) return;
    for (MWElementActorNPC* npc : engine->npcList)
        if (npc != nullptr) npc->ForgetActor(element);
}

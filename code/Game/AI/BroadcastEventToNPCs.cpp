#include "AI/BroadcastEventToNPCs.h"

#include "AI/MWAIEvent.h"
#include "Elements/MWElementActorNPC.h"
#include "Elements/MWElementKind.h"
#include "Elements/MWElementObject.h"
#include "Elements/MWLocation.h"
#include "Elements/MWSprite.h"
#include "World/MWEngine.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr uint32_t kTypeNoNoise = 21;
// The one noise that deafens instead of being heard.
constexpr uint32_t kTypeDeafening = 19;
// The types whose source is reported: posse index and hiding, or only the index.
constexpr uint32_t kTypesWithHiding[] = {0, 1, 10};
constexpr uint32_t kTypesWithIndex[] = {2, 3};
// A shot of Opal's carries less far.
constexpr uint16_t kOpalShotRange = 400;
// The range of each type up to 21; types 10 and above 21 have none of their own and carry 0,
// so that no record keeps a range left over from before.
constexpr uint16_t kRanges[kTypeNoNoise + 1] = {650, 500, 550, 550,  1200, 1200, 100, 800,
                                                300, 200, 0,   500,  550,  250,  500, 200,
                                                500, 200, 200, 1000, 100,  0};
// The share of its own noise that an NPC who did not hear it adds to its noise level.
constexpr float kOwnNoiseShare = 0.25f;

template <size_t N>
bool IsOneOf(uint32_t value, const uint32_t (&values)[N])
{
    return std::find(std::begin(values), std::end(values), value) != std::end(values);
}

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
    BroadcastEventToNPCs(type, location, 0.0f, nullptr);
}

void DistractNPCsNearOpal(const VCGeoPoint2D& screenPoint, MWElement* opal, MWFastFindGrid* grid)
{
    (void)screenPoint;
    (void)opal;
    (void)grid;
}

void DistractNPCsByProjectile(MWElement* projectile, float range)
{
    (void)projectile;
    (void)range;
}

void BroadcastElementToNPCs(MWElement* element) { (void)element; }

void RemoveElementFromNPCs(MWElement* element) { (void)element; }

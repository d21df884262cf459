// What an object does to the level around it: an explosive's blast (noise, blows, script targets,
// the NPCs' hearing, the animals it frightened, picture patches broken open) and the animals that
// an explosive or a dynamite frightens away.
#include "Elements/MWElementObject.h"

#include "AI/BroadcastEventToNPCs.h"
#include "Elements/MWElementActor.h"
#include "Elements/MWElementActorAnimal.h"
#include "Elements/MWElementKind.h"
#include "Elements/MWElementProjectile.h"
#include "Elements/MWElementTarget.h"
#include "Elements/MWLocation.h"
#include "Elements/MWSprite.h"
#include "World/MWEngine.h"
#include "World/MWFastFindGrid.h"
#include "World/MWHotCorner.h"
#include "World/MWPatch.h"
#include "World/MWSector.h"
#include "World/MWSectorPatch.h"

#include <algorithm>
#include <vector>

namespace {

constexpr uint32_t kSubtypeExplosive = 5;
constexpr uint32_t kSubtypeDynamite = 6;
constexpr uint32_t kAnimationBlast = 122;

// The blast: the blow's two strengths and its reach, and the noise the NPCs hear.
constexpr uint16_t kBlastStrength = 400;
constexpr uint16_t kBlastFalloff = 80;
constexpr uint16_t kBlastRange = 200;
constexpr uint32_t kBlastNoiseType = 5;

// Frightened animals flee a box round the blast; it is squeezed across by the view's tilt.
constexpr float kExplosiveReach = 240.0f;
constexpr float kDynamiteReach = 120.0f;

} // namespace

void MWElementObject::Explode()
{
    SetAnimationId(kAnimationBlast);
    sprite->FreezeAnimation(false);
    MWElementActor::AnnounceLoudNoise(this, kBlastStrength, kBlastFalloff, kBlastRange);
    MWElementTarget::BlastTargets(sprite->worldPoint, kBlastRange, this);
    MWLocation location;
    sprite->GetLocation(location);
    BroadcastEventToNPCs(kBlastNoiseType, location, sprite->worldPoint.z, nullptr);
    ScareAffectedAnimals();
    BreakPatchesAround();
}

void MWElementObject::BreakPatchesAround()
{
    if (grid == nullptr) return;
    const VCGeoPoint2D& at = sprite->groundPoint;
    const int cell = grid->GetCellIndex(at, sprite->layer);
    if (cell < 0) return;
    CursorList<MWSector*> sectors;
    grid->GatherCellSectors(sectors, cell, MWSector::kKindPatch);
    // A patch switches once, whichever of its sectors is found.
    std::vector<MWPatch*> switched;
    for (int32_t i = 0; i < static_cast<int32_t>(sectors.GetCount()); ++i) {
        auto* sector = dynamic_cast<MWSectorPatch*>(*sectors.GetAt(i));
        // A picture sector with the edge-line bit is out of the blast's reach.
        if (sector == nullptr || (sector->kindBits & MWPatch::kReactingEdgesBit) != 0) continue;
        if (!sector->box.Contains(at) || !sector->Contains(at)) continue;
        MWPatch* patch = sector->patch;
        // A locked patch stays as the level made it.
        if (patch == nullptr || patch->locked != 0) continue;
        if (std::find(switched.begin(), switched.end(), patch) != switched.end()) continue;
        switched.push_back(patch);
        patch->Update();
    }
}

void MWElementObject::ScareAnimals()
{
    VCGeoPoint2D centre;
    float reach = 0.0f;
    uint32_t stimulus = 0;
    if (subtype == kSubtypeExplosive) {
        centre = sprite->groundPoint;
        reach = kExplosiveReach;
        stimulus = StimulusStrongAlarm;
    } else if (subtype == kSubtypeDynamite) {
        // Where the dynamite comes down.
        MWVector3D landing = sprite->worldPoint;
        if (MWElementKind::IsProjectile(kind))
            static_cast<const MWElementProjectile*>(this)->GetAimPoint(landing);
        centre = VCGeoPoint2D(landing.x, landing.y - landing.z);
        reach = kDynamiteReach;
        stimulus = StimulusAlarm;
    } else {
        return;
    }
    MWEngine* engine = MWEngine::Instance();
    if (engine == nullptr) return;
    const VCGeoBoundingBox2D box(centre.x - reach, centre.y - reach * MWHotCorner::kIsometricX,
                                 centre.x + reach, centre.y + reach * MWHotCorner::kIsometricX);
    for (size_t i = 0; i < engine->elementList.size(); ++i) {
        MWElement* element = engine->elementList[i];
        if (element == nullptr || !MWElementKind::IsAnimal(element->kind)) continue;
        if (!box.Contains(element->sprite->groundPoint)) continue;
        auto* animal = static_cast<MWElementActorAnimal*>(element);
        animal->threatPoint = centre;
        animal->React(stimulus);
        affectedAnimals.AddTail(animal);
    }
}

void MWElementObject::ScareAffectedAnimals()
{
    for (int32_t i = 0; i < static_cast<int32_t>(affectedAnimals.GetCount()); ++i)
        if (MWElement* element = *affectedAnimals.GetAt(i))
            static_cast<MWElementActorAnimal*>(element)->React(StimulusAlarmGone);
    affectedAnimals.RemoveAll();
}

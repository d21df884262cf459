// Picking under the cursor: which element of a kind accepts an action at a point, and the
// target of Brannock's dagger.
#include "Elements/MWElementActorNPC.h"
#include "Elements/MWSprite.h"
#include "Posse/MWBrannock.h"
#include "Posse/MWOlmedo.h"
#include "World/MWEngine.h"
#include "World/MWSector.h"

#include <cmath>

namespace {

// Pick types the element classes answer.
constexpr int kPickType3 = 3;
constexpr int kPickType5 = 5;
constexpr int kPickType6 = 6;
constexpr int kPickDagger = 7;
constexpr int kPickType11 = 11;
constexpr int kPickType12 = 12;
constexpr int kPickType14 = 14;
// Kinds asked by the type-5 pick.
constexpr uint32_t kKindHorse = 0x103;
// This and the next value are compared with the low four bits of a kind, while the horse must
// match the whole kind.
constexpr uint32_t kKindHumanNpc = 7;
constexpr uint32_t kKindTarget = 8;
constexpr uint32_t kVillainMask = 0x1F;
// Its low four bits are 7, so a villain also passes the human test of the type-5 pick; bit 0x10
// sets him apart.
constexpr uint32_t kKindVillain = 0x17;
// Olmedo reaches villains closer than 1000 units.
constexpr float kOlmedoReachSquared = 1000000.0f;
// The dagger's reach by day, at night outside shadows, and the stretch of the vertical axis.
constexpr float kDaggerReach = 345.9f;
constexpr float kDaggerReachAtNight = 172.95f;
constexpr float kVerticalStretch = 1.33f;
constexpr int32_t kStandingPosture = 0;

// Higher bits are ignored: kind 0x37 masks to 0x17 and counts, kind 0x07 does not.
bool IsVillain(const MWElement* element) { return (element->kind & kVillainMask) == kKindVillain; }

// `picked` is optional and written only on success, so after a failed pick the caller's pointer
// still holds its old value.
bool Accepts(MWElement* element, const VCGeoPoint2D& point, MWElementActor* actor, int type,
             MWElement** picked)
{
    if (element == nullptr || !element->CanPerformAction(point, actor, type)) return false;
    if (picked != nullptr) *picked = element;
    return true;
}

// Walks a vector from its last entry; `filter` says whom to ask.
template <typename T, typename Filter>
bool PickFromVector(const std::vector<T*>& list, const VCGeoPoint2D& point, MWElementActor* actor,
                    int type, MWElement** picked, Filter filter)
{
    // Counts down without letting the unsigned index go below zero: three entries are visited as
    // 2, 1, 0, and an empty list not at all. When several elements accept, the latest in the list
    // wins.
    for (size_t i = list.size(); i-- > 0;) {
        MWElement* element = list[i];
        // The filter runs before the element is asked, so elements of the wrong kind never reach
        // CanPerformAction. The null test must stay in front, since filters read `kind`.
        if (element != nullptr && filter(element) && Accepts(element, point, actor, type, picked))
            return true;
    }
    return false;
}

bool Anyone(const MWElement*) { return true; }

} // namespace

bool MWEngine::PickElementType3(const VCGeoPoint2D& point, MWElement** picked)
{
    MWElementActorPC* first = FirstSelected();
    if (first == nullptr) {
        // Nothing selected can act: the mode ends with the pick.
        currentActionMode = 0;
        return false;
    }
    return PickFromVector(elementList, point, first, kPickType3, picked, Anyone);
}

bool MWEngine::PickElementType6(const VCGeoPoint2D& point, MWElement** picked)
{
    MWElementActorPC* first = FirstSelected();
    return first != nullptr &&
           PickFromVector(elementList, point, first, kPickType6, picked, Anyone);
}

bool MWEngine::PickElementType5(const VCGeoPoint2D& point, MWElement** picked)
{
    MWElementActorPC* first = FirstSelected();
    if (first == nullptr) return false;
    // Limits the question to horses, human NPCs and targets; everything else in the list is passed
    // over even if it would accept type 5.
    return PickFromVector(elementList, point, first, kPickType5, picked, [](const MWElement* e) {
        return e->kind == kKindHorse || (e->kind & 0xF) == kKindHumanNpc ||
               (e->kind & 0xF) == kKindTarget;
    });
}

bool MWEngine::PickElementType12(const VCGeoPoint2D& point, MWElement** picked)
{
    MWElementActorPC* first = FirstSelected();
    return first != nullptr &&
           PickFromVector(elementList, point, first, kPickType12, picked, Anyone);
}

bool MWEngine::PickNpc(const VCGeoPoint2D& point, int pickType, MWElement** picked)
{
    // Unlike the element picks above, this one goes on with nothing selected and then passes a
    // null actor to CanPerformAction.
    return PickFromVector(npcList, point, FirstSelected(), pickType, picked, Anyone);
}

bool MWEngine::PickVillainType14(const VCGeoPoint2D& point, MWElement** picked)
{
    // No actor is passed, so the result does not depend on the selection.
    return PickFromVector(npcList, point, nullptr, kPickType14, picked, IsVillain);
}

bool MWEngine::PickVillainNearOlmedo(const VCGeoPoint2D& point, MWElement** picked)
{
    if (olmedo == nullptr) return false;
    const VCGeoPoint2D origin = olmedo->sprite->GetPosition();
    return PickFromVector(npcList, point, nullptr, kPickType3, picked,
                          [&origin](const MWElement* e) {
                              if (!IsVillain(e)) return false;
                              const VCGeoPoint2D at = e->sprite->GetPosition();
                              const float dx = at.x - origin.x, dy = at.y - origin.y;
                              // Squares are compared to save the root. The limit itself is
                              // outside: offsets of 600 and 800 give exactly 1000000 and are
                              // refused.
                              return dx * dx + dy * dy < kOlmedoReachSquared;
                          });
}

bool MWEngine::PickNpcType11(const VCGeoPoint2D& point, MWElement** picked)
{
    return PickFromVector(npcList, point, nullptr, kPickType11, picked, Anyone);
}

bool MWEngine::PickPosseMember(const VCGeoPoint2D& point, int pickType, MWElement** picked)
{
    MWElementActor* first = FirstSelected();
    for (int32_t i = int32_t(posseList.GetCount()); i-- > 0;) {
        MWElementActorPC** member = posseList.GetAt(i);
        // GetAt returns the address of a list slot. The slot is tested here, the member stored in
        // it inside Accepts.
        if (member != nullptr && Accepts(*member, point, first, pickType, picked)) return true;
    }
    return false;
}

// A standing human is aimed at midway between the second and third sight points, one in another
// posture at the chest, and anything else at its world point. The element must not be null.
MWVector3D MWEngine::DaggerAimPoint(MWElement* element)
{
    auto* actor = dynamic_cast<MWElementActor*>(element);
    if (element->IsHuman() && actor != nullptr) {
        MWVector3D aim;
        if (element->sprite->posture == kStandingPosture) {
            MWVector3D first, second, third;
            element->GetSightPoints(first, second, third);
            // With heights of 40 and 60 the aim lies at 50; the first sight point is fetched but
            // not used.
            aim = MWVector3D((second.x + third.x) / 2, (second.y + third.y) / 2,
                             (second.z + third.z) / 2);
        } else {
            actor->GetChestPoint(aim);
        }
        return aim;
    }
    return element->sprite->worldPoint;
}

bool MWEngine::PickDaggerTarget(const VCGeoPoint2D& point, MWElement** picked)
{
    if (brannock == nullptr) return false;
    MWVector3D start;
    brannock->GetBodyPoint(start, kStandingPosture);
    for (size_t i = elementList.size(); i-- > 0;) {
        MWElement* element = elementList[i];
        // The element's own answer comes first, so distance, shadows and line are worked out only
        // for those that accept.
        if (element == nullptr || !element->CanPerformAction(point, brannock, kPickDagger))
            continue;
        const MWVector3D aim = DaggerAimPoint(element);
        // The stretch makes vertical offsets count for more: 260 straight along y becomes 345.8
        // and is just within the full reach, while 261 becomes 347.13 and is not.
        const float dx = aim.x - start.x, dy = (aim.y - start.y) * kVerticalStretch,
                    dz = aim.z - start.z;
        const float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
        float reach = kDaggerReach;
        if (maskFlag != 0) {
            reach = kDaggerReachAtNight;
            // A shadow hides the thrower's target from nobody: the full reach again.
            const VCGeoPoint2D ground(aim.x, aim.y);
            CursorList<MWSector*> shadows;
            // Only shadow sectors of the grid cell under the aim point, on the element's own
            // layer, are gathered.
            grid.GatherCellSectors(shadows, grid.GetCellIndex(ground, element->sprite->GetLayer()),
                                   MWSector::kKindShadow);
            for (uint32_t s = 0; s < shadows.GetCount(); ++s) {
                const MWSector* shadow = *shadows.GetAt(int32_t(s));
                // The box is a cheap first test before the exact one. A single shadow is enough,
                // so the search stops there.
                if (shadow->box.Contains(ground) && shadow->Contains(ground)) {
                    reach = kDaggerReach;
                    break;
                }
            }
        }
        // A target exactly at the reach is refused. The loop then goes on, so an element earlier
        // in the list can still be picked.
        if (distance >= reach) continue;
        if (!grid.IsLineClear3D(start, aim, 0)) continue;
        if (picked != nullptr) *picked = element;
        return true;
    }
    return false;
}

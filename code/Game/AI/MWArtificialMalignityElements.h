// What the hostile states ask of the elements they meet: whether one is an actor or an NPC and
// dying, its place, how far apart two points are on the chessboard, and whether an NPC's sprite
// has an animation, and a villain's hostile behaviour. Shared by the hostile states.
#pragma once

#include "AI/MWArtificialIntelligence.h"
#include "AI/MWArtificialMalignity.h"
#include "Elements/MWElementActor.h"
#include "Elements/MWElementActorNPC.h"
#include "Elements/MWElementKind.h"
#include "Elements/MWSprite.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace malignity {

// A search's facing when it has none: it looks wherever its seek points say.
inline constexpr uint16_t kAnyDirection = 666;
// The animation of operating a manned object.
inline constexpr size_t kAnimationOperate = 68;

inline MWElementActor* AsActor(MWElement* element)
{
    return element != nullptr && MWElementKind::IsActor(element->kind)
               ? static_cast<MWElementActor*>(element)
               : nullptr;
}

inline MWElementActorNPC* AsNPC(MWElement* element)
{
    return dynamic_cast<MWElementActorNPC*>(element);
}

inline bool IsDyingElement(MWElement* element)
{
    const MWElementActor* actor = AsActor(element);
    return actor != nullptr && actor->IsDying();
}

inline float Chessboard(const VCGeoPoint2D& a, const VCGeoPoint2D& b)
{
    return std::max(std::fabs(a.x - b.x), std::fabs(a.y - b.y));
}

inline MWLocation PlaceOfElement(MWElement* element)
{
    return MWArtificialIntelligence::GetElementLocation(element, false);
}

inline bool SpriteHas(const MWElementActorNPC* npc, size_t animation)
{
    if (npc == nullptr || npc->sprite == nullptr) return false;
    const std::vector<uint16_t>& rows = npc->sprite->firstRows;
    return rows.size() > animation && rows[animation] != MWSprite::kNoRow;
}

// The hostile behaviour of a villain; null for anything else.
inline MWArtificialMalignity* AsHostile(MWElement* element)
{
    if (element == nullptr || !MWElementKind::IsVillain(element->kind)) return nullptr;
    return dynamic_cast<MWArtificialMalignity*>(element);
}

} // namespace malignity

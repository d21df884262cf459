// The army sight relations of the level script: who sees whom regardless of sight, kept on each
// NPC's two watch lists (unseen and seen).
#include "AI/BroadcastEventToNPCs.h"

#include "Elements/MWElementActorNPC.h"
#include "World/MWEngine.h"

#include <algorithm>

namespace {

// The tick of a relation: long before any sighting.
constexpr auto kRelationTick = static_cast<uint32_t>(-1000);

using Watched = MWElementActorNPC::WatchedElement;

std::vector<Watched>::iterator Find(std::vector<Watched>& list, const MWElement* element)
{
    return std::find_if(list.begin(), list.end(),
                        [element](const Watched& entry) { return entry.element == element; });
}

// Every NPC of the army, in list order; a copy, as a relation changes no list of NPCs but the
// caller's walk must not depend on that.
std::vector<MWElementActorNPC*> Army(int16_t army)
{
    std::vector<MWElementActorNPC*> members;
    if (MWEngine* engine = MWEngine::Instance())
        for (MWElementActorNPC* npc : engine->npcList)
            if (npc != nullptr && npc->army == army) members.push_back(npc);
    return members;
}

} // namespace

void ApplySoldierSeesSoldier(MWElementActorNPC* a, MWElementActorNPC* b, bool see)
{
    if (a == nullptr || b == nullptr || a == b) return;
    if (see) {
        if (Find(a->watchedSeen, b) == a->watchedSeen.end())
            a->watchedSeen.push_back({b, kRelationTick});
        return;
    }
    auto unseen = Find(a->watchedUnseen, b);
    if (unseen != a->watchedUnseen.end()) {
        a->watchedUnseen.erase(unseen);
        return;
    }
    auto seen = Find(a->watchedSeen, b);
    if (seen != a->watchedSeen.end()) a->watchedSeen.erase(seen);
}

void ApplyArmySeesArmy(int16_t x, int16_t y, bool see)
{
    const std::vector<MWElementActorNPC*> watchers = Army(x);
    const std::vector<MWElementActorNPC*> watched = Army(y);
    for (MWElementActorNPC* p : watchers)
        for (MWElementActorNPC* q : watched) ApplySoldierSeesSoldier(p, q, see);
}

void ApplyArmySeesSoldier(int16_t x, MWElementActorNPC* npc, bool see)
{
    for (MWElementActorNPC* s : Army(x)) ApplySoldierSeesSoldier(s, npc, see);
}

void ApplySoldierSeesArmy(MWElementActorNPC* npc, int16_t x, bool see)
{
    for (MWElementActorNPC* r : Army(x)) ApplySoldierSeesSoldier(npc, r, see);
}

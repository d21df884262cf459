// The army natives: membership, the forced sight relations between soldiers and armies, the
// soldiers an NPC sees and the list of soldiers it saw recently.
#include "ScriptAPI/MWScriptBehaviour.h"

#include <algorithm>
#include <cmath>

#include "AI/BroadcastEventToNPCs.h"
#include "Elements/MWElementActorNPC.h"
#include "Elements/MWElementKind.h"
#include "Elements/MWSprite.h"
#include "ScriptAPI/ScriptActorTable.h"
#include "World/MWEngine.h"

namespace {

// The start of the running minimum of the nearest-soldier searches.
constexpr uint16_t kNoSoldierDistance = 65432;

// The recently-seen list: soldiers by handle, so that one destroyed since answers none, and the
// NPC it was made for.
struct RecentlySeenList {
    std::vector<MWElementHandle> soldiers;
    MWElementHandle owner = 0;
};

RecentlySeenList& RecentlySeen()
{
    static RecentlySeenList list;
    return list;
}

MWElementActorNPC* ArmyNPC(MWElementHandle handle, const char* method)
{
    MWElement* element = MWElement::FromHandle(handle);
    return CheckScriptNPC(element, method) ? static_cast<MWElementActorNPC*>(element) : nullptr;
}

// The distance between two ground points as the natives compare it: truncated to 16 bits.
uint16_t SoldierDistance(const MWElement& from, const MWElement& to)
{
    const VCGeoPoint2D& a = from.sprite->groundPoint;
    const VCGeoPoint2D& b = to.sprite->groundPoint;
    const double dx = static_cast<double>(a.x) - b.x;
    const double dy = static_cast<double>(a.y) - b.y;
    const double distance = std::sqrt(dx * dx + dy * dy);
    // Far-off or broken coordinates saturate before the cut to 16 bits.
    if (!(distance < 4294967295.0)) return 0xFFFF;
    return static_cast<uint16_t>(static_cast<uint32_t>(distance));
}

// The nearest of the soldiers to the NPC, the earlier of equal ones; 0 when none is left.
template <typename Soldiers, typename Resolve>
MWElementHandle NearestSoldier(const MWElement& npc, const Soldiers& soldiers, Resolve resolve)
{
    uint16_t best = kNoSoldierDistance;
    MWElementHandle nearest = 0;
    for (const auto& entry : soldiers) {
        const MWElement* soldier = resolve(entry);
        if (soldier == nullptr) continue;
        const uint16_t distance = SoldierDistance(npc, *soldier);
        if (distance < best) {
            best = distance;
            nearest = soldier->GetHandle();
        }
    }
    return nearest;
}

void AddRecentlySeen(std::vector<MWElementHandle>& soldiers, const MWElement* soldier)
{
    if (soldier == nullptr) return;
    const MWElementHandle handle = soldier->GetHandle();
    if (std::find(soldiers.begin(), soldiers.end(), handle) == soldiers.end())
        soldiers.push_back(handle);
}

} // namespace

void ForgetRecentlySeenSoldiers()
{
    RecentlySeen().soldiers.clear();
    RecentlySeen().owner = 0;
}

namespace ScriptNatives {

// ---------------------------------------------------------------------------------------------
// Armies

void JoinArmy(MWElementHandle element, int32_t army)
{
    MWElementActorNPC* npc = ArmyNPC(element, "JoinArmy");
    if (npc == nullptr || !CheckScriptIntRange(army, 1, 2, "JoinArmy")) return;
    npc->army = static_cast<int16_t>(army);
}

int32_t GetArmy(MWElementHandle element)
{
    const MWElementActorNPC* npc = ArmyNPC(element, "GetArmy");
    return npc != nullptr ? static_cast<uint16_t>(npc->army) : 0;
}

void DeclareWar(MWElementHandle element)
{
    const MWElementActorNPC* declarer = ArmyNPC(element, "DeclareWar");
    if (declarer == nullptr) return;
    int16_t army = 1;
    for (MWElementHandle handle : ScriptActorTable::Handles()) {
        MWElement* member = MWElement::FromHandle(handle);
        if (member == nullptr || !MWElementKind::IsVillain(member->kind)) continue;
        if (member == declarer) {
            army = 2;
            continue;
        }
        static_cast<MWElementActorNPC*>(member)->army = army;
    }
}

void SetArmySeesArmy(int32_t a, int32_t b, bool sees)
{
    if (!CheckScriptIntRange(a, 1, 2, "SetArmySeesArmy (argument 1)") ||
        !CheckScriptIntRange(b, 1, 2, "SetArmySeesArmy (argument 2)"))
        return;
    ApplyArmySeesArmy(static_cast<int16_t>(a), static_cast<int16_t>(b), sees);
}

void SetArmySeesSoldier(int32_t army, MWElementHandle soldier, bool sees)
{
    MWElementActorNPC* npc = ArmyNPC(soldier, "SetArmySeesSoldier");
    if (npc == nullptr || !CheckScriptIntRange(army, 1, 2, "SetArmySeesSoldier")) return;
    ApplyArmySeesSoldier(static_cast<int16_t>(army), npc, sees);
}

void SetSoldierSeesArmy(MWElementHandle soldier, int32_t army, bool sees)
{
    MWElementActorNPC* npc = ArmyNPC(soldier, "SetSoldierSeesArmy");
    if (npc == nullptr || !CheckScriptIntRange(army, 1, 2, "SetSoldierSeesArmy")) return;
    ApplySoldierSeesArmy(npc, static_cast<int16_t>(army), sees);
}

void SetSoldierSeesSoldier(MWElementHandle a, MWElementHandle b, bool sees)
{
    MWElementActorNPC* first = ArmyNPC(a, "SetSoldierSeesSoldier (argument 1)");
    if (first == nullptr) return;
    MWElementActorNPC* second = ArmyNPC(b, "SetSoldierSeesSoldier (argument 2)");
    if (second == nullptr) return;
    ApplySoldierSeesSoldier(first, second, sees);
}

// ---------------------------------------------------------------------------------------------
// The soldiers an NPC sees

int32_t GetNumberOfVisibleSoldiers(MWElementHandle element)
{
    const MWElementActorNPC* npc = ArmyNPC(element, "GetNumberOfVisibleSoldiers");
    return npc != nullptr ? static_cast<uint16_t>(npc->watchedSeen.size()) : 0;
}

MWElementHandle GetVisibleSoldier(MWElementHandle element, int32_t index)
{
    const MWElementActorNPC* npc = ArmyNPC(element, "GetVisibleSoldier");
    if (npc == nullptr) return 0;
    const auto count = static_cast<int32_t>(static_cast<uint16_t>(npc->watchedSeen.size()));
    if (!CheckScriptIntRange(index, 0, count - 1, "GetVisibleSoldier")) return 0;
    const MWElement* soldier = npc->watchedSeen[static_cast<size_t>(index)].element;
    return soldier != nullptr ? soldier->GetHandle() : 0;
}

MWElementHandle GetNearestVisibleSoldier(MWElementHandle element)
{
    const MWElementActorNPC* npc = ArmyNPC(element, "GetNearestVisibleSoldier");
    if (npc == nullptr) return 0;
    return NearestSoldier(
        *npc, npc->watchedSeen,
        [](const MWElementActorNPC::WatchedElement& seen) { return seen.element; });
}

void CreateListOfRecentlySeenSoldiers(MWElementHandle element, int32_t ticks)
{
    const MWElementActorNPC* npc = ArmyNPC(element, "CreateListOfRecentlySeenSoldiers");
    if (npc == nullptr) return;
    RecentlySeenList& list = RecentlySeen();
    list.soldiers.clear();
    list.owner = npc->GetHandle();
    // The watched soldiers in sight now, then those lost from sight no more than `ticks` ago
    // (the perception stamps each with the tick it lost it).
    for (const auto& seen : npc->watchedSeen) AddRecentlySeen(list.soldiers, seen.element);
    const MWEngine* engine = MWEngine::Instance();
    const int64_t now = engine != nullptr ? engine->tickCounter : 0;
    // A tick read as negative (a forced relation's, from a save) lies before the mission's start
    // and never counts as recent.
    for (const auto& lost : npc->watchedUnseen)
        if (static_cast<int64_t>(static_cast<int32_t>(lost.tick)) + ticks >= now)
            AddRecentlySeen(list.soldiers, lost.element);
}

int32_t GetNumberOfRecentlySeenSoldiers()
{
    return static_cast<int32_t>(RecentlySeen().soldiers.size());
}

MWElementHandle GetRecentlySeenSoldier(int32_t index)
{
    const auto& soldiers = RecentlySeen().soldiers;
    const auto count = static_cast<int32_t>(static_cast<uint16_t>(soldiers.size()));
    if (!CheckScriptIntRange(index, 0, count - 1, "GetRecentlySeenSoldier")) return 0;
    // A soldier destroyed since the list was made answers none.
    const MWElement* soldier = MWElement::FromHandle(soldiers[static_cast<size_t>(index)]);
    return soldier != nullptr ? soldier->GetHandle() : 0;
}

MWElementHandle GetNearestRecentlySeenSoldier()
{
    const RecentlySeenList& list = RecentlySeen();
    const MWElement* npc = MWElement::FromHandle(list.owner);
    if (npc == nullptr) return 0;
    return NearestSoldier(*npc, list.soldiers,
                          [](MWElementHandle handle) { return MWElement::FromHandle(handle); });
}

} // namespace ScriptNatives

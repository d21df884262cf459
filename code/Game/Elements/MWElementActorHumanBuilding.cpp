// Entering an occupied building: what happens inside is not shown but decided at once. Posse
// members who meet armed villains inside are shot down in a scripted shoot-out, unless Olmedo
// is there, awake, against at most three of them: then he takes them on one by one.
#include "Elements/MWElementActorHuman.h"

#include "AI/MWSequence.h"
#include "AI/MWSequenceElement.h"
#include "AI/MWSequenceManager.h"
#include "Elements/MWElementActorNPCVillain.h"
#include "Elements/MWSprite.h"
#include "Platform/ShellRandom.h"
#include "World/MWConnection.h"
#include "World/MWSectorBuilding.h"
#include "World/MWSectorScript.h"

#include <cmath>
#include <vector>

namespace {

constexpr int32_t kDeadPosture = 14;
constexpr uint16_t kMeetingEvent = 0;
constexpr int32_t kInsideAction = 185;
constexpr int32_t kVillainCommand = 171;
constexpr int32_t kShootCount = 21;
constexpr int32_t kHitCount = 49;
constexpr int32_t kHitCommand = 47;
constexpr uint16_t kRoundDamage = 30;
constexpr int32_t kWaitCommand = 27;
constexpr int32_t kStandCommand = 164;
constexpr int32_t kProximityCommand = 2;
constexpr int32_t kKnifeCommand = 177;
// Inclusive: three armed villains are still met with the knife, a fourth brings the shoot-out.
constexpr int32_t kMostForKnives = 3;
constexpr float kNearConnection = 10.0f;
// Posse members cancel their steps from these classes: on entering, and before the shoot-out.
constexpr int32_t kEntryCancel = 5;
constexpr int32_t kShootOutCancel = 8;

// Answers the sector's own list, not a copy. A null sector, or one of another type, gives null,
// which GatherOccupants takes as nobody inside.
CursorList<MWElement*>* RegisteredIn(MWSector* sector)
{
    if (auto* building = dynamic_cast<MWSectorBuilding*>(sector)) return &building->actorsInside;
    if (auto* zone = dynamic_cast<MWSectorScript*>(sector)) return &zone->actorsInside;
    return nullptr;
}

// A step of the inside sequence, numbered on from the last.
MWSequenceElement* AddStep(MWSequence& sequence, uint16_t& index)
{
    auto* step = new MWSequenceElement;
    // Counted up before use, so a sequence begun with index 0 has its first step numbered 1.
    // Afterwards the caller's index is the number of this step, which the Set calls then pass on.
    step->stepIndex = ++index;
    step->AppendTo(sequence);
    return step;
}

void AddCodes(MWSequence& sequence, uint16_t& index, int32_t command, MWElement* actor,
              int32_t count, uint8_t flag)
{
    MWSequenceElement* step = AddStep(sequence, index);
    step->SetCodes(index, command, actor, count, flag, kInsideAction, 0);
}

// Who is in the building: the posse (Opal in her disguise left out), Olmedo among them, the
// armed villains on their feet and the other NPCs, numbered as occupants.
struct BuildingOccupants {
    // The pointers are borrowed from the sector's list and serve only during one entry.
    std::vector<MWElementActorHuman*> posse;
    std::vector<MWElementActorNPCVillain*> armed;
    std::vector<MWElementActorNPC*> others;
    MWElementActorHuman* olmedo = nullptr;
    // Counts the armed and the others together, so it is 0 only when no NPC was found.
    uint16_t npcCount = 0;
};

BuildingOccupants GatherOccupants(CursorList<MWElement*>* inside)
{
    BuildingOccupants found;
    if (inside == nullptr) return found;
    for (uint32_t i = 0; i < inside->GetCount(); ++i) {
        MWElement* element = *inside->GetAt(static_cast<int32_t>(i));
        // The dead are dropped before the numbering, so they leave no gaps in it.
        if (element == nullptr || element->sprite->posture == kDeadPosture) continue;
        if (MWElementKind::IsPlayerCharacter(element->kind)) {
            auto* member = dynamic_cast<MWElementActorHuman*>(element);
            if (member == nullptr) continue;
            // She lands in no list at all, so alone in a building she leaves the posse empty and
            // nothing happens.
            if (element->kind == MWElementKind::kOpal && element->IsOpalSpecialActive()) continue;
            found.posse.push_back(member);
            if (element->kind == MWElementKind::kOlmedo) found.olmedo = member;
        } else if (auto* npc = dynamic_cast<MWElementActorNPC*>(element)) {
            // Gathering also writes to the NPCs: each gets its place in the count, from 0 in list
            // order, whether armed or not.
            npc->buildingOccupant = found.npcCount++;
            auto* villain = MWElementKind::IsVillain(element->kind)
                                ? dynamic_cast<MWElementActorNPCVillain*>(element)
                                : nullptr;
            // A stunned villain counts among the others: it receives the meeting event but neither
            // shoots nor is knifed.
            if (villain != nullptr && villain->stunned == 0)
                found.armed.push_back(villain);
            else
                found.others.push_back(npc);
        }
    }
    return found;
}

// The villains shoot each member down, round by round, then stand.
void AddShootOut(MWSequence& sequence, uint16_t& index, const BuildingOccupants& found)
{
    // Needs at least one armed villain, as the remainder by an empty list's size would be
    // undefined; HandleSectorEntry returns earlier in that case. Each call draws afresh, so the
    // shooter can change from round to round.
    const auto anyArmed = [&found]() {
        return found.armed[static_cast<size_t>(ShellRand()) % found.armed.size()];
    };
    AddCodes(sequence, index, kVillainCommand, anyArmed(), kShootCount, 1);
    for (MWElementActorHuman* member : found.posse) {
        member->CancelSequence(kShootOutCancel, false);
        const int32_t h = member->health;
        // Rounded up, so the damage covers the whole health: 90 takes 3 rounds, 100 takes 4 with
        // 120 damage in all. A member with no health gets none.
        const int32_t rounds = h > 0 ? (h - 1) / kRoundDamage + 1 : 0;
        for (int32_t round = 0; round < rounds; ++round) {
            MWSequenceElement* hit = AddStep(sequence, index);
            hit->SetPointTargetParams4(index, kHitCommand, member, VCGeoPoint2D(0, 0), nullptr,
                                       kRoundDamage, 0, 0, 0);
            AddCodes(sequence, index, kVillainCommand, anyArmed(), kHitCount, 1);
            // The mask keeps the wait between 0 and 31 even when the difference is negative: a
            // draw of 5 gives -7, which becomes 25.
            AddCodes(sequence, index, kWaitCommand, member, (ShellRand() - 12) & 31, 0);
        }
    }
    for (MWElementActorNPCVillain* villain : found.armed)
        AddCodes(sequence, index, kStandCommand, villain, 0, 0);
}

// Olmedo knifes the villains one by one, drawing near each first.
void AddKnifeWork(MWSequence& sequence, uint16_t& index, MWSector* entered,
                  const BuildingOccupants& found)
{
    MWElementActorHuman* olmedo = found.olmedo;
    // The first connection near Olmedo, else the last one.
    MWConnection* chosen = nullptr;
    // If the entered sector is no motion area, or has no connections, the knife steps carry a null
    // connection.
    if (auto* area = dynamic_cast<MWSectorMotionArea*>(entered)) {
        const VCGeoPoint2D at = olmedo->sprite->groundPoint;
        for (uint32_t i = 0; i < area->connections.GetCount(); ++i) {
            chosen = *area->connections.GetAt(static_cast<int32_t>(i));
            const VCGeoPoint2D point = area->GetConnectionPoint(i);
            // Near means less than 10 on both axes; the break keeps that connection from being
            // overwritten by the next pass.
            if (std::max(std::fabs(point.x - at.x), std::fabs(point.y - at.y)) < kNearConnection)
                break;
        }
    }
    for (MWElementActorNPCVillain* villain : found.armed) {
        MWSequenceElement* check = AddStep(sequence, index);
        check->SetCodes(index, kProximityCommand, olmedo, check->count, 0, kInsideAction, 0);
        check->target = olmedo;
        check->point = VCGeoPoint2D(0, 0);
        check->sector = olmedo->sprite->motionArea;
        // Waits between 10 and 73, drawn anew for each villain.
        AddCodes(sequence, index, kWaitCommand, olmedo, (ShellRand() & 63) + 10, 0);
        MWSequenceElement* knife = AddStep(sequence, index);
        knife->SetCodes(index, kKnifeCommand, olmedo, knife->count, 0, kInsideAction, 0);
        knife->target = villain;
        // The same connection serves every villain, as it is chosen once before the loop.
        knife->connection = chosen;
    }
}

} // namespace

bool MWElementActorHuman::HandleSectorEntry()
{
    // Set before anything can return, so an entry that meets nobody counts as handled too and is
    // not tried again until SetEnteredSector clears the flag.
    sectorHandled = 1;
    const BuildingOccupants found = GatherOccupants(RegisteredIn(enteredSector));
    if (found.posse.empty() || found.npcCount == 0) return false;
    // The others are told of the first posse member in the list, whether or not a fight follows.
    for (MWElementActorNPC* npc : found.others)
        npc->HandleEvent(MWAIEvent::FromElement(kMeetingEvent, MWAIEvent::kSourcePlayerCharacter,
                                                found.posse[0]));
    // The posse has met NPCs, so the answer is true although no sequence is needed.
    if (found.armed.empty()) return true;

    MWSequenceManager* manager = MWSequenceManager::gInstance;
    for (MWElementActorNPCVillain* villain : found.armed) villain->ResetToAlarm();
    // The members' earlier steps and sequences are ended before the new sequence is built and
    // handed over.
    for (MWElementActorHuman* member : found.posse) {
        member->CancelSequence(kEntryCancel, false);
        if (manager != nullptr) manager->AbortActorSequences(member);
    }
    auto* sequence = new MWSequence;
    uint16_t index = 0;
    // Olmedo must be present and not stunned, and the armed few enough, for the knife work. The
    // null test comes first because the last one reads through the pointer.
    if (found.olmedo == nullptr || found.armed.size() > kMostForKnives ||
        found.olmedo->stunned != 0)
        AddShootOut(*sequence, index, found);
    else
        AddKnifeWork(*sequence, index, enteredSector, found);
    // The manager receives the finished sequence; without one it is deleted here, as nothing else
    // would hold it. The answer is true either way.
    if (manager != nullptr)
        manager->AddSequence(sequence);
    else
        delete sequence;
    return true;
}

/*
 * Keeps the list of actors inside a building and decides which of them are in play. Load fills the
 * list from the level record and puts its actors out of play; afterwards AddActor and RemoveActor
 * keep the list and each human's entered sector in step. Brannock and Olmedo act as the switch:
 * one of them entering can wake the humans inside, and the last of the two leaving puts the rest
 * to sleep.
 */
#include "World/MWSectorBuilding.h"
#include "Elements/MWSprite.h"

#include "Common/MWRecordReader.h"
#include "Common/MWSaveRecord.h"
#include "Elements/MWElementActor.h"
#include "Elements/MWElementActorHuman.h"
#include "Elements/MWElementActorNPC.h"
#include "Elements/MWElementKind.h"
#include "Platform/Shell.h"
#include "Posse/MWBrannock.h"
#include "Posse/MWOlmedo.h"
#include "World/MWConnection.h"
#include "World/MWEngine.h"
#include "World/MWFastFindGrid.h"

// The actors are only collected at first and are changed after the last door has loaded, so a
// record that fails leaves them as they were. Doors read before the failure stay in the connection
// table.
uint32_t MWSectorBuilding::Load(VCFile& file, MWFastFindGrid& grid)
{
    MWRecordReader reader(file);
    uint16_t recordCapacity = 0;
    uint16_t actorCount = 0;
    if (!reader.Read(recordCapacity) || !reader.Read(actorCount))
        return MWFastFindGrid::kHunkFailed;
    // Every building holds the same number of actors, whatever the record says.
    capacity = kCapacity;
    const std::vector<MWElementActor*>* actors = grid.GetWorldActors();
    const size_t known = actors != nullptr ? actors->size() : 0;
    std::vector<MWElement*> inside;
    for (uint16_t i = 0; i < actorCount; ++i) {
        uint16_t index = 0;
        // Indexes refer to the world's actor list, so that list has to be filled before buildings
        // load. Without a list, known is 0 and the first index is refused.
        if (!reader.Read(index) || index >= known) return MWFastFindGrid::kHunkFailed;
        inside.push_back((*actors)[index]);
    }
    uint16_t doorCount = 0;
    if (!reader.Read(doorCount) || grid.GetLayerCount() == 0) return MWFastFindGrid::kHunkFailed;
    // Taken before the doors, which read their own records and answer their own byte counts; those
    // are added one by one below.
    uint32_t consumed = reader.Consumed();
    MWConnection* lastDoor = nullptr;
    for (uint16_t i = 0; i < doorCount; ++i) {
        auto* door = new MWConnection();
        // The table owns the door from here on, whatever its record holds.
        grid.GetConnectionTable().push_back(door);
        const uint32_t bytes = door->Load(file, grid, this);
        if (bytes == MWFastFindGrid::kHunkFailed) return bytes;
        consumed += bytes;
        lastDoor = door;
    }
    // The actors inside wait, out of play, until somebody comes in; with a door they stand at
    // its inner point, without one where their own records put them.
    const uint16_t lastLayer = static_cast<uint16_t>(grid.GetLayerCount() - 1);
    // The actors are appended directly and not through AddActor, which would wake the humans
    // inside if Brannock or Olmedo were among them.
    for (MWElement* actor : inside) {
        actorsInside.AddTail(actor);
        actor->active = 0;
        actor->sprite->layer = lastLayer;
        if (auto* human = dynamic_cast<MWElementActorHuman*>(actor)) human->SetEnteredSector(this);
        if (lastDoor != nullptr) actor->sprite->SetPosition(lastDoor->pointB);
        actor->sprite->Update();
    }
    return consumed;
}

namespace {

const char* const kSectorBuildingSource = "..\\code\\Game\\World\\MWSectorBuilding";
// An actor state in which a human inside stays asleep.
constexpr uint8_t kActorStateOut = 6;

// A hostile kind also passes IsNonPlayerHuman, since 0x17 & 0xF is 7. CountOccupants therefore
// filters with the wider test first and then splits the result with this one.
bool IsHostile(uint32_t kind) { return (kind & 0x1F) == 0x17; }
bool IsNonPlayerHuman(uint32_t kind) { return (kind & 0xF) == 0x7; }

bool IsBrannockOrOlmedo(const MWElement* actor)
{
    return actor->kind == MWElementKind::kBrannock || actor->kind == MWElementKind::kOlmedo;
}

} // namespace

void MWSectorBuilding::AddActor(MWElement* actor)
{
    if (actor == nullptr) return;
    actorsInside.AddTail(actor);
    if (auto* human = dynamic_cast<MWElementActorHuman*>(actor)) human->SetEnteredSector(this);
    if (!IsBrannockOrOlmedo(actor)) return;

    // The newcomer is already in the list and is tested like the others. The loop only sets active
    // flags, so a human that fails both tests keeps the flag it had.
    for (uint32_t i = 0; i < actorsInside.GetCount(); ++i) {
        auto* human = dynamic_cast<MWElementActorHuman*>(*actorsInside.GetAt(int32_t(i)));
        if (human == nullptr || !MWElementKind::IsHuman(human->kind)) continue;
        if (human->stunned != 0 && human->sprite->posture != MWPositionInterface::kPostureDead &&
            human->actorState != kActorStateOut)
            human->active = 1;
        const auto* npc = dynamic_cast<const MWElementActorNPC*>(human);
        // This second test ignores posture and actor state, so it can bring a non-player human
        // into play that the first test passed over, even a dead one.
        if (npc != nullptr && IsNonPlayerHuman(npc->kind) &&
            (npc->mayEnterBuildingDead != 0 || npc->attachedProjectile != nullptr))
            human->active = 1;
    }
    // The item is handed over as a flag on Brannock, and the pointer is cleared so that it is
    // given back once. Olmedo coming in leaves it where it is.
    if (actor->kind == MWElementKind::kBrannock && thrownItem != nullptr) {
        if (auto* brannock = dynamic_cast<MWBrannock*>(actor)) brannock->holdsDagger = 1;
        thrownItem = nullptr;
    }
}

void MWSectorBuilding::RemoveActor(MWElement* actor)
{
    if (actor == nullptr) return;
    if (auto* human = dynamic_cast<MWElementActorHuman*>(actor)) human->OnSectorLeft();
    // The leaver is taken out before the loop below, which would otherwise clear its active flag
    // too.
    const int32_t at = actorsInside.IndexOf(actor, true);
    if (at >= 0) actorsInside.RemoveAt(at);
    if (!IsBrannockOrOlmedo(actor)) return;

    const MWEngine* engine = MWEngine::Instance();
    const MWElement* other = nullptr;
    if (engine != nullptr)
        other = actor->kind == MWElementKind::kBrannock ? static_cast<MWElement*>(engine->olmedo)
                                                        : static_cast<MWElement*>(engine->brannock);
    const auto* otherHuman = dynamic_cast<const MWElementActorHuman*>(other);
    // The other one's entered sector decides, not the list. Without an engine there is no other
    // one, and everybody left inside becomes inactive.
    if (otherHuman != nullptr && other != actor && otherHuman->enteredSector == this) return;
    for (uint32_t i = 0; i < actorsInside.GetCount(); ++i)
        (*actorsInside.GetAt(int32_t(i)))->active = 0;
}

// An empty list leaves count untouched, but a list holding only dead or player characters sets it
// to 0. Hostiles hide civilians: with three hostiles and five civilians the answer is
// kHostilesInside and the count 3.
int MWSectorBuilding::CountOccupants(uint16_t& count) const
{
    if (actorsInside.IsEmpty()) return kNobodyInside;
    uint16_t hostiles = 0;
    uint16_t civilians = 0;
    auto& actors = const_cast<CursorList<MWElement*>&>(actorsInside);
    for (uint32_t i = 0; i < actors.GetCount(); ++i) {
        const MWElement* actor = *actors.GetAt(int32_t(i));
        if (!IsNonPlayerHuman(actor->kind) ||
            actor->sprite->posture == MWPositionInterface::kPostureDead)
            continue;
        if (IsHostile(actor->kind))
            ++hostiles;
        else
            ++civilians;
    }
    if (hostiles > 0) {
        count = hostiles;
        return kHostilesInside;
    }
    if (civilians > 0) {
        count = civilians;
        return kCiviliansInside;
    }
    count = 0;
    return kNobodyInside;
}

// The order of list, thrown item and marker is the save format. On writing, the marker keeps its
// value and passes the check; on reading, it is replaced by the file's value, which shows whether
// the fields before it were read at the right place.
bool MWSectorBuilding::Serialize(VCFile& file)
{
    MWSaveRecord record(file, kSectorBuildingSource);
    if (!SerializeElementList(file, record, actorsInside)) return false;
    if (!SerializeElementRef(file, thrownItem)) return false;
    uint16_t marker = MWSaveRecord::kMarker;
    record.Field(marker);
    if (!record.Ok()) return false;
    if (marker != MWSaveRecord::kMarker) {
        // A shifted record is never read on as success: the rest of the save would be garbage.
        ReportMessage(0, kSectorBuildingSource, __LINE__, MWSaveRecord::kShifted);
        return false;
    }
    return true;
}

// The human's save record: its own fields, its links by element id and sector index, a marker,
// then the actor's record. The weapon is not saved: the character or the NPC's level record
// restores it.
#include "Elements/MWElementActorHuman.h"

#include "Common/MWSaveRecord.h"
#include "Platform/Shell.h"
#include "VCLIBNG/File/VCFile.h"
#include "World/MWEngine.h"
#include "World/MWFastFindGrid.h"
#include "World/MWRepulsivePoint.h"

namespace {

const char* const kHumanSaveSource = "code/Game/Elements/MWElementActorHumanSave.cpp";
constexpr const char* kWrongLink = "Read error: a link names an element of the wrong kind.";

// Saves of these versions lack the stun recovery.
bool LacksStunRecovery(uint32_t version) { return version >= 256 && version <= 258; }

bool IsHorseOrNone(const MWElement* element)
{
    return element == nullptr || MWElementKind::IsHorse(element->kind);
}
bool IsPlayerCharacterOrNone(const MWElement* element)
{
    return element == nullptr || MWElementKind::IsPlayerCharacter(element->kind);
}
bool IsObjectOrNone(const MWElement* element)
{
    return element == nullptr ||
           (MWElementKind::IsObject(element->kind) && !MWElementKind::IsProjectile(element->kind));
}

} // namespace

bool MWElementActorHuman::Serialize(VCFile& file)
{
    MWSaveRecord record(file, kHumanSaveSource);
    if (!LacksStunRecovery(file.version)) record.Field(stunRecovery);
    record.Field(mayUseHorses).Field(sectorHandled).Field(stunned).Field(health).Field(stunLevel);
    record.Field(roundsLoaded).Field(burstCount).Field(killedByMarkedHit);
    record.Field(fadeTicksLeft).Field(fadeTicks).Field(fadePercent).Field(fadeFalling);
    record.Field(fadeSeconds);
    if (!record.Ok()) return false;
    if (file.IsReading()) {
        // A fade as saved may say anything: every fade must end without dividing by zero.
        if (fadeTicksLeft < 0) fadeTicksLeft = 0;
        if (fadeTicks < fadeTicksLeft) fadeTicks = fadeTicksLeft;
    }

    MWElement* savedHolder = holder;
    MWElement* savedGun = gun;
    MWElement* savedHorse = horse;
    if (!SerializeElementRef(file, savedHolder) || !SerializeElementRef(file, savedGun) ||
        !SerializeElementRef(file, savedHorse))
        return false;
    if (file.IsReading()) {
        if (!IsPlayerCharacterOrNone(savedHolder) || !IsObjectOrNone(savedGun) ||
            !IsHorseOrNone(savedHorse)) {
            ReportMessage(0, kHumanSaveSource, __LINE__, kWrongLink);
            return false;
        }
        holder = savedHolder;
        gun = savedGun;
        horse = savedHorse;
    }

    record.Field(repulsivePoint->x).Field(repulsivePoint->y);
    if (!record.Ok()) return false;
    if (!SerializeAreaRef(file, enteredSector)) return false;
    if (!record.EndWithMarker()) return false;
    return MWElementActor::Serialize(file);
}

bool MWElementActorHuman::SerializeAreaRef(VCFile& file, MWSector*& sector)
{
    MWFastFindGrid* sectors = grid != nullptr ? grid : MWFastFindGrid::gInstance;
    if (sectors != nullptr) {
        MWSector* transferred = sector;
        if (!sectors->SerializeSectorRef(file, transferred)) return false;
        sector = transferred;
        return true;
    }
    // Without a level no sector exists: only none can be written or read.
    MWSaveRecord record(file, kHumanSaveSource);
    uint16_t none = MWFastFindGrid::kNoReference;
    record.Field(none);
    if (!record.Ok() || none != MWFastFindGrid::kNoReference) return false;
    sector = nullptr;
    return true;
}

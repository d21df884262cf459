#include "World/MWSectorLift.h"

#include "Elements/MWElement.h"
#include "Elements/MWElementActorAnimal.h"
#include "World/MWSaveRecord.h"

namespace {

const char* const kSourcePath = "..\\code\\Game\\World\\MWSectorLift";

bool IsPlayerCharacter(const MWElement* actor) { return (actor->kind & 0xF) == 0xF; }

// Codes that a lift never replaces: a run and a crouched move go on as they are.
bool KeepsCode(uint32_t code) { return code == 5 || code == 196; }

} // namespace

void MWSectorLift::RegisterRider(const MWElement* actor, bool boarding, uint8_t& calledFlag,
                                 uint32_t delay)
{
    const bool player = actor != nullptr && IsPlayerCharacter(actor);
    if (boarding) {
        ++riders;
        if (player) ++playerRiders;
        calledFlag = 1;
        departureDelay = delay;
        return;
    }
    // A rider leaving twice must not wrap the counts round to 65535.
    if (riders > 0) --riders;
    if (player && playerRiders > 0) --playerRiders;
    if (riders == 0) {
        departureDelay = 0;
        calledFrom4 = 0;
        calledFrom5 = 0;
    }
}

void MWSectorLift::RegisterRiderEntry4(const MWElement* actor, bool boarding)
{
    RegisterRider(actor, boarding, calledFrom4, kDelayGate4);
}

void MWSectorLift::RegisterRiderEntry5(const MWElement* actor, bool boarding)
{
    RegisterRider(actor, boarding, calledFrom5, kDelayGate5);
}

bool MWSectorLift::IsReadyForEntry(uint8_t calledFlag)
{
    if (departureDelay != 0) {
        --departureDelay;
        return false;
    }
    return riders == 0 || calledFlag != 0;
}

bool MWSectorLift::IsReadyForEntry4() { return IsReadyForEntry(calledFrom4); }

bool MWSectorLift::IsReadyForEntry5() { return IsReadyForEntry(calledFrom5); }

bool MWSectorLift::CanCarry(const MWElement* actor) const
{
    if (actor == nullptr) return false;
    const uint32_t kind = actor->kind;
    switch (liftType) {
    case 1:
        if ((kind & 7) == 3) {
            const uint32_t subtype = MWElementActorAnimal::SubtypeOf(actor);
            return subtype == 1 || subtype == 7;
        }
        return true;
    case 2:
        return ((kind & 7) == 7 && (kind & 0x1F) != MWElement::KindCivilian) ||
               kind == MWElement::KindAnimalSubtype7;
    case 4: return kind == MWElement::KindBrannock || kind == MWElement::KindAnimalSubtype7;
    default: return true;
    }
}

uint32_t MWSectorLift::GetStepCodeForward(uint32_t code) const
{
    switch (liftType) {
    case 0: return KeepsCode(code) ? code : 3;
    case 1: return KeepsCode(code) ? code : 4;
    case 2: return 14;
    case 3: return 4;
    case 4: return 48;
    default: return 4;
    }
}

uint32_t MWSectorLift::GetStepCodeBackward(uint32_t code) const
{
    switch (liftType) {
    case 0: return KeepsCode(code) ? code : 3;
    case 1: return KeepsCode(code) ? code : 4;
    case 2: return 11;
    case 3: return 4;
    case 4: return 45;
    default: return 4;
    }
}

bool MWSectorLift::Serialize(VCFile& file)
{
    MWSaveRecord record(file, kSourcePath);
    if (file.version >= kPlayerRidersVersion) record.Field(playerRiders);
    record.Field(riders).Field(calledFrom5).Field(calledFrom4).Field(departureDelay);
    return record.Ok();
}

// The hostile behaviour's life: construction and destruction, the hostile part of the NPC's
// level record with the profile copies it brings, the tension, the admission
// of a new reaction, the list operations and the smallest forms of the remaining slots.
#include "AI/MWArtificialMalignity.h"

#include "Elements/MWArmsTrader.h"
#include "Elements/MWCharacterProfile.h"
#include "Elements/MWElementActorNPC.h"
#include "Elements/MWPsychoanalyst.h"
#include "Elements/MWSprite.h"
#include "World/MWSeekPoint.h"
#include "World/MWSector.h"

#include <algorithm>

namespace {

// The trait the hostile behaviour reads, and the aim codes' meaningful bits.
constexpr uint32_t kTrait = 7;
constexpr uint8_t kAimCodeBits = 0x7F;
// What a new hostile behaviour starts as: alarmed, so that a level record may only lower it.
constexpr int32_t kAlarmedAttitude = 4;
// The tension's ceiling.
constexpr uint8_t kMaxTension = 100;

} // namespace

MWArtificialMalignity::MWArtificialMalignity(bool mostDerived)
{
    // The shared base is built by the language before this body, whoever is most derived.
    (void)mostDerived;
    state = kStateRoutine;
    attitude = kAlarmedAttitude;
    operatedObject = nullptr;
}

MWArtificialMalignity::~MWArtificialMalignity()
{
    delete ownSeekPoint1;
    delete ownSeekPoint2;
    ownSeekPoint1 = nullptr;
    ownSeekPoint2 = nullptr;
    routePoints.DeleteAllPayloads();
}

uint32_t MWArtificialMalignity::LoadBehaviourFromLevel(VCFile& file)
{
    MWRecordReader reader(file);
    uint32_t id = 0;
    uint16_t rank = 0;
    uint8_t aimCode = 0;
    uint8_t alcohol = 0;
    reader.Read(id);
    reader.Read(rank);
    reader.Read(aimCode);
    reader.Read(alcohol);
    // A record cut short changes nothing; the level's reader sees the short count.
    if (!reader.Ok()) return reader.Consumed();
    profileId = id;
    buildingRank = rank;

    MWPsychoanalyst* catalogue = MWPsychoanalyst::Instance();
    profile =
        catalogue != nullptr ? catalogue->FindProfile(static_cast<int32_t>(profileId)) : nullptr;
    // A profile the catalogue lacks leaves a villain of the least attributes with the
    // catalogue's first firearm: the level still loads and the villain can still shoot.
    for (uint32_t i = 0; i < attributes.size(); ++i) {
        const uint8_t value = profile != nullptr ? profile->GetAttribute(i) : 0;
        attributes[i] = std::max<uint8_t>(value, 1);
    }
    trait7 = profile != nullptr ? profile->GetBehaviourTrait(kTrait) : 0;
    if (owner != nullptr) {
        MWArmsTrader* arms = MWArmsTrader::Instance();
        MWFirearm* firearm = nullptr;
        if (arms != nullptr && profile != nullptr)
            firearm = arms->FindFirearm(profile->weaponId);
        else if (arms != nullptr && !arms->GetProfiles().IsEmpty())
            // Reading an item moves only the list's cursor.
            firearm = *const_cast<CursorList<MWFirearm*>&>(arms->GetProfiles()).GetAt(0);
        owner->weapon = firearm;
        owner->health = attributes[MWCharacterProfile::kHealthAttribute];
    }

    static constexpr int32_t kAttitudes[] = {1, 2, 4};
    const uint8_t choice = aimCode & kAimCodeBits;
    if (choice >= 1 && choice <= 3) attitude = kAttitudes[choice - 1];
    // The drink's formulas hold up to 100 only.
    bloodAlcohol = std::min(alcohol, kMaxBloodAlcohol);
    return reader.Consumed();
}

void MWArtificialMalignity::RaiseTension(uint8_t amount)
{
    tension = static_cast<uint8_t>(std::min<int32_t>(tension + amount, kMaxTension));
}

// ---------------------------------------------------------------------------------------------
// Reaction admission.

bool MWArtificialMalignity::AdmitReaction()
{
    bool admitted = stimulusClass >= currentPriority;
    if (!admitted && state != kStateSearching && state != kStateLooking) {
        // Without an NPC there is nothing active to interrupt.
        const bool inactive = owner == nullptr || owner->active == 0;
        const MWSector* area =
            owner != nullptr && owner->sprite != nullptr ? owner->sprite->motionArea : nullptr;
        const bool inside = area != nullptr && (area->kindBits & MWSector::kKindBuilding) != 0;
        admitted = inactive || inside || basePriority == 0;
    }
    if (admitted) currentPriority = stimulusClass;
    return admitted;
}

bool MWArtificialMalignity::PassReactionGate(const MWLocation& eventPlace)
{
    if (AdmitReaction()) return true;
    if (owner != nullptr) owner->AlertToEvent(eventPlace, kGlanceTicks);
    return false;
}

// ---------------------------------------------------------------------------------------------
// Lists and what other parts tell the behaviour.

void MWArtificialMalignity::ForgetEnemy(MWElement* element)
{
    for (int32_t index = knownTargets.IndexOf(element, true); index >= 0;
         index = knownTargets.IndexOf(element, true))
        knownTargets.RemoveAt(index);
}

void MWArtificialMalignity::OnBuildingTransition(uint8_t entered)
{
    if (entered != 0) return;
    outsideFlag = 1;
    buildingRank = 0;
}

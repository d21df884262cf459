// The hostile part of the NPC's level record and the profile copies it brings.
#include "AI/MWArtificialMalignity.h"

#include "Elements/MWArmsTrader.h"
#include "Elements/MWCharacterProfile.h"
#include "Elements/MWElementActorNPC.h"
#include "Elements/MWPsychoanalyst.h"

#include <algorithm>

namespace {

// The trait the hostile behaviour reads, and the aim codes' meaningful bits.
constexpr uint32_t kTrait = 7;
constexpr uint8_t kAimCodeBits = 0x7F;

} // namespace

uint32_t MWArtificialMalignity::LoadBehaviourFromLevel(VCFile& file)
{
    MWRecordReader reader(file);
    uint8_t aimCode = 0;
    uint8_t alcohol = 0;
    reader.Read(profileId);
    reader.Read(exitTurn);
    reader.Read(aimCode);
    reader.Read(alcohol);
    if (!reader.Ok()) return 0;

    MWPsychoanalyst* catalogue = MWPsychoanalyst::Instance();
    profile =
        catalogue != nullptr ? catalogue->FindProfile(static_cast<int32_t>(profileId)) : nullptr;
    // A profile the catalogue lacks leaves a villain of the least attributes, unarmed: the
    // level still loads.
    for (uint32_t i = 0; i < attributes.size(); ++i) {
        const uint8_t value = profile != nullptr ? profile->GetAttribute(i) : 0;
        attributes[i] = std::max<uint8_t>(value, 1);
    }
    trait7 = profile != nullptr ? profile->GetBehaviourTrait(kTrait) : 0;
    if (owner != nullptr) {
        MWArmsTrader* arms = MWArmsTrader::Instance();
        owner->weapon =
            profile != nullptr && arms != nullptr ? arms->FindFirearm(profile->weaponId) : nullptr;
        owner->health = attributes[MWCharacterProfile::kHealthAttribute];
    }

    static constexpr int32_t kAttitudes[] = {1, 2, 4};
    const uint8_t choice = aimCode & kAimCodeBits;
    if (choice >= 1 && choice <= 3) attitude = kAttitudes[choice - 1];
    // The drink's formulas hold up to 100 only.
    bloodAlcohol = std::min(alcohol, kMaxBloodAlcohol);
    return reader.Consumed();
}

// Fuzz target: the weapon and character catalogues. The input is written as both
// data/configuration/weapons.dat and characters.dat and read by both catalogues. A failed load
// must leave a catalogue empty, with no special weapon; a load never holds more records than the
// file has room for, and lookups answer from what was read.
#include "FuzzScratch.h"

#include "Elements/MWArmsTrader.h"
#include "Elements/MWCharacterProfile.h"
#include "Elements/MWFirearm.h"
#include "Elements/MWPsychoanalyst.h"

#include <cstdint>
#include <filesystem>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzScratch::Enter();
    std::filesystem::create_directories(FuzzScratch::Path("data/configuration"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!FuzzScratch::Put("data/configuration/weapons.dat", data, size) ||
        !FuzzScratch::Put("data/configuration/characters.dat", data, size))
        return 0;
    const size_t records = size < 4 ? 0 : size - 4;

    MWArmsTrader weapons;
    const bool weaponsLoaded = weapons.LoadWeaponProfiles();
    const uint32_t weaponCount = weapons.GetProfiles().GetCount();
    if (weaponCount > records / MWFirearm::kRecordBytes) __builtin_trap();
    if (!weaponsLoaded && weaponCount != 0) __builtin_trap();
    for (int32_t id : {-2, -3, -4, -5}) {
        MWFirearm* special = weapons.GetSpecialFirearm(id);
        if (special == nullptr) continue;
        if (!weaponsLoaded || static_cast<int16_t>(special->id) != id) __builtin_trap();
        special->RollDamage(special->range, special->range / 2);
    }
    if ((weapons.FindFirearm(1) == nullptr) != (weaponCount == 0)) __builtin_trap();

    MWPsychoanalyst profiles;
    const bool profilesLoaded = profiles.LoadProfiles();
    const uint32_t profileCount = profiles.GetProfiles().GetCount();
    if (profileCount > records / MWCharacterProfile::kRecordBytes) __builtin_trap();
    if (!profilesLoaded && profileCount != 0) __builtin_trap();
    profiles.FindProfile(-2);
    return 0;
}

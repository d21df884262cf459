/*
 * Reads one fixed-size character record field by field and gives bounds-checked access to its two
 * byte tables.
 */
#include "Elements/MWCharacterProfile.h"

#include "Platform/Shell.h"
#include "VCLIBNG/File/VCFile.h"

namespace {

constexpr const char* kCharacterProfileSource = "..\\code\\Game\\Elements\\MWCharacterProfile";
constexpr uint32_t kUnusedBytes = 16;

// Copies raw bytes into the value, so T must be a plain type of exactly the file's size.
template <typename T>
bool ReadField(VCFile& file, T& value)
{
    if (file.Serialize(&value, sizeof value) == VCFileNoError) return true;
    ReportMessage(0, kCharacterProfileSource, __LINE__, "Serialize failed reason is %s",
                  file.GetErrorText().c_str());
    return false;
}

} // namespace

bool MWCharacterProfile::Load(VCFile& file)
{
    if (!ReadField(file, id)) return false;
    uint8_t unused[kUnusedBytes];
    if (file.Serialize(unused, kUnusedBytes) != VCFileNoError) return false;
    // File order, which differs from the member order. With the id and the skipped bytes it makes
    // 4 + 16 + 7 + 2 + 4 + 8 = 41, kRecordBytes.
    return ReadField(file, attributes) && ReadField(file, reserved) && ReadField(file, weaponId) &&
           ReadField(file, traits);
}

uint8_t MWCharacterProfile::GetAttribute(uint32_t index) const
{
    return index < kAttributeCount ? attributes[index] : 0;
}

uint8_t MWCharacterProfile::GetBehaviourTrait(uint32_t index) const
{
    return index < kTraitCount ? traits[index] : 0;
}

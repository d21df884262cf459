#include "Elements/MWCharacterProfile.h"

#include "Elements/MWCatalogueFile.h"
#include "VCLIBNG/File/VCFile.h"

namespace {

constexpr const char* kCharacterProfileSource = "..\\code\\Game\\Elements\\MWCharacterProfile";

} // namespace

bool MWCharacterProfile::Load(VCFile& file)
{
    const auto read = [&file](auto& field) {
        return MWCatalogueFile::ReadField(file, field, kCharacterProfileSource);
    };
    if (!read(id)) return false;
    if (!MWCatalogueFile::SkipUnused(file)) return false;
    return read(attributes) && read(reserved) && read(weaponId) && read(traits);
}

uint8_t MWCharacterProfile::GetAttribute(uint32_t index) const
{
    return index < kAttributeCount ? attributes[index] : 0;
}

uint8_t MWCharacterProfile::GetBehaviourTrait(uint32_t index) const
{
    return index < kTraitCount ? traits[index] : 0;
}

/*
 * Keeps the one list of character profiles and finds a profile by id. The constructor registers
 * the object as the current catalogue, LoadProfiles empties the list and refills it through the
 * shared catalogue reader, and FindProfile then walks it. A refill deletes the old profiles, so a
 * pointer from FindProfile must not be kept across a load.
 */
#include "Elements/MWPsychoanalyst.h"

#include "Elements/MWCatalogueFile.h"
#include "Elements/MWCharacterProfile.h"
#include "Platform/Shell.h"

namespace {

constexpr const char* kPsychoanalystSource = "..\\code\\Game\\Elements\\MWPsychoanalyst";

MWPsychoanalyst* gPsychoanalyst = nullptr;

} // namespace

MWPsychoanalyst::MWPsychoanalyst() { gPsychoanalyst = this; }

MWPsychoanalyst::~MWPsychoanalyst()
{
    // A newer catalogue may have registered itself before this one dies; the test leaves that
    // registration in place.
    if (gPsychoanalyst == this) gPsychoanalyst = nullptr;
    Clear();
}

MWPsychoanalyst* MWPsychoanalyst::Instance() { return gPsychoanalyst; }

void MWPsychoanalyst::Clear() { m_profiles.DeleteAllPayloads(); }

bool MWPsychoanalyst::LoadProfiles()
{
    Clear();
    static constexpr MWCatalogueFile::Texts kTexts = {kPsychoanalystSource, kFileName,
                                                      "Unable to locate character profile file",
                                                      "character profiles"};
    const bool loaded = MWCatalogueFile::Load(
        m_profiles, kTexts, kVersion, MWCharacterProfile::kRecordBytes,
        [](MWCharacterProfile& profile, VCFile& file) { return profile.Load(file); },
        [](MWCharacterProfile&) {});
    if (!loaded) Clear();
    return loaded;
}

MWCharacterProfile* MWPsychoanalyst::FindProfile(int32_t id)
{
    // The walk counts in 16 bits, as the catalogue's count does.
    const uint16_t count = static_cast<uint16_t>(m_profiles.GetCount());
    // A linear walk in list order, so of two profiles with the same id the earlier one wins.
    for (uint16_t i = 0; i < count; ++i) {
        MWCharacterProfile* profile = *m_profiles.GetAt(i);
        if (profile->id == id) return profile;
    }
    ReportMessage(1, kPsychoanalystSource, __LINE__, "Character could not be found in catalog.");
    return nullptr;
}

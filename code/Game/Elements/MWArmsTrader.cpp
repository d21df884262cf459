/*
 * Fills the weapon list from its file and answers lookups by id. Each record read is also offered
 * to the special slots, which only borrow pointers from the list, so Clear empties both together.
 * The catalogue constructed last is the one Instance returns.
 */
#include "Elements/MWArmsTrader.h"

#include "Elements/MWCatalogueFile.h"
#include "Elements/MWFirearm.h"
#include "Platform/Shell.h"

namespace {

constexpr const char* kArmsTraderSource = "..\\code\\Game\\Elements\\MWArmsTrader";

MWArmsTrader* gArmsTrader = nullptr;

// Slot of a special id, compared as a signed 16-bit value; -1 for any other id.
int32_t SpecialSlot(int32_t id)
{
    // Only the low 16 bits count: 65534 is taken as -2 and gets slot 0, and -5 gets slot 3.
    const int16_t key = static_cast<int16_t>(id);
    return key <= MWArmsTrader::kPreciseId && key >= MWArmsTrader::kSpareId
               ? MWArmsTrader::kPreciseId - key
               : -1;
}

} // namespace

MWArmsTrader::MWArmsTrader() { gArmsTrader = this; }

MWArmsTrader::~MWArmsTrader()
{
    // A newer catalogue may have registered since, and its entry must stay.
    if (gArmsTrader == this) gArmsTrader = nullptr;
    Clear();
}

MWArmsTrader* MWArmsTrader::Instance() { return gArmsTrader; }

void MWArmsTrader::Clear()
{
    m_special.fill(nullptr);
    m_profiles.DeleteAll();
}

bool MWArmsTrader::LoadWeaponProfiles()
{
    Clear();
    static constexpr MWCatalogueFile::Texts kTexts = {
        kArmsTraderSource, kFileName, "Unable to locate weapon profile file", "weapon profiles"};
    const bool loaded = MWCatalogueFile::Load(
        m_profiles, kTexts, kVersion, MWFirearm::kRecordBytes,
        [](MWFirearm& profile, VCFile& file) { return profile.LoadProfile(file); },
        [this](MWFirearm& profile) {
            const int32_t slot = SpecialSlot(profile.id);
            if (slot < 0) return;
            // A later record with the same id takes over the slot, while FindFirearm still answers
            // the first.
            m_special[slot] = &profile;
            if (slot == 0) profile.range = kPreciseRange;
        });
    // A load that stops midway has already added profiles, the unfinished one included.
    if (!loaded) Clear();
    return loaded;
}

MWFirearm* MWArmsTrader::FindFirearm(int32_t id)
{
    const int32_t count = static_cast<int32_t>(m_profiles.GetCount());
    for (int32_t i = 0; i < count; ++i) {
        MWFirearm* profile = *m_profiles.GetAt(i);
        if (profile->id == id) return profile;
    }
    ReportMessage(1, kArmsTraderSource, __LINE__, "Firearm could not be found in catalog.");
    return count == 0 ? nullptr : *m_profiles.GetAt(0);
}

MWFirearm* MWArmsTrader::GetSpecialFirearm(int32_t id) const
{
    const int32_t slot = SpecialSlot(id);
    return slot < 0 ? nullptr : m_special[slot];
}

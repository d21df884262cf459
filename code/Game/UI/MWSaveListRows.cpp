/*
 * Turns the profile's saves into list rows. ForLoading follows each default save with the saves of
 * its mission, while ForSaving filters the current mission's list by type. The rows hold plain
 * pointers to the profile's saves, so they must not outlive them.
 */
#include "UI/MWSaveListRows.h"

#include "Profile/MWPlayerProfile.h"
#include "Profile/MWSaveGame.h"
#include "UI/MWUIRendererColumnListBox.h"

std::u16string MWSaveListRows::Text(const MWDynamicSaveGame& save)
{
    return save.title + MWUIRendererColumnListBox::kSeparator + save.GetDateText();
}

std::vector<MWSaveListRows::Row<MWSaveGame>> MWSaveListRows::ForLoading(MWPlayerProfile& profile)
{
    std::vector<Row<MWSaveGame>> rows;
    CursorList<MWSaveGame*> starts = profile.GetDefaultSaves();
    for (uint32_t i = 0; i < starts.GetCount(); ++i) {
        MWSaveGame* start = *starts.GetAt(static_cast<int32_t>(i));
        // With no separator in the text the start's date column stays empty, and
        // MWUIRendererColumnListBox widens the title over it.
        rows.push_back({start->title, start, 0});
        CursorList<MWDynamicSaveGame*> saves = profile.GetSavesForMission(start->missionIndex);
        for (uint32_t s = 0; s < saves.GetCount(); ++s) {
            MWDynamicSaveGame* save = *saves.GetAt(static_cast<int32_t>(s));
            rows.push_back({Text(*save), save, kIndented});
        }
    }
    return rows;
}

std::vector<MWSaveListRows::Row<MWCustomSaveGame>>
MWSaveListRows::ForSaving(MWPlayerProfile& profile)
{
    std::vector<Row<MWCustomSaveGame>> rows;
    CursorList<MWDynamicSaveGame*>* saves =
        profile.FindMissionList(static_cast<int32_t>(profile.currentMission));
    if (saves == nullptr) return rows;
    // The cast gives null for a save of another type, which gets no row.
    for (uint32_t i = 0; i < saves->GetCount(); ++i)
        if (auto* save = dynamic_cast<MWCustomSaveGame*>(*saves->GetAt(static_cast<int32_t>(i))))
            rows.push_back({Text(*save), save, 0});
    return rows;
}

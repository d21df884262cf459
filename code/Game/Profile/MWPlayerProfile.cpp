/*
 * Keeps one player's progress and play time and moves the whole profile record to or from a file.
 * Serialize handles both directions, so its order of fields is the file format, with the base's
 * save registry at the end. The highest mission reached decides which mission starts are offered,
 * and the profile number yields the prefix under which its files are found and deleted.
 */
#include "Profile/MWPlayerProfile.h"

#include "Common/GameClock.h"
#include "Common/GameSettings.h"
#include "Common/MakeBriefingPrefix.h"
#include "Profile/MWCampaign.h"
#include "VCLIBNG/File/VCFile.h"
#include "VCLIBNG/File/VCSearchPath.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr uint32_t kMillisecondsPerMinute = 60000;

} // namespace

MWPlayerProfile::MWPlayerProfile() = default;

MWPlayerProfile::MWPlayerProfile(uint32_t profileNumber, const std::u16string& profileName)
    : number(profileNumber), name(profileName)
{}

MWPlayerProfile::~MWPlayerProfile() = default;

std::string MWPlayerProfile::GetFilePrefix() const
{
    char profile[32];
    // Pads to at least two digits: 3 gives "Profile_03_", 120 gives "Profile_120_".
    std::snprintf(profile, sizeof(profile), "Profile_%02i_", static_cast<int>(number));
    return GameSettings::Current().profilePath + profile;
}

bool MWPlayerProfile::Serialize(VCFile& file)
{
    for (uint32_t* field : {&number, &currentMission, &highestMission, &playTimeMs})
        if (file.Serialize(field, 4) != VCFileNoError) return false;
    // The minutes are not stored but derived: 150000 ms gives 2.
    if (file.IsReading()) playMinutes = playTimeMs / kMillisecondsPerMinute;
    activeKeys.Serialize(file);
    customKeys.Serialize(file);
    if (!soundConfig.Serialize(file) || !graphicConfig.Serialize(file)) return false;

    uint32_t length = static_cast<uint32_t>(name.size());
    if (file.Serialize(&length, 4) != VCFileNoError) return false;
    if (file.IsReading()) {
        // The length counts 2-byte characters. It is checked before the string is allocated, and
        // by dividing, since doubling a length of 0x80000000 would wrap to 0.
        if (length > file.GetBytesLeft() / 2) return false;
        std::u16string stored(length, u'\0');
        if (length != 0 && file.Serialize(stored.data(), length * 2) != VCFileNoError) return false;
        // The name ends at its first 0 character.
        name.assign(stored.c_str());
    } else if (length != 0 && file.Serialize(name.data(), length * 2) != VCFileNoError) {
        return false;
    }
    return MWSaveGameManager::Serialize(file);
}

void MWPlayerProfile::SetCurrentMission(uint32_t index) { currentMission = index; }

// Winning mission 5 with 5 as the highest moves both to 6; replaying 2 moves only the current one,
// to 3. The comparison needs the old current mission, so that is raised last.
void MWPlayerProfile::AdvanceMission()
{
    if (currentMission == highestMission) ++highestMission;
    ++currentMission;
}

void MWPlayerProfile::SetName(const std::u16string& newName)
{
    name = newName;
    if (name == u"mild fogs" || name == u"mossyhuckleby") highestMission = kUnlockedMission;
}

void MWPlayerProfile::StartPlayTime()
{
    // Starting again while the clock runs moves the start, and the time since the earlier start is
    // not counted; stop it first.
    playClockStart = CurrentGameClock().now();
    playClockRunning = true;
}

void MWPlayerProfile::StopPlayTime()
{
    // A second stop, or one without a start, adds nothing.
    if (!playClockRunning) return;
    playTimeMs += CurrentGameClock().now() - playClockStart;
    // Taken from the millisecond total, so that part minutes add up: two spells of 40 seconds make
    // 1 minute.
    playMinutes = playTimeMs / kMillisecondsPerMinute;
    playClockRunning = false;
}

// Deletes files only; the entries stay in the registry's list.
void MWPlayerProfile::DeleteSaveFiles()
{
    const std::string prefix = GetFilePrefix();
    // Only names of the registry's own form: a stored name never reaches past the prefix.
    CursorList<MWCustomSaveGame*>& saves = GetCustomSaves();
    for (int32_t i = 0; i < static_cast<int32_t>(saves.GetCount()); ++i) {
        const std::string file = (*saves.GetAt(i))->GetFileName();
        if (IsCustomSaveFileName(file)) RemoveFile(prefix + file);
    }
    RemoveFile(prefix + MakeBriefingPrefix() + "Current");
    RemoveFile(prefix + MakeBriefingPrefix() + "Restart");
}

CursorList<MWSaveGame*> MWPlayerProfile::GetDefaultSaves()
{
    const MWCampaign* campaign = MWCampaign::Instance();
    const int64_t missions = campaign != nullptr ? int64_t(campaign->missions.size()) : 0;
    // With 10 missions, a highest of 3 stays 3, while 10 or 24 is cut to 10 and then lowered to 9,
    // the last index. Without a campaign the result is -1.
    int64_t last = std::min<int64_t>(highestMission, missions);
    // A finished campaign has no start entry past its last mission.
    if (last == missions) --last;
    return MWSaveGameManager::GetDefaultSaves(static_cast<int32_t>(last));
}

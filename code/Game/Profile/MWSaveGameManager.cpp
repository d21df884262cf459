#include "Profile/MWSaveGameManager.h"

#include "Platform/Shell.h"
#include "Profile/MWCampaign.h"
#include "VCLIBNG/File/VCFile.h"

#include <algorithm>

namespace {

// The smallest stored custom save record: mission and name length.
constexpr uint32_t kRecordHeadBytes = 8;
// How many numbers in a row a new save passes over because their files exist.
constexpr uint32_t kMaxSkippedNumbers = 1000;

template <typename T>
bool Transfer(VCFile& file, T& value)
{
    return file.Serialize(&value, sizeof(T)) == VCFileNoError;
}

// The number in "Save_NNN.dat", or -1 when the name has none that fits the counter.
int64_t CustomSaveNumber(const std::string& name)
{
    if (!MWSaveGameManager::IsCustomSaveFileName(name)) return -1;
    int64_t number = 0;
    for (size_t at = 5; at + 4 < name.size(); ++at) {
        number = number * 10 + (name[at] - '0');
        if (number > int64_t(UINT32_MAX)) return -1;
    }
    return number;
}

} // namespace

MWSaveGameManager::MWSaveGameManager() : m_quickSave(std::make_unique<MWQuickSaveGame>(this)) {}

MWSaveGameManager::~MWSaveGameManager()
{
    m_quickSave.reset();
    m_savesByMission.clear();
    m_defaultSaves.DestroyOwning();
    m_customSaves.DestroyOwning();
}

bool MWSaveGameManager::IsCustomSaveFileName(const std::string& name)
{
    return MWCustomSaveGame::IsOwnFileName(name);
}

MWCustomSaveGame* MWSaveGameManager::AddCustomSave(int32_t missionIndex)
{
    // A file of the next number that the registry does not know (its record was lost, or a
    // hostile one held a low counter) would be overwritten: such numbers are passed over.
    uint32_t number = m_saveCounter++;
    for (uint32_t tries = 0; tries < kMaxSkippedNumbers &&
                             FileExists(GetFilePrefix() + MWCustomSaveGame::MakeFileName(number));
         ++tries)
        number = m_saveCounter++;
    auto* save = new MWCustomSaveGame(this, missionIndex, number);
    m_customSaves.AddTail(save);
    RegisterSave(save);
    return save;
}

void MWSaveGameManager::RegisterSave(MWDynamicSaveGame* save)
{
    if (save == nullptr) return;
    CursorList<MWDynamicSaveGame*>& list = GetMissionList(save->missionIndex);
    const int32_t count = static_cast<int32_t>(list.GetCount());
    for (int32_t i = 0; i < count; ++i) {
        if (!save->IsLessThan(**list.GetAt(i))) {
            list.InsertAt(save, i);
            return;
        }
    }
    list.AddTail(save);
}

void MWSaveGameManager::UnregisterSave(MWDynamicSaveGame* save)
{
    if (save == nullptr) return;
    CursorList<MWDynamicSaveGame*>* list = FindMissionList(save->missionIndex);
    if (list == nullptr) return;
    const int32_t index = list->IndexOf(save, true);
    if (index >= 0) list->RemoveAt(index);
}

CursorList<MWDynamicSaveGame*>& MWSaveGameManager::GetMissionList(int32_t missionIndex)
{
    return m_savesByMission[missionIndex];
}

CursorList<MWDynamicSaveGame*>* MWSaveGameManager::FindMissionList(int32_t missionIndex)
{
    const auto found = m_savesByMission.find(missionIndex);
    return found != m_savesByMission.end() ? &found->second : nullptr;
}

CursorList<MWSaveGame*> MWSaveGameManager::GetDefaultSaves(int64_t lastMission)
{
    // A hostile highest mission must not make billions of entries: there is at most one past
    // the campaign's last mission (the campaign finished).
    const MWCampaign* campaign = MWCampaign::Instance();
    const int64_t missions = campaign != nullptr ? int64_t(campaign->missions.size()) : 0;
    const int64_t last = std::min(lastMission, missions);
    while (int64_t(m_defaultSaves.GetCount()) <= last)
        m_defaultSaves.AddTail(
            new MWDefaultSaveGame(this, static_cast<int32_t>(m_defaultSaves.GetCount())));
    CursorList<MWSaveGame*> result;
    const int32_t count = static_cast<int32_t>(m_defaultSaves.GetCount());
    for (int32_t i = 0; i < count; ++i) result.AddTail(*m_defaultSaves.GetAt(i));
    return result;
}

CursorList<MWDynamicSaveGame*> MWSaveGameManager::GetSavesForMission(int32_t missionIndex)
{
    CursorList<MWDynamicSaveGame*> result;
    if (const auto* list = FindMissionList(missionIndex)) result = *list;
    m_quickSave->LoadHeader();
    // A quick save whose file has gone since its header was read is no longer offered.
    if (m_quickSave->missionIndex == missionIndex && m_quickSave->IsValid())
        result.AddHead(m_quickSave.get());
    return result;
}

MWCustomSaveGame* MWSaveGameManager::GetNewestCustomSave()
{
    MWCustomSaveGame* newest = nullptr;
    const int32_t count = static_cast<int32_t>(m_customSaves.GetCount());
    for (int32_t i = 0; i < count; ++i) {
        MWCustomSaveGame* save = *m_customSaves.GetAt(i);
        if (newest == nullptr || save->GetTimeKey() > newest->GetTimeKey()) newest = save;
    }
    return newest;
}

MWDynamicSaveGame* MWSaveGameManager::GetMostRecentSave()
{
    MWCustomSaveGame* custom = GetNewestCustomSave();
    m_quickSave->LoadHeader();
    if (!m_quickSave->IsValid()) return custom;
    if (custom == nullptr || m_quickSave->GetTimeKey() >= custom->GetTimeKey())
        return m_quickSave.get();
    return custom;
}

void MWSaveGameManager::DeleteSave(MWSaveGame* save)
{
    auto* custom = dynamic_cast<MWCustomSaveGame*>(save);
    if (custom == nullptr) return;
    const int32_t index = m_customSaves.IndexOf(custom, true);
    if (index < 0) return;
    // Only a name of the registry's own form is ever joined to the prefix and removed.
    if (IsCustomSaveFileName(custom->fileName)) RemoveFile(GetFilePrefix() + custom->fileName);
    UnregisterSave(custom);
    m_customSaves.RemoveAt(index);
    delete custom;
}

bool MWSaveGameManager::Serialize(VCFile& file)
{
    if (!file.IsReading()) {
        uint32_t count = m_customSaves.GetCount();
        if (!Transfer(file, m_saveCounter) || !Transfer(file, count)) return false;
        for (int32_t i = 0; i < static_cast<int32_t>(count); ++i)
            if (!(*m_customSaves.GetAt(i))->Serialize(file)) return false;
        return true;
    }
    uint32_t counter = 0, count = 0;
    if (!Transfer(file, counter)) return false;
    m_saveCounter = counter;
    if (m_loaded != 0)
        ReportMessage(1, kReportSource, __LINE__, "A savegame manager cannot be loaded twice !");
    m_loaded = 1;
    if (!Transfer(file, count) || uint64_t(count) * kRecordHeadBytes > file.GetBytesLeft())
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        auto* save = new MWCustomSaveGame(this);
        if (!save->Serialize(file)) {
            delete save;
            return false;
        }
        // A header just read shows the file is there without looking again.
        if (save->headerLoaded == 0 && !save->IsValid()) {
            delete save;
            continue;
        }
        // A counter behind a stored save's number would make the next save overwrite it.
        const int64_t number = CustomSaveNumber(save->fileName);
        if (number >= int64_t(m_saveCounter) && number < int64_t(UINT32_MAX))
            m_saveCounter = static_cast<uint32_t>(number + 1);
        m_customSaves.AddTail(save);
        RegisterSave(save);
    }
    return true;
}

// A profile's registry of saved games: it names the files of the player's own saves (from a
// counter that only grows), remembers which exist and under which mission, keeps the quick save
// and the mission-start entries, and deletes the player's saves. The profile derives from it and
// says where its files lie; the registry record is stored inside the profile's archive record.
#pragma once

#include "Profile/MWSaveGame.h"
#include "VCLIBNG/Containers/CursorList.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

class VCFile;

class MWSaveGameManager : public MWSaveGameRegistry {
public:
    static constexpr const char* kReportSource = "..\\code\\Game\\MWSaveGameManager";

    MWSaveGameManager();
    // The entries go; their files stay.
    ~MWSaveGameManager() override;
    MWSaveGameManager(const MWSaveGameManager&) = delete;
    MWSaveGameManager& operator=(const MWSaveGameManager&) = delete;

    // Where the registry's files lie (GetFilePrefix) is said by the class that derives from it.

    // A new save of the mission under the next number whose file does not exist yet; its file
    // is written afterwards.
    MWCustomSaveGame* AddCustomSave(int32_t missionIndex);
    // Into its mission's list, newest first; a save as new as an entry goes before it.
    void RegisterSave(MWDynamicSaveGame* save);
    void UnregisterSave(MWDynamicSaveGame* save);
    // The mission's custom saves, newest first: made empty when missing, or null.
    CursorList<MWDynamicSaveGame*>& GetMissionList(int32_t missionIndex);
    CursorList<MWDynamicSaveGame*>* FindMissionList(int32_t missionIndex);
    // The start entries of missions 0 to lastMission (made as needed; never past the campaign's
    // last mission + 1), with any made before, in mission order.
    // A negative last mission asks for none.
    CursorList<MWSaveGame*> GetDefaultSaves(int64_t lastMission);
    // The quick save first when it belongs to the mission, then its custom saves newest first.
    CursorList<MWDynamicSaveGame*> GetSavesForMission(int32_t missionIndex);
    // Null when there is no custom save; the first in list order on a tie.
    MWCustomSaveGame* GetNewestCustomSave();
    // The newer of the newest custom save and the quick save (the quick save on a tie).
    MWDynamicSaveGame* GetMostRecentSave();
    // Removes a custom save of this registry and its file; anything else is left alone.
    void DeleteSave(MWSaveGame* save);
    // The registry record: counter, count, the custom saves' records. Reading drops saves whose
    // file is gone; false on a record that does not fit the bytes left.
    bool Serialize(VCFile& file);

    // "Save_" with at least three digits and ".dat": the only names DeleteSave removes.
    static bool IsCustomSaveFileName(const std::string& name);

    uint32_t GetSaveCounter() const { return m_saveCounter; }
    // In order of creation (or of the stored record); owned by the registry.
    CursorList<MWCustomSaveGame*>& GetCustomSaves() { return m_customSaves; }
    MWQuickSaveGame* GetQuickSave() const { return m_quickSave.get(); }

protected:
    uint32_t m_saveCounter = 0;
    CursorList<MWCustomSaveGame*> m_customSaves;   // owned
    CursorList<MWDefaultSaveGame*> m_defaultSaves; // owned; entry i starts mission i
    std::unique_ptr<MWQuickSaveGame> m_quickSave;
    std::map<int32_t, CursorList<MWDynamicSaveGame*>> m_savesByMission; // not owned
    uint8_t m_loaded = 0;
};

// One player's persistent state: name, number (which names the profile's files), campaign
// progress, play time, the two key sets, the sound and graphic settings and, through its base,
// the registry of the profile's saved games. Owned by the profile manager.
#pragma once

#include "Common/MWGraphicConfig.h"
#include "Common/MWKeyConfig.h"
#include "Common/MWProfileView.h"
#include "Common/MWSoundConfig.h"
#include "Profile/MWSaveGameManager.h"

#include <cstdint>
#include <string>

class VCFile;

class MWPlayerProfile : public MWSaveGameManager, public MWProfileView {
public:
    // Either name opens every mission.
    static constexpr uint32_t kUnlockedMission = 24;

    MWPlayerProfile();
    // The name is taken as it is.
    MWPlayerProfile(uint32_t profileNumber, const std::u16string& profileName);
    ~MWPlayerProfile() override;

    // The profile path and "Profile_NN_": the start of every file of this profile.
    std::string GetFilePrefix() const override;
    const MWGraphicConfig& GetGraphicConfig() const override { return graphicConfig; }
    const MWSoundConfig& GetSoundConfig() const override { return soundConfig; }
    const MWKeyConfig& GetActiveKeys() const override { return activeKeys; }
    // The profile record, its save registry last, in the file's direction; false when a read
    // comes up short or a stored count or length runs past the file.
    bool Serialize(VCFile& file);

    // The mission menu's and the launcher's choice; the highest mission stays.
    void SetCurrentMission(uint32_t index);
    // The current mission was won: the next one becomes current, and the highest mission
    // follows when the current one was the highest.
    void AdvanceMission();
    void SetName(const std::u16string& newName);

    // The play-time clock, on the game clock: only the time between the two counts.
    void StartPlayTime();
    void StopPlayTime();

    // Removes the custom saves' files and both briefing saves; the quick save stays.
    void DeleteSaveFiles();
    // The mission-start entries up to the highest mission, or to the one before it once the
    // campaign is finished; never past the campaign's missions.
    CursorList<MWSaveGame*> GetDefaultSaves();

    uint32_t number = 0;
    // Campaign progress: the mission to play next and the highest reached.
    uint32_t currentMission = 0;
    uint32_t highestMission = 0;
    // Whole minutes of playTimeMs.
    uint32_t playMinutes = 0;
    uint32_t playTimeMs = 0;
    // The bindings the game uses, and the player's own set kept for the key page.
    MWKeyConfig activeKeys;
    MWKeyConfig customKeys;
    MWSoundConfig soundConfig;
    // Option bytes, screen resolution and menu offset.
    MWGraphicConfig graphicConfig;
    std::u16string name;
    // Game-clock tick at which the running play time began, and whether it runs.
    uint32_t playClockStart = 0;
    bool playClockRunning = false;
};

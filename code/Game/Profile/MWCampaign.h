// The campaign: the ordered missions of the game and the campaign-wide cinematics and slide
// shows, read from the campaign file at start-up. The launcher owns the one object for the
// whole run; the menus reach it through Instance(). It keeps the cursor on the current mission.
#pragma once

#include "Profile/MWCampaignLevel.h"

#include <cstdint>
#include <string>
#include <vector>

class MWCampaign {
public:
    static constexpr uint32_t kFirstMission = 0;
    static constexpr uint32_t kNextMission = 1;
    static constexpr uint32_t kMissionAt = 2;

    MWCampaign();
    virtual ~MWCampaign();
    MWCampaign(const MWCampaign&) = delete;
    MWCampaign& operator=(const MWCampaign&) = delete;

    // The launcher's campaign; null when none exists.
    static MWCampaign* Instance();

    // True at the end of the file; false when it cannot be opened.
    bool Load(const std::string& path);
    // Moves the cursor (first, next or the given index) and copies that mission's level file.
    bool SelectMission(uint32_t mode, std::string& levelFile, uint32_t index = 0);
    bool GetCurrentMapInfo(std::string& mapPicture, VCGeoPoint2D& position,
                           uint8_t& textAtBottom) const;
    std::string GetCurrentVictoryFile() const;
    std::string GetCurrentDefeatFile() const;

    bool PlayCurrentCinematic();
    bool PlayMissionCinematic(uint32_t index);
    bool PlayCurrentSlideShow();
    bool PlayPublisherLogo();
    bool PlayDeveloperLogo();
    bool PlayOutro();
    bool PlayCredits();
    bool PlayDemoCinematic();
    // Nothing for an empty name (true); false when the file is not found.
    bool PlayCinematic(const std::string& name, uint32_t flag);
    // False at once for an empty name; otherwise true once shown (also when the file does not
    // open).
    bool PlaySlideShow(const std::string& name, uint32_t delay);

    // A test hook: with an observer set, what would be played is told to it and nothing is
    // played.
    enum class Play {
        Cinematic,
        SlideShow
    };
    using PlayObserver = void (*)(Play kind, const std::string& name);
    static void SetPlayObserver(PlayObserver observer);

    std::string fileName;
    uint32_t currentMission = 0;
    std::vector<MWCampaignLevel> missions;
    // The section "Final".
    std::string credits;
    std::string outro;
    std::string title;
    std::string publisherLogo;
    std::string developerLogo;
    std::string demo;
    std::string slideExit;
    std::string slideWin;
    uint32_t finalSlideDelay = 10;

private:
    void ApplyKey();
    const MWCampaignLevel* Current() const;

    std::string m_section;
    std::string m_key;
    std::string m_value;
    bool m_inFinal = false;
};

// The sample pictures of the profiles, load, save, options, key and sound pages, the
// confirmation dialog and the mission-end screen: their backgrounds, the list's scroll bar, the
// name field, the dialog's panel and the slider's elements in "default.res", and the two
// debriefing pictures the sample mission names.
#pragma once

#include "ResourceBuilder/ResourceFileWriter.h"
#include "SampleData/SampleCanvas.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class SampleMenuPages {
public:
    static constexpr uint32_t kNameField = 201;
    static constexpr uint32_t kProfilesBackground = 203;
    static constexpr uint32_t kOptionsBackground = 215;
    static constexpr uint32_t kSoundBackground = 243;
    static constexpr uint32_t kKeysBackground = 244;
    static constexpr uint32_t kListBox = 247;
    static constexpr uint32_t kSavesBackground = 248;
    static constexpr uint32_t kConfirmPanel = 259;
    static constexpr uint32_t kSliderElement = 261;
    static constexpr uint16_t kPanelWidth = 510;
    static constexpr uint16_t kPanelHeight = 170;
    static constexpr uint16_t kFieldWidth = 300;
    static constexpr uint16_t kFieldHeight = 28;
    static constexpr uint16_t kElementWidth = 38;
    static constexpr uint16_t kElementHeight = 18;
    // The campaign's names for the missions' debriefing pictures, and where they lie: a won
    // picture each mission, one lost picture for all.
    static constexpr const char* kVictoryNames[3] = {"victory", "victory_camp", "victory_town"};
    static constexpr const char* kDefeatName = "gameover1";
    enum Picture : int {
        kRidgeWon = 0,
        kCampWon = 1,
        kTownWon = 2,
        kLost = 3
    };
    static constexpr const char* kDebriefingFolder = "data/interface/debriefing/";

    static bool AddPictures(ResourceFileWriter& writer);
    // The pages' backgrounds (the sound page's also serves the graphics and movies pages), each
    // drawn for the default screen with the menu layout centred on it: the board behind the
    // buttons (SampleMenus::kBoard) and a darker panel behind the lists and rows.
    static const std::vector<uint32_t>& BackgroundIds();
    static ResourcePicture PageBackground(uint32_t id);
    // A debriefing picture: Brannock and Parson at the won ridge's door at sunrise, Brannock,
    // Olmedo and Parson leaving Dry Creek's camp with the freed prisoner, Hollis and Opal over
    // Don Esteban tied up in San Vado, and a dark ridge for any defeat.
    static SampleCanvas Debriefing(Picture picture);
    static bool WriteDebriefing(Picture picture, const std::string& path);
    // The debriefing pictures' paths under the data folder's parent and their writers.
    static std::vector<std::pair<std::string, std::function<bool(const std::string&)>>> Files();
};

// The sample mission's sounds, all made by code: a crackling hearth under the chimney and the
// pond's lapping (placed sources), the clock's ticking, a shot and a click (effects), a track
// for each music pool, the menu's clicks, and the voices of the posse member and the townsman
// (expression tables over the expressions resource file's names); the level's sound hunk,
// placed sources and music pools that ask for them.
#pragma once

#include "LevelWriter/LevelBytes.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class SampleSounds {
public:
    // Placed-sound ids and effect ids of the sample level.
    static constexpr uint32_t kHearthSound = 1;
    static constexpr uint32_t kPondSound = 2;
    // The sound of the clock every level has at its first source slot.
    static constexpr uint32_t kClockSound = 113;
    static constexpr uint16_t kShotFx = 1;
    static constexpr uint16_t kClickFx = 2;
    // The crack of a shot mark where a bullet struck.
    static constexpr uint16_t kShotMarkFx = 1476;
    // Menu sound groups of the widgets (menu buttons and toggles, sliders, list boxes, input
    // fields); variant 0 is the press, 1 the hover.
    static constexpr uint32_t kMenuGroups[4] = {2, 11, 20, 42};
    // The expressions resource file's list of voice file names.
    static constexpr uint32_t kVoiceNames = 1;
    // Expressions in the member's table (his remarks and his own lines) and the townsman's
    // (every phrase a civilian says).
    static constexpr uint16_t kMemberLines = 20;
    static constexpr uint16_t kTownsmanPhrases = 60;
    // The member's table: the first posse character's.
    static constexpr uint16_t kMemberTable = 0;
    // The hearth's ground point (under the chimney) and its hearing radii.
    static constexpr int16_t kHearthX = 1356, kHearthY = 640;
    static constexpr uint16_t kHearthInner = 100, kHearthOuter = 700;

    // Paths under the data folder's parent and their writers.
    static std::vector<std::pair<std::string, std::function<bool(const std::string&)>>> Files();

    // The level's hunks: the sound hunk (FXBK), the music pools (MSIC) and the placed sources
    // ("SND ").
    static LevelBytes LevelSounds();
    static LevelBytes Music();
    static LevelBytes Sources();
};

// The sample mission's sounds, all made by code: a crackling hearth under the chimney and the
// pond's lapping (placed sources), the clock's ticking, a shot and a click (effects), and a
// track for each music pool; the level's sound hunk, placed sources and music pools that ask
// for them.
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

// Builds the payload of a level's placed-sound hunk ("SND ") and of its music hunk ("MSIC"):
// source records and the three music pools. Counts may be declared apart from what is written,
// so that tests and fuzz seeds build hostile hunks as easily as sound ones.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "LevelWriter/LevelBytes.h"

struct SoundSourceRecord {
    uint32_t soundId = 0;
    uint8_t active = 0;
    uint8_t kind = 1;
    // Kind 2 only.
    uint16_t minimumDelay = 0;
    uint16_t maximumDelay = 0;
    uint16_t delayScale = 1;
    uint8_t global = 0;
    // Not global only.
    uint16_t innerRadius = 0;
    uint16_t outerRadius = 0;
    std::vector<std::pair<uint16_t, uint16_t>> points;
    uint16_t innerLevel = 255;
    uint16_t outerLevel = 0;
    uint16_t loudness = 0;
    uint8_t altitude = 3;
    // The point count written; -1 for the list's size.
    int32_t declaredPoints = -1;

    void Write(LevelBytes& out) const;
};

class SoundSourcesHunkWriter {
public:
    static constexpr uint32_t kVersion = 7;

    static LevelBytes Sources(const std::vector<SoundSourceRecord>& sources,
                              uint32_t version = kVersion, int32_t declaredCount = -1);
};

class MusicHunkWriter {
public:
    static constexpr uint32_t kVersion = 1;

    // Quiet, alert and fight pools of track names.
    static LevelBytes Pools(const std::vector<std::string>& quiet,
                            const std::vector<std::string>& alert,
                            const std::vector<std::string>& fight, uint32_t version = kVersion);
};

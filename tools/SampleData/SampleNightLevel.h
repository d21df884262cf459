// The sample level by night: the same ground, building, people and sounds, with the night byte
// of its settings set, the people's pictures darkened, and two lights (lit zones of the material
// hunk) that widen an NPC's sight near them: one under the lantern beside the door, one round
// the campfire. It shares the day level's background picture, which its background hunk names,
// and its script.
#pragma once

#include "LevelWriter/GeometryRecordWriter.h"
#include "LevelWriter/HunkFile.h"
#include "LevelWriter/LevelBytes.h"
#include "SampleData/SampleCanvas.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class SampleNightLevel {
public:
    static constexpr const char* kLevelName = "sample_01_night";
    // The percentage of their colours that the people's pictures keep by night.
    static constexpr uint8_t kDarkening = 60;
    // The material code of a lit zone.
    static constexpr uint8_t kLightMaterial = 8;
    // Half the side of a light's square zone.
    static constexpr int16_t kLightHalfSide = 20;

    // The hunk tags in file order: the day level's, with the lights after the masks.
    static const std::vector<const char*>& HunkOrder();
    // The ground points of the two lights: the lantern's and the campfire's.
    static const std::vector<std::pair<int16_t, int16_t>>& Lights();

    // `minimapRecord`: the day level's minimap record (the picture is the same).
    static HunkFile Build(const std::vector<uint8_t>& minimapRecord);
    static LevelBytes Misc();
    static LevelBytes LightZones();
    // A lit zone of the ground (layer 0) over the polygon, and the square of a light's zone.
    static MaterialZoneRecord LitZone(LevelPolygon polygon);
    static LevelPolygon LightSquare(int x, int y, int halfSide = kLightHalfSide);

    // The level file, its script and its script strings; `background` gives the painted
    // background for the minimap.
    static std::vector<std::pair<std::string, std::function<bool(const std::string&)>>>
    Files(std::function<const SampleCanvas&()> background);
};

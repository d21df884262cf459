// Paints the sample level's background (ground, road, fences, pond, the building with walls,
// roof, chimney and door, the flag pole, the fire ring) and its minimap, all by code, and
// turns pictures into the engine's 16-bit picture records.
#pragma once

#include "SampleData/SampleCanvas.h"

#include <cstdint>
#include <string>
#include <vector>

class SampleBackground {
public:
    // The grass: its plain colour and its darker and lighter speckles.
    static constexpr uint16_t kGrass = Rgb565(96, 124, 56);
    static constexpr uint16_t kGrassDark = Rgb565(78, 104, 44);
    static constexpr uint16_t kGrassLight = Rgb565(120, 146, 70);

    static bool IsGrass(uint16_t colour)
    {
        return colour == kGrass || colour == kGrassDark || colour == kGrassLight;
    }
    // The level's picture, SampleLayout::kWidth x kHeight; the same pixels on every run.
    static SampleCanvas Paint();
    // The background shrunk to the minimap's size.
    static SampleCanvas Minimap(const SampleCanvas& background);

    // Writes the canvas as a picture file (bzip2-compressed) at a lower-case path relative to
    // the working folder; false when it cannot be written.
    static bool SavePicture(const SampleCanvas& canvas, const std::string& path);
    // The bytes of the canvas's picture record, as level hunks and fonts embed them; made
    // through a scratch file at the given path, which is removed again.
    static std::vector<uint8_t> PictureRecord(const SampleCanvas& canvas,
                                              const std::string& scratchPath);
};

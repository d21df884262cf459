// Writes .mwf sprite files from a description held in plain structs: header, run-coded pictures,
// profiles with their rows and frame entries. Every field is written, the ones the game skips
// too (with the filler values below). Used by tests, benchmarks and the sample-sprite command.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "SpriteBuilder/SpriteBytes.h"

struct SpriteFilePicture {
    uint16_t width = 0;
    uint16_t height = 0;
    // Run-coded lines as the game stores them; the header's length is their size.
    std::vector<uint8_t> data;
    // The two header bytes the game does not read.
    uint16_t spare = 0;
};

struct SpriteFileFrame {
    uint16_t picture = 0;
    uint16_t duration = 1;
    uint16_t step = 0;
    int16_t offsetX = 0;
    int16_t offsetY = 0;
    uint16_t eventId = 0;
};

struct SpriteFileRow {
    uint16_t animation = 0;
    uint16_t loopFrame = 0;
    int32_t pointX = 0;
    int32_t pointY = 0;
    std::vector<SpriteFileFrame> frames;
    // When set, written as the row's frame count instead of the number of frames (hostile
    // files).
    int32_t frameCountOverride = -1;
};

struct SpriteFileProfile {
    std::string name;
    // The profile has firstFactor × secondFactor rows (as u16).
    int32_t firstFactor = 1;
    int32_t secondFactor = 1;
    int32_t hotX = 0;
    int32_t hotY = 0;
    std::vector<SpriteFileRow> rows;
};

struct SpriteFile {
    uint16_t version = 0x200;
    uint16_t frameWidth = 0;
    uint16_t frameHeight = 0;
    std::vector<SpriteFilePicture> pictures;
    std::vector<SpriteFileProfile> profiles;
    // When set, written as the picture count instead of the number of pictures.
    int64_t pictureCountOverride = -1;
};

// Sizes of the file's fixed records.
constexpr uint32_t kSpriteHeaderBytes = 30;
constexpr uint32_t kSpritePictureHeaderBytes = 10;
constexpr uint32_t kSpriteProfileBytes = 116;
constexpr uint32_t kSpriteRowBytes = 54;
constexpr uint32_t kSpriteFrameBytes = 14;

// A picture of the given size with no visible pixel (every line 0xFFFF, 0xFFFF).
SpriteFilePicture BlankSpritePicture(uint16_t width, uint16_t height);
// A picture whose every line is the given pixels from column 0 (a plain block).
SpriteFilePicture SolidSpritePicture(uint16_t width, uint16_t height, uint16_t colour);

SpriteBytes WriteSpriteFile(const SpriteFile& file);
// Offsets of the file's parts in WriteSpriteFile's bytes, for truncation tests.
struct SpriteFileLayout {
    uint32_t pictureBlock = 0;
    uint32_t profileCount = 0;
    std::vector<uint32_t> profiles;
    std::vector<uint32_t> rows;
    uint32_t end = 0;
};
SpriteFileLayout LayoutOf(const SpriteFile& file);

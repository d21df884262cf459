// Sound files made by code, byte for byte as the game reads them: mono s16le WAV samples
// (tones, noise bursts, clicks), effect banks ("FXBK": the menu bank and the level's effect
// bank), the placed-sound bank ("MSBK", ids ascending), the expression tables ("FUEN") and the
// payload of a level's sound hunk (the effect ids, placed-sound ids and expression tables it
// asks for). The bank and table writers take an optional declared count, so tests and fuzz
// seeds can make hostile files that claim more records than they hold.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace SoundBuilder {

constexpr uint32_t kRate = 22050;

// Samples at kRate.
std::vector<int16_t> Tone(uint32_t frames, float hertz, int16_t amplitude);
// White noise from a fixed seed, fading out over its length.
std::vector<int16_t> NoiseBurst(uint32_t frames, int16_t amplitude, uint32_t seed);
// A short decaying click.
std::vector<int16_t> Click(int16_t amplitude);
// A RIFF WAV file of the samples (mono, 16-bit, at `rate` frames a second).
std::vector<uint8_t> Wav(const std::vector<int16_t>& samples, uint32_t rate = kRate);

// One group of an effect bank: kind 0 the caller names the variant, 1 drawn at random with
// `silence` extra silent outcomes, 2 a single sound.
struct FxGroup {
    uint32_t kind = 1;
    uint32_t id = 0;
    uint16_t silence = 0;
    std::vector<std::string> names;
};
// `recordCount` below 0 counts the records written (a group header and each variant).
std::vector<uint8_t> FxBank(const std::vector<FxGroup>& groups, int64_t recordCount = -1);

// One group of the menu bank, played as (id << 16) | variant; the game keeps the first two
// variants of a group.
struct MenuGroup {
    uint32_t id = 0;
    std::vector<std::string> names;
};
// The menu bank: an effect bank whose groups are all of kind 0.
std::vector<uint8_t> MenuBank(const std::vector<MenuGroup>& groups, int64_t recordCount = -1);

// Placed-sound bank entries; written in ascending id order.
struct SoundBankEntry {
    uint32_t id = 0;
    std::string name;
};
std::vector<uint8_t> SoundBank(std::vector<SoundBankEntry> entries);

// An expression table: expression b (0-based) has the variants expressions[b], each an index
// into the names of the sound-name resource `resource` of the expressions resource file.
// `expressionCount` below 0 counts the expressions written.
std::vector<uint8_t> ExpressionTable(uint32_t resource,
                                     const std::vector<std::vector<uint32_t>>& expressions,
                                     int64_t expressionCount = -1, uint32_t version = 1);
// Speaker kinds of the expression tables, as the level hunk lists them and keys them.
constexpr uint8_t kPlayerSpeaker = 0;
constexpr uint8_t kEnemySpeaker = 1;
constexpr uint8_t kCivilianSpeaker = 2;
// The file name of a speaker kind's table, in lower case as written to disk ("xet07.dat");
// empty for a kind past the three.
std::string ExpressionTableName(uint8_t speakerKind, uint16_t table);

// The level's sound hunk: version 3, the effect ids, the placed-sound ids, then the enemy,
// civilian and posse expression table numbers.
std::vector<uint8_t> LevelSoundHunk(const std::vector<uint16_t>& fxIds,
                                    const std::vector<uint32_t>& soundIds,
                                    const std::vector<uint16_t>& enemyTables = {},
                                    const std::vector<uint16_t>& civilianTables = {},
                                    const std::vector<uint16_t>& posseTables = {});

// Writes bytes to a file, making its folder; false when it cannot.
bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);

} // namespace SoundBuilder

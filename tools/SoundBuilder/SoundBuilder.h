// Sound files made by code, byte for byte as the game reads them: mono s16le WAV samples
// (tones, noise bursts, clicks), effect banks ("FXBK": the menu bank and the level's effect
// bank), the placed-sound bank ("MSBK", ids ascending) and the payload of a level's sound hunk
// (the effect ids, placed-sound ids and expression tables it asks for).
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
// A RIFF WAV file of the samples (mono, 16-bit, kRate).
std::vector<uint8_t> Wav(const std::vector<int16_t>& samples);

// One group of an effect bank: kind 0 the caller names the variant, 1 drawn at random with
// `silence` extra silent outcomes, 2 a single sound.
struct FxGroup {
    uint32_t kind = 1;
    uint32_t id = 0;
    uint16_t silence = 0;
    std::vector<std::string> names;
};
std::vector<uint8_t> FxBank(const std::vector<FxGroup>& groups);

// Placed-sound bank entries; written in ascending id order.
struct SoundBankEntry {
    uint32_t id = 0;
    std::string name;
};
std::vector<uint8_t> SoundBank(std::vector<SoundBankEntry> entries);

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

// One profile's sound settings: four volume levels and the chatter level, each 0 to 9, and two
// bytes. A plain value owned by its player profile (or by the sound page's working copy); the
// sound system reads the active profile's copy whenever it applies settings.
#pragma once

#include <cstdint>

class VCFile;

class MWSoundConfig {
public:
    static constexpr uint16_t kMaxLevel = 9;
    // Every common line is spoken at the highest level; none at 0.
    static constexpr uint16_t kMaxChatterLevel = kMaxLevel;
    // Bytes of the record in the profile archive.
    static constexpr uint32_t kRecordSize = 12;

    MWSoundConfig() = default;

    // The four volume levels, in this argument order.
    void GetVolumes(uint16_t& expression, uint16_t& fx, uint16_t& speech, uint16_t& music) const;
    void SetVolumes(uint16_t expression, uint16_t fx, uint16_t speech, uint16_t music);
    // 0 to 9; a value above 9 counts as 9.
    uint16_t GetChatterLevel() const
    {
        return chatterLevel > kMaxChatterLevel ? kMaxChatterLevel : chatterLevel;
    }
    void SetChatterLevel(uint16_t level) { chatterLevel = level; }

    // The record in the file's direction (speech, expression, FX, music and chatter after the
    // two bytes); false after reporting when a field fails to transfer, the fields read so far
    // keeping their new values. Levels read above 9 are taken as 9.
    bool Serialize(VCFile& file);

    // Levels 0 to 9, applied as level / 9.
    uint16_t musicLevel = kMaxLevel;
    uint16_t speechLevel = kMaxLevel;
    uint16_t fxLevel = kMaxLevel;
    uint16_t expressionLevel = kMaxLevel;
    uint16_t chatterLevel = kMaxLevel;
    // Kept with the record; nothing reads it.
    uint8_t flagByte = 0;
    // The sound system rebuilds its channels when this differs from what it applied last.
    uint8_t soundMode = 0;
};

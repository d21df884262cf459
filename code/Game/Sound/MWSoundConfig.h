// Placeholder for a player profile's sound settings: only the chatter level, which filters the
// posse's common voice lines. The sound subsystem replaces it.
// Replaced by: the profile's sound settings (volumes, music, speech and chatter), kept and saved
//   with the profile.
// Stands since 2026-12-15, when the player characters' voice lines landed.
#pragma once

#include <cstdint>

class MWSoundConfig {
public:
    // Every common line is spoken at the highest level; none at 0.
    static constexpr uint8_t kMaxChatterLevel = 9;

    // 0 to 9; a stored value above 9 counts as 9.
    uint8_t GetChatterLevel() const
    {
        return chatterLevel > kMaxChatterLevel ? kMaxChatterLevel : chatterLevel;
    }

    uint8_t chatterLevel = kMaxChatterLevel;
    // Levels 0 to 9 of the four volumes, applied as level / 9.
    uint8_t expressionLevel = kMaxChatterLevel;
    uint8_t fxLevel = kMaxChatterLevel;
    uint8_t musicLevel = kMaxChatterLevel;
    uint8_t speechLevel = kMaxChatterLevel;
    // The sound system rebuilds its channels when this differs from what it applied last.
    uint8_t soundMode = 0;
};

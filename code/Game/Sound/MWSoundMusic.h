// Music by alert level: the part of the sound object's frame update that fades the three
// modes' pressure, picks a pool and a track when a change is pending, and keeps the music
// voice's channel and volume. The sound object's Update runs it first.
#pragma once

#include <cstdint>
#include <string>

class MWSound;

// Counters fade, a pending change plays a new track, the music channel and volume follow.
void RunMusicStep(MWSound& sound);
// The pool a change picks from the three counters: quiet unless alert is above it, then fight
// when above the pick (ties keep the quieter pool).
int32_t ChooseMusicPool(const uint32_t counters[3]);
// A folder and a name joined by one backslash, never two.
std::string JoinSoundPath(const std::string& folder, const std::string& name);

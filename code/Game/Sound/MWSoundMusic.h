// Music by alert level: the pool a pending change picks from the three modes' pressure.
#pragma once

#include <cstdint>

// Quiet unless alert is above it, then fight when above the pick (ties keep the quieter pool).
int32_t ChooseMusicPool(const uint32_t counters[3]);

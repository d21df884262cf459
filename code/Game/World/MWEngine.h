// The world of one running mission. For now only the address of its tick counter, which the
// world object publishes while it lives, so that level objects can stamp and compare ticks.
#pragma once

#include <cstdint>

// Null between missions.
inline uint32_t* g_engineTickCounter = nullptr;

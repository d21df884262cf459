// Placeholder for the view-cone colour tables and alert colour ramps of the behaviour drawing:
// the level load hands them its colours. The element subsystem replaces them with the tables.
// Replaced by: the colour tables and alert colour ramps with which the view cones of the NPCs are
//   drawn.
// Stands since 2026-12-14, when the world object and its level load landed.
#pragma once

#include <array>
#include <cstdint>

void BuildViewConeColourTables(uint32_t a, uint32_t b, uint32_t c, uint32_t d);
void BuildAlertColourRamps(uint32_t a, uint32_t b, uint32_t c);

// The first colour of a row: type 0 colour a, 1 colour b, 2 colour c, 5 colour d; other types
// leave the outputs as they are.
void GetViewConeBaseColour(uint8_t& r, uint8_t& g, uint8_t& b, int32_t type);

// The colours last given, in argument order.
const std::array<uint32_t, 4>& LastViewConeColours();
const std::array<uint32_t, 3>& LastAlertColours();

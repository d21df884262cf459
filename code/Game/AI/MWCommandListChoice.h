// Picks the command list a walker runs at a waypoint with command bytes. The bytes hold one or
// two entries, each with a direction condition (0 any, 1 forward, 2 backward) and the offset of
// a choice table; a table holds weighted choices, each the offset of a command list (a 16-bit
// length, then the commands). Offsets count from the first byte. Patrolling NPCs and mobile
// elements share it. Every count, offset and length is checked against the bytes: a waypoint
// whose tables run past them offers no list, and says so.
#pragma once

#include <cstddef>
#include <cstdint>

class MWPath;

struct MWCommandList {
    // The first command byte and the list's length in bytes.
    const uint8_t* commands = nullptr;
    uint16_t length = 0;
};

enum class MWCommandListResult {
    // A list was drawn.
    Chosen,
    // No entry matches the walker's direction, or the draw ran past the choices.
    None,
    // An entry, a table or a list runs past the bytes; reported, and no list.
    Malformed
};

// The first entry that matches the walker's direction gives the table; a number r from 1 to 100
// walks its choices: one whose weight is r or more is taken, else r loses the weight. The draw
// is made only once a table is found.
MWCommandListResult ChooseCommandList(const uint8_t* bytes, size_t size, const MWPath& walker,
                                      MWCommandList& list);

// The little-endian 16-bit word at the bytes.
uint16_t ReadWord(const uint8_t* bytes);

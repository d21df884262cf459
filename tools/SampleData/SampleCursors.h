// The pointer's pictures over the world, besides the menu arrow, watch and examine cursors: one
// for every cursor the mission's pointer may take (over a member, where no one can walk, a door,
// a body or an object, a horse, and each action mode's cursor and its refusal), so that the
// cursor shows wherever the pointer goes and in every mode. The arrows point at their top-left
// corner, the doors hang from the middle of their top edge; the others are centred on the
// pointer.
#pragma once

#include "SampleData/SampleCanvas.h"

#include <cstdint>
#include <vector>

class SampleCursors {
public:
    // The ids, in increasing order.
    static const std::vector<uint32_t>& WorldIds();
    // Draws the cursor's picture onto a canvas filled with the colour key; false for an id that
    // is not one of the world's.
    static bool Draw(uint32_t id, SampleCanvas& c);
    // Whether the hot spot is the top-left point (the arrows) rather than the centre.
    static bool PointsTopLeft(uint32_t id);
    // Whether the hot spot is the middle of the top edge (the doors): the number of those inside
    // a building, shown just above the pointer, stays clear of the door's picture.
    static bool HangsFromPoint(uint32_t id);
    // A white arrow with a black rim, its point at the top left.
    static void Arrow(SampleCanvas& c);
};

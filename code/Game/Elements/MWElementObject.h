// Placeholder for objects lying in the level or carried: subtype, quantity, preload flag and
// the owner index of the level file. The element subsystem replaces it.
#pragma once

#include "Elements/MWElement.h"

#include <cstdint>

class MWElementObject : public MWElement {
public:
    // Sets the subtype and its default animation.
    void SetSubtype(uint16_t value) { subtype = value; }

    uint16_t subtype = 0;
    uint16_t quantity = 0;
    uint8_t preload = 0;
    int16_t ownerIndex = -1;
};

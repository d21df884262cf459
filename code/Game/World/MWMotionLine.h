// A line that acts on moving elements; the base of the repulsive line. Adds nothing.
#pragma once

#include "World/MWLine.h"

class MWMotionLine : public MWLine {
public:
    using MWLine::MWLine;
};

// What a widget asks of the frame's drawing: embedded in every widget and reused every frame.
#pragma once

#include "VCLIBNG/Geometry/VCGeoBoundingBox2D.h"

#include <cstdint>

class VCWidget;

struct VCUIDrawEvent {
    enum Kind : uint32_t {
        kNothing = 0,
        kDraw = 1,           // draw the widget
        kRestore = 2,        // restore the background under the region
        kRestoreAndDraw = 3, // restore the background, then draw the widget
    };

    uint32_t kind = kNothing;
    VCGeoBoundingBox2D region; // screen pixels
    VCWidget* target = nullptr;
    VCUIDrawEvent* next = nullptr;
};

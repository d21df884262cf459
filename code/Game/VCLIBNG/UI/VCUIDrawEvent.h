// What a widget asks of the frame's drawing: embedded in every widget and reused every frame.
#pragma once

#include "VCLIBNG/Geometry/VCGeoBoundingBox2D.h"

#include <cstdint>

class VCWidget;

struct VCUIDrawEvent {
    using Kind = uint32_t;
    static constexpr Kind kNothing = 0;
    static constexpr Kind kDraw = 1;           // draw the widget
    static constexpr Kind kRestore = 2;        // restore the background under the region
    static constexpr Kind kRestoreAndDraw = 3; // restore the background, then draw the widget

    uint32_t kind = kNothing;
    VCGeoBoundingBox2D region; // screen pixels
    VCWidget* target = nullptr;
    VCUIDrawEvent* next = nullptr;
};

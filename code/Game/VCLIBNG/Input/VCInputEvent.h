// One record of the input queue: an SDL event type and its two values. Made by
// VCThreadedInput::PushSdlEvent, consumed by VCThreadedInput::PopEvent.
#pragma once

#include <cstdint>

struct VCInputEvent {
    uint32_t type = 0; // the SDL event type
    int32_t value1 =
        0; // key index, relative x, button number (1 left, 2 middle, 3 right) or wheel x
    int32_t value2 = 0; // SDL key code, relative y, 0 for buttons, or wheel y
};

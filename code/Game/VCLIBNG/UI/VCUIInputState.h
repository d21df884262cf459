// The input context of one pass, built by the root on its stack and handed to its windows and
// through them to their widgets.
#pragma once

#include "VCLIBNG/Geometry/VCGeoPoint2D.h"

#include <cstdint>

class VCUI;
class VCUIKeyboard;

struct VCUIInputState {
    VCGeoPoint2D point;      // pointer position in screen pixels
    int16_t wheel = 0;       // the record's wheel motion (positive = away from the user)
    uint16_t mouseFlags = 0; // VCUIMouse's flags of this pass
    // The root's keyboard, for shortcut keys and text entry.
    VCUIKeyboard* keyboard = nullptr;
    // Lets a widget take or give back the root's input capture.
    VCUI* root = nullptr;
};

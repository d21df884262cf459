// Draws the lines of the key-binding list: an action's name followed by " : " on the left
// seven tenths of the line, and the name of its key centred in the rest. A line's text holds
// both, split at its first "|".
#pragma once

#include "VCLIBNG/UI/VCUIRendererListbox.h"

#include <string>

class MWUIRendererKeyConfigListBox : public VCUIRendererListbox {
public:
    static constexpr char16_t kSeparator = u'|';
    static constexpr float kLabelShare = 0.7f;

    MWUIRendererKeyConfigListBox() = default;
    ~MWUIRendererKeyConfigListBox() override;

    // Draws the line and answers whether the next one still fits in the box.
    bool DrawLine(const std::u16string& line, uint32_t itemFlags);
};

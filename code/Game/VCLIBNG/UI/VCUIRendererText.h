// Draws the widget text in the font of the state (disabled, normal, hover, pressed) over the
// shadow-drawn picture of the state when there is a resource. A box of zero width is a point the
// text starts at, is centred on or ends at.
#pragma once

#include "VCLIBNG/UI/VCUIRendererShadow.h"

class VCFontRenderer;

class VCUIRendererText : public VCUIRendererShadow {
public:
    static constexpr VCUIRenderRule kRenderRule = VCUIRenderRule::Text;
    // Alignment modes (in a box the word-wrapping modes of VCFontRenderer::DrawTextInBox).
    static constexpr uint32_t kAlignStart = 0;
    static constexpr uint32_t kAlignCentre = 1;
    static constexpr uint32_t kAlignEnd = 3;

    // The fonts stay their maker's.
    void SetFonts(VCFontRenderer* disabled, VCFontRenderer* normal, VCFontRenderer* hover,
                  VCFontRenderer* pressed);
    // 0 disabled, 2 hover, 3 pressed, any other state normal.
    VCFontRenderer* GetFontForState(uint32_t pictureState) const;
    // State + 1 when the state (0 to 3) has a font, else 0.
    uint32_t HasFontForState(uint32_t pictureState) const;
    bool Draw(uint32_t pictureState);

    VCFontRenderer* normalFont = nullptr;
    VCFontRenderer* disabledFont = nullptr;
    VCFontRenderer* hoverFont = nullptr;
    VCFontRenderer* pressedFont = nullptr;
    uint32_t alignment = kAlignCentre;
};

/*
 * Picks a font by state and places the text either in the box or relative to a point. Draw runs
 * the blended background first, so the text lands on top of it.
 */
#include "VCLIBNG/UI/VCUIRendererText.h"

#include "VCLIBNG/Text/VCFontRenderer.h"

void VCUIRendererText::SetFonts(VCFontRenderer* disabled, VCFontRenderer* normal,
                                VCFontRenderer* hover, VCFontRenderer* pressed)
{
    disabledFont = disabled;
    normalFont = normal;
    hoverFont = hover;
    pressedFont = pressed;
}

VCFontRenderer* VCUIRendererText::GetFontForState(uint32_t pictureState) const
{
    switch (pictureState) {
    case 0: return disabledFont;
    case 2: return hoverFont;
    case 3: return pressedFont;
    default: return normalFont;
    }
}

uint32_t VCUIRendererText::HasFontForState(uint32_t pictureState) const
{
    // Larger states are refused here because GetFontForState would answer them with the normal
    // font. Adding 1 keeps state 0 with a font distinct from the answer for no font.
    if (pictureState > 3) return 0;
    return GetFontForState(pictureState) ? pictureState + 1 : 0;
}

bool VCUIRendererText::Draw(uint32_t pictureState)
{
    state = pictureState;
    // The result is ignored, so text is still drawn when the picture is missing.
    if (resourceId != 0) VCUIRendererShadow::Draw(pictureState);
    if (pictureState == kPictureNone) {
        CurrentSlot() = 0;
        return false;
    }
    VCFontRenderer* font = GetFontForState(pictureState);
    if (!font) {
        CurrentSlot() = 0;
        return true;
    }
    if (box.max.x - box.min.x != 0.0f) {
        font->DrawTextInBox(text, target, box, static_cast<uint16_t>(alignment), 0);
        return true;
    }
    // For text 60 wide at x 200, centring starts it at 170 and end alignment at 140.
    VCGeoPoint2D at = box.min;
    switch (alignment) {
    case kAlignStart: break;
    case kAlignCentre: at.x -= static_cast<float>(font->MeasureText(text) / 2); break;
    case kAlignEnd: at.x -= static_cast<float>(font->MeasureText(text)); break;
    default: at = VCGeoPoint2D(0.0f, 0.0f); break;
    }
    font->DrawText(text, target, at);
    return true;
}

// Draws the picture of the state at a fading opacity, and cross-fades from the previous
// resource to a new one through a mixing surface (flags bit 0). A faded picture is drawn again
// every frame; a full one records its surface.
#pragma once

#include "VCLIBNG/UI/VCUIRenderer.h"

class VCUIRendererAlphaConstant : public VCUIRenderer {
public:
    static constexpr bool kCrossFades = true;
    // Alpha steps per draw.
    static constexpr int16_t kFadeInStep = 9;
    static constexpr int16_t kFadeOutStep = 7;

    VCUIRendererAlphaConstant() = default;
    ~VCUIRendererAlphaConstant() override;

    // Fades from start alpha towards the target, upwards when direction is 1, after delay draws.
    void SetFade(uint16_t targetAlpha, uint8_t direction, int16_t startAlpha, int16_t delay);
    // Steps the fade (one call per draw) and answers the alpha to draw at, 0 to 100.
    int16_t StepAlpha();
    // Starts a cross-fade from the current resource when one is shown, cross-fades are on and
    // the widget is not hidden; then as VCUIRenderer::ChangeResource.
    bool ChangeResource(uint32_t id);
    // A hidden widget (alpha target 0) is never hit.
    bool HitTestIfShown(const VCGeoPoint2D& point);
    void EndCrossFade() { crossFadeActive = 0; }
    bool Draw(uint32_t pictureState);
    // Makes the mixing surface, the size of the resource's picture 1, once a cross-fade is due;
    // false (reported when the surface cannot be made) leaves the draw undone.
    bool PrepareMixingSurface();

    uint16_t alphaTarget = 100;
    VCSurfaceId mixingSurface = kVCInvalidSurfaceId;
    uint8_t fadeDirection = 0;
    uint8_t fadeDone = 1;
    int16_t currentAlpha = 0;
    int16_t delay = 0;
    // 100 when a cross-fade starts; the owner lowers it to 0.
    uint16_t crossFadeProgress = 0;
    uint8_t crossFadeActive = 0;
    uint32_t previousResourceId = 0;
};

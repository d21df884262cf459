/*
 * Draws a widget's picture at an opacity that changes from draw to draw, and can mix in the
 * picture of the resource shown before. Draw steps the alpha, makes sure the mixing surface exists
 * when one is needed, picks the picture for the state and blits it into the box. Fades and their
 * delay are counted in draws, not in time. SetFade starts a fade and ChangeResource a mix, both
 * taking effect at the next Draw.
 */
#include "VCLIBNG/UI/VCUIRendererAlphaConstant.h"

#include "Platform/Shell.h"
#include "VCLIBNG/Draw/VCDrawManager.h"
#include "VCLIBNG/Draw/VCViewport.h"
#include "VCLIBNG/Resource/VCResourceManager.h"

#include <algorithm>

namespace {

constexpr char kSource[] = "..\\code\\Game\\VCLIBNG\\UI\\VCUIRendererAlphaConstant";
constexpr char kNoMixing[] = "Unable to create a surface for mixing alpha widget";
constexpr char kNoPicture[] = "Failed to get resource id = %d";

} // namespace

VCUIRendererAlphaConstant::~VCUIRendererAlphaConstant()
{
    // The draw manager's surfaces go with it: only a living one still holds the mixing surface.
    if (mixingSurface != kVCInvalidSurfaceId && VCDrawManager::gInstance)
        VCDrawManager::gInstance->DeleteSurface(mixingSurface);
}

void VCUIRendererAlphaConstant::SetFade(uint16_t targetAlpha, uint8_t direction, int16_t startAlpha,
                                        int16_t delayDraws)
{
    alphaTarget = targetAlpha;
    fadeDirection = direction;
    currentAlpha = startAlpha;
    delay = delayDraws;
    fadeDone = 0;
}

// Reaching the goal exactly does not end a fade; the step after it overshoots, is pulled back and
// sets fadeDone. Once done, the alpha follows the target directly.
int16_t VCUIRendererAlphaConstant::StepAlpha()
{
    const int16_t goal = static_cast<int16_t>(alphaTarget);
    if (fadeDone) {
        currentAlpha = goal;
    } else if (delay > 0) {
        --delay;
    } else if (fadeDirection == 1) {
        currentAlpha = static_cast<int16_t>(currentAlpha + kFadeInStep);
        if (currentAlpha > goal) {
            currentAlpha = goal;
            fadeDone = 1;
        }
    } else {
        currentAlpha = static_cast<int16_t>(currentAlpha - kFadeOutStep);
        if (currentAlpha < goal) {
            currentAlpha = goal;
            fadeDone = 1;
        }
    }
    // Only the returned value is limited to 0 to 100. A negative start alpha therefore keeps the
    // widget invisible until the steps bring it above 0.
    return std::clamp<int16_t>(currentAlpha, 0, 100);
}

bool VCUIRendererAlphaConstant::ChangeResource(uint32_t id)
{
    // Nothing shown yet (no resource) has nothing to fade from.
    if (id != 0 && id != resourceId && resourceId != 0 && resourceId != kNoResource &&
        (flags & kFlagCrossFade) && alphaTarget > 0) {
        // The old id has to be saved before the base call below overwrites resourceId.
        previousResourceId = resourceId;
        crossFadeActive = 1;
        crossFadeProgress = 100;
    }
    return VCUIRenderer::ChangeResource(id);
}

bool VCUIRendererAlphaConstant::HitTestIfShown(const VCGeoPoint2D& point)
{
    // The target is tested, not the current alpha: a widget fading out to 0 stops taking hits at
    // once, and one fading in takes them from its first draw.
    return alphaTarget != 0 && HitTest(point);
}

bool VCUIRendererAlphaConstant::PrepareMixingSurface()
{
    // The surface is made once, on the first need, and later mixes reuse it. Its size comes from
    // picture 1 of the current resource.
    if (previousResourceId != 0 && (flags & kFlagCrossFade) &&
        mixingSurface == kVCInvalidSurfaceId) {
        VCSurfaceId sample = 0;
        if (!resourceManager->GetSurface(resourceId, 1, sample)) return false;
        VCViewport viewport;
        if (!drawManager->LockViewport(sample, viewport, 0)) return false;
        const uint16_t width = viewport.width;
        const uint16_t height = viewport.height;
        drawManager->ReleaseViewport(viewport);
        mixingSurface = drawManager->CreateSurface(width, height, 1);
        if (mixingSurface == kVCInvalidSurfaceId) {
            ReportMessage(0, kSource, __LINE__, kNoMixing);
            return false;
        }
    }
    return true;
}

bool VCUIRendererAlphaConstant::Draw(uint32_t pictureState)
{
    state = pictureState;
    // Stepped before the early return, so a fade goes on while no picture is shown.
    const int16_t alpha = StepAlpha();
    if (pictureState == kPictureNone) {
        CurrentSlot() = 0;
        return true;
    }
    // PrepareMixingSurface uses both managers without checking them, so this test has to stay
    // ahead of it.
    if (!drawManager || !resourceManager) return false;

    if (!PrepareMixingSurface()) return false;

    uint32_t surface = GetSurfaceForState(pictureState);
    if (surface == kNoSurface) {
        ReportMessage(0, kSource, __LINE__, kNoPicture, static_cast<int>(resourceId));
        return false;
    }

    if (crossFadeActive && mixingSurface != kVCInvalidSurfaceId) {
        VCSurfaceId previous = 0;
        if (!resourceManager->GetSurface(previousResourceId, static_cast<int32_t>(pictureState),
                                         previous)) {
            ReportMessage(0, kSource, __LINE__, kNoPicture, static_cast<int>(previousResourceId));
            return false;
        }
        // The old picture is copied first as an opaque base and the new one laid over it. Mixing
        // off screen leaves one surface, to which the widget's own alpha is then applied as a
        // whole.
        drawManager->Blit(previous, nullptr, mixingSurface, nullptr, 0);
        drawManager->BlitWithOpacity(surface, nullptr, mixingSurface, nullptr,
                                     static_cast<uint16_t>(100 - crossFadeProgress),
                                     kVCBlitColorKey);
        if (crossFadeProgress == 0) crossFadeActive = 0;
        surface = mixingSurface;
    }

    if (surface != 0) {
        if (alpha < 100) {
            drawManager->BlitWithOpacity(surface, nullptr, target, &box,
                                         static_cast<uint16_t>(alpha), kVCBlitColorKey);
            // A translucent result depends on the alpha and the background as well as the surface,
            // so the slot asks for another draw. At full alpha the surface id is enough to
            // describe what the buffer holds.
            CurrentSlot() = kNoSurface;
        } else {
            drawManager->Blit(surface, nullptr, target, &box, kVCBlitColorKey);
            CurrentSlot() = surface;
        }
    }
    return true;
}

/*
 * Draws a two-picture gauge at an opacity that StepAlpha moves on with each Draw. Without a
 * cross-fade the gauge is blended straight onto the target. During one, the previous picture and
 * the gauge are first combined in the mixing surface, and the result then goes to the target at
 * the fading opacity.
 */
#include "UI/MWUIRendererAlphaConstantCustom.h"

#include "Platform/Shell.h"
#include "UI/MWGaugePictures.h"
#include "VCLIBNG/Draw/VCDrawManager.h"
#include "VCLIBNG/Draw/VCViewport.h"
#include "VCLIBNG/Resource/VCResourceManager.h"
#include "VCLIBNG/UI/VCWidgetRendered.h"

#include <algorithm>

namespace {

constexpr char kSource[] = "..\\code\\Game\\UI\\MWUIRendererAlphaConstantCustom";
constexpr char kNoPrevious[] = "Failed to get resource id = %d";

} // namespace

bool MWUIRendererAlphaConstantCustom::Draw(uint32_t pictureState)
{
    state = pictureState;
    // Stepped before the early returns, so the fade also advances in frames that draw nothing.
    const int16_t alpha = StepAlpha();
    if (pictureState == kPictureNone) return true;
    if (!drawManager || !resourceManager) return false;

    if (!PrepareMixingSurface()) return false;

    MWGaugePictures pictures;
    if (!pictures.Find(resourceManager, resourceId, secondResourceId, pictureState)) {
        ReportMessage(0, kSource, __LINE__, kGaugeNoPicture);
        return false;
    }
    const float split = static_cast<float>(
        MWGaugePictures::Split(pictures.Height(drawManager, box), value, maximum));
    const uint16_t percent = static_cast<uint16_t>(alpha);

    // Without a mixing surface the gauge is still drawn, just not cross-faded.
    if (!crossFadeActive || mixingSurface == kVCInvalidSurfaceId) {
        pictures.Blend(drawManager, target, box, split, percent);
        return true;
    }
    VCSurfaceId previous = 0;
    if (!resourceManager->GetSurface(previousResourceId, static_cast<int32_t>(pictureState),
                                     previous)) {
        ReportMessage(0, kSource, __LINE__, kNoPrevious, static_cast<int>(previousResourceId));
        return false;
    }
    // The previous picture goes in first as the ground that the gauge is blended over.
    drawManager->Blit(previous, nullptr, mixingSurface, nullptr, 0);
    // The gauge goes into the mixing surface at its place in the picture.
    const VCGeoBoundingBox2D inPicture(0.0f, 0.0f, box.max.x - box.min.x, box.max.y - box.min.y);
    // The progress is the share the previous picture keeps: at 30 the gauge is blended at 70
    // percent, at 100 or more it is at 0.
    pictures.Blend(drawManager, mixingSurface, inPicture, split,
                   static_cast<uint16_t>(100 - std::min<uint16_t>(crossFadeProgress, 100)));
    drawManager->BlitWithOpacity(mixingSurface, nullptr, target, &box, percent,
                                 kVCBlitColorKey);
    // At 0 the gauge was just blended at 100 percent, so the next Draw can take the direct path.
    if (crossFadeProgress == 0) crossFadeActive = 0;
    return true;
}

/*
 * Finds the surface for a state, records it in the current slot and blits it blended with the
 * colour. Derived renderers call Draw first for their background and may use its result to decide
 * whether to go on.
 */
#include "VCLIBNG/UI/VCUIRendererShadow.h"

#include "Platform/Shell.h"
#include "VCLIBNG/Draw/VCDrawManager.h"

namespace {

constexpr char kSource[] = "..\\code\\Game\\VCLIBNG\\UI\\VCUIRendererShadow";
constexpr char kNoPicture[] = "Unable to retrieve a resource for the bitmap renderer";

} // namespace

bool VCUIRendererShadow::Draw(uint32_t pictureState)
{
    state = pictureState;
    if (pictureState == kPictureNone || resourceId == 0 || resourceId == kNoResource) {
        CurrentSlot() = 0;
        return false;
    }
    const uint32_t surface = GetSurfaceForState(pictureState);
    // Only a failed lookup is reported. Surface 0 passes as success with nothing blitted.
    if (surface == kNoSurface) {
        ReportMessage(0, kSource, __LINE__, kNoPicture);
        return false;
    }
    CurrentSlot() = surface;
    if (surface != 0 && drawManager)
        drawManager->BlitBlended(surface, nullptr, target, &box, color, percentage,
                                 kVCBlitColorKey);
    return true;
}

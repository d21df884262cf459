/*
 * Looks up the surface of a state's picture, records it in the current slot and blits it at the
 * box. The empty state counts as success, whereas a failed lookup is reported and returns false.
 */
#include "VCLIBNG/UI/VCUIRendererBitmap.h"

#include "Platform/Shell.h"
#include "VCLIBNG/Draw/VCDrawManager.h"

namespace {

constexpr char kSource[] = "..\\code\\Game\\VCLIBNG\\UI\\VCUIRendererBitmap";
constexpr char kNoPicture[] = "Unable to retrieve a resource for the bitmap renderer";

} // namespace

bool VCUIRendererBitmap::Draw(uint32_t pictureState)
{
    state = pictureState;
    if (pictureState == kPictureNone) {
        CurrentSlot() = 0;
        return true;
    }
    const uint32_t surface = GetSurfaceForState(pictureState);
    if (surface == kNoSurface) {
        ReportMessage(0, kSource, __LINE__, kNoPicture);
        return false;
    }
    // Reached only after a successful lookup, so a failure leaves the slot as it was. Surface 0 is
    // recorded too, but nothing is blitted.
    CurrentSlot() = surface;
    if (surface != 0 && drawManager)
        drawManager->Blit(surface, nullptr, target, &box, kVCBlitColorKey);
    return true;
}

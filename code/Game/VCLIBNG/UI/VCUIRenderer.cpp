/*
 * Holds what widget renderers share: the box, the picture resource and a hit test on the picture's
 * own pixels. A box of zero width is sized from the resource, whichever of the two is set first.
 * The resource store is fetched at construction and the draw manager in SetDrawTarget, so each
 * global has to exist by then to be picked up.
 */
#include "VCLIBNG/UI/VCUIRenderer.h"

#include "Platform/Shell.h"
#include "VCLIBNG/Draw/VCDrawManager.h"
#include "VCLIBNG/Draw/VCViewport.h"
#include "VCLIBNG/Resource/VCResourceManager.h"

namespace {

constexpr char kSource[] = "..\\code\\Game\\VCLIBNG\\UI\\VCUIRenderer";
constexpr char kNoSize[] = "Unable to retrieve the size of a resource";

} // namespace

VCUIRenderer::VCUIRenderer() : resourceManager(VCResourceManager::gInstance) {}

VCUIRenderer::~VCUIRenderer() = default;

void VCUIRenderer::SetDrawTarget(VCSurfaceId surface)
{
    drawManager = VCDrawManager::gInstance;
    target = surface;
}

bool VCUIRenderer::SizeFromFirstPicture()
{
    // Only the width decides: a zero-width box has its height replaced too. With its corner at
    // (100, 50), a 64 by 32 picture puts the maximum at (164, 82).
    if (box.max.x - box.min.x != 0.0f || resourceId == kNoResource) return true;
    VCGeoPoint2D size;
    if (!resourceManager || !resourceManager->GetPictureSize(resourceId, size)) {
        ReportMessage(0, kSource, __LINE__, kNoSize);
        return false;
    }
    box.max = box.min.Plus(size);
    return true;
}

bool VCUIRenderer::SetBox(const VCGeoBoundingBox2D& newBox)
{
    box = newBox;
    return SizeFromFirstPicture();
}

bool VCUIRenderer::SetResource(uint32_t id)
{
    resourceId = id;
    if (!box.IsValid()) return false;
    return SizeFromFirstPicture();
}

// A box that already has a width keeps it, so the new resource's pictures do not resize the
// widget.
bool VCUIRenderer::ChangeResource(uint32_t id)
{
    resourceId = id;
    if (resourceManager) resourceManager->AddReference(id);
    return SizeFromFirstPicture();
}

uint32_t VCUIRenderer::GetSurfaceForState(uint32_t pictureState)
{
    VCSurfaceId surface = 0;
    if (!resourceManager ||
        !resourceManager->GetSurface(resourceId, static_cast<int32_t>(pictureState), surface))
        return kNoSurface;
    return surface;
}

bool VCUIRenderer::HitTest(const VCGeoPoint2D& point)
{
    // Input may come before the first draw target.
    VCDrawManager* draw = drawManager ? drawManager : VCDrawManager::gInstance;
    if (!resourceManager || !draw) return false;
    VCSurfaceId surface = 0;
    const int32_t first = state >= 1 ? static_cast<int32_t>(state) : 0;
    if (!resourceManager->GetSurfaceOrNone(resourceId, first, surface)) return false;
    // Surface 0 means the state has no picture. State 4 without one tries 1, 2 and 3 in turn and
    // stops at the first surface found.
    for (int32_t fallback = 1; surface == 0 && fallback <= 3; ++fallback)
        if (!resourceManager->GetSurfaceOrNone(resourceId, fallback, surface)) return false;
    if (surface == 0) return false;

    VCViewport viewport;
    if (!draw->LockViewport(surface, viewport, kVCLockRead)) return false;
    // Each look has its own size while the box follows picture 0: a point outside this
    // picture is transparent rather than a read past its pixels.
    const bool inside = viewport.pixels && point.x >= 0.0f && point.y >= 0.0f &&
                        point.x < viewport.width && point.y < viewport.height;
    const uint16_t pixel = inside ? viewport.PixelAt(point)[0] : 0;
    // The pixel is copied out first, so the lock is released on every path that took it.
    draw->ReleaseViewport(viewport);
    // The colour key marks transparent pixels. The inside test is repeated because the placeholder
    // 0 may differ from the key and would then count as a hit.
    return inside && pixel != draw->GetColorKey(surface);
}

void VCUIRenderer::ReleaseResources()
{
    if (resourceManager) resourceManager->UnloadPictures(resourceId);
}

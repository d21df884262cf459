// The drawing half of a widget: its screen box, the picture resource holding its looks (one
// picture per state: 0 disabled, 1 normal, 2 hover, 3 pressed, 4 hover on a checked toggle) and
// the draw target. The family derives from it; widgets embed one by value (VCWidgetRendered).
#pragma once

#include "VCLIBNG/Draw/VCSurfaceId.h"
#include "VCLIBNG/Geometry/VCGeoBoundingBox2D.h"
#include "VCLIBNG/Geometry/VCGeoPoint2D.h"
#include "VCLIBNG/UI/VCWidgetRendered.h"

#include <cstdint>
#include <string>

class VCDrawManager;
class VCResourceManager;

class VCUIRenderer {
public:
    static constexpr VCUIRenderRule kRenderRule = VCUIRenderRule::Bitmap;
    static constexpr uint32_t kNoResource = 0xFFFFFFFFu;
    // Flags bit: the renderer may cross-fade and keeps a mixing surface for it.
    static constexpr uint32_t kFlagCrossFade = 0x1;

    // Takes the global resource store.
    VCUIRenderer();
    VCUIRenderer(const VCUIRenderer&) = delete;
    VCUIRenderer& operator=(const VCUIRenderer&) = delete;
    virtual ~VCUIRenderer();
    // Takes the global draw manager and the surface drawn on.
    virtual void SetDrawTarget(VCSurfaceId surface);

    // A box of zero width takes the size of the resource's first picture (when there is a
    // resource); false, with the box unchanged beyond the store, when that size is unknown.
    bool SetBox(const VCGeoBoundingBox2D& newBox);
    // False when the box is not valid or a zero-width box cannot be sized.
    bool SetResource(uint32_t id);
    // Like SetResource, with a reference taken on the new resource.
    bool ChangeResource(uint32_t id);
    const VCGeoBoundingBox2D& GetBox() const { return box; }
    // The surface of that picture number, kNoSurface when there is none.
    uint32_t GetSurfaceForState(uint32_t pictureState);
    // The point (relative to the box corner) lies on an opaque pixel of the current state's
    // picture, or of pictures 1 to 3 when that state has none.
    bool HitTest(const VCGeoPoint2D& point);
    // The same for renderers always shown; alpha renderers hide it behind their fade.
    bool HitTestIfShown(const VCGeoPoint2D& point) { return HitTest(point); }
    void ReleaseResources();

    VCResourceManager* resourceManager = nullptr;
    VCGeoBoundingBox2D box;
    VCDrawManager* drawManager = nullptr;
    VCSurfaceId target = kVCInvalidSurfaceId;
    uint32_t flags = 0;
    std::u16string text;
    uint32_t resourceId = kNoResource;
    uint32_t state = 0;
    // Per presentation buffer what the last draw left there: a surface, 0 for nothing,
    // kNoSurface to draw again.
    uint32_t lastDrawn[2] = {0, 0};
    uint32_t frameCounter = 0;

protected:
    // Sizes a zero-width box from picture 0; false (reported) when the size is unknown.
    bool SizeFromFirstPicture();
    uint32_t& CurrentSlot() { return lastDrawn[frameCounter & 1]; }
};

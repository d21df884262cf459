// Shapes that lie on the ground of the level: filled polygons (zones, sectors, horse parking
// places) and rings drawn pixel by pixel (noise ranges). It keeps what every such drawing needs,
// the level rectangle shown, the zoom and the target surface, so that callers pass level
// coordinates only. The game owns the one instance; sectors, the horse parking places and the
// overlays reach it through Instance(), and every world pass refreshes its state through SetUp.
#pragma once

#include <cstdint>

#include "VCLIBNG/Draw/VCSurfaceId.h"
#include "VCLIBNG/Geometry/VCGeoBoundingBox2D.h"
#include "VCLIBNG/Geometry/VCGeoPoint2D.h"
#include "VCLIBNG/Geometry/VCGeoPolygon2DList.h"

class VCDrawManager;
class VCViewport;

class MWDrawManager {
public:
    // The ground's foreshortening: vertical radii are this share of the horizontal (sin 35°).
    static constexpr float kGroundSquash = 0.57357645f;

    // The constructor makes this the instance, the destructor clears it. Without a draw
    // manager nothing is drawn.
    explicit MWDrawManager(VCDrawManager* drawManager = nullptr);
    ~MWDrawManager();
    MWDrawManager(const MWDrawManager&) = delete;
    MWDrawManager& operator=(const MWDrawManager&) = delete;

    // Null while no draw manager lives.
    static MWDrawManager* Instance();

    // Fills a polygon of level coordinates on the target in a 24-bit colour at an alpha of 0 to
    // 255, clipped to the level rectangle shown; the last value is the callers' own and unused.
    void FillPolygon(const VCGeoPolygon2DList& polygon, uint32_t colour, uint32_t alpha,
                     uint32_t flag);
    // The points handed to the strip fill for a clipped polygon of more than two points:
    // three and four points as the last point followed by all of them; five and more zigzag
    // from the first point, so that the strip covers the whole polygon.
    static void BuildFillStrip(const VCGeoPolygon2DList& polygon, CursorList<VCGeoPoint2D>& strip);

    // The ground ring of a radius (level units) round a level point, written into a locked
    // viewport of the target in an RGB565 colour; pixels outside the viewport are skipped.
    void DrawEllipse(const VCViewport& viewport, const VCGeoPoint2D& centre, uint16_t radius,
                     uint16_t colour) const;
    // The same with equal radii.
    void DrawCircle(const VCViewport& viewport, const VCGeoPoint2D& centre, uint16_t radius,
                    uint16_t colour) const;
    // A level point in screen pixels of a view whose visible box starts at box.min.
    static VCGeoPoint2D ToScreen(const VCGeoPoint2D& point, const VCGeoBoundingBox2D& box,
                                 float zoom)
    {
        return VCGeoPoint2D((point.x - box.min.x) * zoom, (point.y - box.min.y) * zoom);
    }
    // The four pixels (cx ± x, cy ± y), each only inside the viewport.
    static void PlotSymmetric(const VCViewport& viewport, float cx, float cy, int16_t x, int16_t y,
                              uint16_t colour);

    // ---------------------------------------------------------------------------------------
    // The frame pass hands over the target, zoom and clip box of each world drawing.
    void SetUp(VCSurfaceId surface, float zoomFactor, const VCGeoBoundingBox2D& clipBox)
    {
        target = surface;
        zoom = zoomFactor;
        clip = clipBox;
        ++setUps;
    }
    VCSurfaceId target = 0;
    float zoom = 1.0f;
    VCGeoBoundingBox2D clip;
    uint32_t setUps = 0;

private:
    // The midpoint rasteriser: horizontal radius a, vertical a × squash, in screen pixels.
    void Rasterise(const VCViewport& viewport, const VCGeoPoint2D& centre, uint16_t radius,
                   float squash, uint16_t colour) const;

    VCDrawManager* m_drawManager = nullptr;
};

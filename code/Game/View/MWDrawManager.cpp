/*
 * Draws filled polygons and ring outlines over the map. Polygons are clipped, reordered into a
 * strip and passed to the draw manager, while rings are rasterised here and written straight into
 * the viewport's 16-bit pixels. Both paths use the shared clip box and zoom, and fills also use
 * target, so these must be set for the current view before drawing. FillOverlayPolygon lets code
 * without a reference reach the registered instance.
 */
#include "View/MWDrawManager.h"

#include <cmath>
#include <limits>

#include "Common/MWOverlayFill.h"
#include "VCLIBNG/Draw/VCDrawManager.h"
#include "VCLIBNG/Draw/VCViewport.h"

namespace {

MWDrawManager* gInstance = nullptr;

} // namespace

MWDrawManager::MWDrawManager(VCDrawManager* drawManager) : m_drawManager(drawManager)
{
    // The instance constructed last takes over the registration.
    gInstance = this;
}

MWDrawManager::~MWDrawManager()
{
    // An older instance that dies after a newer one registered must leave the newer one in place.
    if (gInstance == this) gInstance = nullptr;
}

MWDrawManager* MWDrawManager::Instance() { return gInstance; }

void FillOverlayPolygon(const VCGeoPolygon2DList& polygon, uint32_t colour, uint32_t alpha,
                        uint32_t flag)
{
    if (gInstance != nullptr) gInstance->FillPolygon(polygon, colour, alpha, flag);
}

// The callers' last value has no use here.
void MWDrawManager::FillPolygon(const VCGeoPolygon2DList& polygon, uint32_t colour, uint32_t alpha,
                                uint32_t /*flag*/)
{
    if (m_drawManager == nullptr) return;
    VCGeoPolygon2DList clipped;
    clip.ClipPolygon(polygon, clipped);
    // Fewer than three points enclose no area; this also keeps BuildFillStrip from indexing point
    // -1 of an empty polygon.
    if (clipped.GetPointCount() <= 2) return;
    CursorList<VCGeoPoint2D> strip;
    BuildFillStrip(clipped, strip);
    // The corner goes through a signed integer because converting a negative float directly to
    // unsigned is undefined. The zoom is passed in half steps: 0.5 becomes 1, 1.0 becomes 2.
    m_drawManager->FillStrip(0, target, strip, static_cast<uint32_t>(zoom * 2.0f),
                             static_cast<uint32_t>(static_cast<int32_t>(clip.min.x)),
                             static_cast<uint32_t>(static_cast<int32_t>(clip.min.y)), colour,
                             alpha);
}

void MWDrawManager::BuildFillStrip(const VCGeoPolygon2DList& polygon,
                                   CursorList<VCGeoPoint2D>& strip)
{
    const int count = polygon.GetPointCount();
    if (count <= 4) {
        // Four points give 3, 0, 1, 2, 3; the triangles 3-0-1 and 1-2-3 together cover a convex
        // quad.
        strip.AddTail(*polygon.GetPoint(count - 1));
        for (int i = 0; i < count; ++i) strip.AddTail(*polygon.GetPoint(i));
        return;
    }
    // A strip of consecutive boundary points would leave the middle of a larger polygon
    // empty: alternate between the two ends instead (0, 1, n-1, 2, n-2, ...).
    int low = 0;
    int high = count - 1;
    strip.AddTail(*polygon.GetPoint(low++));
    bool fromLow = true;
    // Six points come out as 0, 1, 5, 2, 4, 3. The loop ends once the two ends cross, so the
    // middle point is added just once.
    while (low <= high) {
        strip.AddTail(*polygon.GetPoint(fromLow ? low++ : high--));
        fromLow = !fromLow;
    }
}

void MWDrawManager::DrawEllipse(const VCViewport& viewport, const VCGeoPoint2D& centre,
                                uint16_t radius, uint16_t colour) const
{
    Rasterise(viewport, centre, radius, kGroundSquash, colour);
}

void MWDrawManager::DrawCircle(const VCViewport& viewport, const VCGeoPoint2D& centre,
                               uint16_t radius, uint16_t colour) const
{
    Rasterise(viewport, centre, radius, 1.0f, colour);
}

void MWDrawManager::Rasterise(const VCViewport& viewport, const VCGeoPoint2D& centre,
                              uint16_t radius, float squash, uint16_t colour) const
{
    // The centre becomes relative to the clip corner and is then scaled: 150 with the corner at
    // 100 and zoom 0.5 gives 25.
    const float cx = (centre.x - clip.min.x) * zoom;
    const float cy = (centre.y - clip.min.y) * zoom;
    // The offsets are plotted as signed 16-bit values: a ring wider than that does not fit and
    // draws nothing.
    const float scaled = static_cast<float>(radius) * zoom;
    // Written as a negated comparison so that a NaN is rejected too.
    if (!(scaled <= static_cast<float>(std::numeric_limits<int16_t>::max()))) return;
    if (zoom != 1.0f) radius = static_cast<uint16_t>(scaled);
    const double a = radius;
    const double b = static_cast<double>(static_cast<float>(a) * squash);
    const double a2 = a * a;
    const double b2 = b * b;
    int32_t x = 0;
    // The midpoint method walks one quadrant from the top (0, b) to the side; PlotSymmetric
    // mirrors each point. Radius 0 plots just the centre.
    int32_t y = static_cast<int32_t>(b);
    const auto plot = [&] {
        PlotSymmetric(viewport, cx, cy, static_cast<int16_t>(x), static_cast<int16_t>(y), colour);
    };
    plot();
    double d = b2 - a2 * b + a2 / 4.0;
    // On the flat part x advances every step, and d decides whether y drops too. The increments
    // use the old x and y, so d must be updated before them. With a = b = 4, d starts at -44 and
    // the points are (0,4), (1,4), (2,3).
    while (b2 * (x + 1) < a2 * (y - 0.5)) {
        if (d >= 0.0) {
            d += (2.0 - 2.0 * y) * a2 + (2.0 * x + 3.0) * b2;
            --y;
        } else {
            d += (2.0 * x + 3.0) * b2;
        }
        ++x;
        plot();
    }
    // On the steep part y drops every step and d decides about x, so d is computed afresh for the
    // new midpoint. The example goes on with d = -92 through (3,2), (4,1) and (4,0).
    d = b2 * (x + 0.5) * (x + 0.5) + a2 * (y - 1.0) * (y - 1.0) - a2 * b2;
    while (y > 0) {
        if (d < 0.0) {
            d += (3.0 - 2.0 * y) * a2 + (2.0 * x + 2.0) * b2;
            ++x;
        } else {
            d += (3.0 - 2.0 * y) * a2;
        }
        --y;
        plot();
    }
}

void MWDrawManager::PlotSymmetric(const VCViewport& viewport, float cx, float cy, int16_t x,
                                  int16_t y, uint16_t colour)
{
    if (viewport.pixels == nullptr) return;
    // The pitch counts bytes and a pixel takes two, so a pitch of 1280 means 640 pixels per row.
    const uint32_t rowPixels = viewport.pitch / 2;
    const float xs[2] = {cx + x, cx - x};
    const float ys[2] = {cy + y, cy - y};
    for (float py : ys)
        for (float px : xs) {
            // Truncated towards zero, as the pixel address takes them; a point far off the
            // viewport (or not a number) is skipped before it is converted.
            if (!(px > -1.0f && py > -1.0f && px < static_cast<float>(viewport.width) &&
                  py < static_cast<float>(viewport.height)))
                continue;
            const auto column = static_cast<int32_t>(px);
            const auto row = static_cast<int32_t>(py);
            viewport.pixels[static_cast<size_t>(row) * rowPixels + static_cast<size_t>(column)] =
                colour;
        }
}

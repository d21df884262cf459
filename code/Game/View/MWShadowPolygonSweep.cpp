// The column sweep over the current surface and the span routines that blend the cone colour
// into the locked target, column by column.
#include "View/MWShadowPolygon.h"

#include "VCLIBNG/Draw/VCDrawManager.h"

#include <algorithm>
#include <limits>

namespace {

constexpr uint32_t kFullAlpha = 16777216; // 256 << 16

// Full is painted where the surface itself is in view, Half where just the plane above it is.
enum class SpanKind {
    None,
    Full,
    Half
};

// Running alphas are stepped in 64 bits and limited here, so a ramp that passes either end holds
// at 0 or full instead of wrapping.
uint32_t AlphaOf(int64_t alpha)
{
    return static_cast<uint32_t>(std::clamp<int64_t>(alpha, 0, kFullAlpha));
}

// The dithered routines draw the rows where column + row is even: the first such row of the
// span, with its alpha; false when the span has none.
bool StartOnDitherRow(int32_t column, int32_t& first, int32_t last, int64_t& alpha, int32_t step)
{
    // Column 3 with row 4 is odd, so the span starts at row 5 with one more step of alpha;
    // neighbouring columns thus form a checkerboard.
    if (((column + first) & 1) != 0) {
        ++first;
        alpha += step;
    }
    return first <= last;
}

int32_t Wrapped(int32_t value, int32_t step)
{
    return static_cast<int32_t>(static_cast<uint32_t>(value) + static_cast<uint32_t>(step));
}

// A 16.16 value moved on by `every` columns of its slope: multiplied in 64 bits (a slope above
// 2^30 times 2 leaves 32), then saturated, as the edges' first rows are.
int32_t Advanced(int32_t value, int32_t slope, int32_t every)
{
    return static_cast<int32_t>(std::clamp<int64_t>(
        static_cast<int64_t>(value) + static_cast<int64_t>(slope) * every,
        std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

} // namespace

// Leaves no lock behind on failure. After success the caller has to call ReleaseTarget.
bool MWShadowPolygon::LockTarget()
{
    if (drawManager == nullptr ||
        !drawManager->LockViewport(targetSurface, targetLock, kVCLockRead | kVCLockWrite))
        return false;
    if (targetLock.pixels == nullptr) {
        drawManager->ReleaseViewport(targetLock);
        return false;
    }
    targetPixels = targetLock.pixels;
    // The lock's pitch is in bytes while targetPixels counts 16-bit pixels: 1280 bytes are 640
    // pixels.
    targetPitch = static_cast<int32_t>(targetLock.pitch / 2);
    return true;
}

void MWShadowPolygon::ReleaseTarget()
{
    if (drawManager != nullptr) drawManager->ReleaseViewport(targetLock);
    targetPixels = nullptr;
}

void MWShadowPolygon::SweepZoom1() { Sweep(spanZoom1, 1); }

void MWShadowPolygon::SweepZoom2() { Sweep(spanZoom2, 1); }

// One pixel covers two view columns here, so every second column is passed over.
void MWShadowPolygon::SweepZoomHalf() { Sweep(spanZoomHalf, 2); }

void MWShadowPolygon::ApplyEvent(const MWdrawEvent& event)
{
    switch (event.kind) {
    case kEventActive:
        if (event.action == kActionInsert)
            InsertActiveEdge(event.edge);
        else
            RemoveActiveEdge(event.edge);
        break;
    case kEventCounter: {
        int16_t& counter = counters[event.mode & 1];
        counter = static_cast<int16_t>(counter + (event.action == kActionInsert ? 1 : -1));
        break;
    }
    // For the alpha edges the action does not add or remove anything; it picks which of the two is
    // replaced, the top one on insert and the bottom one otherwise.
    default: (event.action == kActionInsert ? topAlphaEdge : bottomAlphaEdge) = event.edge; break;
    }
}

// Walks the columns from left to right. The events must be in column order and m_nextEvent set
// beforehand: each event is applied once, at the first column at or past its own, so those left of
// the surface take effect before anything is drawn.
void MWShadowPolygon::Sweep(SpanRoutine span, int32_t every)
{
    for (int32_t column = firstColumn;;) {
        while (m_nextEvent < events.size() && events[m_nextEvent]->column <= column)
            ApplyEvent(*events[m_nextEvent++]);
        bool locked = false;
        const bool drawn = SweepColumn(span, column, every, locked);
        if (locked) ReleaseTarget();
        // Only a failed lock gives false, and the rest of the surface is then left undrawn.
        if (!drawn) return;
        for (MWdrawIterator* edge : activeEdges)
            edge->row = Advanced(edge->row, edge->slope, every);
        // Edges may cross between two columns, and SweepColumn relies on meeting them from top to
        // bottom.
        SortActiveEdges();
        column += every;
        if (column > lastColumn) return;
        for (MWdrawIterator* edge : {topAlphaEdge, bottomAlphaEdge}) {
            if (edge == nullptr) continue;
            edge->row = Advanced(edge->row, edge->slope, every);
            edge->alpha = Advanced(edge->alpha, edge->alphaSlope, every);
        }
    }
}

bool MWShadowPolygon::SweepColumn(SpanRoutine span, int32_t column, int32_t every, bool& locked)
{
    // Works on copies, because the members hold the counts above the topmost edge, from which the
    // next column starts again.
    int32_t c0 = counters[0];
    int32_t c1 = counters[1];
    bool inside = false;
    int32_t previousEnd = topRow - 1;
    SpanKind state = SpanKind::None;
    int32_t first = 0;
    for (size_t i = 0; i < activeEdges.size(); ++i) {
        const MWdrawIterator& edge = *activeEdges[i];
        const int32_t delta = edge.direction != 0 ? -1 : 1;
        if (edge.boundary != 0) {
            inside = !inside;
            c0 += delta;
            c1 += delta;
        } else {
            (edge.mode != 0 ? c1 : c0) += delta;
        }
        // On the ground both counts start at 1. A boundary edge with its direction set makes them
        // 0 and 0, full colour. A mode 0 shadow edge then gives 1 and 0, half colour, and a mode 1
        // edge 1 and 1, nothing. Full wins whenever c0 is 0, whatever c1 says.
        const SpanKind wanted = !inside   ? SpanKind::None
                                : c0 == 0 ? SpanKind::Full
                                : c1 == 0 ? SpanKind::Half
                                          : SpanKind::None;
        if (wanted == state) continue;
        const int32_t row = edge.row >> 16;
        bool endedHere = false;
        if (state != SpanKind::None) {
            // At half zoom spans keep to even rows: an end at 21 becomes 20.
            const int32_t last = every > 1 ? (row & ~1) : row;
            if (!DrawSpan(span, state == SpanKind::Half, column, first, last, locked)) return false;
            previousEnd = last;
            endedHere = true;
        }
        if (wanted != SpanKind::None) {
            // Spans include their last row, so one that follows directly starts a step later;
            // sharing the row would blend it twice. After an end at 20 the next begins at 21, or
            // at 22 at half zoom.
            first = endedHere || row == previousEnd ? previousEnd + every : row;
            if (every > 1) first = (first + 1) & ~1;
        }
        state = wanted;
    }
    return true;
}

bool MWShadowPolygon::DrawSpan(SpanRoutine span, bool half, int32_t column, int32_t first,
                               int32_t last, bool& locked)
{
    // A span of a single row is not drawn, and a missing alpha edge counts as nothing to do, not
    // as a failure.
    if (last <= first || topAlphaEdge == nullptr || bottomAlphaEdge == nullptr) return true;
    // The target is locked at the first span worth drawing, so a column without one never touches
    // it. The alpha step is worked out at the same time, once per column: from full alpha at row
    // 100 to 0 at row 200 it is -16777216 / 100 = -167772 a row.
    if (!locked) {
        if (!LockTarget()) return false;
        locked = true;
        const int32_t rows = (bottomAlphaEdge->row >> 16) - (topAlphaEdge->row >> 16);
        const int64_t change = static_cast<int64_t>(bottomAlphaEdge->alpha) - topAlphaEdge->alpha;
        m_alphaStep = rows != 0 ? static_cast<int32_t>(std::clamp<int64_t>(
                                      change / rows, std::numeric_limits<int32_t>::min(),
                                      std::numeric_limits<int32_t>::max()))
                                : 0;
    }
    const int32_t topEdgeRow = topAlphaEdge->row >> 16;
    int64_t alpha = topAlphaEdge->alpha;
    // A span that begins above the top alpha edge starts with that edge's alpha; nothing is
    // extrapolated upwards.
    if (first > topEdgeRow) alpha += static_cast<int64_t>(first - topEdgeRow) * m_alphaStep;
    const auto start =
        static_cast<int32_t>(std::clamp<int64_t>(alpha, 0, static_cast<int64_t>(kFullAlpha)));
    // The span routines read the colour from the members, so half strength is set there and put
    // back for the next span.
    const uint16_t saved[3] = {red, green, blue};
    if (half) {
        red = static_cast<uint16_t>(red >> 1);
        green = static_cast<uint16_t>(green >> 1);
        blue = static_cast<uint16_t>(blue >> 1);
    }
    (this->*span)(static_cast<int32_t>(currentSurface->Layer()), column, first, last, start,
                  m_alphaStep);
    red = saved[0];
    green = saved[1];
    blue = saved[2];
    return true;
}

// ---------------------------------------------------------------------------------------------
// Span routines. Each keeps to the locked target and to the raster: rows outside both are
// stepped over with their alpha.

bool MWShadowPolygon::ClipSpan(int32_t column, int32_t scale, int32_t& first, int32_t& last,
                               int32_t& alpha, int32_t step) const
{
    // On false the caller must not draw, since the span may lie wholly outside the target or the
    // raster.
    if (targetPixels == nullptr || column < 0) return false;
    // scale: view units per pixel side at zoom 0.5 (-2), pixels per unit at zoom 2 (2), else 1.
    const int32_t width = targetLock.width;
    const int32_t height = targetLock.height;
    int32_t columns = std::min(width, rasterPitch);
    int32_t rows = std::min(height, rasterHeight);
    // Halving rounds down, so each row kept has both its pixels: a height of 481 gives at most 240
    // rows, ending at pixel row 479.
    if (scale == 2) {
        columns = std::min(width / 2, rasterPitch);
        rows = std::min(height / 2, rasterHeight);
    } else if (scale == -2) {
        // Two view units share a pixel, so 400 pixels take columns 0 to 799.
        columns *= 2;
        rows *= 2;
    }
    if (column >= columns) return false;
    if (first < 0) {
        alpha = Wrapped(alpha, static_cast<int32_t>(std::clamp<int64_t>(
                                   -static_cast<int64_t>(first) * step, -kFullAlpha, kFullAlpha)));
        first = 0;
    }
    // Rows run from the first to the last inclusive.
    last = std::min(last, rows - 1);
    return last >= first;
}

void MWShadowPolygon::BlendRun(const uint8_t* cell, size_t cellStride, uint16_t* pixel,
                               size_t pixelStride, int32_t count, int64_t alpha, int64_t step,
                               int32_t layer) const
{
    // Locals, so that the writes through the pixel pointer do not make the loop reload them.
    const uint32_t r = red;
    const uint32_t g = green;
    const uint32_t b = blue;
    // Cells are compared as signed bytes: 255 reads as -1 and lies below every layer from 0 up,
    // which is why the shortcut needs limit >= 0.
    const auto limit = static_cast<int8_t>(layer);
    if (!m_masksDrawn && limit >= 0) {
        // No mask under the surfaces this frame: every cell says 255.
        for (int32_t i = 0; i < count; ++i, pixel += pixelStride, alpha += step)
            *pixel = Blend(*pixel, AlphaOf(alpha), r, g, b);
        return;
    }
    for (int32_t i = 0; i < count; ++i, cell += cellStride, pixel += pixelStride, alpha += step)
        if (static_cast<int8_t>(*cell) < limit) *pixel = Blend(*pixel, AlphaOf(alpha), r, g, b);
}

void MWShadowPolygon::SpanFull(int32_t layer, int32_t column, int32_t first, int32_t last,
                               int32_t alpha, int32_t step)
{
    if (last <= first || !ClipSpan(column, 1, first, last, alpha, step)) return;
    const auto row = static_cast<size_t>(first);
    BlendRun(raster.get() + row * rasterPitch + column, static_cast<size_t>(rasterPitch),
             targetPixels + row * targetPitch + column, static_cast<size_t>(targetPitch),
             last - first + 1, alpha, step, layer);
}

void MWShadowPolygon::SpanFullDithered(int32_t layer, int32_t column, int32_t first, int32_t last,
                                       int32_t alpha, int32_t step)
{
    if (last <= first || !ClipSpan(column, 1, first, last, alpha, step)) return;
    int64_t a = alpha;
    // Only every second row is drawn from here, so strides and alpha step are doubled. Rows 5 to
    // 10 give (10 - 5) / 2 + 1 = 3 pixels, at 5, 7 and 9.
    if (!StartOnDitherRow(column, first, last, a, step)) return;
    const auto row = static_cast<size_t>(first);
    BlendRun(raster.get() + row * rasterPitch + column, 2 * static_cast<size_t>(rasterPitch),
             targetPixels + row * targetPitch + column, 2 * static_cast<size_t>(targetPitch),
             (last - first) / 2 + 1, a, 2 * static_cast<int64_t>(step), layer);
}

void MWShadowPolygon::BlendBlocks(int32_t layer, int32_t column, int32_t first, int32_t last,
                                  int64_t alpha, int32_t every, int64_t step)
{
    const auto limit = static_cast<int8_t>(layer);
    // The alpha step belongs to one visited row, so a caller that skips rows passes it multiplied
    // accordingly.
    for (int32_t row = first; row <= last; row += every, alpha += step) {
        if (static_cast<int8_t>(raster[static_cast<size_t>(row) * rasterPitch + column]) >= limit)
            continue;
        // Column 3, row 5 covers pixels 6 and 7 of pixel rows 10 and 11. The blend reads just the
        // top left one and copies its result to the other three, so the block ends up in one
        // colour.
        uint16_t* topLeft = targetPixels + static_cast<size_t>(2 * row) * targetPitch + 2 * column;
        const uint16_t value = Blend(*topLeft, AlphaOf(alpha), red, green, blue);
        topLeft[0] = topLeft[1] = value;
        topLeft[targetPitch] = topLeft[targetPitch + 1] = value;
    }
}

void MWShadowPolygon::SpanDouble(int32_t layer, int32_t column, int32_t first, int32_t last,
                                 int32_t alpha, int32_t step)
{
    if (last <= first || !ClipSpan(column, 2, first, last, alpha, step)) return;
    BlendBlocks(layer, column, first, last, alpha, 1, step);
}

void MWShadowPolygon::SpanDoubleDithered(int32_t layer, int32_t column, int32_t first, int32_t last,
                                         int32_t alpha, int32_t step)
{
    if (last <= first || !ClipSpan(column, 2, first, last, alpha, step)) return;
    int64_t a = alpha;
    if (!StartOnDitherRow(column, first, last, a, step)) return;
    // The dither counts raster cells, so its checkerboard has squares of two by two pixels.
    BlendBlocks(layer, column, first, last, a, 2, 2 * static_cast<int64_t>(step));
}

void MWShadowPolygon::SpanHalf(int32_t layer, int32_t column, int32_t first, int32_t last,
                               int32_t alpha, int32_t step)
{
    if (last <= first || !ClipSpan(column, -2, first, last, alpha, step)) return;
    // Column and rows arrive in view units: rows 10 to 20 become pixel rows 5 to 10, six in all,
    // and each of them moves alpha on by two steps. The raster is read at the same halved
    // position, one cell per pixel.
    const auto row = static_cast<size_t>(first / 2);
    const auto x = static_cast<size_t>(column / 2);
    BlendRun(raster.get() + row * rasterPitch + x, static_cast<size_t>(rasterPitch),
             targetPixels + row * targetPitch + x, static_cast<size_t>(targetPitch),
             (last - first) / 2 + 1, alpha, 2 * static_cast<int64_t>(step), layer);
}

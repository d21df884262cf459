/*
 * Numbers the sectors of a mission, reads their polygons and prepares them for drawing. Each
 * constructor, the copying one included, draws from one shared counter, so ids follow creation
 * order and ResetIdCounter has to run before the first sector is made. Outlines are clipped edge
 * by edge, while filled drawing passes the whole polygon on.
 */
#include "World/MWSector.h"

#include "Common/MWRecordReader.h"
#include "VCLIBNG/Draw/VCDrawManager.h"
#include "VCLIBNG/File/VCFile.h"
#include "VCLIBNG/Geometry/VCGeoIntersection2D.h"
#include "VCLIBNG/Geometry/VCGeoPolygon2DList.h"
#include "View/MWDrawManager.h"

namespace {

// Wraps like the 16-bit counter it is: ids are part of the level and save formats.
uint16_t gNextSectorId = 0;
// Ids handed out since the reset, counted wide so that running out can be seen.
uint32_t gSectorIdsTaken = 0;

uint16_t TakeSectorId()
{
    ++gSectorIdsTaken;
    return gNextSectorId++;
}

} // namespace

MWSector::MWSector() : id(TakeSectorId()) {}

MWSector::MWSector(uint32_t kind) : kindBits(kind), id(TakeSectorId()) {}

MWSector::MWSector(const MWSector& other)
    : VCGeoPolygon2DArray(other), kindBits(other.kindBits), active(other.active),
      id(TakeSectorId()), box(other.box)
{}

MWSector::~MWSector() = default;

void MWSector::ResetIdCounter()
{
    // Both counters restart together: with only the id reset, IdsExhausted would still count the
    // previous mission's sectors.
    gNextSectorId = 0;
    gSectorIdsTaken = 0;
}

uint32_t MWSector::LoadPolygon(VCFile& file)
{
    MWRecordReader reader(file);
    uint16_t count = 0;
    if (!reader.Read(count)) return reader.Consumed();
    for (uint16_t i = 0; i < count; ++i) {
        VCGeoPoint2D corner;
        // A corner counts only when both coordinates were read, so a file ending after an x adds
        // neither a point nor a box extension.
        if (!reader.ReadCoordinate(corner.x) || !reader.ReadCoordinate(corner.y)) break;
        AddPoint(corner);
        box.IncludePoint(corner);
    }
    GetShapeClass();
    return reader.Consumed();
}

bool MWSector::ClipEdgeToView(const VCGeoSegment2D& edge, const VCGeoBoundingBox2D& viewBox,
                              float scale, VCGeoSegment2D& out)
{
    const VCGeoIntersection2D clipped = viewBox.ClipSegment(edge);
    // An edge that meets the box in no more than a single point yields no segment and is skipped.
    if (clipped.GetKind() != VCGeoIntersection2D::KindSegment) return false;
    out = *static_cast<const VCGeoSegment2D*>(clipped.GetObject());
    // Shift before scaling: with the box corner at (100, 50) and scale 0.5, the point (140, 70)
    // becomes (20, 10).
    out.p0.SubtractInPlace(viewBox.min);
    out.p1.SubtractInPlace(viewBox.min);
    if (scale != 1.0f) {
        out.p0 = PointTimesScalar(out.p0, scale);
        out.p1 = PointTimesScalar(out.p1, scale);
    }
    return true;
}

void MWSector::DrawOutline(VCDrawManager& drawManager, VCSurfaceId surface,
                           const VCGeoBoundingBox2D& viewBox, float scale, uint16_t colour) const
{
    const int n = GetPointCount();
    if (n == 0) return;
    // Starting from the last point makes the first pass draw the closing edge, so the loop needs
    // no special case at its end.
    VCGeoPoint2D previous = *GetPoint(n - 1);
    for (int i = 0; i < n; ++i) {
        const VCGeoPoint2D current = *GetPoint(i);
        VCGeoSegment2D visible;
        if (ClipEdgeToView({previous, current}, viewBox, scale, visible))
            drawManager.DrawLine(surface, visible.p0, visible.p1, colour);
        previous = current;
    }
}

void MWSector::DrawFilled(uint16_t colour, uint32_t value, uint32_t flag) const
{
    if (GetPointCount() <= 2 || active == 0) return;
    MWDrawManager* overlay = MWDrawManager::Instance();
    if (overlay == nullptr) return;
    overlay->FillPolygon(VCGeoPolygon2DList(*this), colour, value, flag);
}

// The 65536th id taken is 0xFFFF, and that is the first count above the limit.
bool MWSector::IdsExhausted() { return gSectorIdsTaken > 0xFFFFu; }

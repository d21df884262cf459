// Movement tests (box sweeps and pushes out of walls), door validation and door routes.
#include "World/MWFastFindGrid.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "Common/MWRecordReader.h"
#include "Elements/MWSprite.h"
#include "Platform/Shell.h"
#include "Posse/MWBrannock.h"
#include "VCLIBNG/File/VCFile.h"
#include "VCLIBNG/Geometry/MWVector3D.h"
#include "VCLIBNG/Geometry/VCGeoIntersection2D.h"
#include "World/ConnectionLink.h"
#include "World/LevelPolygonReader.h"
#include "World/MWConnection.h"
#include "World/MWEngine.h"
#include "World/MWLine.h"
#include "World/MWRepulsiveLine.h"
#include "World/MWSector.h"
#include "World/MWSectorMotionArea.h"
#include "World/MWSectorShadow.h"
#include "World/MWSightObstacle.h"

namespace {

constexpr const char* kFastFindGridMoveSource = "..\\code\\Game\\MWFastFindGrid";

// One observer serves the whole grid class: SetReportObserver replaces the earlier one, and null
// switches the copy of each door report off.
MWFastFindGrid::ReportObserver gGridReportObserver = nullptr;

// Door reports are errors of the grid's own source path.
void ReportDoor(int line, const char* format, ...)
{
    // vsnprintf cuts a report at 255 characters and still ends it with a zero, so a long message
    // is shortened rather than written past the buffer.
    char text[256];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    // The finished text goes through "%s", so a percent sign in it is not taken for a format of
    // its own.
    ReportMessage(0, kFastFindGridMoveSource, line, "%s", text);
    if (gGridReportObserver != nullptr) gGridReportObserver(text);
}

// Blocking lines: walls and the repulsive edges of motion-layer polygons.
constexpr uint32_t kWallMask = MWLine::kKindRepulsive;
// Passes of a push before it gives up on a box caught between walls.
constexpr int kPushPasses = 50;
// A corner this close in front of a wall is still pushed clear of it.
constexpr float kPushMargin = -0.1f;
// The first leg out of a building costs this much, wherever its door is.
constexpr float kBuildingStartCost = 100.0f;

// In these texts IN stands for side B of a connection and OUT for side A. The upright and building
// texts take two doubles, the lying ones four: the door point first, then the suggested place.
// Arguments go through varargs, so a changed text needs a matching change in its ReportDoor calls.
const char* const kDoorInUpright = "Door invalid (IN, UPRIGHT) (%f,%f) !";
const char* const kDoorOutUpright = "Door invalid (OUT, UPRIGHT) (%f,%f) !";
const char* const kDoorInLying = "Door invalid (IN, LYING) (%f,%f) Try : (%f,%f) !";
const char* const kDoorOutLying = "Door invalid (OUT, LYING) (%f,%f) Try : (%f,%f) !";
const char* const kDoorInBuilding = "Door invalid (GATE/DEFAULT member of building) (%f,%f) !";

float Distance(const VCGeoPoint2D& a, const VCGeoPoint2D& b) { return a.VectorFrom(b).Length(); }

bool IsBuilding(const MWSector* sector)
{
    // A null sector counts as no building, so a door with an open side still gets its box tests.
    return sector != nullptr && (sector->kindBits & MWSector::kKindBuilding) != 0;
}

// A relative box placed at a point; an empty box stays empty.
VCGeoBoundingBox2D PlaceBox(const VCGeoBoundingBox2D& box, const VCGeoPoint2D& at)
{
    if (!box.IsValid()) return box;
    return box.Plus(at);
}

bool IsFinite(const VCGeoBoundingBox2D& box)
{
    // NaN and infinity both fail here. PushBox relies on this because its distance tests mean
    // nothing with such coordinates.
    return std::isfinite(box.min.x) && std::isfinite(box.min.y) && std::isfinite(box.max.x) &&
           std::isfinite(box.max.y);
}

} // namespace

void MWFastFindGrid::SetReportObserver(ReportObserver observer) { gGridReportObserver = observer; }

// ---- Door validation

void MWFastFindGrid::ValidateDoors()
{
    // Without an engine the doors are still paired, but no shadow centres are computed and no body
    // checks are made.
    const MWEngine* engine = MWEngine::Instance();
    const MWElement* brannock = engine != nullptr ? engine->brannock : nullptr;
    ValidateDoors(engine != nullptr && engine->maskFlag != 0, brannock);
}

void MWFastFindGrid::ValidateDoors(bool maskFlag, const MWElement* brannock)
{
    // Pairing twice would link every pair twice.
    if (m_doorsValidated) return;
    // The flag goes up before the work and whatever the arguments are. A first call without
    // Brannock therefore uses up the checks too: later calls return at once while the flag is set.
    m_doorsValidated = true;
    CompactTables();

    // The inner loop starts at i + 1, so each unordered pair is offered once and no connection is
    // offered to itself. Four connections give six calls: 0-1, 0-2, 0-3, 1-2, 1-3 and 2-3. The
    // count is read after CompactTables, so the loops fit the table as that call leaves it.
    const size_t count = m_connectionTable.size();
    for (size_t i = 0; i < count; ++i)
        for (size_t j = i + 1; j < count; ++j)
            if (m_connectionTable[i] != nullptr) m_connectionTable[i]->LinkTo(m_connectionTable[j]);

    // The kind bit sorts out the candidates and the cast confirms the type before the call. This
    // runs ahead of the Brannock test below, so shadow centres do not depend on him.
    if (maskFlag)
        for (MWSector* sector : m_sectorTable)
            if (sector != nullptr && (sector->kindBits & MWSector::kKindShadow) != 0)
                if (auto* shadow = dynamic_cast<MWSectorShadow*>(sector))
                    shadow->ComputeCentre(*this);

    // The checks measure Brannock's body: without him there is nothing to measure.
    if (brannock == nullptr) return;
    // Both rectangles are relative to the body's position and are placed on a door point by
    // PlaceBox before each test.
    const VCGeoBoundingBox2D standing = brannock->sprite->GetPostureRect(0);
    const VCGeoBoundingBox2D lying =
        brannock->sprite->GetPostureRect(MWPositionInterface::kPostureLying);
    for (const MWConnection* connection : m_connectionTable) {
        if (connection == nullptr) continue;
        // Building and lift doors are tested standing only, and a side that is a building is
        // passed over. Default and gate doors are tested standing and lying, and there a building
        // side is itself an error. Other kinds are not checked.
        switch (connection->kind) {
        case MWConnection::kKindBuilding:
        case MWConnection::kKindBuildingNoCivilians:
        case MWConnection::kKindLiftGate4:
        case MWConnection::kKindLiftGate5:
            if (!IsBuilding(connection->sideB) &&
                !IsBoxFree(PlaceBox(standing, connection->pointB), connection->layerB))
                ReportDoor(__LINE__, kDoorInUpright, double(connection->pointB.x),
                           double(connection->pointB.y));
            if (!IsBuilding(connection->sideA) &&
                !IsBoxFree(PlaceBox(standing, connection->pointA), connection->layerA))
                ReportDoor(__LINE__, kDoorOutUpright, double(connection->pointA.x),
                           double(connection->pointA.y));
            break;
        case MWConnection::kKindDefault:
        case MWConnection::kKindGate:
            CheckDoorSide(*connection, true, standing, lying);
            CheckDoorSide(*connection, false, standing, lying);
            break;
        default: break;
        }
    }
}

void MWFastFindGrid::CheckDoorSide(const MWConnection& connection, bool inSide,
                                   const VCGeoBoundingBox2D& standing,
                                   const VCGeoBoundingBox2D& lying)
{
    const MWSectorMotionArea* side = inSide ? connection.sideB : connection.sideA;
    const VCGeoPoint2D& point = inSide ? connection.pointB : connection.pointA;
    const uint16_t layer = inSide ? connection.layerB : connection.layerA;
    // A building side ends the check of this side, so no box test follows and a single report is
    // made.
    if (IsBuilding(side)) {
        ReportDoor(__LINE__, kDoorInBuilding, double(point.x), double(point.y));
        return;
    }
    // A failed standing test does not end the check: the same side can also get a report for the
    // lying body.
    if (!IsBoxFree(PlaceBox(standing, point), layer))
        ReportDoor(__LINE__, inSide ? kDoorInUpright : kDoorOutUpright, double(point.x),
                   double(point.y));
    // The push moves this copy in place, and the centre of the moved box becomes the suggestion.
    // The connection itself stays unchanged.
    VCGeoBoundingBox2D body = PlaceBox(lying, point);
    if (IsBoxFree(body, layer)) return;
    // Only a place the push finds is worth suggesting.
    if (!PushBoxOutOfLines(body, layer)) return;
    const VCGeoPoint2D suggested = body.GetCenter();
    ReportDoor(__LINE__, inSide ? kDoorInLying : kDoorOutLying, double(point.x), double(point.y),
               double(suggested.x), double(suggested.y));
}

// ---- Movement tests

bool MWFastFindGrid::IsBoxFree(const VCGeoBoundingBox2D& box, uint16_t layer) const
{
    // A box wholly off the level is not free, although no wall is there to stop it. Past this test
    // the gathered list is the whole answer: one line in it is enough to block.
    if (!box.Intersects(m_levelBox)) return false;
    CursorList<MWLine*> walls;
    GatherLinesInBox(walls, layer, box, kWallMask);
    return walls.IsEmpty();
}

bool MWFastFindGrid::IsSegmentFree(const VCGeoPoint2D& p0, const VCGeoPoint2D& p1,
                                   uint16_t layer) const
{
    // The gather covers the segment's bounding box, which for a slanted segment holds walls it
    // does not touch. The exact intersection test below sorts those out. Unlike IsBoxFree, this
    // makes no test against the level box.
    const VCGeoSegment2D segment(p0, p1);
    CursorList<MWLine*> walls;
    GatherLinesInBox(walls, layer, VCGeoBoundingBox2D(segment), kWallMask);
    const int32_t count = static_cast<int32_t>(walls.GetCount());
    for (int32_t i = 0; i < count; ++i)
        if ((*walls.GetAt(i))->Intersects(segment)) return false;
    return true;
}

bool MWFastFindGrid::CanMoveStraight(const VCGeoPoint2D& start, const VCGeoPoint2D& goal,
                                     uint16_t layer, const VCGeoPoint2D& halfExtents) const
{
    // Walls alone are considered here. The variant for mobiles runs the same sweep with their
    // lines added to the list.
    return SweepBox(start, goal, layer, halfExtents, false);
}

bool MWFastFindGrid::CanMoveStraightAmongMobiles(const VCGeoPoint2D& start,
                                                 const VCGeoPoint2D& goal, uint16_t layer,
                                                 const VCGeoPoint2D& halfExtents) const
{
    return SweepBox(start, goal, layer, halfExtents, true);
}

namespace {

// The two long edges of the quadrilateral a box sweeps on a straight move, and the box the walls
// are gathered in.
struct SweptQuad {
    // The ends follow one another around the quadrilateral: s1.p0, s1.p1, s2.p0, s2.p1. Every
    // sweep case keeps the same turning sense, with the inside giving a positive cross product.
    // Swapping the ends of one segment would break InsideSweptQuad, though the intersection tests
    // would still work.
    VCGeoSegment2D s1, s2;
    VCGeoBoundingBox2D query;
};

// A corner of the box (half extents hx, hy) around p, on the side sx, sy.
inline VCGeoPoint2D SweepCorner(const VCGeoPoint2D& p, float sx, float sy, float hx, float hy)
{
    return VCGeoPoint2D(p.x + sx * hx, p.y + sy * hy);
}

inline VCGeoBoundingBox2D SweepBoundsOf(const VCGeoPoint2D& p, const VCGeoPoint2D& q)
{
    // Any two opposite corners will do in either order, since the smaller and larger coordinates
    // are sorted out per axis.
    return VCGeoBoundingBox2D(std::min(p.x, q.x), std::min(p.y, q.y), std::max(p.x, q.x),
                              std::max(p.y, q.y));
}

// A horizontal move sweeps a rectangle shifted one unit towards -x.
inline void SweepAlongX(SweptQuad& quad, const VCGeoPoint2D& a, const VCGeoPoint2D& b, float dx,
                        float hx, float hy)
{
    // Both branches run the edge at -hy towards +x and the edge at +hy back, which keeps the
    // turning sense for either direction. From (0,0) to (10,0) with hx = hy = 4, s1 goes from
    // (-5,-4) to (13,-4) and s2 from (13,4) to (-5,4).
    if (dx > 0.0f) {
        quad.s1 = {{a.x - hx - 1.0f, a.y - hy}, {b.x + hx - 1.0f, b.y - hy}};
        quad.s2 = {{b.x + hx - 1.0f, b.y + hy}, {a.x - hx - 1.0f, a.y + hy}};
    } else {
        quad.s1 = {{b.x - hx - 1.0f, b.y - hy}, {a.x + hx - 1.0f, a.y - hy}};
        quad.s2 = {{a.x + hx - 1.0f, a.y + hy}, {b.x - hx - 1.0f, b.y + hy}};
    }
    // The first ends of s1 and s2 are opposite corners of the rectangle, so they span all of it.
    quad.query = SweepBoundsOf(quad.s1.p0, quad.s2.p0);
}

inline void SweepAlongY(SweptQuad& quad, const VCGeoPoint2D& a, const VCGeoPoint2D& b, float dy,
                        float hx, float hy)
{
    // There is no shift on this axis. From (0,0) to (0,10) with hx = hy = 4, s1 runs from (4,-4)
    // to (4,14) and s2 from (-4,14) to (-4,-4). For a downward move the two segments change sides
    // so that the turning sense stays the same.
    if (dy > 0.0f) {
        quad.s1 = {SweepCorner(a, 1, -1, hx, hy), SweepCorner(b, 1, 1, hx, hy)};
        quad.s2 = {SweepCorner(b, -1, 1, hx, hy), SweepCorner(a, -1, -1, hx, hy)};
        quad.query = SweepBoundsOf(SweepCorner(a, -1, -1, hx, hy), SweepCorner(b, 1, 1, hx, hy));
    } else {
        quad.s1 = {SweepCorner(a, -1, 1, hx, hy), SweepCorner(b, -1, -1, hx, hy)};
        quad.s2 = {SweepCorner(b, 1, -1, hx, hy), SweepCorner(a, 1, 1, hx, hy)};
        quad.query = SweepBoundsOf(SweepCorner(a, 1, 1, hx, hy), SweepCorner(b, -1, -1, hx, hy));
    }
}

inline void SweepDiagonally(SweptQuad& quad, const VCGeoPoint2D& a, const VCGeoPoint2D& b, float dx,
                            float dy, float hx, float hy)
{
    // The long edges join the box corners lying farthest to either side of the path; which corners
    // those are depends on the signs of dx and dy. From (0,0) to (10,10) with hx = hy = 2, s1 runs
    // from (2,-2) to (12,8) and s2 from (8,12) to (-2,2). The query box spans (-2,-2) to (12,12),
    // but its corner (12,12) lies outside the quadrilateral.
    if (dx > 0.0f) {
        if (dy > 0.0f) {
            quad.s1 = {SweepCorner(a, 1, -1, hx, hy), SweepCorner(b, 1, -1, hx, hy)};
            quad.s2 = {SweepCorner(b, -1, 1, hx, hy), SweepCorner(a, -1, 1, hx, hy)};
            quad.query =
                SweepBoundsOf(SweepCorner(a, -1, -1, hx, hy), SweepCorner(b, 1, 1, hx, hy));
        } else {
            quad.s1 = {SweepCorner(a, -1, -1, hx, hy), SweepCorner(b, -1, -1, hx, hy)};
            quad.s2 = {SweepCorner(b, 1, 1, hx, hy), SweepCorner(a, 1, 1, hx, hy)};
            quad.query =
                SweepBoundsOf(SweepCorner(a, -1, 1, hx, hy), SweepCorner(b, 1, -1, hx, hy));
        }
    } else if (dy < 0.0f) {
        quad.s1 = {SweepCorner(b, 1, -1, hx, hy), SweepCorner(a, 1, -1, hx, hy)};
        quad.s2 = {SweepCorner(a, -1, 1, hx, hy), SweepCorner(b, -1, 1, hx, hy)};
        quad.query = SweepBoundsOf(SweepCorner(b, -1, -1, hx, hy), SweepCorner(a, 1, 1, hx, hy));
    } else {
        quad.s1 = {SweepCorner(b, -1, -1, hx, hy), SweepCorner(a, -1, -1, hx, hy)};
        quad.s2 = {SweepCorner(a, 1, 1, hx, hy), SweepCorner(b, 1, 1, hx, hy)};
        quad.query = SweepBoundsOf(SweepCorner(b, -1, 1, hx, hy), SweepCorner(a, 1, -1, hx, hy));
    }
}

// The body is tested one unit smaller on each side.
inline SweptQuad SweepQuadOf(const VCGeoPoint2D& a, const VCGeoPoint2D& b,
                             const VCGeoPoint2D& halfExtents)
{
    // A body with half extents of 5 is swept with 4, so a wall it merely brushes along its side
    // does not stop it. The values should be above 1: at exactly 1 on both axes the two long edges
    // fall together and no point can lie inside.
    const float hx = halfExtents.x - 1.0f;
    const float hy = halfExtents.y - 1.0f;
    const float dx = b.x - a.x;
    const float dy = b.y - a.y;
    SweptQuad quad;
    // The comparisons with zero are exact, so a move with the slightest slope is handled as a
    // diagonal one. Equal points have been answered by SweepBox before this.
    if (dy == 0.0f)
        SweepAlongX(quad, a, b, dx, hx, hy);
    else if (dx == 0.0f)
        SweepAlongY(quad, a, b, dy, hx, hy);
    else
        SweepDiagonally(quad, a, b, dx, dy, hx, hy);
    return quad;
}

// A point on the inner side of all four edges of the quadrilateral.
inline bool InsideSweptQuad(const VCGeoPoint2D (&corners)[4], const VCGeoPoint2D& p0)
{
    // The test is strict: a point lying on an edge counts as outside. For the edge from (0,0) to
    // (10,0), the point (5,3) gives 10 * 3 = 30 and passes, while (5,-3) gives -30 and ends the
    // loop.
    bool inside = true;
    for (int k = 0; k < 4 && inside; ++k) {
        const VCGeoPoint2D& from = corners[k];
        // The modulo closes the ring by joining the last corner to the first.
        const VCGeoPoint2D& to = corners[(k + 1) % 4];
        inside = to.VectorFrom(from).Cross(p0.VectorFrom(from)) > 0.0f;
    }
    return inside;
}

} // namespace

bool MWFastFindGrid::SweepBox(const VCGeoPoint2D& a, const VCGeoPoint2D& b, uint16_t layer,
                              const VCGeoPoint2D& halfExtents, bool withMobiles) const
{
    // Standing still is allowed without a look at the walls, even if the box already overlaps one.
    if (a == b) return true;
    const SweptQuad quad = SweepQuadOf(a, b, halfExtents);
    const VCGeoSegment2D& s1 = quad.s1;
    const VCGeoSegment2D& s2 = quad.s2;

    CursorList<MWLine*> walls;
    // The lines of mobiles join the walls in the same list, so both tests below treat them alike.
    // The query box is larger than a diagonal quadrilateral, hence a gathered line alone does not
    // block.
    GatherLinesInBox(walls, layer, quad.query, kWallMask);
    if (withMobiles) GatherMobileLinesInBox(walls, layer, quad.query);
    if (walls.IsEmpty()) return true;
    const int32_t count = static_cast<int32_t>(walls.GetCount());
    for (int32_t i = 0; i < count; ++i) {
        const MWLine& wall = **walls.GetAt(i);
        // Lines crossing a long edge are found here. The second loop is still needed for a short
        // wall standing in the middle of the path, which touches neither edge.
        if (wall.Intersects(s1) || wall.Intersects(s2)) return false;
    }
    // A wall wholly inside the swept quadrilateral: its first end lies on the inner side of
    // all four edges.
    const VCGeoPoint2D corners[4] = {s1.p0, s1.p1, s2.p0, s2.p1};
    for (int32_t i = 0; i < count; ++i)
        if (InsideSweptQuad(corners, (*walls.GetAt(i))->p0)) return false;
    return true;
}

bool MWFastFindGrid::IsPlaceReachable(const VCGeoPoint2D& start, const VCGeoPoint2D& goal,
                                      uint16_t layer, const VCGeoBoundingBox2D& bodyBox) const
{
    // The goal is tested with the full body, while the sweep uses a slightly smaller one and
    // leaves out corners on diagonal moves. The start place is not tested.
    if (!IsBoxFree(PlaceBox(bodyBox, goal), layer)) return false;
    // The box's max serves as the half extents, so bodyBox must be centred on its own origin:
    // (-6,-4) to (6,4) gives (6,4).
    return CanMoveStraight(start, goal, layer, bodyBox.max);
}

bool MWFastFindGrid::PushBoxOutOfLines(VCGeoBoundingBox2D& box, uint16_t layer) const
{
    // With no reference, the centre of the box decides which side of a wall it belongs on, and a
    // box outside the level is first brought back in.
    return PushBox(box, layer, nullptr);
}

bool MWFastFindGrid::PushBoxOutOfLinesFacing(VCGeoBoundingBox2D& box, const VCGeoPoint2D& reference,
                                             uint16_t layer) const
{
    // The reference point decides the side of each wall. Walls between it and the box count as
    // well, so the box can be brought through to the side of the reference. A box outside the
    // level is not brought back first.
    return PushBox(box, layer, &reference);
}

bool MWFastFindGrid::PushBox(VCGeoBoundingBox2D& box, uint16_t layer,
                             const VCGeoPoint2D* reference) const
{
    // A box without extent or with coordinates beyond the floats has nowhere to go.
    if (!box.IsValid() || !IsFinite(box)) return false;
    // Each axis is moved by itself, just far enough to lie along the level's edge, taking zero as
    // the low edge. A box from -30 to -10 moves by 30 to 0..20; with the level ending at 1000, one
    // from 1010 to 1030 moves by -30 to 980..1000. An axis that still overlaps the level stays
    // put.
    if (reference == nullptr && !box.Intersects(m_levelBox)) {
        auto back = [](float low, float high, float levelHigh) {
            if (high < 0.0f) return -low;
            if (low > levelHigh) return -(high - levelHigh);
            return 0.0f;
        };
        box.AddInPlace(VCGeoPoint2D(back(box.min.x, box.max.x, m_levelBox.max.x),
                                    back(box.min.y, box.max.y, m_levelBox.max.y)));
    }
    // Walls are gathered afresh in each pass, because a push away from one can carry the box into
    // another. Success means a pass that finds none, including none along the way to the reference
    // if there is one.
    for (int pass = 0; pass < kPushPasses; ++pass) {
        CursorList<MWLine*> walls;
        if (reference != nullptr)
            GatherLinesAlongSegment(walls, layer, VCGeoSegment2D(box.GetCenter(), *reference),
                                    kWallMask);
        GatherLinesInBox(walls, layer, box, kWallMask);
        if (walls.IsEmpty()) return true;
        const int32_t count = static_cast<int32_t>(walls.GetCount());
        for (int32_t i = 0; i < count; ++i) {
            // Only the repulsive kinds know their free side.
            const auto* wall = dynamic_cast<const MWRepulsiveLine*>(*walls.GetAt(i));
            // Other lines cannot push, but they stay in the list and keep the box from counting as
            // free. A box held by such a line alone runs through all passes and fails.
            if (wall == nullptr) continue;
            const VCGeoVector2D& n = wall->normal;
            // The centre is read again for each wall, since earlier pushes in the same pass may
            // have moved it.
            const VCGeoPoint2D side = reference != nullptr ? *reference : box.GetCenter();
            // A wall pushes only if the deciding point is on its free side; otherwise it would
            // drive the box away from that point. The negated comparison also skips a NaN result.
            if (!(n.Dot(side.VectorFrom(wall->p0)) > 0.0f)) continue;
            for (int corner = 0; corner < 4; ++corner) {
                // The corners are read from the box as it stands now, so one pushed clear along
                // with an earlier corner is not pushed again.
                const VCGeoPoint2D c = corner == 0   ? box.min
                                       : corner == 1 ? box.max
                                       : corner == 2 ? VCGeoPoint2D(box.max.x, box.min.y)
                                                     : VCGeoPoint2D(box.min.x, box.max.y);
                // With a normal of length 1, g is how far the corner lies behind the wall,
                // negative in front of it. For a normal of (1,0), a wall at x = 10 and a corner at
                // x = 7, g is 3 and the box moves by 4, which leaves the corner at 11, one unit
                // clear.
                const float g = n.Dot(wall->p0.VectorFrom(c));
                if (!(g > kPushMargin)) continue;
                const VCGeoPoint2D move(n.x * (g + 1.0f), n.y * (g + 1.0f));
                // A move that is not finite is dropped, as adding it would spoil the box for all
                // later passes.
                if (std::isfinite(move.x) && std::isfinite(move.y)) box.AddInPlace(move);
            }
        }
    }
    // On failure the box keeps the moves made so far, so a caller must not take it for a free
    // place or for the original one.
    return false;
}

// ---- Door routes

void MWFastFindGrid::SeedDoorSearch(const MWElement* actor, const VCGeoPoint2D& start,
                                    MWSectorMotionArea* startArea, const VCGeoPoint2D& target)
{
    // The state of a search is kept in the connections themselves, so one search must end before
    // the next is seeded. Routes have to be read out before that as well, since they hang on the
    // predecessor fields.
    ResetConnectionSearch();
    if (startArea == nullptr) return;
    const bool fromBuilding = IsBuilding(startArea);
    // The two lists run in parallel: sides holds the passing direction for the connection at the
    // same index. The shorter count keeps both reads in range.
    const int32_t count = static_cast<int32_t>(
        std::min(startArea->connections.GetCount(), startArea->sides.GetCount()));
    for (int32_t i = 0; i < count; ++i) {
        MWConnection* connection = *startArea->connections.GetAt(i);
        const uint8_t side = *startArea->sides.GetAt(i);
        if (connection == nullptr || !connection->CanPass(side, actor)) continue;
        const bool aToB = side == MWConnection::kDirectionAToB;
        connection->reached = 1;
        // A null predecessor marks the first door of a route, and AppendDoorRoute stops there.
        connection->predecessor = nullptr;
        connection->searchDirection = side;
        // Outside a building the first leg is the distance from the start to the near point of the
        // door. Inside one all doors cost the same, so their order depends on the estimate alone.
        connection->costSoFar =
            fromBuilding ? kBuildingStartCost
                         : Distance(start, aToB ? connection->pointA : connection->pointB);
        // The estimate is measured from the far point, where the actor comes out: point B when
        // passing from A to B.
        connection->estimate = Distance(aToB ? connection->pointB : connection->pointA, target);
        connection->total = connection->costSoFar + connection->estimate;
        InsertOpenConnection(connection);
    }
}

MWConnection* MWFastFindGrid::SearchDoorRoute(const MWElement* actor, const VCGeoPoint2D& target,
                                              const MWSectorMotionArea* goalArea,
                                              const MWConnection* goalConnection)
{
    // This is an A* search over doors. It takes the head as the most promising entry, so it relies
    // on InsertOpenConnection keeping the lowest total in front.
    while (!m_openList.IsEmpty()) {
        MWConnection* c = *m_openList.GetAt(0);
        m_openList.RemoveAt(0);
        const bool aToB = c->searchDirection == MWConnection::kDirectionAToB;
        const MWSectorMotionArea* exitSide = aToB ? c->sideB : c->sideA;
        // The goal is either one given connection or any door that leads into goalArea. It is
        // tested on removal from the open list rather than on first contact, so a cheaper arrival
        // still waiting in the list can come first.
        if (goalConnection != nullptr ? c == goalConnection : exitSide == goalArea) return c;

        // After passing the door the actor stands on its exit side, so only the links on that side
        // lead on.
        CursorList<ConnectionLink*>& links = aToB ? c->linksB : c->linksA;
        const int32_t count = static_cast<int32_t>(links.GetCount());
        for (int32_t i = 0; i < count; ++i) {
            ConnectionLink* link = *links.GetAt(i);
            if (link == c->predecessor) continue;
            // A link can be walked both ways, and the next door is whichever end is not the
            // current one.
            MWConnection* n = link->neighbour == c ? link->owner : link->neighbour;
            if (n == nullptr) continue;
            const float g = c->costSoFar + link->cost;
            // An arrival that costs the same or more is dropped. A cheaper one overwrites the old
            // route and puts the connection back in the open list, even if it was already taken
            // from there.
            if (n->reached != 0 && n->costSoFar <= g) continue;
            n->predecessor = link;
            n->costSoFar = g;
            // The next door is entered from the area just reached: if that area is its side B, it
            // is passed from B to A.
            n->searchDirection =
                exitSide == n->sideB ? MWConnection::kDirectionBToA : MWConnection::kDirectionAToB;
            // The estimate is taken once per search: a cheaper arrival from the other side
            // keeps it.
            if (n->reached == 0) {
                const bool nAToB = n->searchDirection == MWConnection::kDirectionAToB;
                n->estimate = Distance(nAToB ? n->pointB : n->pointA, target);
            }
            n->reached = 1;
            n->total = n->estimate + g;
            // A door the actor cannot pass keeps its cost but is not opened, so the search does
            // not go on through it. This holds for the goal connection too, which must be passable
            // in the direction of arrival.
            if (n->CanPass(n->searchDirection, actor)) InsertOpenConnection(n);
        }
    }
    return nullptr;
}

MWConnection* MWFastFindGrid::SearchDoorRouteToPoint(const MWElement* actor,
                                                     const VCGeoPoint2D& goal,
                                                     MWSectorMotionArea* goalArea)
{
    // SeedDoorSearch must have filled the open list for the same goal, since the seeded estimates
    // are measured to that point.
    return SearchDoorRoute(actor, goal, goalArea, nullptr);
}

MWConnection* MWFastFindGrid::SearchDoorRouteToConnection(const MWElement* actor,
                                                          MWConnection* goalConnection)
{
    if (goalConnection == nullptr) return nullptr;
    // The goal area is left null because a given connection alone decides the end of the search.
    return SearchDoorRoute(actor, goalConnection->middlePoint, nullptr, goalConnection);
}

bool MWFastFindGrid::AppendDoorRoute(CursorList<MWConnection*>& route, MWConnection* last) const
{
    if (last == nullptr) return false;
    // Every connection appears once on a route; the bound only guards against a broken chain.
    size_t steps = m_connectionTable.size();
    // The walk runs back from the last door to the first, so the route lists the goal end first
    // and the start end last. Entries already in the list stay in front. With three connections in
    // the table, a chain that loops is cut after four entries.
    for (MWConnection* r = last; r != nullptr;) {
        route.AddTail(r);
        const ConnectionLink* link = r->predecessor;
        if (link == nullptr || steps-- == 0) break;
        r = link->neighbour == r ? link->owner : link->neighbour;
    }
    return true;
}

bool MWFastFindGrid::FindDoorRouteToPoint(CursorList<MWConnection*>& route, const MWElement* actor,
                                          const VCGeoPoint2D& start, MWSectorMotionArea* startArea,
                                          const VCGeoPoint2D& goal, MWSectorMotionArea* goalArea)
{
    // The goal given here must be the one given to the search, or old and new estimates would not
    // compare.
    SeedDoorSearch(actor, start, startArea, goal);
    return AppendDoorRoute(route, SearchDoorRouteToPoint(actor, goal, goalArea));
}

bool MWFastFindGrid::FindDoorRouteToConnection(CursorList<MWConnection*>& route,
                                               const MWElement* actor, const VCGeoPoint2D& start,
                                               MWSectorMotionArea* startArea,
                                               MWConnection* goalConnection)
{
    // The test has to come before seeding, which already reads the connection's middle point.
    if (goalConnection == nullptr) return false;
    SeedDoorSearch(actor, start, startArea, goalConnection->middlePoint);
    return AppendDoorRoute(route, SearchDoorRouteToConnection(actor, goalConnection));
}

// The debug overlays of the frame pass: the rings of logged noise events with the sectors that
// carry material and the inspected NPC's deafness, sight-obstacle outlines, NPC boxes and links
// and recorded debug traces.
#include "World/MWEngine.h"

#include <algorithm>
#include <cmath>

#include "AI/MWArtificialIntelligence.h"
#include "Elements/MWElementActorNPC.h"
#include "Elements/MWElementProjectile.h"
#include "Elements/MWSprite.h"
#include "Elements/ViewConeColourTables.h"
#include "Platform/ShellRandom.h"
#include "Posse/MWElementActorPC.h"
#include "VCLIBNG/Draw/VCDrawManager.h"
#include "VCLIBNG/Draw/VCViewport.h"
#include "VCLIBNG/Geometry/VCGeoIntersection2D.h"
#include "VCLIBNG/Geometry/VCGeoSegment2D.h"
#include "View/MWDrawManager.h"
#include "World/MWFastFindGrid.h"
#include "World/MWSector.h"
#include "World/MWSightObstacle.h"

// Radius of the innermost footstep ring, kept between calls of DrawEventLog so that the rings seem
// to run outwards from pass to pass.
uint16_t MWEngine::gRingPhase = 0;

namespace {

constexpr uint32_t kMaterialSectors = 0x10;
constexpr uint16_t kMaterialOutline = 0xAF;
constexpr uint16_t kRingColour = 0xFFFF;
constexpr uint16_t kHemisphereColour = 10;
constexpr uint16_t kRingSpacing = 20;
constexpr uint16_t kEventRingGrowth = 67;
constexpr uint16_t kPhaseStep = 7;
// Must equal kRingSpacing: a phase that wraps back by one whole spacing puts the rings where the
// same pattern would have them anyway, so the movement shows no jump.
constexpr uint16_t kPhaseSpan = 20;
constexpr float kMapBottom = 40.0f;
constexpr uint16_t kWhite = 0xFFFF;
constexpr uint16_t kWaterColour = 0x1F;

// The map area of the screen: the view without the strip under the head-up display.
VCGeoBoundingBox2D MapBox(const VCGeoVector2D& viewSize)
{
    return VCGeoBoundingBox2D(0.0f, 0.0f, viewSize.x, viewSize.y - kMapBottom);
}

// The box less 1 at its maximum corner on both axes.
VCGeoBoundingBox2D Shrunk(const VCGeoBoundingBox2D& box)
{
    return VCGeoBoundingBox2D(box.min.x, box.min.y, box.max.x - 1.0f, box.max.y - 1.0f);
}

// A level segment clipped to a box, then drawn on the screen relative to the view.
void DrawClipped(VCDrawManager& manager, VCSurfaceId target, const VCGeoSegment2D& segment,
                 const VCGeoBoundingBox2D& clip, const VCGeoBoundingBox2D& view, float zoom,
                 uint16_t colour)
{
    // Clipping happens in level units, before the zoom, so the clip box must be in the same
    // coordinates as the segment; the view box only supplies the origin for ToScreen.
    const VCGeoIntersection2D clipped = clip.ClipSegment(segment);
    // The cast below is valid for a segment result only; a segment that misses the box, or touches
    // it in a single point, draws nothing.
    if (clipped.GetKind() != VCGeoIntersection2D::KindSegment) return;
    const auto* part = static_cast<const VCGeoSegment2D*>(clipped.GetObject());
    manager.DrawLine(target, MWDrawManager::ToScreen(part->p0, view, zoom),
                     MWDrawManager::ToScreen(part->p1, view, zoom), colour);
}

// Outlines what a gather finds in the box less 1 at its maximum corner.
template <typename Item, typename Gather>
void OutlineGathered(VCDrawManager& manager, VCSurfaceId target, const VCGeoBoundingBox2D& box,
                     float zoom, uint16_t colour, Gather gather)
{
    CursorList<Item*> items;
    // Only the gather gets the reduced box. The outlines are drawn with the full one, whose
    // minimum corner is the screen origin.
    gather(items, Shrunk(box));
    for (uint32_t i = 0; i < items.GetCount(); ++i)
        if (Item* item = *items.GetAt(static_cast<int32_t>(i)))
            item->DrawOutline(manager, target, box, zoom, colour);
}

uint16_t Rgb565(uint8_t r, uint8_t g, uint8_t b)
{
    // Drops the low bits of each channel to fit 5, 6 and 5 bits: (200, 100, 50) becomes 25, 25 and
    // 6, packed as 0xCB26.
    return static_cast<uint16_t>((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
}

// A screen segment clipped to the map area (whose origin is the screen's), onto the screen.
void DrawOnMap(VCDrawManager& manager, const VCGeoVector2D& viewSize, const VCGeoSegment2D& segment,
               uint16_t colour)
{
    const VCGeoBoundingBox2D map = MapBox(viewSize);
    // With the minimum corner at 0 and a zoom of 1, ToScreen leaves the points as they are, so
    // this call only clips them off the strip at the bottom.
    DrawClipped(manager, kVCScreenSurfaceId, segment, map, map, 1.0f, colour);
}

// A whole number from -span to span, both included, for a non-negative random value: a span of 64
// takes the remainder by 129, 0 to 128, and subtracts 64.
float Jitter(int32_t span) { return static_cast<float>(ShellRand() % (2 * span + 1) - span); }

// Around a posse member that wades: a diamond as wide as its distance to its zone's edge, in
// screen pixels as it is.
void DrawWaterDiamond(VCDrawManager& drawManager, const VCGeoVector2D& viewSize,
                      MWElementActorPC& member, const VCGeoBoundingBox2D& box, float zoomFactor)
{
    if (member.sprite == nullptr ||
        !MWElementProjectile::IsOnWater(member.sprite->worldPoint, member.sprite->viewArea))
        return;
    const float r = member.GetDistanceToZone();
    // Flattens the vertical half so that the diamond seems to lie on the ground: an r of 100 gives
    // about 57. Neither half is multiplied by the zoom; only the centre is.
    const float e = r * MWDrawManager::kGroundSquash;
    const VCGeoPoint2D c = MWDrawManager::ToScreen(member.sprite->GetPosition(), box, zoomFactor);
    const VCGeoPoint2D corners[] = {VCGeoPoint2D(c.x, c.y - e), VCGeoPoint2D(c.x + r, c.y),
                                    VCGeoPoint2D(c.x, c.y + e), VCGeoPoint2D(c.x - r, c.y)};
    for (int k = 0; k < 4; ++k)
        DrawOnMap(drawManager, viewSize, {corners[k], corners[(k + 1) % 4]}, kWaterColour);
}

} // namespace

// Draws the sectors first and the rings over them, then ages the log. Each call moves the footstep
// phase and the logged radii on by one step, so the animation runs at the rate of the calls.
void MWEngine::DrawEventLog(const VCGeoBoundingBox2D& box, float zoomFactor)
{
    DrawSectorOutlines(kVCScreenSurfaceId, Shrunk(box), zoomFactor, kMaterialSectors,
                       kMaterialOutline);
    for (uint32_t i = 0; i < posseList.GetCount(); ++i)
        if (MWElementActorPC* member = *posseList.GetAt(static_cast<int32_t>(i))) {
            if (drawManager != nullptr)
                DrawWaterDiamond(*drawManager, viewSize, *member, box, zoomFactor);
            DrawNoiseRing(member->footstepNoise, gRingPhase, box, zoomFactor);
        }
    // Advanced after the loop, so that all members share one phase within a pass. The values run
    // 0, 7, 14, 1, 8 and so on; one subtraction is enough because the sum stays below 40.
    gRingPhase = static_cast<uint16_t>(gRingPhase + kPhaseStep);
    if (gRingPhase >= kPhaseSpan) gRingPhase = static_cast<uint16_t>(gRingPhase - kPhaseSpan);

    // The two lists are parallel: entry i of eventLogValues is the current inner radius of event
    // i, so both must be removed from together. The index moves on only when an entry is kept,
    // since a removal brings the next one to the same place.
    for (int32_t i = 0; i < static_cast<int32_t>(eventLog.GetCount());) {
        const MWBroadcastEvent& event = *eventLog.GetAt(i);
        uint16_t* radius = eventLogValues.GetAt(i);
        const float range =
            static_cast<float>(event.range) * MWArtificialIntelligence::gHearingCoefficient;
        // An event ends once its inner radius has outgrown its audible range. With a range of 150
        // and a start at 0 it is drawn at 0, 67 and 134, then dropped at 201. An entry without a
        // radius is dropped as well.
        if (radius == nullptr || static_cast<float>(*radius) > range) {
            eventLog.RemoveAt(i);
            eventLogValues.RemoveAt(i);
            continue;
        }
        // Drawn before the radius grows, so the starting value is shown too. The reference to the
        // event must not be used after the removal above.
        DrawNoiseRing(event, *radius, box, zoomFactor);
        *radius = static_cast<uint16_t>(*radius + kEventRingGrowth);
        ++i;
    }
    DrawDeafnessRing(box, zoomFactor);
}

void MWEngine::DrawSectorOutlines(VCSurfaceId target, const VCGeoBoundingBox2D& box,
                                  float zoomFactor, uint32_t sectorFlag, uint16_t colour)
{
    // The gather below dereferences the draw manager, so this check has to come first.
    if (drawManager == nullptr) return;
    OutlineGathered<MWSector>(*drawManager, target, box, zoomFactor, colour,
                              [&](CursorList<MWSector*>& list, const VCGeoBoundingBox2D& in) {
                                  grid.GatherSectorsInBox(list, 0, in, sectorFlag);
                              });
}

// Draws one noise as a sphere seen from above at a slant: flat rings on the ground from
// startRadius out to the audible range, then horizontal slices of the sphere. The level rectangle
// and zoom come from the state last given to MWDrawManager::SetUp, not from the parameters, so
// that state must match the view being drawn.
void MWEngine::DrawNoiseRing(const MWBroadcastEvent& event, uint16_t startRadius,
                             const VCGeoBoundingBox2D& box, float zoomFactor)
{
    MWDrawManager* shapes = MWDrawManager::Instance();
    VCViewport screen;
    // A lock without read and write gives no pixels to draw on; reading keeps the frame drawn
    // so far under the rings.
    if (drawManager == nullptr || shapes == nullptr ||
        !drawManager->LockViewport(kVCScreenSurfaceId, screen, kVCLockRead | kVCLockWrite))
        return;
    (void)box;
    (void)zoomFactor;
    const float range =
        static_cast<float>(event.range) * MWArtificialIntelligence::gHearingCoefficient;
    const auto whole = static_cast<int32_t>(range);
    const VCGeoPoint2D centre = event.place.GetPoint();
    // A range of 50 with a start of 7 gives rings at 7, 27 and 47; a start at or beyond the range
    // gives none.
    for (int32_t r = startRadius; r < whole; r += kRingSpacing)
        shapes->DrawEllipse(screen, centre, static_cast<uint16_t>(r), kRingColour);
    // h is the height of a slice above the source, going down from just under the top. It stops
    // before the bottom of the sphere or at event.height below the source, whichever comes first.
    // A range of 1 or less yields no slice.
    for (float h = range - 1.0f; h > 1.0f - range && h > -static_cast<float>(event.height);
         h -= kRingSpacing) {
        // Pythagoras gives the slice its radius: for a range of 50 and a height of 29 it is the
        // root of 1659, cut to 40. The maximum keeps a rounding error from reaching the root as a
        // negative number.
        const auto radius = static_cast<uint16_t>(std::sqrt(std::max(0.0f, range * range - h * h)));
        // Level y grows downwards on the screen, so subtracting h lifts the slice.
        shapes->DrawEllipse(screen, VCGeoPoint2D(centre.x, centre.y - h), radius,
                            kHemisphereColour);
    }
    // Each ring call pairs its own lock and release, so the line drawing between the calls runs
    // with this lock given back.
    drawManager->ReleaseViewport(screen);
}

void MWEngine::DrawDeafnessRing(const VCGeoBoundingBox2D& box, float zoomFactor)
{
    if (npcList.empty() || drawManager == nullptr) return;
    // The element with the view cone is preferred if it is an NPC; a null or any other kind fails
    // the cast, and the first NPC of the list stands in.
    auto* npc = dynamic_cast<MWElementActorNPC*>(viewConeElement);
    if (npc == nullptr) npc = npcList.front();
    if (npc == nullptr || npc->sprite == nullptr) return;
    const uint16_t deafness = npc->GetDeafness();
    if (deafness == 0) return;
    // The radius is scaled to screen pixels here, as the corners are screen points: a deafness of
    // 100 at zoom 0.5 gives 50 across and 28 down.
    const auto r = static_cast<int32_t>(static_cast<float>(deafness) * zoomFactor);
    const auto e = static_cast<int32_t>(static_cast<float>(r) * MWDrawManager::kGroundSquash);
    const VCGeoPoint2D c = MWDrawManager::ToScreen(npc->sprite->GetPosition(), box, zoomFactor);
    const auto corner = [&](int k) {
        // Sixteen corners, 22.5 degrees apart, clockwise from the top: corner 0 is straight above
        // the centre, corner 4 straight to the right.
        const double angle = 22.5 * k * M_PI / 180.0;
        return VCGeoPoint2D(c.x + static_cast<float>(r * std::sin(angle)),
                            c.y - static_cast<float>(e * std::cos(angle)));
    };
    // Adding 15 modulo 16 names the preceding corner without going negative, so corner 0 joins
    // corner 15 and closes the ring.
    for (int k = 0; k < 16; ++k)
        DrawOnMap(*drawManager, viewSize, {corner((k + 15) % 16), corner(k)}, 0);
}

void MWEngine::DrawObstacleOutlines(VCSurfaceId target, const VCGeoBoundingBox2D& box,
                                    float zoomFactor, uint32_t gatherKind, uint16_t colour)
{
    if (drawManager == nullptr) return;
    OutlineGathered<MWSightObstacle>(
        *drawManager, target, box, zoomFactor, colour,
        [&](CursorList<MWSightObstacle*>& list, const VCGeoBoundingBox2D& in) {
            // gatherKind chooses which obstacles the grid returns; it has no effect on how they
            // are drawn.
            grid.GatherSightObstaclesInBox(list, 0, in, gatherKind);
        });
}

void MWEngine::DrawNpcBoxes(const VCGeoBoundingBox2D& box, float zoomFactor)
{
    if (drawManager == nullptr) return;
    for (MWElementActorNPC* npc : npcList) {
        if (npc == nullptr || npc->sprite == nullptr) continue;
        uint16_t colour = kWhite;
        // An alert state of 0 keeps the box white; other states take the base colour that the view
        // cone has for them.
        if (npc->alertState != 0) {
            uint8_t r = 255, g = 255, b = 255;
            GetViewConeBaseColour(r, g, b, npc->alertState);
            colour = Rgb565(r, g, b);
        }
        const VCGeoBoundingBox2D& bounds = npc->sprite->GetBoundingBox();
        const VCGeoPoint2D corners[4] = {bounds.min, VCGeoPoint2D(bounds.max.x, bounds.min.y),
                                         bounds.max, VCGeoPoint2D(bounds.min.x, bounds.max.y)};
        // The corners are level points in order round the box, and the modulo leads the fourth
        // side back to the first corner. Each side is clipped on its own, so a box partly in view
        // shows the sides that are.
        for (int k = 0; k < 4; ++k)
            DrawClipped(*drawManager, kVCScreenSurfaceId, {corners[k], corners[(k + 1) % 4]}, box,
                        box, zoomFactor, colour);
    }
}

void MWEngine::DrawNpcLinks(const VCGeoBoundingBox2D& box, float zoomFactor)
{
    CursorList<MWElement*>& chain = MWArtificialIntelligence::gProjectileChain;
    if (drawManager == nullptr || chain.GetCount() < 2) return;
    // Joins each element to its successor, so three elements give two links. An element without a
    // sprite loses the links on both sides of it; its neighbours are not joined across the gap.
    for (uint32_t i = 0; i + 1 < chain.GetCount(); ++i) {
        const MWElement* a = *chain.GetAt(static_cast<int32_t>(i));
        const MWElement* b = *chain.GetAt(static_cast<int32_t>(i + 1));
        if (a == nullptr || b == nullptr || a->sprite == nullptr || b->sprite == nullptr) continue;
        DrawClipped(*drawManager, kVCScreenSurfaceId,
                    {a->sprite->GetPosition(), b->sprite->GetPosition()}, box, box, zoomFactor,
                    kWhite);
    }
}

// Draws each trace as jagged legs between its recorded points. The jitter is drawn afresh on every
// call, so the shape flickers while the recorded points stay unchanged.
void MWEngine::DrawDebugTraces(VCSurfaceId target, const VCGeoBoundingBox2D& box, float zoomFactor)
{
    if (drawManager == nullptr) return;
    for (const DebugTrace& trace : debugTraces) {
        const float spacing = trace.mode == 1 ? 15.0f : 30.0f;
        for (size_t i = 0; i + 1 < trace.points.size(); ++i) {
            const VCGeoPoint2D from = trace.points[i];
            // Only the far end is shifted. The next leg starts from the recorded point again, so
            // successive legs need not meet exactly.
            const VCGeoPoint2D to(trace.points[i + 1].x + Jitter(64), trace.points[i + 1].y);
            const float length = std::hypot(to.x - from.x, to.y - from.y);
            // A leg of length 100 is cut into 3 parts, or 6 in mode 1. At least one part keeps a
            // leg shorter than the spacing visible and the division below away from zero.
            const int parts = std::max(1, static_cast<int>(length / spacing));
            VCGeoPoint2D previous = from;
            for (int p = 1; p <= parts; ++p) {
                const float t = static_cast<float>(p) / static_cast<float>(parts);
                VCGeoPoint2D next(from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t);
                // The offset is added to the point on the straight line, not to the previous
                // point, so it does not build up along the leg. The last part is left alone and
                // ends at the leg's own end.
                if (p < parts) next = VCGeoPoint2D(next.x + Jitter(32), next.y + Jitter(16));
                DrawClipped(*drawManager, target, {previous, next}, box, box, zoomFactor, kWhite);
                // Mode 2 doubles the line one screen pixel lower; dividing by the zoom keeps that
                // distance at one pixel, for instance half a level unit at zoom 2.
                if (trace.mode == 2)
                    DrawClipped(*drawManager, target,
                                {VCGeoPoint2D(previous.x, previous.y + 1.0f / zoomFactor),
                                 VCGeoPoint2D(next.x, next.y + 1.0f / zoomFactor)},
                                box, box, zoomFactor, kWhite);
                previous = next;
            }
        }
    }
}

// The world overlays of the frame pass: the storm (lightning and rain) and the player's feedback
// (zone highlight, planned preview, path-error outlines).
#include "World/MWEngine.h"

#include <algorithm>
#include <cmath>

#include "Elements/MWElementProjectile.h"
#include "Elements/MWSprite.h"
#include "Platform/ShellRandom.h"
#include "Posse/MWElementActorPC.h"
#include "VCLIBNG/Draw/VCDrawManager.h"
#include "VCLIBNG/Draw/VCViewport.h"
#include "VCLIBNG/Geometry/VCGeoIntersection2D.h"
#include "VCLIBNG/Geometry/VCGeoSegment2D.h"
#include "VCLIBNG/Resource/VCResourceManager.h"
#include "View/MWDrawManager.h"
#include "World/MWConnection.h"
#include "World/MWPatch.h"
#include "World/MWSector.h"
#include "World/MWSectorDoor.h"

namespace {

constexpr uint32_t kRainGroup = 200;
constexpr uint16_t kRainPictures = 5;
constexpr float kRainTile = 64.0f;
constexpr uint16_t kRainShifts = 16;
constexpr uint16_t kZoneColour = 0x60D0;
constexpr uint32_t kZoneAlpha = 96;
constexpr uint16_t kTrajectoryColour = 1847;
constexpr float kTrajectoryStep = 7.0f;
constexpr float kPathErrorMargin = 4.0f;
constexpr float kPathErrorWidth = 3.0f;
// While a planned move is shown, one ground mark is added on every eleventh call.
constexpr uint16_t kPlannedMarkFrames = 11;
constexpr uint16_t kThrowMode = 8;

// A grey of the lightning frame from the blue of a world pixel.
uint16_t LightningGrey(uint16_t pixel)
{
    // Only the five blue bits count: blue 10 gives 28, blue 12 gives 32 and is capped at 31. Black
    // becomes 8, so the darkest parts still glow a little. Green has six bits in this pixel layout
    // and takes twice the value, at most 62.
    const uint32_t v = std::min<uint32_t>((pixel & 0x1Fu) * 2u + 8u, 31u);
    return static_cast<uint16_t>(v << 11 | (2u * v) << 5 | v);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Switches.

void MWEngine::SetOverlaySwitch(OverlaySwitch which, bool on)
{
    const uint8_t value = on ? 1 : 0;
    switch (which) {
    case OverlaySwitch::ObstacleDisplay: m_overlaySwitches.obstacleDisplay = value; break;
    case OverlaySwitch::NpcDebug: m_overlaySwitches.npcDebug = value; break;
    case OverlaySwitch::DebugTraces: m_overlaySwitches.debugTraces = value; break;
    }
}

bool MWEngine::IsOverlaySwitchOn(OverlaySwitch which) const
{
    switch (which) {
    case OverlaySwitch::ObstacleDisplay: return m_overlaySwitches.obstacleDisplay != 0;
    case OverlaySwitch::NpcDebug: return m_overlaySwitches.npcDebug != 0;
    case OverlaySwitch::DebugTraces: return m_overlaySwitches.debugTraces != 0;
    }
    return false;
}

// Switching off also drops the actor, so no pointer to it is kept here, and resets the counter, so
// the next preview can set its mark on its first frame.
void MWEngine::SetPlannedPreview(bool on, uint32_t kind, MWElementActorPC* actor)
{
    m_overlaySwitches.plannedPreview = on ? 1 : 0;
    m_overlaySwitches.plannedPreviewKind = kind;
    m_overlaySwitches.plannedActor = on ? actor : nullptr;
    if (!on) m_overlaySwitches.plannedMarkCounter = 0;
}

// ---------------------------------------------------------------------------------------------
// The storm.

bool MWEngine::IsFlashFrame() const
{
    // The flag holds until a drawing method clears it; the two ticks count for every frame drawn
    // while the tick counter stands on them.
    return flashFlag != 0 || tickCounter == firstFlashTick || tickCounter == secondFlashTick;
}

// Draws the world into the view surface and copies it to the screen in greys. The screen is
// therefore complete without the usual background copy. A false result means that nothing was
// written to the screen here, and DrawFrame then keeps the flash flag.
bool MWEngine::DrawLightningFrame(GameInput& input)
{
    if (drawManager == nullptr) return false;
    DrawWorld(viewSurface, input);
    VCViewport world;
    VCViewport screen;
    if (!drawManager->LockViewport(viewSurface, world, kVCLockRead)) return false;
    if (!drawManager->LockViewport(kVCScreenSurfaceId, screen, kVCLockWrite)) {
        // The first lock has to be given back when the second one fails, or the view surface would
        // stay locked.
        drawManager->ReleaseViewport(world);
        return false;
    }
    const uint32_t width = std::min(world.width, screen.width);
    const uint32_t height = std::min(world.height, screen.height);
    for (uint32_t y = 0; y < height; ++y) {
        // The pitch counts bytes and the pointer steps in 16-bit pixels, hence the half.
        const uint16_t* from = world.pixels + y * (world.pitch / 2);
        uint16_t* to = screen.pixels + y * (screen.pitch / 2);
        // One value for each pair; the pair of an odd width's last pixel is that pixel alone.
        for (uint32_t x = 0; x < width; x += 2) {
            const uint16_t grey = LightningGrey(from[x]);
            to[x] = grey;
            if (x + 1 < width) to[x + 1] = grey;
        }
    }
    drawManager->ReleaseViewport(screen);
    drawManager->ReleaseViewport(world);
    // The view surface now holds elements as well, so it can't serve as the clean background of
    // the next frame.
    backgroundValid = 0;
    return true;
}

void MWEngine::DrawLightningFlash()
{
    // Cleared before the lock is tried, unlike in the lightning frame: if the screen can't be
    // locked, this flash is skipped and not tried again.
    flashFlag = 0;
    VCViewport screen;
    if (drawManager == nullptr ||
        !drawManager->LockViewport(kVCScreenSurfaceId, screen, kVCLockRead | kVCLockWrite))
        return;
    for (uint32_t y = 0; y < screen.height; ++y) {
        uint16_t* row = screen.pixels + y * (screen.pitch / 2);
        for (uint32_t x = 0; x < screen.width; ++x) {
            if (screen.bitsPerPixel == 16) {
                // Whitens every second pixel in a chequered pattern, so half of the zoom picture
                // still shows through.
                if ((x + y) % 2 == 0) row[x] = 0xFFFF;
            } else {
                // The mask leaves out the top bit of each five-bit field, so the shift can't carry
                // a bit into the next field. A field of 5 becomes 5 | 10 = 15.
                row[x] = static_cast<uint16_t>(row[x] | ((row[x] & 0x3DEF) << 1));
            }
        }
    }
    drawManager->ReleaseViewport(screen);
}

// With the list empty, the next DrawRain finds too few tiles, fills the list again and draws new
// pictures for all of them, whatever the tick.
void MWEngine::ForgetRainTiles()
{
    rainTiles.clear();
    rainTilesRenewed = 1;
}

void MWEngine::DrawRain()
{
    // The extra one covers the part of a tile left at the edge. A view of 800 by 600 gives 13
    // columns and 10 rows, which reach 832 and 640 pixels; even with the largest shift of 15 the
    // rows end at 625.
    const auto columns = static_cast<uint32_t>(viewSize.x / kRainTile + 1.0f);
    const auto rows = static_cast<uint32_t>(viewSize.y / kRainTile + 1.0f);
    const size_t count = static_cast<size_t>(columns) * rows;
    // The rain changes on even ticks and stands still on odd ones. The list only grows here, so a
    // smaller view uses its first entries.
    bool renew = (tickCounter & 1u) == 0;
    if (count > rainTiles.size()) {
        rainTiles.resize(count, 0);
        rainTilesRenewed = 1;
        renew = true;
    }
    if (renew) {
        rainOffset = static_cast<uint16_t>(ShellRand() % kRainShifts);
        for (uint16_t& tile : rainTiles) {
            uint16_t index = tile;
            // Never the picture the tile showed: the rain moves on every renewal.
            while (index == tile)
                index = static_cast<uint16_t>(std::min<int32_t>(
                    ShellRand() * kRainPictures / kShellRandMax, kRainPictures - 1));
            tile = index;
        }
    }
    VCResourceManager* resources = VCResourceManager::gInstance;
    if (drawManager == nullptr || resources == nullptr) return;
    for (uint32_t r = 0; r < rows; ++r)
        for (uint32_t c = 0; c < columns; ++c) {
            const uint16_t index =
                std::min<uint16_t>(rainTiles[r * columns + c], kRainPictures - 1);
            VCSurfaceId picture = 0;
            if (resources == nullptr || !resources->GetSurface(kRainGroup, index, picture))
                continue;
            VCGeoBoundingBox2D source(0.0f, 0.0f, kRainTile, kRainTile);
            const float x = kRainTile * static_cast<float>(c);
            // The whole pattern is shifted up by 0 to 15 pixels, so the first row may start above
            // the screen. ClipRects cuts source and destination together, and a tile with nothing
            // left is not drawn.
            const float y = kRainTile * static_cast<float>(r) - static_cast<float>(rainOffset);
            VCGeoBoundingBox2D destination(x, y, x + kRainTile, y + kRainTile);
            drawManager->ClipRects(destination, source);
            if (destination.IsValid() && source.IsValid())
                drawManager->Blit(picture, &source, kVCScreenSurfaceId, &destination, 1);
        }
}

// ---------------------------------------------------------------------------------------------
// Player feedback.

void MWEngine::DrawPlannedAction(VCSurfaceId target, const VCGeoBoundingBox2D& box,
                                 float zoomFactor)
{
    if (m_overlaySwitches.plannedPreview == 0) return;
    if (m_overlaySwitches.plannedPreviewKind == 0)
        DrawPlannedMove(target, box, zoomFactor);
    else
        DrawTrajectory(target, box, zoomFactor);
}

void MWEngine::DrawPlannedMove(VCSurfaceId target, const VCGeoBoundingBox2D& box, float zoomFactor)
{
    MWElementActorPC* actor = m_overlaySwitches.plannedActor;
    if (actor == nullptr || actor->sprite == nullptr) return;
    const uint16_t mode = currentActionMode;
    if (mode == 6 || mode == 15 || mode == 4 || mode == 13) {
        // Counter 0 sets a mark, and the next ten calls only count on. The mark is placed at y
        // minus height, where the figure appears on the map.
        if (m_overlaySwitches.plannedMarkCounter == 0) {
            // A rider's mark goes where the horse stands.
            const MWSprite* standing = actor->horse != nullptr && actor->horse->sprite != nullptr
                                           ? actor->horse->sprite
                                           : actor->sprite;
            const MWVector3D& at = standing->worldPoint;
            const int32_t layer = standing->displayLayer;
            // A negative layer is raised to 0 before the cast, which would turn -1 into 65535.
            groundMarks.AddMark(VCGeoPoint2D(at.x, at.y - at.z),
                                static_cast<uint16_t>(std::max(layer, 0)));
        }
        m_overlaySwitches.plannedMarkCounter =
            static_cast<uint16_t>((m_overlaySwitches.plannedMarkCounter + 1) % kPlannedMarkFrames);
    }
    // In mode 8 the path dims as the throw gauge fills; the other modes draw it plain.
    const uint32_t percentage =
        mode == kThrowMode ? 100u - std::min<uint32_t>(rangePercent, 100u) : 0u;
    if (previewProjectile != nullptr)
        previewProjectile->DrawFlightPath(target, box, zoomFactor, percentage);
}

void MWEngine::DrawTrajectory(VCSurfaceId target, const VCGeoBoundingBox2D& box, float zoomFactor)
{
    if (drawManager == nullptr) return;
    // Written as i + 1 < size so that an empty path or a single point gives no pass; size - 1
    // would wrap round on an empty one.
    for (size_t i = 0; i + 1 < jumpPreviewPath.size(); ++i) {
        const MWVector3D& from = jumpPreviewPath[i].point;
        const MWVector3D& to = jumpPreviewPath[i + 1].point;
        const float dx = to.x - from.x, dy = to.y - from.y, dz = to.z - from.z;
        const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
        // Two equal points make no step.
        if (!(length > 0.0f)) continue;
        // Each stretch starts its own count, so a dot sits on its first point: a length of 20 gets
        // dots at 0, 7 and 14. The end point gets its dot only as the start of the next stretch.
        for (float walked = 0.0f; walked < length; walked += kTrajectoryStep) {
            const float t = walked / length;
            const float x = from.x + dx * t;
            const float y = from.y + dy * t - (from.z + dz * t);
            const VCGeoBoundingBox2D dot(x - 1.0f, y - 1.0f, x + 1.0f, y + 1.0f);
            // The test is made in world units, before the dot is scaled; the dot is two units wide
            // and grows with the zoom.
            if (!dot.Intersects(box)) continue;
            const VCGeoBoundingBox2D onScreen(MWDrawManager::ToScreen(dot.min, box, zoomFactor),
                                              MWDrawManager::ToScreen(dot.max, box, zoomFactor));
            drawManager->Fill(target, &onScreen, kTrajectoryColour, 0);
        }
    }
}

void MWEngine::DrawPathErrors(VCSurfaceId target, const VCGeoBoundingBox2D& box, float zoomFactor)
{
    if (drawManager == nullptr) return;
    // The lines are clipped to a box slightly larger than the view. A line three wide that runs
    // just outside still shows its edge, and the cut ends lie beyond the border.
    const VCGeoBoundingBox2D grown(box.min.x - kPathErrorMargin, box.min.y - kPathErrorMargin,
                                   box.max.x + kPathErrorMargin, box.max.y + kPathErrorMargin);
    for (uint32_t r = 0; r < outlines.GetCount(); ++r) {
        const OutlineRecord* record = *outlines.GetAt(static_cast<int32_t>(r));
        if (record == nullptr) continue;
        for (size_t i = 0; i < record->segments.size(); ++i) {
            const VCGeoIntersection2D clipped = grown.ClipSegment(record->segments[i]);
            // A line that misses the box or only touches it in a point has no stretch to draw. The
            // cast below is valid only for this kind.
            if (clipped.GetKind() != VCGeoIntersection2D::KindSegment) continue;
            const auto* segment = static_cast<const VCGeoSegment2D*>(clipped.GetObject());
            // The colour list may be shorter than the list of segments; those without an entry are
            // drawn with 0.
            const uint16_t colour = i < record->colours.size() ? record->colours[i] : 0;
            drawManager->DrawThickLine(
                target, MWDrawManager::ToScreen(segment->p0, box, zoomFactor),
                MWDrawManager::ToScreen(segment->p1, box, zoomFactor), kPathErrorWidth, colour);
        }
    }
}

// DrawWorld calls this in place of DrawHoverHighlight while the modifier is held, and before the
// elements are drawn, so that the patch flags set here are already up when their turn comes.
void MWEngine::DrawZoneHighlight(const VCGeoBoundingBox2D&, float)
{
    // Every passage of the level shows its door sector; a lift's gates are the lift's own.
    for (const MWConnection* connection : grid.GetConnectionTable()) {
        if (connection == nullptr || connection->doorPolygon == nullptr ||
            connection->kind == MWConnection::kKindLiftGate4 ||
            connection->kind == MWConnection::kKindLiftGate5)
            continue;
        connection->doorPolygon->DrawFilled(kZoneColour, kZoneAlpha, 0);
    }
    // The effect elements that show picture patches fill their sectors while this is set; the
    // frame pass clears it after its overlays.
    for (MWPatch* patch : grid.GetPatchTable())
        if (patch != nullptr) patch->highlight = 1;
}

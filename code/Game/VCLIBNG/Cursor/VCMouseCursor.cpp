/*
 * Draws a software mouse cursor by copying the pixels behind it into small work surfaces,
 * combining them with the current cursor frame and blitting the result back. SetCursorTarget and
 * CreateCursorSurfaces must have run before DrawCursor shows anything. Both drawing paths start in
 * FrameSurface, which turns cursor id, frame, point and hot spot into a matching pair of
 * rectangles. DrawCursor then picks an effect by the resource's draw mode, while DrawMenuCursor
 * tints straight onto the screen and keeps the covered pixels for RestoreUnderCursor. The pixel
 * effects lock their surfaces through OnPixels or Lock and leave the arithmetic to
 * VCCursorEffects.
 */
#include "VCLIBNG/Cursor/VCMouseCursor.h"

#include "Platform/ShellClock.h"
#include "VCLIBNG/Cursor/VCCursorEffects.h"
#include "VCLIBNG/Draw/VCDrawManager.h"
#include "VCLIBNG/Resource/VCResourceManager.h"

#include <algorithm>
#include <cmath>

// Rows need no common total, because Tap5 divides by the sum of the weights it used. Level 0 sums
// to 19 with 15 at the centre, so it keeps most of the pixel; level 11 sums to 17 with 1 at the
// centre, so the outermost taps dominate.
const uint16_t VCMouseCursor::kLensWeights[kMotionLevels][5] = {
    {1, 1, 15, 1, 1}, {1, 2, 10, 2, 1}, {2, 3, 8, 3, 2}, {2, 4, 6, 4, 2},
    {3, 4, 5, 4, 3},  {4, 5, 5, 5, 4},  {1, 1, 1, 1, 1}, {2, 3, 2, 3, 2},
    {3, 4, 1, 4, 3},  {1, 1, 1, 1, 1},  {2, 3, 2, 3, 2}, {6, 2, 1, 2, 6},
};

namespace {

constexpr int32_t kLargeWorkSize = 100;
constexpr int32_t kFastMove = 3; // pixels per draw above which the lens blurs at level 6
constexpr int32_t kMovingLevel = 6;
constexpr int32_t kPeakLevel = 11;
constexpr int32_t kStepFrames = 2; // draws between two level steps, minus one
// A lensValue below this lets mode 4 settle at level 0, otherwise at level 2. IsCursorStill asks
// for a level below 2, so a cursor resting at 2 does not count as still.
constexpr float kSharpLensValue = 500000.0f;
constexpr uint16_t kMenuTint = 31;
constexpr uint16_t kMenuTintPercent = 50;
// Cursor frame times are multiples of this: a resource value of 4 holds a frame for 100 ms.
constexpr uint32_t kFrameTimeUnitMs = 25;

uint32_t SystemClock() { return static_cast<uint32_t>(TickCountMs()); }

// On success the caller owns the lock and must release the view; on failure there is nothing to
// release. The rectangle is only truncated to whole pixels here, and the effect clips it to the
// surface later.
bool Lock(VCDrawManager& draw, VCSurfaceId id, VCViewport& view, uint32_t flags,
          const VCGeoBoundingBox2D& rect, VCPixelArea& area)
{
    if (!draw.LockViewport(id, view, flags)) return false;
    area.pixels = view.pixels;
    area.width = view.width;
    area.height = view.height;
    // The view's pitch is in bytes and VCPixelArea counts 16-bit pixels, hence the halving.
    area.pitch = static_cast<int32_t>(view.pitch / 2);
    area.x1 = static_cast<int32_t>(rect.min.x);
    area.y1 = static_cast<int32_t>(rect.min.y);
    area.x2 = static_cast<int32_t>(rect.max.x);
    area.y2 = static_cast<int32_t>(rect.max.y);
    return true;
}

// Judges the box in whole pixels, as Lock does: one running from 10.2 to 10.9 covers no pixel
// column, since both ends truncate to 10.
bool IsEmpty(const VCGeoBoundingBox2D& box)
{
    return !box.IsValid() || std::trunc(box.max.x) <= std::trunc(box.min.x) ||
           std::trunc(box.max.y) <= std::trunc(box.min.y);
}

} // namespace

VCMouseCursor::VCMouseCursor() = default;

VCMouseCursor::~VCMouseCursor()
{
    // The draw manager of the moment: one that has gone has taken the surfaces with it.
    VCDrawManager* draw = VCDrawManager::gInstance;
    // Surface ids mean something only to the manager that made them, so a different current
    // manager must not be asked to delete them.
    if (!m_workMade || !draw || draw != m_drawManager) return;
    for (VCSurfaceId surface : m_work)
        if (surface != kVCInvalidSurfaceId) draw->DeleteSurface(surface);
}

uint32_t VCMouseCursor::Now() const { return m_clock ? m_clock() : SystemClock(); }

// Also resets the bounds to the whole screen, so narrower bounds have to be set after this call.
// The point itself is not clamped until the next move.
bool VCMouseCursor::SetCursorTarget(VCSurfaceId target)
{
    m_drawManager = VCDrawManager::gInstance;
    m_target = target;
    if (m_drawManager)
        m_bounds =
            VCGeoBoundingBox2D(0.0f, 0.0f, static_cast<float>(m_drawManager->GetScreenWidth()),
                               static_cast<float>(m_drawManager->GetScreenHeight()));
    return true;
}

void VCMouseCursor::SetCursorBounds(const VCGeoBoundingBox2D& box)
{
    m_bounds = box;
    // A move by zero runs the clamp on the point where it stands.
    MoveCursorPoint(0.0f, 0.0f);
}

// The maximums are exclusive, so with bounds 0 to 640 a point pushed to 700 lands on 639, the last
// pixel column.
void VCMouseCursor::MoveCursorPoint(float dx, float dy)
{
    m_point.x += dx;
    m_point.y += dy;
    // Bounds that were never set have no inside to clamp into.
    if (!m_bounds.IsValid()) return;
    if (m_point.x < m_bounds.min.x) m_point.x = m_bounds.min.x;
    if (m_point.x >= m_bounds.max.x) m_point.x = m_bounds.max.x - 1.0f;
    if (m_point.y < m_bounds.min.y) m_point.y = m_bounds.min.y;
    if (m_point.y >= m_bounds.max.y) m_point.y = m_bounds.max.y - 1.0f;
}

// Takes the point as given, without clamping it. The hot spot given here lasts until SetCursor
// switches to another id.
void VCMouseCursor::SetCursorPoint(const VCGeoPoint2D& point, const VCGeoPoint2D& hotSpot)
{
    m_point = point;
    m_hotSpot = hotSpot;
}

bool VCMouseCursor::SetCursor(uint16_t id, uint8_t animate)
{
    m_animate = animate;
    // Setting the same cursor again leaves its frame and timer alone, so repeated calls do not
    // restart the animation. The animate flag is still taken.
    if (id == m_cursorId) return true;
    m_cursorId = id;
    m_frame = 0;
    m_frameStart = Now();
    if (VCResourceManager::gInstance)
        m_hotSpot = VCResourceManager::gInstance->GetCursorHotSpot(id);
    return true;
}

void VCMouseCursor::SetCursorProgress(float percent)
{
    const uint32_t count = VCResourceManager::gInstance
                               ? VCResourceManager::gInstance->GetPictureCount(m_cursorId)
                               : 0;
    if (count == 0) {
        m_frame = 0;
        return;
    }
    // Outside 0-100 (or NaN) would pick a frame the cursor does not have.
    const float p = percent >= 0.0f ? std::min(percent, 100.0f) : 0.0f;
    // Truncation keeps the last frame for exactly 100 percent: with 11 frames, 55 percent gives
    // 5.5 and shows frame 5, and 99 percent shows frame 9.
    m_frame = static_cast<uint16_t>(std::trunc(static_cast<float>(count - 1) * p / 100.0f));
}

// Advances by at most one frame per call, however long ago the last step was, so a slow draw rate
// slows the animation instead of skipping frames.
void VCMouseCursor::StepCursorFrame()
{
    VCResourceManager* resources = VCResourceManager::gInstance;
    if (!resources) return;
    const uint32_t now = Now();
    const uint32_t frameTime =
        uint32_t(resources->GetCursorFrameTime(m_cursorId)) * kFrameTimeUnitMs;
    // The unsigned difference stays right when the 32-bit clock wraps between the two readings.
    if (now - m_frameStart <= frameTime) return;
    const uint32_t count = resources->GetPictureCount(m_cursorId);
    ++m_frame;
    if (m_frame >= count) m_frame = 0;
    m_frameStart = now;
}

// A move of more than 3 pixels on either axis sets level 6. Once the cursor slows, the level
// climbs to 11, turns back and falls to its resting level, one step every third draw. From 6 to a
// rest at 0 that is 16 steps, or 48 draws after the one that notices the slowdown.
void VCMouseCursor::UpdateMotionLevel()
{
    const float moved = std::max(std::fabs(m_point.x - m_previousPoint.x),
                                 std::fabs(m_point.y - m_previousPoint.y));
    if (moved > static_cast<float>(kFastMove)) {
        m_motionLevel = kMovingLevel;
        m_settled = 0;
        m_rising = 1;
    } else if (!m_settled) {
        // The resting level is chosen once, on the first slow draw. A later change of lensValue
        // has no effect until another fast move clears m_settled.
        m_settled = 1;
        m_countdown = kStepFrames;
        m_targetLevel = lensValue < kSharpLensValue ? 0 : 2;
    } else if (m_motionLevel != m_targetLevel) {
        if (m_countdown == 0) {
            if (m_rising) {
                // The step past 11 becomes 10 and reverses the direction, so the peak is held for
                // one step only.
                if (++m_motionLevel > kPeakLevel) {
                    m_motionLevel = kPeakLevel - 1;
                    m_rising = 0;
                }
            } else if (m_motionLevel > m_targetLevel) {
                --m_motionLevel;
            } else {
                // Below its resting level (a still cursor that never moved fast): climb to it,
                // so the level never leaves the weight table.
                ++m_motionLevel;
            }
            m_countdown = kStepFrames;
        } else {
            --m_countdown;
        }
    }
    // Stored on every call, so the distance is measured per draw and a slow drift never adds up to
    // a fast move.
    m_previousPoint = m_point;
}

// Moves the shade by 10 per draw between 0 and 100, so a full pulse takes 20 draws. A start value
// off the tens may pass 100, which ShadeKeyPixels caps.
void VCMouseCursor::StepPulse()
{
    if (pulseRising) {
        pulseShade = static_cast<uint16_t>(pulseShade + 10);
        if (pulseShade >= 100) pulseRising = 0;
    } else {
        pulseShade = pulseShade >= 10 ? static_cast<uint16_t>(pulseShade - 10) : 0;
        if (pulseShade == 0) pulseRising = 1;
    }
}

bool VCMouseCursor::CreateCursorSurfaces()
{
    m_drawManager = VCDrawManager::gInstance;
    if (!m_drawManager) return false;
    for (int i = 0; i < WorkCount; ++i) {
        const uint16_t size = static_cast<uint16_t>(i == D ? kLargeWorkSize : kWorkSize);
        m_work[static_cast<size_t>(i)] = m_drawManager->CreateSurface(size, size, 0);
    }
    m_workMade = true;
    return true;
}

// Source is the part of the frame to draw and destination is where it lands on the target. The
// work surfaces are addressed with source too, which keeps frame, backdrop and effect pixels
// aligned.
bool VCMouseCursor::FrameSurface(VCSurfaceId& frame, VCGeoBoundingBox2D& source,
                                 VCGeoBoundingBox2D& destination)
{
    VCResourceManager* resources = VCResourceManager::gInstance;
    if (!resources || !m_drawManager || !resources->GetSurface(m_cursorId, m_frame, frame) ||
        frame == 0)
        return false;
    // Frames bigger than the work surfaces are cut to their size.
    const float width = std::min<float>(m_drawManager->GetSurfaceWidth(frame), kWorkSize);
    const float height = std::min<float>(m_drawManager->GetSurfaceHeight(frame), kWorkSize);
    source = VCGeoBoundingBox2D(0.0f, 0.0f, width, height);
    // The hot spot has to land on the cursor point: point (100, 80) with hot spot (4, 4) puts the
    // frame's corner at (96, 76).
    destination = source.Plus(m_point.Minus(m_hotSpot));
    m_drawManager->ClipRects(destination, source);
    return true;
}

// False means only that no frame could be found. With input inactive or no work surfaces it
// returns true, but neither draws nor advances the animation.
bool VCMouseCursor::DrawCursor()
{
    VCSurfaceId frame = 0;
    VCGeoBoundingBox2D source, destination;
    if (!FrameSurface(frame, source, destination)) return false;
    if (m_inputActive && !*m_inputActive) return true;
    if (!m_workMade) return true;
    VCDrawManager& draw = *m_drawManager;
    // The backdrop must be copied before the target is touched, since modes 3 and 4 build their
    // lens image from A.
    draw.Blit(m_target, &destination, m_work[A], &source, 0);
    const uint16_t mode = VCResourceManager::gInstance->GetCursorDrawMode(m_cursorId) & 0xF;
    switch (mode) {
    case 1: draw.Blit(frame, &source, m_target, &destination, 0); break;
    case 2:
        // Mode 2 composes over a copy of the backdrop in B, so the target receives the finished
        // cursor in one blit.
        draw.Blit(m_target, &destination, m_work[B], &source, 0);
        if (!pulseMode) {
            draw.BlitBlended(frame, &source, m_work[B], &source, kTintColour, tintPercent,
                             kVCBlitColorKey);
        } else {
            draw.Blit(frame, &source, m_work[B], &source, kVCBlitColorKey);
            ShadeKeyPixels(m_work[B], source, pulseShade);
        }
        draw.Blit(m_work[B], &source, m_target, &destination, kVCBlitColorKey);
        // The pulse advances with pulseMode off as well, so switching it on joins the pulse
        // wherever it has got to.
        StepPulse();
        break;
    case 3:
        if (lensKernel) {
            // Two blurs in a row, A to B to C, widen the softening. Multiplying by the frame then
            // brightens the lens and turns its dark pixels into the colour key, which the last
            // blit skips.
            Blur5(m_work[A], source, m_work[B], source, 0, lensKernel);
            Blur5(m_work[B], source, m_work[C], source, 0, lensKernel);
            ModulateBySource(frame, source, m_work[C], source, 0);
            draw.Blit(m_work[C], &source, m_target, &destination, kVCBlitColorKey);
            // Blur5 leaves a two-pixel border of its destination unwritten, so both surfaces are
            // filled here to keep old pixels out of the next draw's border.
            draw.Fill(m_work[B], nullptr, 0, 0);
            draw.Fill(m_work[C], nullptr, 0, 0);
        }
        break;
    case 4: {
        UpdateMotionLevel();
        const float qx = std::trunc((source.max.x - source.min.x) / 4.0f);
        const float qy = std::trunc((source.max.y - source.min.y) / 4.0f);
        // Starting a quarter in and doubling magnifies the middle half: for a 48-pixel frame,
        // columns 12 to 35 of A fill all 48 columns of B.
        Zoom2x(m_work[A], source.Plus(VCGeoPoint2D(qx, qy)), m_work[B], source, 0);
        const uint16_t* weights = kLensWeights[std::clamp(m_motionLevel, 0, kMotionLevels - 1)];
        // The passes go from B to C and back, so neither reads pixels it has already filtered.
        BlurColumns(m_work[B], source, m_work[C], source, 0, weights);
        BlurRows(m_work[C], source, m_work[B], source, 0, weights);
        draw.BlitBlended(frame, &source, m_work[B], &source, kTintColour, 0, 0);
        draw.Blit(m_work[B], &source, m_target, &destination, kVCBlitColorKey);
        break;
    }
    default: break;
    }
    // Stepping comes after drawing, so a new frame first appears on the next draw.
    if (m_animate) StepCursorFrame();
    return true;
}

// Works on the screen surface, not on the cursor target. Call RestoreUnderCursor before drawing
// again, because each call overwrites the saved pixels and rectangles.
void VCMouseCursor::DrawMenuCursor()
{
    VCSurfaceId frame = 0;
    VCGeoBoundingBox2D source, destination;
    if (!FrameSurface(frame, source, destination)) return;
    m_menuDestination = destination;
    m_menuSource = source;
    // The save has to precede the blend, or the restore would put the cursor itself back.
    if (!IsEmpty(destination) && m_workMade)
        m_drawManager->Blit(kVCScreenSurfaceId, &destination, m_work[F], &source, 0);
    m_drawManager->BlitBlended(frame, &source, kVCScreenSurfaceId, &destination, kMenuTint,
                               kMenuTintPercent, kVCBlitColorKey);
}

// Keeps the rectangles, so a second call writes the same pixels again; ResetCursorRects is what
// forgets them.
void VCMouseCursor::RestoreUnderCursor()
{
    if (!m_drawManager || !m_workMade || IsEmpty(m_menuDestination)) return;
    m_drawManager->Blit(m_work[F], &m_menuSource, kVCScreenSurfaceId, &m_menuDestination, 0);
}

void VCMouseCursor::ResetCursorRects()
{
    m_menuDestination.Clear();
    m_menuSource.Clear();
}

// Holds both locks just for the duration of the operation. True means both surfaces were locked,
// even if clipping left the operation no pixels to change.
template <typename Operation>
bool VCMouseCursor::OnPixels(VCSurfaceId source, const VCGeoBoundingBox2D& sourceRect,
                             VCSurfaceId destination, const VCGeoBoundingBox2D& destinationRect,
                             Operation operation)
{
    if (!m_drawManager) return false;
    VCViewport sourceView, destinationView;
    VCPixelArea from, to;
    if (!Lock(*m_drawManager, source, sourceView, kVCLockRead, sourceRect, from)) return false;
    if (!Lock(*m_drawManager, destination, destinationView, kVCLockWrite, destinationRect, to)) {
        // The source is already locked at this point and must be released before giving up.
        m_drawManager->ReleaseViewport(sourceView);
        return false;
    }
    operation(from, to);
    m_drawManager->ReleaseViewport(sourceView);
    m_drawManager->ReleaseViewport(destinationView);
    return true;
}

// Red and blue products are divided by 4 and green by 8, then capped. A target red of 10 under a
// frame red of 8 becomes 20, and a red of 20 would reach 40 and is held at 31.
bool VCMouseCursor::ModulateBySource(VCSurfaceId source, const VCGeoBoundingBox2D& sourceRect,
                                     VCSurfaceId destination,
                                     const VCGeoBoundingBox2D& destinationRect, uint32_t)
{
    return OnPixels(source, sourceRect, destination, destinationRect,
                    [](const VCPixelArea& s, const VCPixelArea& d) {
                        VCCursorEffects::ModulateBySource(s, d);
                    });
}

// The weights must point to five values. They are read only during this call, so the caller keeps
// ownership.
bool VCMouseCursor::Blur5(VCSurfaceId source, const VCGeoBoundingBox2D& sourceRect,
                          VCSurfaceId destination, const VCGeoBoundingBox2D& destinationRect,
                          uint32_t, const uint16_t* weights)
{
    return OnPixels(source, sourceRect, destination, destinationRect,
                    [weights](const VCPixelArea& s, const VCPixelArea& d) {
                        VCCursorEffects::Blur5(s, d, weights);
                    });
}

bool VCMouseCursor::BlurRows(VCSurfaceId source, const VCGeoBoundingBox2D& sourceRect,
                             VCSurfaceId destination, const VCGeoBoundingBox2D& destinationRect,
                             uint32_t, const uint16_t* weights)
{
    return OnPixels(source, sourceRect, destination, destinationRect,
                    [weights](const VCPixelArea& s, const VCPixelArea& d) {
                        VCCursorEffects::BlurRows(s, d, weights);
                    });
}

bool VCMouseCursor::BlurColumns(VCSurfaceId source, const VCGeoBoundingBox2D& sourceRect,
                                VCSurfaceId destination, const VCGeoBoundingBox2D& destinationRect,
                                uint32_t, const uint16_t* weights)
{
    return OnPixels(source, sourceRect, destination, destinationRect,
                    [weights](const VCPixelArea& s, const VCPixelArea& d) {
                        VCCursorEffects::BlurColumns(s, d, weights);
                    });
}

// The destination size limits the work: 49 columns take 24 source pixels and leave the last column
// as it was.
bool VCMouseCursor::Zoom2x(VCSurfaceId source, const VCGeoBoundingBox2D& sourceRect,
                           VCSurfaceId destination, const VCGeoBoundingBox2D& destinationRect,
                           uint32_t)
{
    return OnPixels(
        source, sourceRect, destination, destinationRect,
        [](const VCPixelArea& s, const VCPixelArea& d) { VCCursorEffects::Zoom2x(s, d); });
}

void VCMouseCursor::ShadeKeyPixels(VCSurfaceId surface, const VCGeoBoundingBox2D& rect,
                                   uint16_t percent)
{
    if (!m_drawManager) return;
    VCViewport view;
    VCPixelArea area;
    // Needs both read and write access, since each pixel is tested and then replaced in place.
    if (!Lock(*m_drawManager, surface, view, kVCLockRead | kVCLockWrite, rect, area)) return;
    VCCursorEffects::ShadeKeyPixels(area, percent);
    m_drawManager->ReleaseViewport(view);
}

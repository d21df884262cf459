// The engine's own mouse cursor: the cursor point and its bounds, the current "CUR " resource
// and frame, the effect values the game sets, six work surfaces, and the drawing of the
// cursor by its draw mode into the back buffer (missions) or with a tint (menus). The input
// object (VCThreadedInput) is this cursor; the launcher and the mission drive it.
#pragma once

#include "VCLIBNG/Draw/VCSurfaceId.h"
#include "VCLIBNG/Geometry/VCGeoBoundingBox2D.h"
#include "VCLIBNG/Geometry/VCGeoPoint2D.h"

#include <array>
#include <cstdint>

class VCDrawManager;

class VCMouseCursor {
public:
    using Clock = uint32_t (*)();

    static constexpr int32_t kWorkSize = 50; // frames larger than this are clamped to it
    static constexpr int kMotionLevels = 12;
    // Mode 4's blur weights by motion level, for the pixels at offsets -2 to +2.
    static const uint16_t kLensWeights[kMotionLevels][5];

    VCMouseCursor();
    VCMouseCursor(const VCMouseCursor&) = delete;
    VCMouseCursor& operator=(const VCMouseCursor&) = delete;
    // Deletes the work surfaces through the draw manager.
    ~VCMouseCursor();

    bool SetCursorTarget(VCSurfaceId target);
    // Stores the box and clamps the cursor point into it (maximums exclusive).
    void SetCursorBounds(const VCGeoBoundingBox2D& box);
    void SetCursorPoint(const VCGeoPoint2D& point, const VCGeoPoint2D& hotSpot);
    bool SetCursor(uint16_t id, uint8_t animate);
    void SetCursorShown(uint8_t shown) { m_shown = shown; }
    // Shows the frame for the percentage, clamped to 0-100.
    void SetCursorProgress(float percent);
    bool IsCursorStill() const { return m_motionLevel < 2; }

    // The mission's cursor, by draw mode; false when the current frame has no surface.
    bool DrawCursor();
    // The menus' tinted cursor, remembering what it covers; RestoreUnderCursor puts that back.
    void DrawMenuCursor();
    void RestoreUnderCursor();
    void ResetCursorRects();

    // Makes work surfaces A, B, C (50 x 50), D (100 x 100), E and F (50 x 50), in this order.
    bool CreateCursorSurfaces();
    void StepCursorFrame();
    // The motion of mode 4, once per draw.
    void UpdateMotionLevel();
    // Moves the cursor point and keeps it in the bounds.
    void MoveCursorPoint(float dx, float dy);

    // Work-surface operations on RGB565 pixels; false when a lock fails.
    bool ModulateBySource(VCSurfaceId source, const VCGeoBoundingBox2D& sourceRect,
                          VCSurfaceId destination, const VCGeoBoundingBox2D& destinationRect,
                          uint32_t flags);
    bool Blur5(VCSurfaceId source, const VCGeoBoundingBox2D& sourceRect, VCSurfaceId destination,
               const VCGeoBoundingBox2D& destinationRect, uint32_t flags, const uint16_t* weights);
    bool BlurRows(VCSurfaceId source, const VCGeoBoundingBox2D& sourceRect, VCSurfaceId destination,
                  const VCGeoBoundingBox2D& destinationRect, uint32_t flags,
                  const uint16_t* weights);
    bool BlurColumns(VCSurfaceId source, const VCGeoBoundingBox2D& sourceRect,
                     VCSurfaceId destination, const VCGeoBoundingBox2D& destinationRect,
                     uint32_t flags, const uint16_t* weights);
    bool Zoom2x(VCSurfaceId source, const VCGeoBoundingBox2D& sourceRect, VCSurfaceId destination,
                const VCGeoBoundingBox2D& destinationRect, uint32_t flags);
    void ShadeKeyPixels(VCSurfaceId surface, const VCGeoBoundingBox2D& rect, uint16_t percent);

    // The clock frames advance by: TickCountMs's low 32 bits unless a test gives its own.
    void SetClock(Clock clock) { m_clock = clock; }
    // The input active flag that DrawCursor honours; null counts as active.
    void SetInputActiveFlag(const uint8_t* flag) { m_inputActive = flag; }

    const VCGeoPoint2D& GetCursorPoint() const { return m_point; }
    const VCGeoPoint2D& GetHotSpot() const { return m_hotSpot; }
    const VCGeoBoundingBox2D& GetCursorBounds() const { return m_bounds; }
    uint16_t GetCursorId() const { return m_cursorId; }
    uint16_t GetFrame() const { return m_frame; }
    uint32_t GetFrameStart() const { return m_frameStart; }
    uint8_t GetAnimate() const { return m_animate; }
    uint8_t GetShown() const { return m_shown; }
    int32_t GetMotionLevel() const { return m_motionLevel; }
    VCSurfaceId GetWorkSurface(int index) const { return m_work[static_cast<size_t>(index)]; }

    // The tint of draw modes 2 and 4, pure blue; it never changes.
    static constexpr uint16_t kTintColour = 31;

    // Effect values the game sets directly: the mission's run loop gives the tint percent with
    // each cursor, and the pulse mode and lens value each frame.
    uint16_t tintPercent = 50;
    uint8_t pulseMode = 0;
    uint16_t pulseShade = 0;
    uint8_t pulseRising = 1;
    const uint16_t* lensKernel = nullptr; // five weights, owned by the head-up display
    float lensValue = 0.0f;

private:
    enum Work {
        A,
        B,
        C,
        D,
        E,
        F,
        WorkCount
    };

    uint32_t Now() const;
    bool FrameSurface(VCSurfaceId& frame, VCGeoBoundingBox2D& source,
                      VCGeoBoundingBox2D& destination);
    void StepPulse();
    template <typename Operation>
    bool OnPixels(VCSurfaceId source, const VCGeoBoundingBox2D& sourceRect, VCSurfaceId destination,
                  const VCGeoBoundingBox2D& destinationRect, Operation operation);

    VCGeoPoint2D m_point;
    VCGeoPoint2D m_hotSpot;
    VCGeoBoundingBox2D m_bounds;
    uint16_t m_cursorId = 0;
    uint16_t m_frame = 0;
    uint32_t m_frameStart = 0;
    uint8_t m_animate = 1;
    uint8_t m_shown = 1;
    VCDrawManager* m_drawManager = nullptr;
    VCSurfaceId m_target = 0;
    std::array<VCSurfaceId, WorkCount> m_work{};
    bool m_workMade = false;
    int32_t m_motionLevel = 0;
    int32_t m_targetLevel = 0;
    int32_t m_countdown = 0;
    uint8_t m_settled = 0;
    uint8_t m_rising = 0;
    VCGeoPoint2D m_previousPoint;
    VCGeoBoundingBox2D m_menuDestination;
    VCGeoBoundingBox2D m_menuSource;
    Clock m_clock = nullptr;
    const uint8_t* m_inputActive = nullptr;
};

// The pointer of a UI root: its point moved by the records' motion and kept on the screen, and
// per button the clicks, double clicks and held state of each pass, timed in passes.
#pragma once

#include "VCLIBNG/Draw/VCSurfaceId.h"
#include "VCLIBNG/Geometry/VCGeoBoundingBox2D.h"
#include "VCLIBNG/Geometry/VCGeoPoint2D.h"
#include "VCLIBNG/Input/VCMouseInput.h"

#include <array>
#include <cstdint>

class VCDrawManager;

class VCUIMouse {
public:
    // Flags of one pass.
    static constexpr uint16_t kLeftClick = 0x001;
    static constexpr uint16_t kRightClick = 0x002;
    static constexpr uint16_t kMiddleClick = 0x004;
    static constexpr uint16_t kLeftDoubleClick = 0x008;
    static constexpr uint16_t kRightDoubleClick = 0x010;
    static constexpr uint16_t kMiddleDoubleClick = 0x020;
    static constexpr uint16_t kLeftHeld = 0x040;
    static constexpr uint16_t kRightHeld = 0x080;
    static constexpr uint16_t kMiddlePressed = 0x100;
    // Passes after a click during which a second release is a double click.
    static constexpr uint16_t kDoubleClickWindow = 15;
    // Button indices of the per-button arrays.
    using Button = int32_t;
    static constexpr Button kLeft = 0;
    static constexpr Button kRight = 1;
    static constexpr Button kMiddle = 2;
    static constexpr Button kButtonCount = 3;

    VCUIMouse();
    virtual ~VCUIMouse();

    // Takes the global draw manager and the surface; the pointer stays on the screen's surface.
    void SetDrawTarget(VCSurfaceId surface);
    void SetPosition(const VCGeoPoint2D& point, const VCGeoPoint2D& hotSpotPoint);
    void Update(const VCMouseInput& record);
    // No flags and no pending double clicks.
    void Reset();

    VCGeoPoint2D point;
    VCGeoPoint2D hotSpot;
    // The pointer stays inside, maximums exclusive; unset (no clamping) until a draw target
    // with a draw manager is given.
    VCGeoBoundingBox2D bounds;
    uint16_t flags = 0;
    VCDrawManager* drawManager = nullptr;
    VCSurfaceId surface = 0;
    std::array<uint8_t, kButtonCount> previousButtons{};
    std::array<uint16_t, kButtonCount> countdowns{};
    std::array<uint16_t, kButtonCount> doubleClickWindows{};
};

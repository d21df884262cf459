/*
 * Moves the pointer by relative motion and derives click flags from button changes. Update adds
 * the motion, clamps the point, then compares the buttons with those of the previous pass; a click
 * counts on release. Double clicks are timed by per-button countdowns in passes, so their length
 * in time follows the rate at which Update is called.
 */
#include "VCLIBNG/UI/VCUIMouse.h"

#include "VCLIBNG/Draw/VCDrawManager.h"

#include <algorithm>

namespace {

// Keeps a coordinate in [low, high - 1]; a box narrower than a pixel leaves it at low.
float ClampBelow(float value, float low, float high)
{
    return std::max(low, std::min(value, high - 1.0f));
}

} // namespace

VCUIMouse::VCUIMouse() { doubleClickWindows.fill(kDoubleClickWindow); }

VCUIMouse::~VCUIMouse() = default;

void VCUIMouse::SetDrawTarget(VCSurfaceId target)
{
    drawManager = VCDrawManager::gInstance;
    surface = target;
    if (drawManager != nullptr)
        bounds = VCGeoBoundingBox2D(0.0f, 0.0f, drawManager->GetSurfaceWidth(kVCScreenSurfaceId),
                                    drawManager->GetSurfaceHeight(kVCScreenSurfaceId));
}

// The point is stored as given; clamping to the bounds waits for the next Update.
void VCUIMouse::SetPosition(const VCGeoPoint2D& pointerPoint, const VCGeoPoint2D& hotSpotPoint)
{
    point = pointerPoint;
    hotSpot = hotSpotPoint;
}

void VCUIMouse::Update(const VCMouseInput& record)
{
    point.x += static_cast<float>(record.dx);
    point.y += static_cast<float>(record.dy);
    if (bounds.valid) {
        point.x = ClampBelow(point.x, bounds.min.x, bounds.max.x);
        point.y = ClampBelow(point.y, bounds.min.y, bounds.max.y);
    }
    flags = 0;
    // Counting down comes before the release check. A click sets 15, so a release 14 passes later
    // finds 1 left and is a double click, while one 15 passes later finds 0 and is a new click.
    for (uint16_t& countdown : countdowns)
        if (countdown != 0) --countdown;
    const std::array<uint8_t, kButtonCount> buttons = {record.left, record.right, record.middle};
    constexpr uint16_t kClicks[kButtonCount] = {kLeftClick, kRightClick, kMiddleClick};
    constexpr uint16_t kDoubleClicks[kButtonCount] = {kLeftDoubleClick, kRightDoubleClick,
                                                      kMiddleDoubleClick};
    for (int button = 0; button < kButtonCount; ++button) {
        if (buttons[button] != 0 || previousButtons[button] == 0) continue;
        // A release inside the window of the last click is its second half; it does not open
        // a window of its own.
        if (countdowns[button] == 0) {
            flags |= kClicks[button];
            countdowns[button] = doubleClickWindows[button];
        } else {
            flags |= kDoubleClicks[button];
        }
    }
    if (buttons[kLeft] != 0) flags |= kLeftHeld;
    if (buttons[kRight] != 0) flags |= kRightHeld;
    if (buttons[kMiddle] != 0 && previousButtons[kMiddle] == 0) flags |= kMiddlePressed;
    // Stored last, because the release and middle-press checks above need the old values.
    for (int button = 0; button < kButtonCount; ++button)
        previousButtons[button] = buttons[button] != 0 ? 1 : 0;
}

// The previous buttons are kept, so a button held across the call still gives a click when it is
// released.
void VCUIMouse::Reset()
{
    flags = 0;
    countdowns.fill(0);
}

/*
 * Turns one mouse record per pass into the cursor point, its motion and the flags for clicks,
 * double clicks and held buttons. A click is a release, found by comparing each button with the
 * byte kept from the pass before, and the double-click window is counted in calls, not in time.
 */
#include "UI/VCUI.h"

#include "VCLIBNG/Input/VCThreadedInput.h"

VCUIEvent* VCUI::ProcessInput(const VCMouseInput& record, const uint8_t*, uint8_t)
{
    if (input != nullptr) {
        const VCGeoPoint2D point = input->GetCursorPoint();
        mouseMotion = VCGeoPoint2D(point.x - mousePoint.x, point.y - mousePoint.y);
        mousePoint = point;
    }
    mouseFlags = 0;
    const uint8_t buttons[3] = {record.left, record.right, record.middle};
    constexpr uint16_t kClicks[3] = {kLeftClick, kRightClick, kMiddleClick};
    constexpr uint16_t kDoubleClicks[3] = {kLeftDoubleClick, kRightDoubleClick,
                                           kMiddleDoubleClick};
    for (int i = 0; i < 3; ++i) {
        // Counting down before the test means a release 14 passes after a click is a double click,
        // and one 15 passes after is a new click.
        if (clickCountdowns[i] != 0) --clickCountdowns[i];
        if (buttons[i] == 0 && previousButtons[i] != 0) {
            // A release inside the window of the last click is its second half; it does not
            // open a window of its own.
            if (clickCountdowns[i] == 0) {
                mouseFlags |= kClicks[i];
                clickCountdowns[i] = kDoubleClickWindow;
            } else {
                mouseFlags |= kDoubleClicks[i];
            }
        }
        previousButtons[i] = buttons[i] != 0 ? 1 : 0;
    }
    if (record.left != 0) mouseFlags |= kLeftHeld;
    if (record.right != 0) mouseFlags |= kRightHeld;
    return nullptr;
}

void VCUI::Update() { ++updates; }

void VCUI::ResetKeyboardAndMouse()
{
    mouseFlags = 0;
    mouseMotion = VCGeoPoint2D();
    // The previous button bytes stay, so a button held across the reset still gives a click when
    // released.
    for (uint16_t& countdown : clickCountdowns) countdown = 0;
}

void VCUI::SetMousePoint(const VCGeoPoint2D& point)
{
    mousePoint = point;
    if (input != nullptr) input->SetCursorPoint(point, input->GetHotSpot());
}

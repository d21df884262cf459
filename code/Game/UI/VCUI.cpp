#include "UI/VCUI.h"

#include "VCLIBNG/Input/VCThreadedInput.h"

VCUIEvent* VCUI::ProcessInput(const VCMouseInput& record, const uint8_t*, uint8_t)
{
    if (input != nullptr) {
        const VCGeoPoint2D point = input->GetCursorPoint();
        mouseMotion = VCGeoPoint2D(point.x - mousePoint.x, point.y - mousePoint.y);
        mousePoint = point;
    }
    mouseFlags = static_cast<uint16_t>((record.left ? 0x40 : 0) | (record.right ? 0x80 : 0));
    return nullptr;
}

void VCUI::Update() { ++updates; }

void VCUI::ResetKeyboardAndMouse()
{
    mouseFlags = 0;
    mouseMotion = VCGeoPoint2D();
}

void VCUI::SetMousePoint(const VCGeoPoint2D& point)
{
    mousePoint = point;
    if (input != nullptr) input->SetCursorPoint(point, input->GetHotSpot());
}

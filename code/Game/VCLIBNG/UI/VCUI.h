// The root of one screen of user interface: its windows, the keyboard and the pointer. Once per
// input record it hands the pass's input to the windows (or to the widget that holds the
// capture) and returns their events as one chain; once per frame it draws what changed. The
// windows belong to their owner, never to the root.
#pragma once

#include "VCLIBNG/Draw/VCSurfaceId.h"
#include "VCLIBNG/Geometry/VCGeoPoint2D.h"
#include "VCLIBNG/Input/VCMouseInput.h"
#include "VCLIBNG/UI/VCUIKeyboard.h"
#include "VCLIBNG/UI/VCUIMouse.h"

#include <cstdint>
#include <memory>
#include <vector>

class VCDrawManager;
class VCFrameWnd;
class VCWidget;
struct VCUIEvent;

class VCUI {
public:
    // Between two releases of a key that make its second release a double press.
    static constexpr uint32_t kDoublePressIntervalMs = 500;

    VCUI();
    VCUI(const VCUI&) = delete;
    VCUI& operator=(const VCUI&) = delete;
    virtual ~VCUI();

    // Appends the window, receiving input, drawing on the current target.
    bool AddWindow(VCFrameWnd* window);
    // Null removes every window; false when the window is not in the list.
    bool RemoveWindow(VCFrameWnd* window);
    void SetDrawTarget(VCSurfaceId surface);
    // One input pass: the head of the windows' events, or null. With updateOnly set only the
    // keyboard and the pointer take the pass (the first pass of a screen).
    VCUIEvent* ProcessInput(const VCMouseInput& record, const uint8_t* keyDown, bool updateOnly);
    // One frame's drawing; the frame counter picks the presentation buffer being drawn.
    void Update(uint32_t frame);
    // Repaints everything after the screen was lost.
    void Redraw();
    void ResetInput();
    // False while the pointer does not exist yet (before the first pass).
    bool SetPointerPoint(const VCGeoPoint2D& point);
    VCGeoPoint2D GetPointerPoint() const;

    std::vector<VCFrameWnd*> windows;
    std::vector<uint8_t> activeFlags; // parallel to windows: 1 = receives input
    VCUIKeyboard keyboard{kDoublePressIntervalMs};
    std::unique_ptr<VCUIMouse> mouse; // made by the first pass
    VCDrawManager* drawManager = nullptr;
    VCSurfaceId targetSurface = 0;
    // The screen's composed background, from which vacated regions are restored; 0 = none,
    // and every window draws itself whole every frame.
    VCSurfaceId backgroundSurface = 0;
    // While set, this widget alone receives input.
    VCWidget* capturedWidget = nullptr;
};

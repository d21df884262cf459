// Placeholder of a window of the widget framework, reduced to what its root calls: the draw
// target, the input pass, the frame's draw events, drawing and invalidation.
// Replaced by: the frame window with its widgets, hidden list, box and window event.
// Stands since 2026-12-15, when the UI root landed.
#pragma once

#include "VCLIBNG/Draw/VCSurfaceId.h"

#include <cstdint>

struct VCUIDrawEvent;
struct VCUIEvent;
struct VCUIInputState;

class VCFrameWnd {
public:
    VCFrameWnd() = default;
    VCFrameWnd(const VCFrameWnd&) = delete;
    VCFrameWnd& operator=(const VCFrameWnd&) = delete;
    virtual ~VCFrameWnd() = default;

    virtual void SetDrawTarget(VCSurfaceId surface) { targetSurface = surface; }
    virtual VCUIEvent* ProcessInput(VCUIInputState*) { return nullptr; }
    virtual VCUIDrawEvent* CollectDrawEvents(uint32_t) { return nullptr; }
    virtual void Draw() {}
    virtual void Invalidate() {}

    VCSurfaceId targetSurface = 0;
};

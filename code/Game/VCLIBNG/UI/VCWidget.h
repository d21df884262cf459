// Placeholder of an element of a window, reduced to the operations its window and its root call.
// Replaced by: the widget base with its fields and the rendered widget templates.
// Stands since 2026-12-15, when the UI root landed.
#pragma once

#include "VCLIBNG/Draw/VCSurfaceId.h"
#include "VCLIBNG/Geometry/VCGeoPoint2D.h"

#include <cstdint>

struct VCUIDrawEvent;
struct VCUIEvent;
struct VCUIInputState;

class VCWidget {
public:
    VCWidget() = default;
    VCWidget(const VCWidget&) = delete;
    VCWidget& operator=(const VCWidget&) = delete;
    virtual ~VCWidget() = default;

    virtual void SetDrawTarget(VCSurfaceId surface) = 0;
    virtual void ReleaseResources() = 0;
    virtual void Draw() = 0;
    virtual void Invalidate() = 0;
    virtual VCUIDrawEvent* CollectDrawEvent(uint32_t frame) = 0;
    virtual VCUIEvent* ProcessInput(VCUIInputState* state) = 0;
    virtual void MoveBy(const VCGeoPoint2D& offset) = 0;
};

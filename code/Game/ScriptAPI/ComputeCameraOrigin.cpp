/*
 * Turns a level point into the view's upper left corner: subtracts half a view, clamps to the
 * level's edges, and falls back to zoom 1 when the level is too small.
 */
#include "ScriptAPI/ComputeCameraOrigin.h"

#include "World/MWEngine.h"

#include <cmath>
#include <cstdint>

VCGeoPoint2D ComputeCameraOrigin(const VCGeoPoint2D& point)
{
    MWEngine* engine = MWEngine::Instance();
    if (engine == nullptr) return point;
    const float z = engine->zoom;
    const VCGeoVector2D& view = engine->viewSize;
    const VCGeoVector2D& level = engine->levelSize;
    float x = std::trunc(point.x - view.x / (2.0f * z));
    float y = std::trunc(point.y - view.y / (2.0f * z));
    const bool clampedX = x < 0.0f, clampedY = y < 0.0f;
    if (clampedX) x = 0.0f;
    if (clampedY) y = 0.0f;
    // The level does not fill the view at this zoom: back to zoom 1, index and all, so that the
    // next zoom in goes to 2.
    auto dropToZoomOne = [engine]() {
        engine->zoom = 1.0f;
        engine->viewState.zoomStep = 1;
        return VCGeoPoint2D(0.0f, 0.0f);
    };
    // Level 1000 wide, view 800, zoom 0.5, point at 500: x is -300, clamped to 0, and 1600 > 1000
    // drops the zoom.
    if (x + view.x / z > level.x) {
        if (clampedX) return dropToZoomOne();
        x = level.x - view.x / z;
    }
    // The HUD's strip needs no level behind it.
    if (y + (view.y - MWEngine::kHudHeight) / z > level.y) {
        if (clampedY) return dropToZoomOne();
        y = level.y - (view.y - MWEngine::kHudHeight) / z;
    }
    // An odd coordinate steps down to an even one, 7 to 6.
    if (z == 0.5f)
        for (float* coordinate : {&x, &y})
            if (static_cast<int64_t>(*coordinate) % 2 != 0) *coordinate -= 1.0f;
    return VCGeoPoint2D(x, y);
}

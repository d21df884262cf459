#include "ScriptAPI/ComputeCameraOrigin.h"

#include "World/MWEngine.h"

#include <algorithm>
#include <cmath>

VCGeoPoint2D ComputeCameraOrigin(const VCGeoPoint2D& point)
{
    const MWEngine* engine = MWEngine::Instance();
    if (engine == nullptr) return point;
    const float zoom = engine->zoom > 0.0f ? engine->zoom : 1.0f;
    const VCGeoVector2D& view = engine->viewSize;
    const VCGeoVector2D& level = engine->levelSize;
    VCGeoPoint2D at(std::floor(point.x - view.x / (2.0f * zoom)),
                    std::floor(point.y - view.y / (2.0f * zoom)));
    at.x = std::max(std::min(at.x, level.x - view.x / zoom), 0.0f);
    at.y = std::max(std::min(at.y, level.y - (view.y - MWEngine::kHudHeight) / zoom), 0.0f);
    return at;
}

// The camera origin that centres a level point in the view of the running world at its zoom,
// kept inside the level. Used by the camera natives, the camera sequence steps, a loaded game
// and the camera's own re-centring.
#pragma once

#include "VCLIBNG/Geometry/VCGeoPoint2D.h"

// A level narrower or lower than the view at the current zoom drops the world to zoom 1 and
// answers (0, 0). Without a running world the point comes back as it is.
VCGeoPoint2D ComputeCameraOrigin(const VCGeoPoint2D& point);

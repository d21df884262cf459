// Placeholder for the script API's camera helper: the camera position that centres a world
// point at the current zoom, clamped to the level. The script API replaces it.
#pragma once

#include "Geometry/VCGeoPoint2D.h"

VCGeoPoint2D ComputeCameraOrigin(const VCGeoPoint2D& point);

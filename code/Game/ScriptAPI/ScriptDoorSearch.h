// The two ways script natives find a door of the level near a point, over the grid's doors in
// order by their reference points.
#pragma once

#include <cstdint>

#include "VCLIBNG/Geometry/VCGeoPoint2D.h"

class MWConnection;

// The door nearest the point within 300 pixels (squared distance, truncated, below 90000); the
// first of equal ones. Null when none.
MWConnection* FindDoorWide(const VCGeoPoint2D& point);
// The first door less than 20 pixels from the point on both axes; with `needsElement` only a
// door that shows an element. Null when none.
MWConnection* FindDoorNear(const VCGeoPoint2D& point, bool needsElement);
// A coordinate as the door messages print it: truncated and taken as 16 bits.
unsigned DoorMessageCoordinate(float value);

// The default mode's operations: hover, select, move and use. Stand-ins until the mode is
// built: the default cursor, and clicks do nothing.
#include "Posse/GameInput.h"
#include "World/MWEngine.h"

void MWEngine::HoverDefaultMode(GameInput&, const VCGeoPoint2D&) { cursorId = kDefaultCursor; }

void MWEngine::ClickDefaultMode(GameInput&, const VCGeoPoint2D&) {}

void MWEngine::DoubleClickDefaultMode(GameInput&, const VCGeoPoint2D&) {}

void MWEngine::CancelDefaultMode(GameInput&, const VCGeoPoint2D&) {}

void MWEngine::ClickToSelect(GameInput&, const VCGeoPoint2D&) {}

bool MWEngine::TrackLeftDrag(GameInput&, const VCGeoPoint2D&) { return false; }

bool MWEngine::TrackRightDrag(GameInput&, const VCGeoPoint2D&) { return false; }

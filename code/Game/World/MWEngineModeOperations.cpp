// The character modes' own operations. Each mode's orders arrive with its character's own
// orders; until then an operation leaves the world as it is, and the dispatcher around them keeps
// its whole frame (modes, clicks, cursor outputs).
#include "Posse/GameInput.h"
#include "World/MWEngine.h"

// Brannock.
void MWEngine::HoverWatchMode(GameInput&, const VCGeoPoint2D&) {}
void MWEngine::ExecuteWatchMode(GameInput&, const VCGeoPoint2D&) {}
void MWEngine::CancelWatchMode(GameInput&, const VCGeoPoint2D&) {}


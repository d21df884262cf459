// The character modes' own operations. Each mode's orders arrive with its character's own
// orders; until then an operation leaves the world as it is, and the dispatcher around them keeps
// its whole frame (modes, clicks, cursor outputs).
#include "Posse/GameInput.h"
#include "World/MWEngine.h"

// Fenwu.
void MWEngine::HoverFenwuThrowMode(GameInput&, const VCGeoPoint2D&) {}
void MWEngine::ExecuteFenwuThrowMode(GameInput&, const VCGeoPoint2D&) {}
void MWEngine::HoverPeanutThrowMode(GameInput&, const VCGeoPoint2D&) {}
void MWEngine::ExecutePeanutThrowMode(GameInput&, const VCGeoPoint2D&) {}
void MWEngine::SendCompanionMode(GameInput&, const VCGeoPoint2D&) {}

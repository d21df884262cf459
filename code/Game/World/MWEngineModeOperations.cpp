// The character modes' own operations. Each mode's orders arrive with its character's own
// orders; until then an operation leaves the world as it is, and the dispatcher around them keeps
// its whole frame (modes, clicks, cursor outputs).
#include "Posse/GameInput.h"
#include "World/MWEngine.h"

// Brannock.
void MWEngine::HoverWatchMode(GameInput&, const VCGeoPoint2D&) {}
void MWEngine::ExecuteWatchMode(GameInput&, const VCGeoPoint2D&) {}
void MWEngine::CancelWatchMode(GameInput&, const VCGeoPoint2D&) {}

// Hollis.
void MWEngine::HoverHollisThrowMode(GameInput&, const VCGeoPoint2D&) {}
void MWEngine::ExecuteHollisThrowMode(GameInput&, const VCGeoPoint2D&) {}
void MWEngine::HoverHollisPlaceMode(GameInput&, const VCGeoPoint2D&) {}
void MWEngine::ExecuteHollisPlaceMode(GameInput&, const VCGeoPoint2D&) {}
void MWEngine::HoverChargeMode(GameInput&, const VCGeoPoint2D&) {}
void MWEngine::ExecuteChargeMode(GameInput&, const VCGeoPoint2D&) {}
void MWEngine::HoverTieUpMode(GameInput&, const VCGeoPoint2D&) {}
void MWEngine::ExecuteTieUpMode(GameInput&, const VCGeoPoint2D&) {}
void MWEngine::CancelHollisMode(GameInput&, const VCGeoPoint2D&) {}

// Opal.
void MWEngine::HoverMirrorMode(GameInput&, const VCGeoPoint2D&) {}
void MWEngine::EnterMirrorMode(GameInput&, const VCGeoPoint2D&) {}
void MWEngine::LeaveMirrorMode(GameInput&, const VCGeoPoint2D&) {}
void MWEngine::PlanMirrorMode(GameInput&, const VCGeoPoint2D&) {}
void MWEngine::PlanMirrorWhileHeld(GameInput&, const VCGeoPoint2D&) {}
void MWEngine::HoverOpalThrowMode(GameInput&, const VCGeoPoint2D&) {}
void MWEngine::ExecuteOpalThrowMode(GameInput&, const VCGeoPoint2D&) {}
void MWEngine::HoverPoseMode(GameInput&, const VCGeoPoint2D&) {}
void MWEngine::ExecutePoseMode(GameInput&, const VCGeoPoint2D&) {}
void MWEngine::EndPoseMode(GameInput&, const VCGeoPoint2D&) {}
void MWEngine::HoverKickMode(GameInput&, const VCGeoPoint2D&) {}
void MWEngine::ExecuteKickMode(GameInput&, const VCGeoPoint2D&) {}
void MWEngine::CancelOpalMode(GameInput&, const VCGeoPoint2D&) {}

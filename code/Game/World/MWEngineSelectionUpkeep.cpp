// Selection upkeep at the start of a pass, box selection, reload, and the watch, examine and
// preview tools at its end. Stand-ins until these operations are built: nothing changes.
#include "Posse/GameInput.h"
#include "World/MWEngine.h"

void MWEngine::FillPosseInput(GameInput&) {}

bool MWEngine::ReloadSelection() { return false; }

uint32_t MWEngine::AddMembersInBox(GameInput&, const VCGeoBoundingBox2D&) { return 0; }

uint32_t MWEngine::RemoveMembersInBox(GameInput&, const VCGeoBoundingBox2D&) { return 0; }

void MWEngine::SyncShootingMode() {}

bool MWEngine::RunWatchAndExamineTools(GameInput&, const VCGeoPoint2D&) { return true; }

void MWEngine::UpdateSelectionPreview(GameInput&, const VCGeoPoint2D&) {}

void MWEngine::ToggleInspectionDebug() {}

/*
 * Forwards the play time query to one installed function pointer, answering 0 while it is null.
 */
#include "UI/MWMissionPlayTime.h"

namespace {

MissionPlayTimeSource gPlayTimeSource = nullptr;

} // namespace

void SetMissionPlayTimeSource(MissionPlayTimeSource source) { gPlayTimeSource = source; }

uint16_t MissionPlayTimeMinutes() { return gPlayTimeSource != nullptr ? gPlayTimeSource() : 0; }

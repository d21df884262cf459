/*
 * Supplies the fixed name prefix for briefings.
 */
#include "Flow/MakeBriefingPrefix.h"

std::string MakeBriefingPrefix() { return "Briefing_"; }

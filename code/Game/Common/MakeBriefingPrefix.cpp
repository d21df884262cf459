/*
 * Returns the fixed save-name prefix as a new string.
 */
#include "Common/MakeBriefingPrefix.h"

std::string MakeBriefingPrefix() { return "Briefing_"; }

// The name prefix of the saves that a mission writes at its cut-scenes and restarts from.
#pragma once

#include <string>

// "Briefing_".
std::string MakeBriefingPrefix();

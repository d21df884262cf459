// The source the script natives name in their reports. A refused native call reports at level 0
// and answers its neutral result; the script and the mission go on.
#pragma once

inline constexpr const char* kScriptSource = "..\\code\\Game\\MWScript";

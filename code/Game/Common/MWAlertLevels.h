// What the music reads of the hostiles' alert: the highest alert level among the villains. The
// hostiles above the sound keep it and define this; the sound includes nothing of them.
#pragma once

#include <cstdint>

int32_t GetVillainsAlertMaximum();

// The boot menu shown when the command line names no edition. Run once by main; its
// choice is left in Edition, TextLanguage and DemoLanguage.
#pragma once

#include <cstdint>

// Step 7 of the start-up: the menu, then language.dat when the text language changed.
void RunBootMenu(uint8_t previousTextLanguage);

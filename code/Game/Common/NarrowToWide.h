// Names typed or stored as UTF-8 (campaign titles, profile names) made into the game's text.
#pragma once

#include <string>

// UTF-8 to UTF-16. A text of 64 bytes or more, and an invalid sequence, give an empty string.
std::u16string NarrowToWide(const std::string& text);

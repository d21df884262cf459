// Reads the short text description of a sample sprite and turns it into a sprite file whose
// pictures are drawn by code. One statement a line, '#' starts a comment:
//   size W H                              frame width and height of the file
//   picture box|disc|frame W H COLOUR     a W x H picture: a filled block, a filled ellipse or
//                                         a one-pixel outline, in an RGB565 colour (0x.. or
//                                         decimal); the rest is transparent
//   profile NAME [hot X Y]                a new profile (rows follow)
//   row ANIMATION [loop L] [point X Y] frames P:D:S ...
//                                         a row of the last profile; each frame is picture P,
//                                         duration D, step S (optionally :OX:OY:EVENT)
// The profile's rows are its first factor (second factor 1).
#pragma once

#include <string>

#include "SpriteBuilder/SpriteFileWriter.h"

// False with a message naming the line for a statement that cannot be read.
bool ParseSpriteDescription(const std::string& text, SpriteFile& out, std::string& error);

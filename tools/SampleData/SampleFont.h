// Builds the view messages' font ("tooltips") from our 5 x 7 pixel font: one strip per
// printable ASCII character in a colour sheet and a coverage sheet, each font pixel a
// kScale x kScale block.
#pragma once

#include <cstdint>
#include <string>

class VCFont;

class SampleFont {
public:
    static constexpr const char* kName = "tooltips";
    static constexpr int kScale = 2;
    // The glyphs' colour, white.
    static constexpr uint16_t kInk = 0xFFFF;
    // Blank rows above the glyphs: a line drawn at a box's top edge (the mission-end screen's
    // time) keeps its capitals' top row clear of the edge.
    static constexpr int kLeading = 2;
    // Blank rows below them: the lines of a wrapped text (the mission-end screen's closing text)
    // stand apart by these and the leading.
    static constexpr int kBelow = 4;
    static constexpr char kFirst = ' ';
    static constexpr char kLast = '~';

    // Fills the font; its sheets go through a scratch file at the given path, removed again.
    static bool Build(VCFont& font, const std::string& scratchPath);
    // The same glyphs under another name, in another ink and scale, with as many blank rows
    // above them as the leading asks and `below` blank rows under them (the font's line height,
    // by which a wrapped text steps, grows by both).
    static bool Build(VCFont& font, const std::string& name, uint16_t ink, int scale,
                      const std::string& scratchPath, int leading = 0, int below = 0);
    // Writes the font file at a lower-case path relative to the working folder.
    static bool Write(const std::string& path);
    static bool Write(const std::string& path, const std::string& name, uint16_t ink, int scale,
                      int leading = 0, int below = 0);
};

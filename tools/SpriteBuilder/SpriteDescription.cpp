/*
 * Turns a line-based text description into a filled sprite file structure, drawing the pictures as
 * it goes. Statements are handled strictly in order: a row joins the latest profile, and its
 * frames may only name pictures already declared above it. Pictures are numbered from 0 in the
 * order they appear. The first bad statement stops the parse, leaving in the output what was read
 * before it.
 */
#include "SpriteBuilder/SpriteDescription.h"

#include <cstdlib>
#include <sstream>
#include <vector>

#include "SpriteBuilder/SpritePictureEncoder.h"

namespace {

// Succeeds only if the whole word is a number, since strtol must stop at the closing zero: "12x"
// is refused. Base 0 takes the base from the prefix, so "0x1F" is 31 and "010" is octal 8.
bool ParseNumber(const std::string& word, long& value)
{
    if (word.empty()) return false;
    char* end = nullptr;
    value = std::strtol(word.c_str(), &end, 0);
    return end != nullptr && *end == '\0';
}

// A picture drawn by code: every pixel is the colour or the colour key.
SpriteFilePicture Draw(const std::string& shape, uint16_t width, uint16_t height, uint16_t colour,
                       bool& known)
{
    known = true;
    // Starts fully transparent, so shapes only have to set their visible pixels. Drawing in the
    // key colour itself would leave the picture blank.
    std::vector<uint16_t> pixels(static_cast<size_t>(width) * height,
                                 SpritePictureEncoder::kColourKey);
    const float rx = width / 2.0f, ry = height / 2.0f;
    for (uint16_t y = 0; y < height; ++y)
        for (uint16_t x = 0; x < width; ++x) {
            bool on = false;
            if (shape == "box") {
                on = true;
            } else if (shape == "frame") {
                on = x == 0 || y == 0 || x + 1 == width || y + 1 == height;
            } else if (shape == "disc") {
                // Measures from the pixel's centre, scaled so that the ellipse has radius 1. In a
                // 4 x 4 disc the corner gives -0.75, -0.75 and a sum of 1.125, so it stays clear;
                // the pixel beside it gives 0.0625 + 0.5625 = 0.625 and is filled.
                const float dx = (x + 0.5f - rx) / rx, dy = (y + 0.5f - ry) / ry;
                on = dx * dx + dy * dy <= 1.0f;
            } else {
                known = false;
            }
            if (on) pixels[static_cast<size_t>(y) * width + x] = colour;
        }
    return {width, height, SpritePictureEncoder::Encode(width, height, pixels), 0};
}

// Splits the word at its colons. "0:5:2" sets picture, duration and step and leaves the offsets
// and event at their defaults; "0:5:2:-3:4:7" sets all six. Any other number of values is refused,
// so an offset cannot be given without an event.
bool ParseFrame(const std::string& word, SpriteFileFrame& frame)
{
    std::vector<long> values;
    std::stringstream parts(word);
    std::string part;
    while (std::getline(parts, part, ':')) {
        long value = 0;
        if (!ParseNumber(part, value)) return false;
        values.push_back(value);
    }
    if (values.size() != 3 && values.size() != 6) return false;
    frame.picture = static_cast<uint16_t>(values[0]);
    frame.duration = static_cast<uint16_t>(values[1]);
    frame.step = static_cast<uint16_t>(values[2]);
    if (values.size() == 6) {
        frame.offsetX = static_cast<int16_t>(values[3]);
        frame.offsetY = static_cast<int16_t>(values[4]);
        frame.eventId = static_cast<uint16_t>(values[5]);
    }
    return true;
}

} // namespace

bool ParseSpriteDescription(const std::string& text, SpriteFile& out, std::string& error)
{
    out = SpriteFile();
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    // Builds the message from the current line number and returns false, so callers can report and
    // leave in one statement.
    const auto fail = [&](const char* what) {
        error = "line " + std::to_string(number) + ": " + what;
        return false;
    };
    while (std::getline(lines, line)) {
        // Counted before blank and comment lines are skipped, so that messages match the line
        // numbers an editor shows.
        ++number;
        const size_t hash = line.find('#');
        if (hash != std::string::npos) line.resize(hash);
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string word; words >> word;) w.push_back(word);
        if (w.empty()) continue;
        long a = 0, b = 0, c = 0;
        if (w[0] == "size") {
            if (w.size() != 3 || !ParseNumber(w[1], a) || !ParseNumber(w[2], b))
                return fail("size W H");
            out.frameWidth = static_cast<uint16_t>(a);
            out.frameHeight = static_cast<uint16_t>(b);
        } else if (w[0] == "picture") {
            // The limits are checked on the long values, before the casts to 16 bits could wrap
            // them, and they bound the pixel buffer to 1024 x 1024.
            if (w.size() != 5 || !ParseNumber(w[2], a) || !ParseNumber(w[3], b) ||
                !ParseNumber(w[4], c) || a <= 0 || b <= 0 || a > 1024 || b > 1024)
                return fail("picture SHAPE W H COLOUR");
            bool known = false;
            out.pictures.push_back(Draw(w[1], static_cast<uint16_t>(a), static_cast<uint16_t>(b),
                                        static_cast<uint16_t>(c), known));
            // The shape is only judged inside the drawing loop, so the picture is already in the
            // list when this fails.
            if (!known) return fail("unknown shape");
        } else if (w[0] == "profile") {
            if (w.size() != 2 && w.size() != 5) return fail("profile NAME [hot X Y]");
            SpriteFileProfile profile;
            profile.name = w[1];
            // Replaces the default of 1, because a profile with no rows yet must declare 0 x 1 = 0
            // rows.
            profile.firstFactor = 0;
            if (w.size() == 5) {
                if (w[2] != "hot" || !ParseNumber(w[3], a) || !ParseNumber(w[4], b))
                    return fail("profile NAME [hot X Y]");
                profile.hotX = static_cast<int32_t>(a);
                profile.hotY = static_cast<int32_t>(b);
            }
            out.profiles.push_back(profile);
        } else if (w[0] == "row") {
            if (out.profiles.empty()) return fail("row before any profile");
            if (w.size() < 2 || !ParseNumber(w[1], a)) return fail("row ANIMATION ...");
            SpriteFileRow row;
            // Stored at once, because the options below reuse the same variable for their own
            // numbers.
            row.animation = static_cast<uint16_t>(a);
            size_t i = 2;
            // Options may come in either order before the word "frames"; a repeated one overrides
            // the earlier value. Each branch moves past its own arguments, and the loop header
            // then steps over the keyword.
            for (; i < w.size() && w[i] != "frames"; ++i) {
                if (w[i] == "loop" && i + 1 < w.size() && ParseNumber(w[i + 1], a)) {
                    row.loopFrame = static_cast<uint16_t>(a);
                    ++i;
                } else if (w[i] == "point" && i + 2 < w.size() && ParseNumber(w[i + 1], a) &&
                           ParseNumber(w[i + 2], b)) {
                    row.pointX = static_cast<int32_t>(a);
                    row.pointY = static_cast<int32_t>(b);
                    i += 2;
                } else {
                    return fail("row ANIMATION [loop L] [point X Y] frames ...");
                }
            }
            // The first increment skips the word "frames". If the line ended without it, the index
            // is already past the end and the row is kept with no frames.
            for (++i; i < w.size(); ++i) {
                SpriteFileFrame frame;
                if (!ParseFrame(w[i], frame)) return fail("frame P:D:S[:OX:OY:EVENT]");
                // Checked against the pictures read so far, so a picture has to be declared before
                // the row that uses it.
                if (frame.picture >= out.pictures.size()) return fail("no such picture");
                row.frames.push_back(frame);
            }
            SpriteFileProfile& profile = out.profiles.back();
            profile.rows.push_back(row);
            // Updated with every row so that first factor times second factor, which stays at 1
            // here, equals the rows stored: three rows give 3 x 1.
            profile.firstFactor = static_cast<int32_t>(profile.rows.size());
        } else {
            return fail("unknown statement");
        }
    }
    return true;
}

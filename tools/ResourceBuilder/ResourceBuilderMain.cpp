// mw_resource_builder DESCRIPTION OUT.res: writes a resource file from a text description, one
// statement a line ('#' starts a comment line):
//   compression none|zlib|bzip2           pictures after this line
//   cursor ID DRAWMODE HOTX HOTY FRAMETIME then one "frame" line per frame
//   picture ID W H COLOUR [BORDER]          one picture
//   pictures ID                             then one "frame" line per picture
//   frame W H COLOUR [BORDER]               a picture of one colour, with a one-pixel border
//   text ID                                 then one "line TEXT" per string (UTF-8)
//   sounds ID                               then one "line NAME" per sound file name
//   line TEXT                               the rest of the line, as it stands
//   ondemand                                the record being built waits until asked for
// Numbers are decimal or 0x-hexadecimal; colours are RGB565.
#include "ResourceBuilder/ResourceFileWriter.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Accepts a word only when the whole of it is a number that fits 32 bits; on failure out keeps its
// old value.
bool ParseNumber(const std::string& word, uint32_t& out)
{
    try {
        size_t used = 0;
        // Base 0 makes stoul choose the base from the prefix, so 0x10 is 16 and 10 is ten.
        const unsigned long value = std::stoul(word, &used, 0);
        // stoul stops quietly at the first character it cannot use: "12px" gives 12 with used at
        // 2, and the length test turns it down. The range test matters where unsigned long has 64
        // bits.
        if (used != word.size() || value > 0xFFFFFFFFul) return false;
        out = static_cast<uint32_t>(value);
        return true;
    } catch (...) {
        return false;
    }
}

// What the description builds up until the next record starts.
struct Pending {
    // Decides which statements may extend the record: "frame" needs Cursor or Pictures, "line"
    // needs Text or Sounds, and "ondemand" takes anything but None.
    enum class Kind {
        None,
        Cursor,
        Pictures,
        Text,
        Sounds
    } kind = Kind::None;
    uint32_t id = 0;
    uint32_t flags = 0;
    // Used by cursors only: draw mode, hot spot x, hot spot y and frame time, in the order of the
    // statement's words after the id.
    uint32_t fields[4] = {};
    std::vector<ResourcePicture> pictures;
    std::vector<std::u16string> strings;
    std::vector<std::string> names;
};

// Turns the collected record into one call on the writer and empties pending. With nothing pending
// it succeeds without adding a record, so main can call it before every statement that ends a
// record.
bool Flush(ResourceFileWriter& writer, Pending& pending)
{
    bool ok = true;
    switch (pending.kind) {
    case Pending::Kind::None: break;
    case Pending::Kind::Cursor:
        ok = writer.AddCursor(
            pending.id, static_cast<uint16_t>(pending.fields[0]),
            static_cast<uint16_t>(pending.fields[1]), static_cast<uint16_t>(pending.fields[2]),
            static_cast<uint16_t>(pending.fields[3]), pending.pictures, pending.flags);
        break;
    case Pending::Kind::Pictures:
        ok = writer.AddPictures(pending.id, pending.pictures, pending.flags);
        break;
    case Pending::Kind::Text:
        ok = writer.AddText(pending.id, pending.strings, pending.flags);
        break;
    case Pending::Kind::Sounds:
        ok = writer.AddSounds(pending.id, pending.names, pending.flags);
        break;
    }
    // Reset even after a refusal, so no flags, pictures or strings leak into the next record.
    pending = Pending();
    return ok;
}

// W H COLOUR [BORDER] from the words after the statement's own ones.
bool ParsePicture(const std::vector<std::string>& words, size_t at, ResourcePicture& out)
{
    uint32_t w = 0, h = 0, colour = 0, border = 0;
    // Presence is kept apart from the value, because 0 is a valid border colour.
    const bool hasBorder = words.size() == at + 4;
    // The word count is tested first, which keeps the indexing below within words. The 4096 limit
    // on each side and the 0xFFFF limit on colours make the later casts to 16 bits lossless.
    if ((words.size() != at + 3 && !hasBorder) || !ParseNumber(words[at], w) ||
        !ParseNumber(words[at + 1], h) || !ParseNumber(words[at + 2], colour) ||
        (hasBorder && !ParseNumber(words[at + 3], border)) || w == 0 || h == 0 || w > 4096 ||
        h > 4096 || colour > 0xFFFF || border > 0xFFFF)
        return false;
    out = ResourcePicture::Solid(static_cast<uint16_t>(w), static_cast<uint16_t>(h),
                                 static_cast<uint16_t>(colour));
    // Overwrites the outermost pixels only. In a 3 x 3 picture that is eight of the nine, and a
    // picture one or two pixels wide or high becomes all border.
    if (hasBorder)
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x)
                if (x == 0 || y == 0 || x + 1 == w || y + 1 == h)
                    out.pixels[y * w + x] = static_cast<uint16_t>(border);
    return true;
}

} // namespace

// Reads the description line by line. "line", "frame" and "ondemand" add to the pending record,
// while any other statement first flushes it and then starts its own work. The first error ends
// the run with the line number, before the output file is opened.
int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: mw_resource_builder DESCRIPTION OUT.res\n");
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::fprintf(stderr, "mw_resource_builder: cannot read %s\n", argv[1]);
        return 1;
    }
    ResourceFileWriter writer;
    Pending pending;
    std::string line;
    int lineNumber = 0;
    // Returns the exit code, so that a caller can report and leave main in one statement.
    const auto fail = [&](const char* why) {
        std::fprintf(stderr, "mw_resource_builder: %s:%d: %s\n", argv[1], lineNumber, why);
        return 1;
    };
    while (std::getline(in, line)) {
        ++lineNumber;
        // Lets a description with CRLF line ends read the same; otherwise the carriage return
        // would end up in the strings of "line".
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream split(line);
        std::vector<std::string> words;
        for (std::string word; split >> word;) words.push_back(word);
        // Words read by >> are never empty, so looking at the first character is valid once words
        // is known to hold one.
        if (words.empty() || words[0][0] == '#') continue;
        const std::string& verb = words[0];
        uint32_t numbers[5] = {};
        if (verb == "line") {
            if (pending.kind != Pending::Kind::Text && pending.kind != Pending::Kind::Sounds)
                return fail("line outside a text or sounds record");
            // Taken from the raw line rather than from words, which would lose runs of spaces.
            // Only blanks can stand before the verb, so the first "line" found is the verb itself.
            const size_t start = line.find("line") + 4;
            // Skips exactly one separator: "line  a" with two spaces keeps one of them in the
            // text. A bare "line" adds an empty string.
            const std::string text = start < line.size() ? line.substr(start + 1) : std::string();
            if (pending.kind == Pending::Kind::Sounds)
                pending.names.push_back(text);
            else
                pending.strings.push_back(ResourceFileWriter::FromUtf8(text));
        } else if (verb == "frame") {
            if (pending.kind != Pending::Kind::Cursor && pending.kind != Pending::Kind::Pictures)
                return fail("frame outside a cursor or picture sequence");
            ResourcePicture picture;
            if (!ParsePicture(words, 1, picture)) return fail("bad frame");
            pending.pictures.push_back(std::move(picture));
        } else if (verb == "ondemand") {
            if (pending.kind == Pending::Kind::None) return fail("ondemand outside a record");
            pending.flags |= ResourceFileWriter::kOnDemand;
        } else {
            // Flushing comes before the new statement acts, which keeps records in the order of
            // the description and makes a "compression" line leave the record above it alone. A
            // refusal here is reported with the number of the statement that ended the record, not
            // the one that began it.
            if (!Flush(writer, pending)) return fail("record cannot be written");
            if (verb == "compression") {
                if (words.size() != 2) return fail("bad compression");
                if (words[1] == "none")
                    writer.SetCompression(ResourceFileWriter::kCompressionNone);
                else if (words[1] == "zlib")
                    writer.SetCompression(ResourceFileWriter::kCompressionZlib);
                else if (words[1] == "bzip2")
                    writer.SetCompression(ResourceFileWriter::kCompressionBzip2);
                else
                    return fail("bad compression");
            } else if (verb == "cursor") {
                if (words.size() != 6) return fail("bad cursor");
                // The id may use all 32 bits; the four values after it must fit the 16-bit
                // parameters of AddCursor.
                for (size_t i = 0; i < 5; ++i)
                    if (!ParseNumber(words[i + 1], numbers[i]) || (i > 0 && numbers[i] > 0xFFFF))
                        return fail("bad cursor");
                pending.kind = Pending::Kind::Cursor;
                pending.id = numbers[0];
                for (size_t i = 0; i < 4; ++i) pending.fields[i] = numbers[i + 1];
            } else if (verb == "picture") {
                ResourcePicture picture;
                if (words.size() < 2 || !ParseNumber(words[1], numbers[0]) ||
                    !ParsePicture(words, 2, picture))
                    return fail("bad picture");
                // Goes straight to the writer and leaves nothing pending, so a "frame" or
                // "ondemand" right after it is an error.
                if (!writer.AddPicture(numbers[0], picture)) return fail("bad picture");
            } else if (verb == "pictures" || verb == "text" || verb == "sounds") {
                if (words.size() != 2 || !ParseNumber(words[1], numbers[0]))
                    return fail("bad record");
                pending.kind = verb == "text"     ? Pending::Kind::Text
                               : verb == "sounds" ? Pending::Kind::Sounds
                                                  : Pending::Kind::Pictures;
                pending.id = numbers[0];
            } else {
                return fail("unknown statement");
            }
        }
    }
    // No statement follows the last record to flush it, so it is done here.
    if (!Flush(writer, pending)) return fail("record cannot be written");
    if (!writer.WriteFile(argv[2])) {
        std::fprintf(stderr, "mw_resource_builder: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}

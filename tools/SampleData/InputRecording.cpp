/*
 * Turns recorded input from text into events and back. Read cuts the text into lines, and
 * ParseLine, ParseEvent and Point each take words off the front of the same shrinking view. The
 * parsers report a fault as a message and success as nullptr; Read adds the line number to the
 * message. ReadFile only loads the bytes and passes them to Read, and Write produces the same line
 * syntax. After a failed read the events are empty, never a partial list.
 */
#include "SampleData/InputRecording.h"

#include "VCLIBNG/File/VCFile.h"

#include <charconv>

namespace {

// The line's next word (up to a space or a tab); the view moves past it and the blanks after.
std::string_view NextWord(std::string_view& line)
{
    // Blanks are skipped only after a word, so a line that starts with a blank yields an empty
    // first word and fails as a bad tick. The word is a view into the caller's text, not a copy.
    size_t end = 0;
    while (end < line.size() && line[end] != ' ' && line[end] != '\t') ++end;
    const std::string_view word = line.substr(0, end);
    while (end < line.size() && (line[end] == ' ' || line[end] == '\t')) ++end;
    line.remove_prefix(end);
    return word;
}

bool Number(std::string_view word, int64_t low, int64_t high, int64_t& value)
{
    if (word.empty()) return false;
    // The whole word must be used up, so "12x" is refused, as is a number too big for 64 bits. The
    // value may already be overwritten when the range test fails, so callers use it only on true.
    const auto [end, fault] = std::from_chars(word.data(), word.data() + word.size(), value);
    return fault == std::errc() && end == word.data() + word.size() && value >= low &&
           value <= high;
}

bool Point(std::string_view& line, RecordedInput& event)
{
    int64_t x = 0, y = 0;
    // The order matters: x is taken off the line, then y, and only then must the line be empty,
    // which refuses a third word but allows trailing blanks.
    if (!Number(NextWord(line), 0, InputRecording::kMaxCoordinate, x) ||
        !Number(NextWord(line), 0, InputRecording::kMaxCoordinate, y) || !line.empty())
        return false;
    event.x = static_cast<int32_t>(x);
    event.y = static_cast<int32_t>(y);
    return true;
}

// The event of a line after its tick; an empty answer for a fault.
const char* ParseEvent(std::string_view line, RecordedInput& event)
{
    const std::string_view device = NextWord(line);
    const std::string_view action = NextWord(line);
    if (device == "key") {
        if (action == "down")
            event.kind = RecordedInput::Kind::KeyDown;
        else if (action == "up")
            event.kind = RecordedInput::Kind::KeyUp;
        else if (action == "tap")
            event.kind = RecordedInput::Kind::KeyTap;
        else
            return "unknown key action";
        // The rest of the line is the name, because SDL key names such as "Left Shift" contain
        // spaces. SDL needs a terminated string, which a view into the middle of the text is not,
        // hence the copy.
        const std::string name(line);
        event.key = name.empty() ? SDL_SCANCODE_UNKNOWN : SDL_GetScancodeFromName(name.c_str());
        return event.key == SDL_SCANCODE_UNKNOWN ? "unknown key name" : nullptr;
    }
    if (device != "mouse") return "unknown device";
    if (action == "move") {
        event.kind = RecordedInput::Kind::Move;
    } else if (action == "click") {
        event.kind = RecordedInput::Kind::Click;
        const std::string_view button = NextWord(line);
        if (button == "left")
            event.button = SDL_BUTTON_LEFT;
        else if (button == "right")
            event.button = SDL_BUTTON_RIGHT;
        else
            return "unknown mouse button";
    } else {
        return "unknown mouse action";
    }
    return Point(line, event) ? nullptr : "bad level point";
}

const char* ParseLine(std::string_view line, uint32_t lastTick, RecordedInput& event)
{
    int64_t tick = 0;
    if (!Number(NextWord(line), 0, InputRecording::kMaxTick, tick)) return "bad tick";
    // Equal ticks pass, so several events can share one frame; they keep their order in the text.
    if (tick < lastTick) return "tick goes back";
    event.tick = static_cast<uint32_t>(tick);
    return ParseEvent(line, event);
}

const char* ButtonName(uint8_t button) { return button == SDL_BUTTON_RIGHT ? "right" : "left"; }

} // namespace

bool InputRecording::Read(std::string_view text, std::string& error)
{
    events.clear();
    // Line number 0 stands for a fault of the whole text; real lines count from 1, blank lines and
    // comments included.
    const auto fail = [&](size_t number, const char* fault) {
        events.clear();
        error = "line " + std::to_string(number) + ": " + fault;
        return false;
    };
    if (text.size() > kMaxBytes) return fail(0, "recording too large");
    size_t number = 0;
    while (!text.empty()) {
        ++number;
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A last line without a line feed is taken whole, and emptying the text then ends the
        // loop.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // The carriage return goes first, so that a blank CR LF line counts as empty and the
        // return does not count towards the length limit.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // Tested before comments are skipped, so an overlong comment is a fault too.
        if (line.size() > kMaxLine) return fail(number, "line too long");
        if (line.empty() || line.front() == '#') continue;
        if (events.size() == kMaxEvents) return fail(number, "too many events");
        RecordedInput event;
        const uint32_t last = events.empty() ? 0 : events.back().tick;
        if (const char* fault = ParseLine(line, last, event)) return fail(number, fault);
        events.push_back(event);
    }
    return true;
}

bool InputRecording::ReadFile(const std::string& path, std::string& error)
{
    events.clear();
    VCFile file;
    if (file.Open(path, VCFile::ModeRead) != VCFileNoError) {
        error = path + ": cannot be opened";
        return false;
    }
    const uint64_t size = file.GetSize();
    std::string text;
    // The size is checked before the buffer is made, so an oversized file costs no memory, and the
    // size fits the 32-bit count below. An empty file skips the read and gives a recording without
    // events.
    bool read = size <= kMaxBytes;
    if (read) {
        text.resize(static_cast<size_t>(size));
        read = text.empty() ||
               file.Serialize(text.data(), static_cast<uint32_t>(size)) == VCFileNoError;
    }
    file.Close();
    if (!read) {
        error = path + ": cannot be read";
        return false;
    }
    return Read(text, error);
}

std::string InputRecording::Write() const
{
    std::string text;
    for (const RecordedInput& event : events) {
        text += std::to_string(event.tick);
        using K = RecordedInput::Kind;
        switch (event.kind) {
        case K::KeyDown:
        case K::KeyUp:
        case K::KeyTap:
            text += event.kind == K::KeyDown ? " key down "
                    : event.kind == K::KeyUp ? " key up "
                                             : " key tap ";
            text += SDL_GetScancodeName(event.key);
            break;
        case K::Move:
        case K::Click:
            // A right click at tick 90 on (100, 200) becomes "90 mouse click right 100 200". Each
            // literal carries its own blanks, since NextWord splits on them.
            text += event.kind == K::Move
                        ? " mouse move "
                        : std::string(" mouse click ") + ButtonName(event.button) + " ";
            text += std::to_string(event.x) + " " + std::to_string(event.y);
            break;
        }
        text += "\n";
    }
    return text;
}

// Recorded input: timed keys and mouse clicks of a mission, one event a line of text, played back
// into a running mission by the tests. A line is
//   TICK key down|up|tap NAME     a key by its SDL scancode name ("F5", "Return", "1")
//   TICK mouse move X Y           the pointer onto level point (X, Y)
//   TICK mouse click left|right X Y
// TICK counts the mission's frames from the first after the briefing; ticks never go back. Blank
// lines and lines starting with '#' are skipped. Lines end with LF or CR LF.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct RecordedInput {
    enum class Kind : uint8_t {
        KeyDown,
        KeyUp,
        KeyTap,
        Move,
        Click,
    };
    uint32_t tick = 0;
    Kind kind = Kind::Move;
    SDL_Scancode key = SDL_SCANCODE_UNKNOWN;
    // SDL_BUTTON_LEFT or SDL_BUTTON_RIGHT, for a click.
    uint8_t button = 0;
    // The level point of a move or a click.
    int32_t x = 0, y = 0;

    bool operator==(const RecordedInput&) const = default;
};

class InputRecording {
public:
    // Bounds that keep a hostile file from costing much: a recording is small.
    static constexpr size_t kMaxBytes = 1 << 20;
    static constexpr size_t kMaxLine = 200;
    static constexpr size_t kMaxEvents = 20000;
    static constexpr uint32_t kMaxTick = 10000000;
    static constexpr int32_t kMaxCoordinate = 32767;

    // Replaces the events with those of the text; false with `error` naming the line and the
    // fault, the events left empty.
    bool Read(std::string_view text, std::string& error);
    // The file through the file layer; false when it cannot be read or does not parse.
    bool ReadFile(const std::string& path, std::string& error);
    // The events as text that Read takes back.
    std::string Write() const;

    std::vector<RecordedInput> events;
};

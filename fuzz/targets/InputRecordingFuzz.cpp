// Fuzz target: a recorded-input text through its reader. Every input either reads, with events
// inside the reader's bounds whose ticks never go back and whose written text reads back to the
// same events, or fails with a message and no events.
#include "SampleData/InputRecording.h"

#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    InputRecording recording;
    std::string error;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (!recording.Read(text, error)) {
        if (error.empty() || !recording.events.empty()) __builtin_trap();
        return 0;
    }
    if (recording.events.size() > InputRecording::kMaxEvents) __builtin_trap();
    uint32_t last = 0;
    for (const RecordedInput& event : recording.events) {
        if (event.tick < last || event.tick > InputRecording::kMaxTick) __builtin_trap();
        if (event.x < 0 || event.y < 0 || event.x > InputRecording::kMaxCoordinate ||
            event.y > InputRecording::kMaxCoordinate)
            __builtin_trap();
        last = event.tick;
    }
    InputRecording again;
    if (!again.Read(recording.Write(), error) || again.events != recording.events) __builtin_trap();
    return 0;
}

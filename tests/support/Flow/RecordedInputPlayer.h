// Plays a recording into a running mission as a player would: each event of the frame's tick
// goes through the threaded input's SDL event queue, read by the input translator on the next
// pass. A level point becomes relative mouse motion from where the pointer stands, at the
// world's camera (zoom 1). Call Feed from the mission's frame observer.
#pragma once

#include "SampleData/InputRecording.h"
#include "VCLIBNG/Input/VCThreadedInput.h"
#include "World/MWEngine.h"
#include "support/SdlEvents.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

class RecordedInputPlayer {
public:
    RecordedInputPlayer(const InputRecording& recording, VCThreadedInput& input)
        : m_recording(recording), m_input(input)
    {}

    // Pushes every event whose tick is due, up to `tick`.
    void Feed(const MWEngine& world, uint32_t tick)
    {
        while (m_next < m_recording.events.size() && m_recording.events[m_next].tick <= tick)
            Push(world, m_recording.events[m_next++]);
    }
    bool Done() const { return m_next == m_recording.events.size(); }
    size_t Played() const { return m_next; }

private:
    void Push(const MWEngine& world, const RecordedInput& event)
    {
        using K = RecordedInput::Kind;
        switch (event.kind) {
        case K::KeyDown: m_input.PushSdlEvent(Key(SDL_KEYDOWN, event.key)); break;
        case K::KeyUp: m_input.PushSdlEvent(Key(SDL_KEYUP, event.key)); break;
        case K::KeyTap:
            m_input.PushSdlEvent(Key(SDL_KEYDOWN, event.key));
            m_input.PushSdlEvent(Key(SDL_KEYUP, event.key));
            break;
        case K::Move: PointAt(world, event); break;
        case K::Click:
            PointAt(world, event);
            m_input.PushSdlEvent(Button(SDL_MOUSEBUTTONDOWN, event.button));
            m_input.PushSdlEvent(Button(SDL_MOUSEBUTTONUP, event.button));
            break;
        }
    }
    void PointAt(const MWEngine& world, const RecordedInput& event)
    {
        const VCGeoPoint2D now = m_input.GetCursorPoint();
        m_input.PushSdlEvent(Motion(
            static_cast<int32_t>(std::lround(float(event.x) - world.cameraPosition.x - now.x)),
            static_cast<int32_t>(std::lround(float(event.y) - world.cameraPosition.y - now.y))));
    }

    const InputRecording& m_recording;
    VCThreadedInput& m_input;
    size_t m_next = 0;
};

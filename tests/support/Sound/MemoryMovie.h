// MemoryMovie: an Ogg movie held in memory and handed to the decoder through its read and seek
// callbacks, as the cinematic player hands it a file; with the decoding of a whole clip.
#pragma once

#include "VCLIBNG/OggDecoder/Decoder.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

// Serves a byte vector to the decoder as a seekable stream and gathers what decoding it yields.
// The read and seek callbacks share one state, so a seek moves the next read, and that state
// outlives the movie object while a callback holds it. DecodeWhole builds a decoder on both
// callbacks and sorts its packets into pictures and sound until a result other than kProduced or
// the packet limit ends the loop.
class MemoryMovie {
public:
    explicit MemoryMovie(std::vector<uint8_t> bytes)
        : m_state(std::make_shared<State>(State{std::move(bytes), 0, 0}))
    {}

    oggdecoder::ReadCallback Reader() const
    {
        return [state = m_state](size_t n) {
            // Cannot wrap below zero, because reads and seeks both keep the position between 0 and
            // the size. With 10 bytes left, a request for 4096 gives 10, and the next gives an
            // empty vector.
            const size_t left = state->bytes.size() - state->at;
            const size_t count = std::min(n, left);
            std::vector<uint8_t> out(state->bytes.begin() + static_cast<ptrdiff_t>(state->at),
                                     state->bytes.begin() +
                                         static_cast<ptrdiff_t>(state->at + count));
            state->at += count;
            state->read += count;
            return out;
        };
    }
    oggdecoder::SeekCallback Seeker() const
    {
        return [state = m_state](oggdecoder::seekmode_t mode, int64_t offset) {
            const int64_t size = static_cast<int64_t>(state->bytes.size());
            int64_t base = mode == oggdecoder::SeekFromStart     ? 0
                           : mode == oggdecoder::SeekFromCurrent ? static_cast<int64_t>(state->at)
                                                                 : size;
            // A target outside the data lands on the nearer end: in 100 bytes, -150 from the end
            // gives 0.
            state->at = static_cast<size_t>(std::clamp<int64_t>(base + offset, 0, size));
            return static_cast<int64_t>(state->at);
        };
    }
    // Bytes handed out so far, rewinds included.
    size_t BytesRead() const { return m_state->read; }

private:
    struct State {
        std::vector<uint8_t> bytes;
        size_t at;
        size_t read;
    };
    std::shared_ptr<State> m_state;
};

// What a whole clip decodes to.
struct DecodedMovie {
    std::vector<oggdecoder::Packet> frames;
    std::vector<int16_t> samples;
    // Sound decoded before each frame, in sample frames.
    std::vector<size_t> soundBeforeFrame;
    int32_t channels = 0;
    int32_t rate = 0;
    // The last DecodeNext result; still kProduced when the packet limit cut the clip short.
    int32_t result = 0;
    int32_t kindsSeen = 0; // bit 1 video, bit 2 audio
};

inline DecodedMovie DecodeWhole(const std::vector<uint8_t>& bytes, size_t packetLimit = 100000)
{
    MemoryMovie movie(bytes);
    oggdecoder::Decoder decoder(movie.Reader(), movie.Seeker());
    DecodedMovie out;
    oggdecoder::Packet packet;
    for (size_t i = 0; i < packetLimit; ++i) {
        out.result = decoder.DecodeNext(packet);
        if (out.result != oggdecoder::Decoder::kProduced) break;
        out.kindsSeen |= static_cast<int32_t>(packet.kind);
        if (packet.kind == oggdecoder::Packet::kVideo) {
            // The division turns single values into sample frames: 2048 values in two channels
            // give 1024. Until a sound packet sets the channel count it is 0, so 0 is stored.
            out.soundBeforeFrame.push_back(
                out.channels > 0 ? out.samples.size() / static_cast<size_t>(out.channels) : 0);
            out.frames.push_back(packet);
        } else {
            out.channels = packet.Property("numchannels");
            out.rate = packet.Property("rate");
            const auto* first = reinterpret_cast<const int16_t*>(packet.data.data());
            out.samples.insert(out.samples.end(), first, first + packet.data.size() / 2);
        }
    }
    return out;
}

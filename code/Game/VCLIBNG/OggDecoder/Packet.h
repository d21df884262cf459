// One decoded piece of an Ogg movie: a block of 16-bit PCM samples or a YCbCr video frame with
// its presentation time and the named values that describe it. The caller owns it and hands the
// same record to every call, so its buffers are reused.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace oggdecoder {

class Packet {
public:
    static constexpr uint32_t kVideo = 1;
    static constexpr uint32_t kAudio = 2;

    // A named value, 0 when the packet lacks it.
    int32_t Property(const std::string& name) const
    {
        const auto it = properties.find(name);
        return it != properties.end() ? it->second : 0;
    }

    uint32_t kind = 0;
    // Video: the presentation time in microseconds.
    int64_t time = 0;
    // Audio: interleaved signed 16-bit samples; video: the three planes packed one after the
    // other, each row `width` bytes ("planeNstride" equals "planeNwidth").
    std::vector<uint8_t> data;
    // Audio: "numchannels", "rate". Video: "numplanes" and for each plane N "planeNoffset",
    // "planeNstride", "planeNwidth", "planeNheight".
    std::map<std::string, int32_t> properties;
};

} // namespace oggdecoder

// Helpers shared by the picture tests: pictures built in code from pixel lists, and a small
// deterministic generator for pixel noise.
#pragma once

#include "Picture/VCPicture.h"
#include "Picture/VCPictureSixteen.h"

#include <cstdint>
#include <cstring>
#include <vector>

// Exposes the protected pixel setter so that tests can build pictures without any file.
template <typename Base>
class Built : public Base {
public:
    bool Set16(uint32_t format, uint16_t width, uint16_t height, const std::vector<uint16_t>& pixels)
    {
        return this->SetPixels(format, width, height, pixels.data(), uint64_t(pixels.size()) * 2);
    }
    bool SetBytes(uint32_t format, uint16_t width, uint16_t height, const std::vector<uint8_t>& bytes)
    {
        return this->SetPixels(format, width, height, bytes.data(), bytes.size());
    }
};

using BuiltPicture = Built<VCPicture>;
using BuiltSixteen = Built<VCPictureSixteen>;

inline std::vector<uint16_t> Pixels16(VCPicture& picture)
{
    std::vector<uint16_t> out(picture.GetDataSize() / 2);
    if (!out.empty())
        std::memcpy(out.data(), picture.GetPixels(), out.size() * 2);
    return out;
}

inline std::vector<uint8_t> Bytes(VCPicture& picture)
{
    const uint8_t* p = picture.GetPixels();
    return p ? std::vector<uint8_t>(p, p + picture.GetDataSize()) : std::vector<uint8_t>{};
}

// Linear congruential noise: the same pixels on every machine and every run.
class Noise {
public:
    explicit Noise(uint32_t seed) : m_state(seed) {}
    uint32_t Next()
    {
        m_state = m_state * 1664525u + 1013904223u;
        return m_state >> 8;
    }
    std::vector<uint16_t> Pixels(size_t count)
    {
        std::vector<uint16_t> out(count);
        for (auto& p : out)
            p = static_cast<uint16_t>(Next());
        return out;
    }

private:
    uint32_t m_state;
};

// A smooth gradient that compresses well, like a real background picture.
inline std::vector<uint16_t> Gradient(uint16_t width, uint16_t height)
{
    std::vector<uint16_t> out(size_t(width) * height);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            out[size_t(y) * width + x] = static_cast<uint16_t>(((x * 31 / (width ? width : 1)) << 11) |
                                                               ((y * 63 / (height ? height : 1)) << 5) | ((x + y) & 0x1F));
    return out;
}

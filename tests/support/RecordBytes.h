// Bytes: a little-endian byte builder for the hand-made resource, font and cursor files of the
// resource, font, text and cursor tests, and the writer that puts them on disk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

class Bytes {
public:
    Bytes& U16(uint16_t v) { return Raw(&v, 2); }
    Bytes& U32(uint32_t v) { return Raw(&v, 4); }
    Bytes& I32(int32_t v) { return Raw(&v, 4); }
    Bytes& Tag(const char* t) { return Raw(t, 4); }
    // A narrow text in a zero-padded field of the given width.
    Bytes& Text(const std::string& s, size_t width)
    {
        std::string padded = s;
        padded.resize(width, '\0');
        return Raw(padded.data(), width);
    }
    Bytes& Raw(const void* p, size_t n)
    {
        const auto* b = static_cast<const uint8_t*>(p);
        data.insert(data.end(), b, b + n);
        return *this;
    }
    Bytes& Append(const Bytes& other) { return Raw(other.data.data(), other.data.size()); }
    // An uncompressed 16-bit picture record whose pixel i is first + i * step.
    Bytes& Picture(uint16_t w, uint16_t h, uint16_t first, uint16_t step = 0)
    {
        U16(w).U16(h).U32(0).U32(uint32_t(w) * h * 2);
        for (uint32_t i = 0; i < uint32_t(w) * h; ++i) U16(static_cast<uint16_t>(first + i * step));
        return *this;
    }
    // Writes the bytes to the named file, replacing it; gives the name back.
    std::string WriteTo(const std::string& name) const
    {
        std::ofstream out(name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data.data()),
                  static_cast<std::streamsize>(data.size()));
        return name;
    }

    std::vector<uint8_t> data;
};

/*
 * Builds little-endian byte sequences in memory and can save them to disk. Each append call adds
 * to the end of one shared vector and returns the same object, so a chain of calls lays out a
 * record in the order it is written. Signed values go through the unsigned writers, which keeps
 * their two's complement bits.
 */
#include "SpriteBuilder/SpriteBytes.h"

#include <fstream>

SpriteBytes& SpriteBytes::U8(uint8_t value)
{
    bytes.push_back(value);
    return *this;
}

SpriteBytes& SpriteBytes::U16(uint16_t value)
{
    bytes.push_back(static_cast<uint8_t>(value));
    bytes.push_back(static_cast<uint8_t>(value >> 8));
    return *this;
}

SpriteBytes& SpriteBytes::I16(int16_t value) { return U16(static_cast<uint16_t>(value)); }

SpriteBytes& SpriteBytes::U32(uint32_t value)
{
    // Lowest byte first: 0x11223344 is stored as 44 33 22 11.
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<uint8_t>(value >> shift));
    return *this;
}

SpriteBytes& SpriteBytes::I32(int32_t value) { return U32(static_cast<uint32_t>(value)); }

SpriteBytes& SpriteBytes::Fill(uint32_t count, uint8_t value)
{
    bytes.insert(bytes.end(), count, value);
    return *this;
}

SpriteBytes& SpriteBytes::Append(const std::vector<uint8_t>& data)
{
    bytes.insert(bytes.end(), data.begin(), data.end());
    return *this;
}

SpriteBytes& SpriteBytes::FixedText(const std::string& text, uint32_t width)
{
    // "abc" in a width of 5 gives three letters and two zeros; text that fills the width gets no
    // closing zero.
    for (uint32_t i = 0; i < width; ++i)
        bytes.push_back(i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
    return *this;
}

SpriteBytes& SpriteBytes::CountedText(const std::string& text)
{
    U16(static_cast<uint16_t>(text.size()));
    bytes.insert(bytes.end(), text.begin(), text.end());
    return *this;
}

bool SpriteBytes::WriteFile(const std::string& path) const
{
    // Binary mode keeps 0x0A bytes from being expanded to line-end pairs on Windows.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

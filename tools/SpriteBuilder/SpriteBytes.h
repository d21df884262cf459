// A little-endian byte buffer for sprite data, filled field by field at declared widths. Owned
// by the writer or test that builds the data.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class SpriteBytes {
public:
    SpriteBytes& U8(uint8_t value);
    SpriteBytes& U16(uint16_t value);
    SpriteBytes& I16(int16_t value);
    SpriteBytes& U32(uint32_t value);
    SpriteBytes& I32(int32_t value);
    // Count bytes of the value (filler of fields the reader skips).
    SpriteBytes& Fill(uint32_t count, uint8_t value = 0);
    SpriteBytes& Append(const std::vector<uint8_t>& data);
    // The text in a field of exactly `width` bytes, zero padded (and cut to width).
    SpriteBytes& FixedText(const std::string& text, uint32_t width);
    // A u16 length followed by the text's bytes.
    SpriteBytes& CountedText(const std::string& text);

    size_t Size() const { return bytes.size(); }
    // Writes the bytes to a file; false when it cannot be written whole.
    bool WriteFile(const std::string& path) const;

    std::vector<uint8_t> bytes;
};

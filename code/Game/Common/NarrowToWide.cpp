/*
 * Converts UTF-8 to UTF-16 in one pass. DecodeUtf8 takes one sequence and moves the index past it,
 * and NarrowToWide appends the code point as one or two units. One bad sequence discards the whole
 * result.
 */
#include "Common/NarrowToWide.h"

namespace {

// The longest text a name field takes, and the room of the wide text made from it.
constexpr size_t kNarrowLimit = 64;
constexpr size_t kWideBufferLength = 256;

// Decodes one UTF-8 sequence at text[i]; false for a malformed one.
bool DecodeUtf8(const std::string& text, size_t& i, char32_t& code)
{
    const auto byte = [&](size_t at) { return static_cast<unsigned char>(text[at]); };
    const unsigned char lead = byte(i);
    size_t length = 0;
    if (lead < 0x80) {
        code = lead;
        ++i;
        return true;
    }
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        code = lead & 0x07;
    } else {
        return false;
    }
    // A sequence cut off by the end of the text is refused before its missing bytes are read.
    if (i + length > text.size()) return false;
    for (size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return false;
        code = (code << 6) | (byte(i + k) & 0x3F);
    }
    // Smallest code for each length, which refuses overlong forms: C0 80 decodes to 0 with length
    // 2, below 0x80.
    static constexpr char32_t kSmallest[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return false;
    i += length;
    return true;
}

} // namespace

std::u16string NarrowToWide(const std::string& text)
{
    if (text.size() >= kNarrowLimit) return {};
    std::u16string wide;
    for (size_t i = 0; i < text.size();) {
        char32_t code = 0;
        if (!DecodeUtf8(text, i, code)) return {};
        if (code >= 0x10000) {
            // Surrogate pair: 0x1F600 becomes 0xF600, giving 0xD800 + 0x3D and 0xDC00 + 0x200.
            code -= 0x10000;
            wide.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
            wide.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
        } else {
            wide.push_back(static_cast<char16_t>(code));
        }
    }
    if (wide.size() >= kWideBufferLength) wide.resize(kWideBufferLength - 1);
    return wide;
}

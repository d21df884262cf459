// Bounded reader of a compiled script file held in memory. It matches the text parts by the
// stream layer's formatted-scan rules (white space skipped before each literal, "%d" fields
// ending at the next separator) but never reads past the data or keeps an overlong field.
// Owned by the loader for the time of one load.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

class SCScanner {
public:
    explicit SCScanner(std::span<const uint8_t> data) : m_data(data) {}

    std::size_t Remaining() const { return m_data.size() - m_pos; }
    bool AtEnd() const { return m_pos >= m_data.size(); }

    void SkipSpace();
    // Matches each non-blank character of the text, skipping white space before each one;
    // blanks in the text match any run of white space, including none.
    bool Expect(std::string_view text);
    // "%d": a decimal field that ends at the separator (0 for white space). Only digits,
    // at most INT32_MAX, optionally followed by blanks inside the field.
    bool ReadInt(int32_t& value, char separator);
    // "%f": an unsigned integer part and an optional fraction.
    bool ReadFloat(float& value);
    // "%s": a run of non-blank characters, refused when longer than maxLength.
    bool ReadWord(std::string& word, std::size_t maxLength);
    // "%[^stop]": a non-empty run up to the stop character, which must follow within the
    // data; only the first maxKeep characters are kept.
    bool ReadUntil(char stop, std::string& text, std::size_t maxKeep);
    // Raw bytes, as the instruction stream stores them.
    bool ReadBytes(void* destination, std::size_t count);
    bool ReadInt32LE(int32_t& value);

    static bool IsSpace(uint8_t c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

private:
    std::span<const uint8_t> m_data;
    std::size_t m_pos = 0;
};

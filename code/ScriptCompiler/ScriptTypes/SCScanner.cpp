/*
 * Moves one position forward through a byte span, matching literals and reading numbers, words and
 * raw bytes. Each reader checks the remaining data first and returns false when its field does not
 * fit. A failed read may already have moved the position, so callers should give up rather than
 * try another form.
 */
#include "ScriptCompiler/ScriptTypes/SCScanner.h"

#include <cstring>

namespace {
// Longer than any valid number: a field that runs on is refused instead of scanned far.
constexpr std::size_t kMaxNumberField = 32;
} // namespace

void SCScanner::SkipSpace()
{
    while (m_pos < m_data.size() && IsSpace(m_data[m_pos])) ++m_pos;
}

bool SCScanner::Expect(std::string_view text)
{
    // Blanks in the pattern are passed over, so ", name" also matches ",name" or a comma and a
    // name on separate lines.
    for (char c : text) {
        if (IsSpace(static_cast<uint8_t>(c))) continue;
        SkipSpace();
        if (m_pos >= m_data.size() || m_data[m_pos] != static_cast<uint8_t>(c)) return false;
        ++m_pos;
    }
    return true;
}

bool SCScanner::ReadInt(int32_t& value, char separator)
{
    SkipSpace();
    std::size_t end = m_pos;
    // The scan stops one character past the limit, which is enough to recognise a field as too
    // long.
    while (end < m_data.size() && end - m_pos <= kMaxNumberField) {
        const uint8_t c = m_data[end];
        if (separator != 0 ? c == static_cast<uint8_t>(separator) : IsSpace(c)) break;
        ++end;
    }
    if (end - m_pos > kMaxNumberField || end == m_pos) return false;
    std::size_t at = m_pos;
    int64_t v = 0;
    while (at < end && m_data[at] >= '0' && m_data[at] <= '9') {
        v = v * 10 + (m_data[at] - '0');
        // Tested after each digit, so the 64-bit value cannot overflow however many digits follow.
        if (v > INT32_MAX) return false;
        ++at;
    }
    if (at == m_pos) return false;
    while (at < end && IsSpace(m_data[at])) ++at;
    if (at != end) return false;
    value = static_cast<int32_t>(v);
    // The separator stays unread: for "12 , size" with ',' the value is 12 and the next literal
    // must match the comma.
    m_pos = end;
    return true;
}

bool SCScanner::ReadFloat(float& value)
{
    SkipSpace();
    // Takes at most 18 digits and leaves later ones unread.
    auto digits = [this](double& part, int& count) {
        part = 0;
        count = 0;
        while (m_pos < m_data.size() && m_data[m_pos] >= '0' && m_data[m_pos] <= '9' &&
               count < 18) {
            part = part * 10 + (m_data[m_pos] - '0');
            ++count;
            ++m_pos;
        }
    };
    double whole = 0, fraction = 0;
    int wholeDigits = 0, fractionDigits = 0;
    digits(whole, wholeDigits);
    if (m_pos < m_data.size() && m_data[m_pos] == '.') {
        ++m_pos;
        digits(fraction, fractionDigits);
    }
    if (wholeDigits == 0 && fractionDigits == 0) return false;
    double scale = 1;
    for (int i = 0; i < fractionDigits; ++i) scale *= 10;
    // The fraction is read as a whole number and scaled by its digit count: "1.25" gives 1 + 25 /
    // 100.
    value = static_cast<float>(whole + fraction / scale);
    return true;
}

bool SCScanner::ReadWord(std::string& word, std::size_t maxLength)
{
    SkipSpace();
    std::size_t end = m_pos;
    while (end < m_data.size() && !IsSpace(m_data[end]) && end - m_pos <= maxLength) ++end;
    if (end == m_pos || end - m_pos > maxLength) return false;
    word.assign(reinterpret_cast<const char*>(m_data.data() + m_pos), end - m_pos);
    m_pos = end;
    return true;
}

bool SCScanner::ReadUntil(char stop, std::string& text, std::size_t maxKeep)
{
    const uint8_t* begin = m_data.data() + m_pos;
    const void* found = std::memchr(begin, static_cast<uint8_t>(stop), m_data.size() - m_pos);
    if (found == nullptr || found == begin) return false;
    const std::size_t length = static_cast<const uint8_t*>(found) - begin;
    text.assign(reinterpret_cast<const char*>(begin), length < maxKeep ? length : maxKeep);
    // Moves over the full run even when only maxKeep characters were kept, and leaves the stop
    // character for the caller to match.
    m_pos += length;
    return true;
}

bool SCScanner::ReadBytes(void* destination, std::size_t count)
{
    if (Remaining() < count) return false;
    std::memcpy(destination, m_data.data() + m_pos, count);
    m_pos += count;
    return true;
}

bool SCScanner::ReadInt32LE(int32_t& value)
{
    uint8_t b[4];
    if (!ReadBytes(b, 4)) return false;
    // Built by shifts, so the result does not depend on the host's byte order.
    value = static_cast<int32_t>(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 |
                                 uint32_t(b[3]) << 24);
    return true;
}

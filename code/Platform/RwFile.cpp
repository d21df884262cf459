#include "Platform/RwFile.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

struct RwFile {
    SDL_RWops* stream;
};

namespace {

// The organisation folder of the preferences path: paths inside it keep their case.
constexpr const char* kPreferencesMarker = "Quarryton";
constexpr const char* kWhiteSpace = " \t\n\r\f\v";
// Longest integer part of a dotted hexadecimal (16.16) number.
constexpr std::size_t kDottedPartLimit = 19;

char gNormalised[kRwPathBufferSize];

bool IsSpace(char c) { return c != '\0' && std::strchr(kWhiteSpace, c) != nullptr; }

// Byte count of size × count when it fits a signed 32-bit result, else -1.
int64_t RequestBytes(std::size_t size, std::size_t count)
{
    if (size == 0 || count == 0) return 0;
    constexpr std::size_t kLimit = static_cast<std::size_t>(std::numeric_limits<int32_t>::max());
    if (count > kLimit / size) return -1;
    return static_cast<int64_t>(size * count);
}

// A stream position or size as the layer's 32-bit result: -1 for a failure or for a value
// that 32 bits cannot hold, so that it never wraps to a plausible offset.
int32_t StreamOffset(Sint64 value)
{
    if (value < 0 || value > std::numeric_limits<int32_t>::max()) return -1;
    return static_cast<int32_t>(value);
}

int DigitValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The plain form: digits up to '.', ',', white space or the end. False on any other character.
bool ParsePlain(const char* text, std::size_t length, unsigned base, uint32_t& value,
                std::size_t& consumed)
{
    value = 0;
    consumed = 0;
    for (std::size_t i = 0; i < length; ++i) {
        const char c = text[i];
        if (c == '.' || c == ',' || IsSpace(c)) break;
        const int digit = DigitValue(c);
        if (digit < 0 || static_cast<unsigned>(digit) >= base) return false;
        value = value * base + static_cast<uint32_t>(digit);
        ++consumed;
    }
    return true;
}

} // namespace

const char* RwNormalisePath(const char* path)
{
    if (!path) return nullptr;
    const std::size_t length = std::strlen(path);
    if (length + 1 > kRwPathBufferSize) return nullptr;
    for (std::size_t i = 0; i <= length; ++i) gNormalised[i] = path[i] == '\\' ? '/' : path[i];
    if (std::strstr(gNormalised, kPreferencesMarker)) return gNormalised;
    for (std::size_t i = 0; i < length; ++i) {
        if (gNormalised[i] >= 'A' && gNormalised[i] <= 'Z')
            gNormalised[i] = static_cast<char>(gNormalised[i] - 'A' + 'a');
    }
    return gNormalised;
}

RwFile* RwOpen(const char* path, const char* mode)
{
    const char* normalised = RwNormalisePath(path);
    if (!normalised || !mode) return nullptr;
    SDL_RWops* stream = SDL_RWFromFile(normalised, mode);
    if (!stream) return nullptr;
    return new RwFile{stream};
}

int RwClose(RwFile* file)
{
    if (!file) return -1;
    const int result = SDL_RWclose(file->stream);
    delete file;
    return result;
}

int32_t RwRead(void* buffer, std::size_t size, std::size_t count, RwFile* file)
{
    if (!file) return -1;
    const int64_t bytes = RequestBytes(size, count);
    if (bytes <= 0) return static_cast<int32_t>(bytes);
    if (!buffer) return -1;
    return static_cast<int32_t>(SDL_RWread(file->stream, buffer, size, count));
}

int32_t RwWrite(const void* buffer, std::size_t size, std::size_t count, RwFile* file)
{
    if (!file) return 0;
    const int64_t bytes = RequestBytes(size, count);
    if (bytes <= 0) return static_cast<int32_t>(bytes);
    if (!buffer) return -1;
    return static_cast<int32_t>(SDL_RWwrite(file->stream, buffer, size, count));
}

int RwSeek(RwFile* file, int32_t offset, int origin)
{
    if (!file) return -1;
    int whence;
    switch (origin) {
    case 0: whence = RW_SEEK_SET; break;
    case 1: whence = RW_SEEK_CUR; break;
    case 2: whence = RW_SEEK_END; break;
    default: return -1;
    }
    return SDL_RWseek(file->stream, offset, whence) < 0 ? -1 : 0;
}

int32_t RwTell(RwFile* file)
{
    if (!file) return 0;
    return StreamOffset(SDL_RWtell(file->stream));
}

int32_t RwSize(RwFile* file)
{
    if (!file) return 0;
    return StreamOffset(SDL_RWsize(file->stream));
}

int RwEof(RwFile* file)
{
    if (!file) return 1;
    char probe;
    if (SDL_RWread(file->stream, &probe, 1, 1) != 1) return 1;
    SDL_RWseek(file->stream, -1, RW_SEEK_CUR);
    return 0;
}

int RwRemove(const char* path)
{
    const char* normalised = RwNormalisePath(path);
    if (!normalised) return 0;
    return std::remove(normalised) == 0 ? 1 : 0;
}

int RwParseInteger(int32_t* destination, const char* text, int base)
{
    if (destination) *destination = 0;
    if (!destination || !text) return 0;
    std::size_t prefix = 0;
    if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        prefix = 2;
        base = 16;
    }
    if (base < 2 || base > 16) return 0;
    const char* rest = text + prefix;
    const std::size_t restLength = std::strlen(rest);
    uint32_t value = 0;
    std::size_t consumed = 0;

    const char* point = base == 16 ? std::strchr(rest, '.') : nullptr;
    if (point) {
        const std::size_t beforeLength = static_cast<std::size_t>(point - rest);
        const char* after = point + 1;
        if (beforeLength > kDottedPartLimit || std::strchr(after, '.')) return 0;
        uint32_t before = 0, fraction = 0;
        std::size_t beforeUsed = 0, afterUsed = 0;
        if (!ParsePlain(rest, beforeLength, 16, before, beforeUsed) ||
            !ParsePlain(after, std::strlen(after), 16, fraction, afterUsed))
            return 0;
        value = before * 65536u + fraction;
        consumed = prefix + beforeUsed + 1 + afterUsed;
    } else {
        if (!ParsePlain(rest, restLength, static_cast<unsigned>(base), value, consumed)) return 0;
        consumed += prefix;
    }
    *destination = static_cast<int32_t>(value);
    return static_cast<int>(consumed);
}

namespace {

// One RwScanf call over its window of the stream. Every format item is one step; a step that
// cannot match or store ends the scan, which answers the conversions stored so far.
class ScanState {
public:
    ScanState(const char* window, std::initializer_list<RwScanTarget> targets)
        : m_in(window), m_next(targets.begin()), m_end(targets.end())
    {}

    int Run(const char* format)
    {
        m_format = format;
        while (*m_format && Step()) {}
        return m_count;
    }
    std::size_t Consumed(const char* window) const
    {
        return static_cast<std::size_t>(m_in - window);
    }

private:
    // One conversion of the format: "%", an optional "*", a width, size letters, the letter.
    struct Field {
        bool suppress = false;
        std::size_t width = 0; // 0: none given
        char conversion = '\0';
    };

    bool Step();
    bool MatchLiteral();
    bool ParseField(Field& field);
    bool ScanWord(const Field& field);
    bool ScanChars(const Field& field);
    bool ScanSet(const Field& field);
    bool ScanInteger(const Field& field);
    bool ScanFloat(const Field& field);

    void SkipInputSpace()
    {
        while (IsSpace(*m_in)) ++m_in;
    }
    // The length of an integer field: its width, else up to the character that follows the
    // conversion in the format (when that is not a space), else up to white space.
    std::size_t IntegerLength(std::size_t width) const
    {
        if (width) return width;
        const char follow = *m_format;
        const char* stop = follow != '\0' && !IsSpace(follow) ? std::strchr(m_in, follow) : nullptr;
        return stop ? static_cast<std::size_t>(stop - m_in) : std::strcspn(m_in, kWhiteSpace);
    }
    static int BaseOf(char conversion)
    {
        switch (conversion) {
        case 'x': return 16;
        case 'o': return 8;
        case 'b': return 2;
        default: return 10;
        }
    }
    // Digits, then optionally "." and more digits, read as a decimal number; steps over them.
    double ReadDecimal()
    {
        int32_t whole = 0;
        m_in += RwParseInteger(&whole, m_in, 10);
        double value = static_cast<uint32_t>(whole);
        if (*m_in != '.') return value;
        ++m_in;
        int32_t ignored = 0;
        const int digits = RwParseInteger(&ignored, m_in, 10);
        double scale = 0.1;
        for (int i = 0; i < digits; ++i) {
            if (m_in[i] >= '0' && m_in[i] <= '9') {
                value += (m_in[i] - '0') * scale;
                scale *= 0.1;
            }
        }
        m_in += digits;
        return value;
    }
    // The next destination of the wanted kind; null when none is left, the kind differs or
    // the pointer is null, which stops the scan rather than write through it.
    const RwScanTarget* Take(RwScanTarget::Kind kind)
    {
        if (m_next == m_end || m_next->GetKind() != kind) return nullptr;
        if ((kind == RwScanTarget::Kind::Integer && !m_next->GetInteger()) ||
            (kind == RwScanTarget::Kind::Float && !m_next->GetReal()))
            return nullptr;
        return m_next++;
    }
    // Stores a text field of the given length into the next destination (unless suppressed) and
    // steps over it; false when no text destination is left, which stops the scan.
    bool StoreText(bool suppress, std::size_t length)
    {
        if (!suppress) {
            const RwScanTarget* target = Take(RwScanTarget::Kind::Text);
            if (!target) return false;
            CopyText(*target, m_in, length);
            ++m_count;
        }
        m_in += length;
        return true;
    }
    static void CopyText(const RwScanTarget& target, const char* field, std::size_t length)
    {
        std::span<char> text = target.GetText();
        if (text.empty()) return;
        const std::size_t copied = length < text.size() ? length : text.size() - 1;
        std::memcpy(text.data(), field, copied);
        text[copied] = '\0';
    }

    const char* m_in;
    const char* m_format = nullptr;
    const RwScanTarget* m_next;
    const RwScanTarget* m_end;
    int m_count = 0;
};

bool ScanState::Step()
{
    if (*m_in == '\0') return false;
    while (IsSpace(*m_format)) ++m_format;
    if (*m_format == '\0') {
        SkipInputSpace();
        return false;
    }
    if (*m_format != '%' || m_format[1] == '%') return MatchLiteral();
    Field field;
    if (!ParseField(field)) return false;
    switch (field.conversion) {
    case 's': return ScanWord(field);
    case 'c': return ScanChars(field);
    case '[': return ScanSet(field);
    case 'd':
    case 'u':
    case 'x':
    case 'o':
    case 'b': return ScanInteger(field);
    case 'f': return ScanFloat(field);
    default: return false; // no caller uses other conversions
    }
}

bool ScanState::MatchLiteral()
{
    if (*m_format == '%') ++m_format;
    SkipInputSpace();
    if (*m_in != *m_format) return false;
    ++m_in;
    ++m_format;
    return true;
}

bool ScanState::ParseField(Field& field)
{
    ++m_format;
    if (*m_format == '*') {
        field.suppress = true;
        ++m_format;
    }
    if (*m_format >= '1' && *m_format <= '9') {
        while (*m_format >= '0' && *m_format <= '9') {
            field.width = field.width * 10 + static_cast<std::size_t>(*m_format - '0');
            if (field.width > kRwScanWindowSize) field.width = kRwScanWindowSize;
            ++m_format;
        }
    }
    while (*m_format == 'l' || *m_format == 'L') ++m_format;
    field.conversion = *m_format;
    if (field.conversion == '\0') return false;
    ++m_format;
    return true;
}

bool ScanState::ScanWord(const Field& field)
{
    SkipInputSpace();
    if (*m_in == '\0') return false;
    const std::size_t length = field.width ? field.width : std::strcspn(m_in, kWhiteSpace);
    return StoreText(field.suppress, std::min(length, std::strlen(m_in)));
}

bool ScanState::ScanChars(const Field& field)
{
    const std::size_t length = field.width ? field.width : 1;
    return StoreText(field.suppress, std::min(length, std::strlen(m_in)));
}

bool ScanState::ScanSet(const Field& field)
{
    const std::size_t available = std::strlen(m_in);
    bool invert = false;
    if (*m_format == '^') {
        invert = true;
        ++m_format;
    }
    const char* setBegin = m_format;
    if (*m_format == ']') ++m_format;
    while (*m_format && *m_format != ']') ++m_format;
    if (*m_format == '\0') return false; // unterminated scanset: the format is broken
    const char* setEnd = m_format++;
    auto inSet = [&](char c) {
        const bool listed =
            std::memchr(setBegin, c, static_cast<std::size_t>(setEnd - setBegin)) != nullptr;
        return listed != invert;
    };
    const std::size_t limit = field.width ? field.width : available;
    std::size_t length = 0;
    while (length < limit && m_in[length] != '\0' && inSet(m_in[length])) ++length;
    return length != 0 && StoreText(field.suppress, length);
}

bool ScanState::ScanInteger(const Field& field)
{
    SkipInputSpace();
    if (*m_in == '\0') return false;
    const std::size_t length = std::min(IntegerLength(field.width), std::strlen(m_in));
    char scratch[kRwScanWindowSize];
    std::memcpy(scratch, m_in, length);
    scratch[length] = '\0';
    if (!field.suppress) {
        const RwScanTarget* target = Take(RwScanTarget::Kind::Integer);
        if (!target) return false;
        RwParseInteger(target->GetInteger(), scratch, BaseOf(field.conversion));
        ++m_count;
    }
    m_in += length;
    return true;
}

bool ScanState::ScanFloat(const Field& field)
{
    SkipInputSpace();
    if (*m_in == '\0') return false;
    const double value = ReadDecimal();
    if (!field.suppress) {
        const RwScanTarget* target = Take(RwScanTarget::Kind::Float);
        if (!target) return false;
        *target->GetReal() = static_cast<float>(value);
        ++m_count;
    }
    return true;
}

} // namespace

int RwScanfTargets(RwFile* file, const char* format, std::initializer_list<RwScanTarget> targets)
{
    if (!file || !format) return 0;
    const Sint64 start = SDL_RWtell(file->stream);
    if (start < 0) return 0;
    char window[kRwScanWindowSize];
    const std::size_t got = SDL_RWread(file->stream, window, 1, kRwScanWindowSize - 1);
    window[got] = '\0';

    ScanState state(window, targets);
    const int count = state.Run(format);
    std::size_t consumed = state.Consumed(window);
    // A zero byte ends the window. When it stands right at the stream position nothing can
    // ever match, so step over it: a loop that reads until RwEof must still make progress.
    if (consumed == 0 && got > 0 && window[0] == '\0') consumed = 1;
    SDL_RWseek(file->stream, start + static_cast<Sint64>(consumed), RW_SEEK_SET);
    return count;
}

#include "Platform/RwFile.h"

#include <SDL.h>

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
    constexpr std::size_t limit = static_cast<std::size_t>(std::numeric_limits<int32_t>::max());
    if (count > limit / size) return -1;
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

// One RwScanf call over its window of the stream.
class ScanState {
public:
    ScanState(const char* window, std::initializer_list<RwScanTarget> targets)
        : m_in(window), m_next(targets.begin()), m_end(targets.end())
    {}

    int Run(const char* format);
    std::size_t Consumed(const char* window) const
    {
        return static_cast<std::size_t>(m_in - window);
    }

private:
    void SkipInputSpace()
    {
        while (IsSpace(*m_in)) ++m_in;
    }
    // The next destination of the wanted kind; null when none is left, the kind differs or
    // the pointer is null, which stops the scan rather than write through it.
    const RwScanTarget* Take(RwScanTarget::Kind kind)
    {
        if (m_next == m_end || m_next->kind() != kind) return nullptr;
        if ((kind == RwScanTarget::Kind::Integer && !m_next->integer()) ||
            (kind == RwScanTarget::Kind::Float && !m_next->real()))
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
        std::span<char> text = target.text();
        if (text.empty()) return;
        const std::size_t copied = length < text.size() ? length : text.size() - 1;
        std::memcpy(text.data(), field, copied);
        text[copied] = '\0';
    }

    const char* m_in;
    const RwScanTarget* m_next;
    const RwScanTarget* m_end;
    int m_count = 0;
};

int ScanState::Run(const char* format)
{
    const char* f = format;
    while (*f) {
        if (*m_in == '\0') break;
        while (IsSpace(*f)) ++f;
        if (*f == '\0') {
            SkipInputSpace();
            break;
        }
        if (*f != '%' || f[1] == '%') {
            if (*f == '%') ++f;
            SkipInputSpace();
            if (*m_in != *f) break;
            ++m_in;
            ++f;
            continue;
        }

        ++f;
        bool suppress = false;
        std::size_t width = 0;
        if (*f == '*') {
            suppress = true;
            ++f;
        }
        if (*f >= '1' && *f <= '9') {
            while (*f >= '0' && *f <= '9') {
                width = width * 10 + static_cast<std::size_t>(*f - '0');
                if (width > kRwScanWindowSize) width = kRwScanWindowSize;
                ++f;
            }
        }
        while (*f == 'l' || *f == 'L') ++f;
        const char conversion = *f;
        if (conversion == '\0') break;
        ++f;

        const std::size_t available = std::strlen(m_in);
        switch (conversion) {
        case 's': {
            SkipInputSpace();
            if (*m_in == '\0') return m_count;
            std::size_t length = width ? width : std::strcspn(m_in, kWhiteSpace);
            if (length > std::strlen(m_in)) length = std::strlen(m_in);
            if (!StoreText(suppress, length)) return m_count;
            break;
        }
        case 'c': {
            std::size_t length = width ? width : 1;
            if (length > available) length = available;
            if (!StoreText(suppress, length)) return m_count;
            break;
        }
        case '[': {
            bool invert = false;
            if (*f == '^') {
                invert = true;
                ++f;
            }
            const char* setBegin = f;
            if (*f == ']') ++f;
            while (*f && *f != ']') ++f;
            if (*f == '\0') return m_count; // unterminated scanset: the format is broken
            const char* setEnd = f++;
            auto inSet = [&](char c) {
                const bool listed =
                    std::memchr(setBegin, c, static_cast<std::size_t>(setEnd - setBegin)) !=
                    nullptr;
                return listed != invert;
            };
            const std::size_t limit = width ? width : available;
            std::size_t length = 0;
            while (length < limit && m_in[length] != '\0' && inSet(m_in[length])) ++length;
            if (length == 0) return m_count;
            if (!StoreText(suppress, length)) return m_count;
            break;
        }
        case 'd':
        case 'u':
        case 'x':
        case 'o':
        case 'b': {
            const int base = conversion == 'x'   ? 16
                             : conversion == 'o' ? 8
                             : conversion == 'b' ? 2
                                                 : 10;
            SkipInputSpace();
            if (*m_in == '\0') return m_count;
            std::size_t length;
            if (width) {
                length = width;
            } else {
                const char follow = *f;
                const char* stop = nullptr;
                if (follow != '\0' && !IsSpace(follow)) stop = std::strchr(m_in, follow);
                length =
                    stop ? static_cast<std::size_t>(stop - m_in) : std::strcspn(m_in, kWhiteSpace);
            }
            const std::size_t rest = std::strlen(m_in);
            if (length > rest) length = rest;
            char scratch[kRwScanWindowSize];
            std::memcpy(scratch, m_in, length);
            scratch[length] = '\0';
            if (!suppress) {
                const RwScanTarget* target = Take(RwScanTarget::Kind::Integer);
                if (!target) return m_count;
                RwParseInteger(target->integer(), scratch, base);
                ++m_count;
            }
            m_in += length;
            break;
        }
        case 'f': {
            SkipInputSpace();
            if (*m_in == '\0') return m_count;
            int32_t whole = 0;
            m_in += RwParseInteger(&whole, m_in, 10);
            double value = static_cast<uint32_t>(whole);
            if (*m_in == '.') {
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
            }
            if (!suppress) {
                const RwScanTarget* target = Take(RwScanTarget::Kind::Float);
                if (!target) return m_count;
                *target->real() = static_cast<float>(value);
                ++m_count;
            }
            break;
        }
        default: return m_count; // no caller uses other conversions
        }
    }
    return m_count;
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

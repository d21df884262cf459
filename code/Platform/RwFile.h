// The stdio-style file layer over SDL file streams: the one way the engine library, the
// script loader, the boot menu and main touch loose files. Owned by whoever opened the handle.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>

struct RwFile;

// Longest usable path, terminating zero included.
inline constexpr std::size_t kRwPathBufferSize = 4096;
// Bytes RwScanf looks at per call, terminating zero included.
inline constexpr std::size_t kRwScanWindowSize = 1024;

// Turns '\' into '/' and lower-cases the path unless it lies in the preferences folder.
// Returns the shared buffer (valid until the next call) or nullptr when the path is too long.
const char* RwNormalisePath(const char* path);

RwFile* RwOpen(const char* path, const char* mode);
int RwClose(RwFile* file);
// Whole elements transferred. Read answers -1 for no handle, Write 0; a request whose byte
// count does not fit in 32 bits is refused with -1 so that it cannot wrap.
int32_t RwRead(void* buffer, std::size_t size, std::size_t count, RwFile* file);
int32_t RwWrite(const void* buffer, std::size_t size, std::size_t count, RwFile* file);
// 0 on success, -1 when the stream refuses or there is no handle.
int RwSeek(RwFile* file, int32_t offset, int origin);
int32_t RwTell(RwFile* file);
int32_t RwSize(RwFile* file);
int RwEof(RwFile* file);
int RwRemove(const char* path);

// Characters consumed, 0 on failure (the destination is then 0).
int RwParseInteger(int32_t* destination, const char* text, int base);

// One RwScanf destination. Text conversions need a buffer with its capacity, so that a field
// can never run past it; fixed arrays carry their size along by themselves.
class RwScanTarget {
public:
    enum class Kind {
        Integer,
        Float,
        Text
    };

    RwScanTarget(int32_t* value) : m_kind(Kind::Integer), m_integer(value) {}
    RwScanTarget(uint32_t* value)
        : m_kind(Kind::Integer), m_integer(reinterpret_cast<int32_t*>(value))
    {}
    RwScanTarget(float* value) : m_kind(Kind::Float), m_real(value) {}
    RwScanTarget(std::span<char> text) : m_kind(Kind::Text), m_text(text) {}
    template <std::size_t N>
    RwScanTarget(char (&text)[N]) : m_kind(Kind::Text), m_text(text, N)
    {}

    Kind GetKind() const { return m_kind; }
    int32_t* GetInteger() const { return m_integer; }
    float* GetReal() const { return m_real; }
    std::span<char> GetText() const { return m_text; }

private:
    Kind m_kind;
    int32_t* m_integer = nullptr;
    float* m_real = nullptr;
    std::span<char> m_text;
};

int RwScanfTargets(RwFile* file, const char* format, std::initializer_list<RwScanTarget> targets);

// Formatted read from the stream's current position; the stream is left right after what
// matched. Returns the number of conversions assigned (0 for no handle).
template <typename... Targets>
int RwScanf(RwFile* file, const char* format, Targets&&... targets)
{
    return RwScanfTargets(file, format, {RwScanTarget(targets)...});
}

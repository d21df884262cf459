// A flag byte that the main thread switches while the path finder's worker reads it: relaxed
// atomic loads and stores, used like a plain byte and copied by value. Held by level lines.
#pragma once

#include <atomic>
#include <cstdint>

class RelaxedByte {
public:
    constexpr RelaxedByte(uint8_t initial = 0) : m_value(initial) {}
    RelaxedByte(const RelaxedByte& other) : m_value(static_cast<uint8_t>(other)) {}
    RelaxedByte& operator=(const RelaxedByte& other)
    {
        m_value.store(static_cast<uint8_t>(other), std::memory_order_relaxed);
        return *this;
    }
    RelaxedByte& operator=(uint8_t next)
    {
        m_value.store(next, std::memory_order_relaxed);
        return *this;
    }
    operator uint8_t() const { return m_value.load(std::memory_order_relaxed); }

private:
    std::atomic<uint8_t> m_value;
};

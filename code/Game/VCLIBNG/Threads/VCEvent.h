// An auto-reset event: one thread sets it, another waits for it, and the wait consumes the signal.
// The path finder's worker sleeps on the global "Wake up" event; the main thread sets it.
#pragma once

#include <condition_variable>
#include <mutex>

class VCEvent {
public:
    // The name only documents the event: it is not kept.
    explicit VCEvent(const char* name);
    virtual ~VCEvent();
    VCEvent(const VCEvent&) = delete;
    VCEvent& operator=(const VCEvent&) = delete;

    // Several Sets before a Wait count as one.
    bool Set();
    // Blocks until the event is set, then clears it.
    bool Wait();

private:
    std::condition_variable m_condition;
    std::mutex m_mutex;
    bool m_signalled = false;
};

constexpr const char* kWakeUpEventName = "Wake up";

// The path finder's wake-up event, built during static initialisation.
extern VCEvent gWakeUpEvent;

// The auto-reset event over a condition variable and a plain mutex.
#include "VCLIBNG/Threads/VCEvent.h"

VCEvent gWakeUpEvent(kWakeUpEventName);

VCEvent::VCEvent(const char* /*name*/) {}

VCEvent::~VCEvent() = default;

bool VCEvent::Set()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_signalled = true;
    // Woken while the mutex is still held, so the waiter cannot miss the flag.
    m_condition.notify_one();
    return true;
}

bool VCEvent::Wait()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_signalled) m_condition.wait(lock);
    m_signalled = false;
    return true;
}

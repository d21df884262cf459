// The auto-reset event over a condition variable and a plain mutex.
#include "VCLIBNG/Threads/VCEvent.h"

VCEvent gWakeUpEvent(kWakeUpEventName);

VCEvent::VCEvent(const char* /*name*/) {}

VCEvent::~VCEvent() = default;

bool VCEvent::Set()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Signalled = true;
    // Woken while the mutex is still held, so the waiter cannot miss the flag.
    m_Condition.notify_one();
    return true;
}

bool VCEvent::Wait()
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    while (!m_Signalled) m_Condition.wait(lock);
    m_Signalled = false;
    return true;
}

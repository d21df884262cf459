// The thread owner: joins on destruction, as the standard rule for a joinable thread demands.
#include "VCLIBNG/Threads/VCThread.h"

#include <utility>

VCThread::VCThread() = default;

VCThread::~VCThread() { Join(); }

void VCThread::Attach(std::thread thread)
{
    Join();
    m_thread = std::move(thread);
}

void VCThread::Join()
{
    if (m_thread.joinable()) m_thread.join();
}

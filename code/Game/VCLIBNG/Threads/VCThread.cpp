// The thread owner: joins on destruction, as the standard rule for a joinable thread demands.
#include "VCLIBNG/Threads/VCThread.h"

#include <utility>

VCThread::VCThread() = default;

VCThread::~VCThread() { Join(); }

void VCThread::Attach(std::thread thread)
{
    Join();
    m_Thread = std::move(thread);
}

void VCThread::Join()
{
    if (m_Thread.joinable()) m_Thread.join();
}

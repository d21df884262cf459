// Owns at most one thread and joins it when destroyed. The path finder runs its worker on one;
// VCThreadedInput derives from it without ever attaching a thread.
#pragma once

#include <thread>

class VCThread {
public:
    VCThread();
    virtual ~VCThread();
    VCThread(const VCThread&) = delete;
    VCThread& operator=(const VCThread&) = delete;

    // Takes ownership of a running thread; an earlier one is joined first.
    void Attach(std::thread thread);
    bool HasThread() const { return m_thread.joinable(); }
    // Waits for the attached thread to end; nothing when none is attached.
    void Join();

protected:
    std::thread m_thread;
    bool m_started = false;
};

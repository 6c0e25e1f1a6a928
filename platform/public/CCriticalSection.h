// A recursive lock, as a Win32 critical section.
#pragma once

#include <mutex>

#include "platform/public/WinTypes.h"

class CCriticalSection {
public:
    BOOL Lock()
    {
        m_mutex.lock();
        return TRUE;
    }
    BOOL Unlock()
    {
        m_mutex.unlock();
        return TRUE;
    }

private:
    std::recursive_mutex m_mutex;
};

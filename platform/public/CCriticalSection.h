// A recursive lock, as a Win32 critical section.
//
// Taken by the thread that holds it, or free, it costs a compare or one
// atomic exchange: a label takes it on every paint. A thread that finds it
// held by another marks it contended and sleeps on its word until the
// holder lets go, so waiting costs no CPU.
#pragma once

#include <atomic>

#include "platform/public/WinTypes.h"

class CCriticalSection {
public:
    CCriticalSection() = default;
    CCriticalSection(const CCriticalSection&) = delete;
    CCriticalSection& operator=(const CCriticalSection&) = delete;

    BOOL Lock()
    {
        const void* self = ThreadTag();
        // Only this thread ever stores its own tag, so a stale value seen
        // here is never its own.
        if (m_owner.load(std::memory_order_relaxed) == self) {
            ++m_depth;
            return TRUE;
        }
        int expected = kFree;
        if (!m_state.compare_exchange_strong(expected, kHeld, std::memory_order_acquire,
                                             std::memory_order_relaxed)) [[unlikely]]
            WaitForIt();
        m_owner.store(self, std::memory_order_relaxed);
        m_depth = 1;
        return TRUE;
    }

    // By the holding thread, once for each Lock.
    BOOL Unlock()
    {
        if (--m_depth > 0)
            return TRUE;
        m_owner.store(nullptr, std::memory_order_relaxed);
        if (m_state.exchange(kFree, std::memory_order_release) == kContended) [[unlikely]]
            m_state.notify_one();
        return TRUE;
    }

private:
    enum : int { kFree, kHeld, kContended };

    // An address of this thread's own, unique among the threads alive.
    static const void* ThreadTag()
    {
        static thread_local const char tag = 0;
        return &tag;
    }

    [[gnu::noinline]] void WaitForIt()
    {
        // Whoever takes it from here on marks it contended, since other
        // threads may still be asleep on it; the unlock that finds the mark
        // wakes one of them.
        while (m_state.exchange(kContended, std::memory_order_acquire) != kFree)
            m_state.wait(kContended, std::memory_order_relaxed);
    }

    std::atomic<int> m_state{kFree};
    int m_depth = 0;  // touched only by the holder
    std::atomic<const void*> m_owner{nullptr};
};

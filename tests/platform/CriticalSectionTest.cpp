// CCriticalSection: a real lock between threads, and recursive within one.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/public/CCriticalSection.h"

namespace {

// Each thread adds to a plain counter inside the lock, reading and writing
// with a yield between so that any overlap of two holders loses an update.
// Inner locks and unlocks by the holder must neither wait for itself nor
// let the others in early.
void AddUnderLock(CCriticalSection& lock, long& counter, int rounds, int depth)
{
    for (int i = 0; i < rounds; ++i) {
        for (int d = 0; d < depth; ++d)
            lock.Lock();
        for (int d = 1; d < depth; ++d)
            lock.Unlock();
        const long seen = counter;
        std::this_thread::yield();
        counter = seen + 1;
        lock.Unlock();
    }
}

}  // namespace

TEST(CriticalSectionTest, HoldersNeverOverlap)
{
    struct Case {
        int threads;
        int depth;
    };
    for (const Case c : {Case{2, 1}, Case{4, 1}, Case{4, 3}, Case{8, 2}}) {
        CCriticalSection lock;
        long counter = 0;
        constexpr int kRounds = 2000;
        std::vector<std::thread> threads;
        for (int t = 0; t < c.threads; ++t)
            threads.emplace_back(AddUnderLock, std::ref(lock), std::ref(counter), kRounds, c.depth);
        for (std::thread& t : threads)
            t.join();
        EXPECT_EQ(counter, long(c.threads) * kRounds) << c.threads << " threads, depth " << c.depth;
    }
}

TEST(CriticalSectionTest, ReleasedOnlyByTheLastUnlock)
{
    CCriticalSection lock;
    lock.Lock();
    lock.Lock();
    lock.Unlock();
    // Still held here: another thread gets in only after the outer unlock,
    // and it sees what was written before that unlock.
    int shared = 0;
    bool sawWrite = false;
    std::thread other([&] {
        lock.Lock();
        sawWrite = shared == 1;
        lock.Unlock();
    });
    shared = 1;
    lock.Unlock();
    other.join();
    EXPECT_TRUE(sawWrite);
    // Free again, for this thread as for any.
    lock.Lock();
    lock.Unlock();
}

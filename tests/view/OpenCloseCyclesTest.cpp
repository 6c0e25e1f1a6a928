// Nothing grows over many opens and closes: not the descriptors, not the
// heap, not the resident memory, for the view state and the file class.
#include <malloc.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/TempDir.h"
#include "tests/support/TestFiles.h"
#include "view/CViewState.h"

namespace {

constexpr int kCycles = 1000;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
constexpr bool kAddressSanitizer = __has_feature(address_sanitizer);
#else
constexpr bool kAddressSanitizer = false;
#endif

long ResidentKiB()
{
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f)
        return -1;
    char line[256];
    long kib = -1;
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "VmRSS:", 6) == 0)
            kib = std::strtol(line + 6, nullptr, 10);
    std::fclose(f);
    return kib;
}

struct Use {
    int fds;
    size_t heap;
    long residentKiB;
};

Use Measure()
{
    return Use {test_support::CountOpenFds(), mallinfo2().uordblks, ResidentKiB()};
}

// Runs a warm-up, then the cycles, and checks that nothing grew.
void ExpectNoGrowth(const std::function<void()>& cycle)
{
    for (int i = 0; i < 50; ++i)
        cycle();
    const Use before = Measure();
    for (int i = 0; i < kCycles; ++i)
        cycle();
    const Use after = Measure();
    ::testing::Test::RecordProperty("heap_growth_bytes", std::to_string(long(after.heap) - long(before.heap)));
    ::testing::Test::RecordProperty("resident_growth_kib", std::to_string(after.residentKiB - before.residentKiB));
    EXPECT_EQ(after.fds, before.fds);
    if (kAddressSanitizer)
        GTEST_SKIP() << "the heap and resident memory are AddressSanitizer's here (its allocator keeps what is "
                        "freed, quarantine or not); LeakSanitizer looks for the leaks instead";
    // A leak of even a few bytes a cycle shows over a thousand cycles.
    EXPECT_LE(after.heap, before.heap + 4096) << "heap in use grew from " << before.heap << " to " << after.heap;
    EXPECT_LE(after.residentKiB, before.residentKiB + 256) << "resident KiB " << before.residentKiB << " -> " << after.residentKiB;
}

TEST(OpenCloseCycles, TheViewStateLeavesNothingBehind)
{
    test_support::TempDir dir;
    const std::string path = dir.CreateFile("a.bin", std::string(4000, 'a'));
    const std::string missing = dir.PathOf("missing.bin");
    CViewState s;
    ExpectNoGrowth([&] {
        s.m_path = path.c_str();
        s.m_viewOffset = 0;
        CFileException error;
        ASSERT_TRUE(s.OpenForEditing(&error));
        s.m_isOpen = TRUE;
        s.CheckFileOnDisk();
        s.ReadPage();
        s.WriteCellByte(1, 1, 'b');
        s.m_viewOffset = 3000;
        s.ReadPage();
        s.CloseState();
        // A refused open costs nothing either.
        s.m_path = missing.c_str();
        ASSERT_FALSE(s.OpenForEditing(&error));
    });
}

TEST(OpenCloseCycles, TheFileClassLeavesNothingBehind)
{
    test_support::TempDir dir;
    const std::string path = dir.CreateFile("a.bin", std::string(4000, 'a'));
    ExpectNoGrowth([&] {
        CFile file;
        ASSERT_TRUE(file.Open(path.c_str(), CFile::modeReadWrite | CFile::shareDenyWrite | CFile::typeBinary));
        // A second open of the same file is refused while the first holds it.
        CFile second;
        CFileException error;
        ASSERT_FALSE(second.Open(path.c_str(), CFile::modeReadWrite | CFile::shareDenyWrite, &error));
        char page[320];
        file.Seek(320, CFile::begin);
        file.Read(page, sizeof page);
        (void)file.GetDiskState();
        file.Flush();
        file.Close();
    });
}

}  // namespace

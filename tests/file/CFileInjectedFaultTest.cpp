// Faults made at one chosen system call of the file layer through its test
// seam: each reaches the caller as the CFileException of that errno, the
// object stays usable or, after a close, empty, and an interruption is
// retried instead of reported.
#include <cerrno>
#include <cstring>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "platform/public/CFile.h"
#include "platform/testing/PlatformTesting.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestFiles.h"

using platform_seam::FileCall;
using test_support::CountOpenFds;
using test_support::IsLocked;
using test_support::TempDir;

namespace {

constexpr UINT kEditMode = CFile::modeReadWrite | CFile::shareDenyWrite | CFile::typeBinary;

// Fails the nth call of one kind (counted from 1) with an errno, then lets
// every call run; counts the calls of that kind it saw.
struct OneFault {
    FileCall call;
    int nth;
    int error;
    int seen = 0;
    int operator()(FileCall c)
    {
        if (c != call)
            return 0;
        return ++seen == nth ? error : 0;
    }
};

class CFileInjected : public ::testing::Test {
protected:
    void SetUp() override { m_path = m_dir.CreateFile("victim.bin", std::string(1000, 'v')); }
    void TearDown() override { platform_testing::SetFileFaultHook(nullptr); }

    // Installs a fault and returns a view of its counter.
    OneFault& Inject(FileCall call, int nth, int error)
    {
        m_fault = OneFault {call, nth, error};
        platform_testing::SetFileFaultHook([this](FileCall c) { return m_fault(c); });
        return m_fault;
    }

    TempDir m_dir;
    std::string m_path;
    OneFault m_fault {FileCall::Open, 0, 0};
};

struct OperationCase {
    const char* name;
    FileCall call;
    std::function<void(CFile&)> step;
    bool closes;  // the step releases the file whether or not it fails
};

const OperationCase kOperations[] = {
    {"Seek", FileCall::Seek, [](CFile& f) { f.Seek(10, CFile::begin); }, false},
    {"Read", FileCall::Read, [](CFile& f) { char b[16]; f.Read(b, sizeof b); }, false},
    {"Write", FileCall::Write, [](CFile& f) { const BYTE b = 'w'; f.Write(&b, 1); }, false},
    {"Length", FileCall::Fstat, [](CFile& f) { (void)f.GetLength(); }, false},
    {"Flush", FileCall::Fdatasync, [](CFile& f) { f.Flush(); }, false},
    {"Close", FileCall::Close, [](CFile& f) { f.Close(); }, true},
};

struct ErrorCase {
    int error;
    int cause;
    const char* description;  // %s for the path
};

const ErrorCase kErrors[] = {
    {EIO, CFileException::hardIO, "A hardware I/O error was reported while accessing %s."},
    {ENOSPC, CFileException::diskFull, "Disk full while accessing %s."},
    {EBADF, CFileException::genericException, "An unknown error occurred while accessing %s."},
};

std::string WithPath(const char* text, const std::string& path)
{
    std::string out = text;
    out.replace(out.find("%s"), 2, path);
    return out;
}

TEST_F(CFileInjected, EachOperationReportsTheErrorOfItsCall)
{
    const int fdsBefore = CountOpenFds();
    for (const OperationCase& op : kOperations) {
        for (const ErrorCase& err : kErrors) {
            SCOPED_TRACE(std::string(op.name) + " failing with " + std::strerror(err.error));
            CFile file;
            ASSERT_TRUE(file.Open(m_path.c_str(), kEditMode));
            OneFault& fault = Inject(op.call, 1, err.error);
            try {
                op.step(file);
                ADD_FAILURE() << "no CFileException";
            } catch (const CFileException& e) {
                EXPECT_EQ(e.m_cause, err.cause);
                EXPECT_EQ(e.m_lOsError, err.error);
                EXPECT_EQ(std::string(e.GetErrorMessage()), WithPath(err.description, m_path));
            }
            EXPECT_EQ(fault.seen, 1);
            platform_testing::SetFileFaultHook(nullptr);
            if (op.closes) {
                // The descriptor and its lock are gone even though the close failed.
                EXPECT_EQ(file.m_hFile, CFile::hFileNull);
                EXPECT_FALSE(IsLocked(m_path));
            } else {
                // One failed call leaves the file as usable as before.
                char b[4] = {};
                EXPECT_EQ(file.Seek(0, CFile::begin), 0u);
                EXPECT_EQ(file.Read(b, 4), 4u);
                EXPECT_EQ(std::string(b, 4), "vvvv");
                EXPECT_EQ(file.GetLength(), 1000u);
            }
        }
    }
    EXPECT_EQ(CountOpenFds(), fdsBefore);
    EXPECT_EQ(test_support::ReadFileBytes(m_path), std::vector<std::uint8_t>(1000, 'v'));
}

// A failure inside Open (the measuring fstat, the look at the open file's
// file system, the open itself) is Open's FALSE with the cause, and leaves
// nothing open; the looks at the path before the open only refuse.
TEST_F(CFileInjected, OpenReportsAFailedCallAndLeavesNothingOpen)
{
    const int fdsBefore = CountOpenFds();
    for (FileCall call : {FileCall::Stat, FileCall::Statfs, FileCall::Open, FileCall::Fstat, FileCall::Fstatfs}) {
        for (const ErrorCase& err : kErrors) {
            SCOPED_TRACE(std::to_string(int(call)) + " failing with " + std::strerror(err.error));
            OneFault& fault = Inject(call, 1, err.error);
            CFile file;
            CFileException error;
            const BOOL opened = file.Open(m_path.c_str(), kEditMode, &error);
            EXPECT_EQ(fault.seen, 1);
            if (call == FileCall::Stat || call == FileCall::Statfs) {
                // The looks before the open are only to spare a FIFO's writer
                // and a driver's open; when they fail the open itself decides.
                EXPECT_TRUE(opened);
                file.Close();
                continue;
            }
            EXPECT_FALSE(opened);
            EXPECT_EQ(error.m_cause, err.cause);
            EXPECT_EQ(error.m_lOsError, err.error);
            EXPECT_EQ(file.m_hFile, CFile::hFileNull);
            EXPECT_FALSE(IsLocked(m_path));
        }
    }
    EXPECT_EQ(CountOpenFds(), fdsBefore);
}

// An interrupted call is made again: the caller sees no failure and the
// bytes land once.
TEST_F(CFileInjected, InterruptionsAreRetried)
{
    CFile file;
    ASSERT_TRUE(file.Open(m_path.c_str(), kEditMode));
    for (const OperationCase& op : kOperations) {
        if (op.closes)
            continue;
        SCOPED_TRACE(op.name);
        // Interrupted twice, then let through.
        int interruptions = 0;
        platform_testing::SetFileFaultHook([&](FileCall c) {
            return c == op.call && interruptions < 2 ? (++interruptions, EINTR) : 0;
        });
        EXPECT_NO_THROW(op.step(file));
        EXPECT_EQ(interruptions, 2);
        platform_testing::SetFileFaultHook(nullptr);
    }
    file.Close();
    // Seek to 10, read 16, write: one 'w' at offset 26.
    std::vector<std::uint8_t> expected(1000, 'v');
    expected[26] = 'w';
    EXPECT_EQ(test_support::ReadFileBytes(m_path), expected);

    int interruptions = 0;
    platform_testing::SetFileFaultHook([&](FileCall c) {
        return c == FileCall::Open && interruptions < 3 ? (++interruptions, EINTR) : 0;
    });
    CFile again;
    EXPECT_TRUE(again.Open(m_path.c_str(), kEditMode));
    EXPECT_EQ(interruptions, 3);
}

// A close interrupted by a signal has closed the descriptor all the same
// on Linux: it is not a failure, and it is never made twice.
TEST_F(CFileInjected, AnInterruptedCloseIsAClose)
{
    const int fdsBefore = CountOpenFds();
    CFile file;
    ASSERT_TRUE(file.Open(m_path.c_str(), kEditMode));
    OneFault& fault = Inject(FileCall::Close, 1, EINTR);
    EXPECT_NO_THROW(file.Close());
    EXPECT_EQ(fault.seen, 1);
    EXPECT_EQ(file.m_hFile, CFile::hFileNull);
    EXPECT_EQ(CountOpenFds(), fdsBefore);
}

}  // namespace

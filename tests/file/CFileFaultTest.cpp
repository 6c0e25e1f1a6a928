// Failures after a successful open reach the caller as a CFileException
// that names the file. The faults are real: the descriptor under the
// object is replaced (dup2) by one that fails the call, or the call asks
// for something the system refuses.
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/public/CFile.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestFiles.h"

using test_support::CountOpenFds;
using test_support::IsLocked;
using test_support::TempDir;

namespace {

// Shows how CFile behaves when the system under it fails, delivers in pieces or is interrupted.
// Typically the object opens an ordinary temporary file, then another file or a pipe is put under
// its descriptor number, and its next call meets the new behaviour. ExpectFailure checks the
// cause, system error, file name and text of one exception together. The later tests put a helper
// thread at the other end of a pipe; those that use signals share one counter and join their
// thread before restoring the handler.
constexpr UINT kEditMode = CFile::modeReadWrite | CFile::shareDenyWrite | CFile::typeBinary;

class CFileFault : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The seek test relies on this size: -1001 from the end is one byte before the start.
        m_path = m_dir.CreateFile("victim.bin", std::string(1000, 'v'));
        ASSERT_TRUE(m_file.Open(m_path.c_str(), kEditMode));
    }

    // Puts another open file under the object's descriptor number.
    void Replace(const char* path, int flags)
    {
        const int other = ::open(path, flags | O_CLOEXEC);
        ASSERT_GE(other, 0) << path << ": " << std::strerror(errno);
        // dup2 closes the old descriptor and gives its number to the other file in one step, so
        // m_hFile needs no change and errors still carry the path of the first open. The extra
        // descriptor can then be closed, since the duplicate keeps the file open.
        ASSERT_EQ(::dup2(other, m_file.m_hFile), m_file.m_hFile);
        ::close(other);
    }

    // Runs the step and checks the exception it must throw.
    void ExpectFailure(const std::function<void()>& step, int cause, int osError,
                       const std::string& description)
    {
        try {
            // A step that returns normally skips the handler and reaches ADD_FAILURE, which
            // records the failure and lets the test go on.
            step();
        } catch (const CFileException& e) {
            EXPECT_EQ(e.m_cause, cause);
            EXPECT_EQ(e.m_lOsError, osError) << std::strerror(e.m_lOsError);
            EXPECT_EQ(std::string(e.m_strFileName), m_path);
            EXPECT_EQ(std::string(e.GetErrorMessage()), description);
            return;
        }
        ADD_FAILURE() << "no CFileException";
    }

    TempDir m_dir;
    std::string m_path;
    // The last member is destroyed first, so the file object goes before the folder object.
    CFile m_file;
};

TEST_F(CFileFault, SeekBeforeTheStart)
{
    ExpectFailure([&] { m_file.Seek(-1, CFile::begin); }, CFileException::badSeek, EINVAL,
                  "Seek failed on " + m_path);
    ExpectFailure([&] { m_file.Seek(-1001, CFile::end); }, CFileException::badSeek, EINVAL,
                  "Seek failed on " + m_path);
    // An offset of 2^63 and more turns negative on its way to the system.
    ExpectFailure([&] { m_file.Seek(LONGLONG(0x8000000000000000ull), CFile::begin); },
                  CFileException::badSeek, EINVAL, "Seek failed on " + m_path);
    // The file stays usable.
    EXPECT_EQ(m_file.Seek(10, CFile::begin), 10u);
}

TEST_F(CFileFault, SeekFromAnUnknownOrigin)
{
    ExpectFailure([&] { m_file.Seek(0, 7); }, CFileException::badSeek, EINVAL, "Seek failed on " + m_path);
}

TEST_F(CFileFault, SeekOnAPipe)
{
    int pipeFds[2];
    ASSERT_EQ(::pipe2(pipeFds, O_CLOEXEC), 0);
    ASSERT_EQ(::dup2(pipeFds[0], m_file.m_hFile), m_file.m_hFile);
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    // The cause is badSeek here with ESPIPE and above with EINVAL, although OsErrorToException
    // maps EINVAL to genericException. Seek failures thus have a cause of their own, and
    // m_lOsError tells them apart.
    ExpectFailure([&] { m_file.Seek(0, CFile::begin); }, CFileException::badSeek, ESPIPE,
                  "Seek failed on " + m_path);
}

TEST_F(CFileFault, ReadFromADirectory)
{
    Replace(m_dir.Path().c_str(), O_RDONLY | O_DIRECTORY);
    char buffer[320];
    ExpectFailure([&] { m_file.Read(buffer, sizeof buffer); }, CFileException::accessDenied, EISDIR,
                  "Access to " + m_path + " was denied.");
}

TEST_F(CFileFault, ReadFromAWriteOnlyDescriptor)
{
    Replace(m_path.c_str(), O_WRONLY);
    char buffer[320];
    // EBADF gives genericException, not invalidFile; the latter is what an object that was never
    // opened reports.
    ExpectFailure([&] { m_file.Read(buffer, sizeof buffer); }, CFileException::genericException, EBADF,
                  "An unknown error occurred while accessing " + m_path + ".");
}

TEST_F(CFileFault, WriteToAReadOnlyDescriptor)
{
    Replace(m_path.c_str(), O_RDONLY);
    const BYTE b = 1;
    ExpectFailure([&] { m_file.Write(&b, 1); }, CFileException::genericException, EBADF,
                  "An unknown error occurred while accessing " + m_path + ".");
    EXPECT_EQ(test_support::ReadFileBytes(m_path), std::vector<std::uint8_t>(1000, 'v'));
}

TEST_F(CFileFault, WriteToAFullDisk)
{
    // /dev/full refuses each write with ENOSPC, which imitates a full disk without filling one.
    Replace("/dev/full", O_WRONLY);
    const BYTE b = 1;
    ExpectFailure([&] { m_file.Write(&b, 1); }, CFileException::diskFull, ENOSPC,
                  "Disk full while accessing " + m_path + ".");
}

TEST_F(CFileFault, LengthAndCloseOfADescriptorClosedBehindItsBack)
{
    // The object still holds the number. Nothing may open a descriptor before the Close below, or
    // the number could be reused and Close would succeed on an unrelated file.
    ASSERT_EQ(::close(m_file.m_hFile), 0);
    // The failure shows that the length is asked of the system at the call, not remembered from
    // the open.
    ExpectFailure([&] { (void)m_file.GetLength(); }, CFileException::genericException, EBADF,
                  "An unknown error occurred while accessing " + m_path + ".");
    ExpectFailure([&] { m_file.Close(); }, CFileException::genericException, EBADF,
                  "An unknown error occurred while accessing " + m_path + ".");
    // The failed close still leaves the object empty; a second close is quiet.
    EXPECT_EQ(m_file.m_hFile, CFile::hFileNull);
    EXPECT_NO_THROW(m_file.Close());
}

TEST(CFileNotOpen, EveryOperationIsAnInvalidHandle)
{
    CFile file;
    char buffer[4];
    // These run on an object with neither a handle nor a path, hence the unnamed file in the
    // expected text.
    const std::function<void()> steps[] = {
        [&] { file.Seek(0, CFile::begin); },
        [&] { (void)file.GetLength(); },
        [&] { file.Read(buffer, 4); },
        [&] { file.Write(buffer, 4); },
    };
    for (const auto& step : steps) {
        try {
            step();
            ADD_FAILURE() << "no CFileException";
        } catch (const CFileException& e) {
            EXPECT_EQ(e.m_cause, CFileException::invalidFile);
            EXPECT_EQ(std::string(e.GetErrorMessage()), "An invalid file handle was associated with an unnamed file.");
        }
    }
    EXPECT_NO_THROW(file.Close());
    EXPECT_NO_THROW(file.Abort());
}

TEST(CFileDestructor, ClosesWithoutThrowing)
{
    TempDir dir;
    const std::string path = dir.CreateFile("a.bin", "abc");
    // Taken once the folder and the file exist, so that their creation does not enter the
    // comparison after the block.
    const int before = CountOpenFds();
    {
        CFile file;
        ASSERT_TRUE(file.Open(path.c_str(), kEditMode));
        ASSERT_TRUE(IsLocked(path));
        // Its descriptor now refers to /dev/full; closing it fails nothing
        // but must still happen.
        const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
        ::dup2(full, file.m_hFile);
        ::close(full);
    }
    EXPECT_EQ(CountOpenFds(), before);
    EXPECT_FALSE(IsLocked(path));
}

// Read takes what a slow source gives in pieces until it has the count.
TEST(CFileRead, CollectsShortReads)
{
    TempDir dir;
    CFile file;
    // The plain file only serves to get an open object; the read end of the pipe then takes over
    // its descriptor number.
    ASSERT_TRUE(file.Open(dir.CreateFile("a.bin", "x").c_str(), kEditMode));
    int pipeFds[2];
    ASSERT_EQ(::pipe2(pipeFds, O_CLOEXEC), 0);
    ASSERT_EQ(::dup2(pipeFds[0], file.m_hFile), file.m_hFile);
    ::close(pipeFds[0]);

    // The pauses let the reader empty the pipe between pieces, so a single system read is likely
    // to return less than the 10 bytes asked for: 3, then 5, then 2.
    std::thread writer([fd = pipeFds[1]] {
        for (const char* piece : {"abc", "defgh", "ij"}) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            (void)!::write(fd, piece, std::strlen(piece));
        }
        ::close(fd);
    });
    char buffer[16] = {};
    UINT got = 0;
    // An exception that escaped here would destroy a joinable thread, which ends the whole
    // process. EXPECT_NO_THROW records it and lets the join run.
    EXPECT_NO_THROW(got = file.Read(buffer, 10));
    writer.join();
    EXPECT_EQ(got, 10u);
    EXPECT_STREQ(buffer, "abcdefghij");
}

// Never reset, so the count carries over from one test to the next in the same process.
std::atomic<int> g_signals {0};
// Having a handler matters as much as the count: by default SIGUSR1 would end the process.
void CountSignal(int)
{
    ++g_signals;
}

// A signal that interrupts a read is not a failure: the read goes on.
TEST(CFileRead, GoesOnAfterASignal)
{
    TempDir dir;
    CFile file;
    ASSERT_TRUE(file.Open(dir.CreateFile("a.bin", "x").c_str(), kEditMode));
    int pipeFds[2];
    ASSERT_EQ(::pipe2(pipeFds, O_CLOEXEC), 0);
    ASSERT_EQ(::dup2(pipeFds[0], file.m_hFile), file.m_hFile);
    ::close(pipeFds[0]);

    struct sigaction action {};
    action.sa_handler = CountSignal;  // no SA_RESTART: read returns EINTR
    struct sigaction saved {};
    // Installed before the thread starts and restored after the join, so that no SIGUSR1 from the
    // writer meets the default action.
    ASSERT_EQ(::sigaction(SIGUSR1, &action, &saved), 0);

    // Taken outside the lambda, where the same call would name the writer thread.
    const pthread_t reader = ::pthread_self();
    std::thread writer([fd = pipeFds[1], reader] {
        (void)!::write(fd, "ab", 2);
        // The read wants 6 bytes and only 2 have been written, so it is likely to be waiting when
        // these 20 signals come, 2 ms apart. It cannot reach its count, as just 4 bytes are ever
        // sent, and ends when the writer closes the pipe.
        for (int i = 0; i < 20; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            ::pthread_kill(reader, SIGUSR1);
        }
        (void)!::write(fd, "cd", 2);
        ::close(fd);
    });
    char buffer[8] = {};
    UINT got = 0;
    EXPECT_NO_THROW(got = file.Read(buffer, 6));
    writer.join();
    ::sigaction(SIGUSR1, &saved, nullptr);

    EXPECT_GT(g_signals.load(), 0);
    EXPECT_EQ(got, 4u);  // the writer's four bytes, then the end
    EXPECT_STREQ(buffer, "abcd");
}

// Write puts every byte through a slow sink that a signal keeps
// interrupting: partial writes and EINTR are neither lost bytes nor failures.
TEST(CFileWrite, GoesOnThroughPartialWritesAndSignals)
{
    TempDir dir;
    CFile file;
    ASSERT_TRUE(file.Open(dir.CreateFile("a.bin", "x").c_str(), kEditMode));
    int pipeFds[2];
    ASSERT_EQ(::pipe2(pipeFds, O_CLOEXEC), 0);
    ASSERT_EQ(::dup2(pipeFds[1], file.m_hFile), file.m_hFile);
    ::close(pipeFds[1]);

    struct sigaction action {};
    action.sa_handler = CountSignal;  // no SA_RESTART
    struct sigaction saved {};
    ASSERT_EQ(::sigaction(SIGUSR1, &action, &saved), 0);
    // An earlier test may have raised the counter already, so the check below compares with this
    // value and not with zero.
    const int signalsBefore = g_signals.load();

    std::string data(1 << 20, '\0');
    // i * 7 alone repeats every 256 bytes and would hide a swapped or repeated block. The slow
    // term i / 251 breaks that: byte 0 is 0, while byte 4096 is 16.
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = char(i * 7 + i / 251);
    const pthread_t writerThread = ::pthread_self();
    std::string received;
    std::thread reader([fd = pipeFds[0], writerThread, &received, size = data.size()] {
        char chunk[4096];
        int n = 0;
        while (received.size() < size) {
            const ssize_t got = ::read(fd, chunk, sizeof chunk);
            if (got <= 0)
                break;
            received.append(chunk, std::size_t(got));
            // 1 MiB in reads of at most 4096 bytes takes at least 256 reads, hence at least 16
            // signals. The pause after each gives the pipe time to fill, so that the write blocks
            // part way.
            if (++n % 16 == 0) {
                ::pthread_kill(writerThread, SIGUSR1);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        ::close(fd);
    });
    EXPECT_NO_THROW(file.Write(data.data(), UINT(data.size())));
    // Has to come before the join: it closes the last write end, without which the reader would
    // wait forever if bytes were missing.
    file.Abort();  // the reader sees the end after what was written
    reader.join();
    ::sigaction(SIGUSR1, &saved, nullptr);

    EXPECT_GT(g_signals.load(), signalsBefore);
    EXPECT_EQ(received.size(), data.size());
    // Compared as a bool, so that a mismatch does not print two strings of 1 MiB.
    EXPECT_TRUE(received == data);
}

}  // namespace

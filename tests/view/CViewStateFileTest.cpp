// The view state on real files: opening for editing, reading the page,
// the one-byte write, closing, and failures after the open.
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/testing/PlatformTesting.h"
#include "view/CViewState.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestFiles.h"
#include "tests/support/Thrown.h"

using test_support::CountOpenFds;
using test_support::FileAllocated;
using test_support::FileSize;
using test_support::Thrown;
using test_support::IsLocked;
using test_support::ReadFileBytes;
using test_support::ReadFileBytesAt;
using test_support::TempDir;

namespace {

using Bytes = std::vector<std::uint8_t>;

// 13 is odd, so the values repeat only after 256 bytes: byte 0 is 1, byte 19 is 248 and byte 20
// wraps to 5. A page read from a wrong offset shows unless it is wrong by a multiple of 256.
Bytes Pattern(std::size_t n)
{
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i)
        b[i] = std::uint8_t(i * 13 + 1);
    return b;
}

// Returns a copy, so a page kept from earlier can be compared after later reads or writes.
Bytes Page(const CViewState& s)
{
    return Bytes(s.m_page, s.m_page + PAGE_SIZE);
}

// A new state's page is already all zeros. Filling it with 0xAA first makes sure that zeros found
// later were put there by ReadPage, and that an untouched page can be recognised.
void Scribble(CViewState& s)
{
    std::memset(s.m_page, 0xAA, PAGE_SIZE);
}

// Opens as the file command does: offset 0 first, then the open, then the
// state marked open.
void OpenAsTheCommandDoes(CViewState& s, const std::string& path)
{
    s.m_path = path.c_str();
    s.m_viewOffset = 0;
    CFileException error;
    ASSERT_TRUE(s.OpenForEditing(&error)) << std::string(error.GetErrorMessage());
    s.m_isOpen = TRUE;
}

// With no file open ReadPage returns 1, against 0 after a read, and still clears the page. The
// null handle afterwards shows that it opened nothing.
TEST(ReadPage, NoFileGivesZerosAndTouchesNothing)
{
    CViewState s;
    Scribble(s);
    EXPECT_EQ(s.ReadPage(), 1);
    EXPECT_EQ(Page(s), Bytes(PAGE_SIZE, 0));
    EXPECT_EQ(s.m_file.m_hFile, CFile::hFileNull);
}

TEST(ReadPage, HundredByteFileThenZeros)
{
    TempDir dir;
    CViewState s;
    OpenAsTheCommandDoes(s, dir.CreateFile("a.bin", Pattern(100)));
    Scribble(s);
    EXPECT_EQ(s.ReadPage(), 0);
    Bytes expected = Pattern(100);
    // The 100 bytes of the file are followed by 220 zeros, which must replace the 0xAA put there
    // before.
    expected.resize(PAGE_SIZE, 0);
    EXPECT_EQ(Page(s), expected);
}

TEST(ReadPage, EmptyFile)
{
    TempDir dir;
    CViewState s;
    OpenAsTheCommandDoes(s, dir.CreateFile("empty.bin", Bytes {}));
    EXPECT_EQ(s.m_fileLength, 0u);
    Scribble(s);
    EXPECT_EQ(s.ReadPage(), 0);
    EXPECT_EQ(Page(s), Bytes(PAGE_SIZE, 0));
    // Length 0 fits in any page, so the forward keys stay, the backward keys are at the start
    // already, and End has no full page to step back from. The null pointer means that no refresh
    // answer is wanted.
    for (WPARAM key : {VK_NEXT, VK_DOWN, VK_PRIOR, VK_UP, VK_END, VK_HOME}) {
        s.HandleNavKey(key, 0, nullptr);
        EXPECT_EQ(s.m_viewOffset, 0u) << "key " << key;
    }
}

TEST(ReadPage, AtTheViewOffset)
{
    TempDir dir;
    const Bytes content = Pattern(1000);
    CViewState s;
    OpenAsTheCommandDoes(s, dir.CreateFile("a.bin", content));
    s.m_viewOffset = 304;
    s.ReadPage();
    // One page from 304 ends before 304 + 320 = 624.
    EXPECT_EQ(Page(s), Bytes(content.begin() + 304, content.begin() + 624));
    s.m_viewOffset = 912;
    s.ReadPage();
    // From 912 only 88 bytes are left, so the other 232 cells must be zero and not keep bytes of
    // the page read before.
    Bytes tail(content.begin() + 912, content.end());
    tail.resize(PAGE_SIZE, 0);
    EXPECT_EQ(Page(s), tail);
}

TEST(OpenForEditing, MeasuresWithoutMarkingOpen)
{
    TempDir dir;
    const std::string path = dir.CreateFile("a.bin", Pattern(1000));
    CViewState s;
    s.m_path = path.c_str();
    // Filled with old values on purpose, to show that the open resets the exception even when it
    // succeeds.
    CFileException error(CFileException::diskFull, 5, "stale");
    ASSERT_TRUE(s.OpenForEditing(&error));
    EXPECT_EQ(s.m_fileLength, 1000u);
    EXPECT_EQ(s.m_isOpen, FALSE);
    EXPECT_EQ(s.m_viewOffset, 0u);
    // Moving by 0 from the current position changes nothing and returns the position, so this only
    // asks where measuring left the file.
    EXPECT_EQ(::lseek(s.m_file.m_hFile, 0, SEEK_CUR), 0);  // back at the start
    EXPECT_TRUE(IsLocked(path));
    // The exception handed in starts empty, and a success leaves it so.
    EXPECT_EQ(error.m_cause, CFileException::none);
    EXPECT_EQ(error.m_lOsError, -1);
    EXPECT_TRUE(error.m_strFileName.IsEmpty());
}

// One path that can't be opened for editing, with the cause expected. The message must be before,
// the path and after joined together.
struct OpenFailure {
    const char* name;
    // Makes the path to open; a holder may keep it open meanwhile.
    std::function<std::string(const TempDir&, CViewState& holder)> make;
    int cause;
    const char* before;
    const char* after;
};

void PrintTo(const OpenFailure& f, std::ostream* os)
{
    *os << f.name;
}

// The directory and the FIFO exist and may well be accessible, but neither is a file to edit, so
// both must give the same answer as a file without write permission.
const OpenFailure kOpenFailures[] = {
    {"Missing", [](const TempDir& d, CViewState&) { return d.PathOf("missing.bin"); },
     CFileException::fileNotFound, "", " was not found."},
    {"ReadOnly", [](const TempDir& d, CViewState&) { return d.CreateFile("ro.bin", Pattern(10), 0444); },
     CFileException::accessDenied, "Access to ", " was denied."},
    {"Directory", [](const TempDir& d, CViewState&) { return d.CreateDirectory("folder"); },
     CFileException::accessDenied, "Access to ", " was denied."},
    {"HeldByAnotherView",
     [](const TempDir& d, CViewState& holder) {
         const std::string path = d.CreateFile("held.bin", Pattern(10));
         // The holder belongs to the test and not to this function, so its lock is still there
         // when the second view tries to open the file.
         OpenAsTheCommandDoes(holder, path);
         return path;
     },
     CFileException::sharingViolation, "A sharing violation occurred while accessing ", "."},
    {"Fifo",
     [](const TempDir& d, CViewState&) {
         const std::string path = d.PathOf("fifo");
         ::mkfifo(path.c_str(), 0666);
         return path;
     },
     CFileException::accessDenied, "Access to ", " was denied."},
};

class OpenForEditingFailure : public ::testing::TestWithParam<OpenFailure> {};

// A failed open must leave the state as if it had not been tried: no handle, no length, the page
// untouched and no descriptor left over.
TEST_P(OpenForEditingFailure, DescribesItAndChangesNothing)
{
    const OpenFailure& f = GetParam();
    TempDir dir;
    CViewState holder;
    const std::string path = f.make(dir, holder);
    // Counted after the path is made, so that the descriptor of a holder is part of the starting
    // count and is not taken for a leak.
    const int fds = CountOpenFds();

    CViewState s;
    Scribble(s);
    s.m_path = path.c_str();
    CFileException error;
    EXPECT_FALSE(s.OpenForEditing(&error));
    EXPECT_EQ(error.m_cause, f.cause);
    EXPECT_EQ(std::string(error.GetErrorMessage()), f.before + path + f.after);

    EXPECT_EQ(s.m_isOpen, FALSE);
    EXPECT_EQ(s.m_fileLength, 0u);
    EXPECT_EQ(s.m_viewOffset, 0u);
    EXPECT_EQ(Page(s), Bytes(PAGE_SIZE, 0xAA));
    EXPECT_EQ(s.m_file.m_hFile, CFile::hFileNull);
    EXPECT_EQ(CountOpenFds(), fds);
}

INSTANTIATE_TEST_SUITE_P(Paths, OpenForEditingFailure, ::testing::ValuesIn(kOpenFailures),
                         [](const auto& info) { return std::string(info.param.name); });

// 4 GiB and 100 bytes that cost no disk: the page and the write work
// beyond the 32-bit boundary.
class SparseBeyond4GiB : public ::testing::Test {
protected:
    // 4 GiB plus 100 bytes: the last page starts below the 32-bit boundary and ends beyond it.
    static constexpr ULONGLONG kLength = 0x100000064ull;

    void SetUp() override
    {
        m_path = m_dir.CreateSparseFile("big.bin", kLength);
        OpenAsTheCommandDoes(m_state, m_path);
    }

    // Members are destroyed in reverse order, so the view goes before the directory its file lies
    // in. Keep the directory first.
    TempDir m_dir;
    std::string m_path;
    CViewState m_state;
};

TEST_F(SparseBeyond4GiB, EndShowsTheLastByteInTheLastCell)
{
    EXPECT_EQ(m_state.m_fileLength, kLength);
    BOOL refresh = FALSE;
    EXPECT_TRUE(m_state.HandleNavKey(VK_END, 0, &refresh));
    EXPECT_TRUE(refresh);
    // 0x100000064 less a page of 0x140 is 0xFFFFFF24. The last cell adds 19 * 16 + 15 = 0x13F,
    // which gives 0x100000063, the last byte of the file.
    EXPECT_EQ(m_state.m_viewOffset, 0xFFFFFF24ull);
    EXPECT_EQ(m_state.CellOffset(15, 19), 0x100000063ull);

    // Mark the last byte, then read the page there.
    const int fd = ::open(m_path.c_str(), O_WRONLY | O_CLOEXEC);
    const std::uint8_t last = 0x77;
    // Written through a descriptor of its own, so the view can learn of the byte only by reading
    // the file.
    ASSERT_EQ(::pwrite(fd, &last, 1, off_t(kLength - 1)), 1);
    ::close(fd);
    Scribble(m_state);
    EXPECT_EQ(m_state.ReadPage(), 0);
    Bytes expected(PAGE_SIZE, 0);
    expected[PageIndex(15, 19)] = 0x77;
    EXPECT_EQ(Page(m_state), expected);
}

TEST_F(SparseBeyond4GiB, WriteLandsPastTheBoundaryAndChangesOneByte)
{
    // Row 1, column 2 adds 18 to this offset and lands on 0x100000002, so the sum crosses the
    // boundary although the view offset does not.
    m_state.m_viewOffset = 0xFFFFFFF0ull;
    ASSERT_EQ(m_state.ReadPage(), 0);
    const Bytes pageBefore = Page(m_state);

    m_state.WriteCellByte(2, 1, 0x5A);

    EXPECT_EQ(ReadFileBytesAt(m_path, 0x100000000ull, 5), (Bytes {0, 0, 0x5A, 0, 0}));
    // Not at the offset cut to 32 bits.
    EXPECT_EQ(ReadFileBytesAt(m_path, 0, 4), (Bytes {0, 0, 0, 0}));
    EXPECT_EQ(FileSize(m_path), kLength);
    EXPECT_EQ(m_state.m_fileLength, kLength);
    // Stored bytes and length are different things here: a write that filled the gap would leave
    // the length alone but take up gigabytes.
    EXPECT_LT(FileAllocated(m_path), 1024u * 1024u);  // still sparse
    // The page catches up only at the next read.
    EXPECT_EQ(Page(m_state), pageBefore);
    m_state.ReadPage();
    EXPECT_EQ(m_state.m_page[PageIndex(2, 1)], 0x5A);
}

TEST(WriteCellByte, ChangesExactlyThatByte)
{
    TempDir dir;
    const Bytes content = Pattern(1000);
    const std::string path = dir.CreateFile("a.bin", content);
    CViewState s;
    OpenAsTheCommandDoes(s, path);
    s.m_viewOffset = 304;
    s.ReadPage();

    s.WriteCellByte(3, 2, 0x41);

    Bytes expected = content;
    // 304 + 2 * 16 + 3 = 339. The rest of the file must match the original, so a longer or
    // misplaced write shows as well.
    expected[304 + 2 * 16 + 3] = 0x41;
    EXPECT_EQ(ReadFileBytes(path), expected);
    // The page in memory still has the old byte at index 35, because the write goes to the file
    // only and ReadPage has to be called to see it.
    EXPECT_EQ(s.m_page[PageIndex(3, 2)], content[304 + 35]);
}

// A cell past the end is disabled in the window; should a write reach
// here anyway, the file must not grow.
TEST(WriteCellByte, NeverGrowsTheFile)
{
    TempDir dir;
    const std::string path = dir.CreateFile("a.bin", Pattern(100));
    CViewState s;
    OpenAsTheCommandDoes(s, path);
    // 6 * 16 + 4 = 100 is the first offset past the end, the nearest miss there is. The next write
    // aims at 319, the last cell of the page.
    s.WriteCellByte(4, 6, 0x41);  // offset 100
    s.WriteCellByte(15, 19, 0x41);
    EXPECT_EQ(ReadFileBytes(path), Pattern(100));
}

// Closing resets the fields and gives back the descriptor and the lock, but keeps the page bytes,
// so whoever shows the page must call ReadPage after a close.
TEST(CloseState, EmptiesTheStateAndReleasesTheFile)
{
    TempDir dir;
    const std::string path = dir.CreateFile("a.bin", Pattern(1000));
    const int fds = CountOpenFds();
    CViewState s;
    OpenAsTheCommandDoes(s, path);
    s.m_viewOffset = 304;
    s.ReadPage();
    const Bytes page = Page(s);

    s.CloseState();

    EXPECT_EQ(s.m_isOpen, FALSE);
    EXPECT_EQ(s.m_fileLength, 0u);
    EXPECT_EQ(s.m_viewOffset, 0u);
    EXPECT_EQ(Page(s), page);  // cleared by the next ReadPage, not here
    EXPECT_EQ(s.m_file.m_hFile, CFile::hFileNull);
    EXPECT_EQ(CountOpenFds(), fds);
    EXPECT_FALSE(IsLocked(path));

    // The same state opens a file again.
    OpenAsTheCommandDoes(s, path);
    // Nothing of the first use may stand in the way: the length is measured anew and the lock can
    // be taken again.
    EXPECT_EQ(s.m_fileLength, 1000u);
}

// Failures after the open: the exception names the file and the state
// reached by then remains.
class ViewFault : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_path = m_dir.CreateFile("victim.bin", Pattern(1000));
        OpenAsTheCommandDoes(m_state, m_path);
    }

    // Puts another file behind the view's descriptor number. The view keeps its handle and path,
    // and its next system call meets the other file, which brings out real errors without a hook.
    void Replace(const char* path, int flags)
    {
        const int other = ::open(path, flags | O_CLOEXEC);
        ASSERT_GE(other, 0);
        // dup2 closes the old file and reuses its number in one step. The copy keeps the file
        // open, so the first descriptor can be closed afterwards.
        ASSERT_EQ(::dup2(other, m_state.m_file.m_hFile), m_state.m_file.m_hFile);
        ::close(other);
    }

    TempDir m_dir;
    std::string m_path;
    CViewState m_state;
};

// The page on screen must stay the page in memory when a new one cannot
// be read.
TEST_F(ViewFault, AFailedReadLeavesThePageAsItWas)
{
    // A directory can be opened for reading, but read on it fails, so the view gets past its open
    // handle and fails at the read itself.
    Replace(m_dir.Path().c_str(), O_RDONLY | O_DIRECTORY);
    Scribble(m_state);
    const CFileException e = Thrown([&] { m_state.ReadPage(); });
    // The message names the file the view opened, not the directory now behind the handle, so the
    // name comes from the view's side and not from the descriptor.
    EXPECT_EQ(std::string(e.GetErrorMessage()), "Access to " + m_path + " was denied.");
    EXPECT_EQ(Page(m_state), Bytes(PAGE_SIZE, 0xAA));
    EXPECT_EQ(m_state.m_isOpen, TRUE);
}

TEST_F(ViewFault, ReadPageAtAnOffsetTheSystemCannotSeekTo)
{
    // This is the top bit of 64, which turns negative as a signed file offset, and the seek fails
    // before anything is read.
    m_state.m_viewOffset = 0x8000000000000000ull;
    const CFileException e = Thrown([&] { m_state.ReadPage(); });
    EXPECT_EQ(e.m_cause, CFileException::badSeek);
    EXPECT_EQ(std::string(e.GetErrorMessage()), "Seek failed on " + m_path);
}

TEST_F(ViewFault, WriteOnAFullDisk)
{
    platform_testing::SetFileFaultHook([](platform_seam::FileCall c) {
        return c == platform_seam::FileCall::Write ? ENOSPC : 0;
    });
    const CFileException e = Thrown([&] { m_state.WriteCellByte(0, 0, 0x11); });
    // Cleared before the checks, so that the hook doesn't outlive the test.
    platform_testing::SetFileFaultHook(nullptr);
    EXPECT_EQ(e.m_cause, CFileException::diskFull);
    EXPECT_EQ(std::string(e.GetErrorMessage()), "Disk full while accessing " + m_path + ".");
    EXPECT_EQ(ReadFileBytes(m_path), Pattern(1000));
}

TEST_F(ViewFault, CloseThatFailsStillEmptiesTheState)
{
    // Closes the descriptor behind the view's back, so the view's own calls on it fail. Nothing
    // may open a file before CloseState, as the freed number could be given out again.
    ASSERT_EQ(::close(m_state.m_file.m_hFile), 0);
    const CFileException e = Thrown([&] { m_state.CloseState(); });
    EXPECT_EQ(std::string(e.m_strFileName), m_path);
    EXPECT_EQ(m_state.m_isOpen, FALSE);
    EXPECT_EQ(m_state.m_fileLength, 0u);
    EXPECT_EQ(m_state.m_viewOffset, 0u);
    // The handle is dropped even though closing it failed; kept, it could later name some other
    // file that was given the same number.
    EXPECT_EQ(m_state.m_file.m_hFile, CFile::hFileNull);
}

}  // namespace

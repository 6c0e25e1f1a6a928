// The open file checked against what the view believes, without a window:
// another program that takes no lock cuts it short, makes it longer,
// deletes it or puts another file under its name. No write ever lands
// past the real end, makes the file longer, or goes into a file that is
// no longer the one at the path.
#include <cerrno>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/testing/PlatformTesting.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestFiles.h"
#include "view/CViewState.h"

using platform_seam::FileCall;
using test_support::FileSize;
using test_support::IsLocked;
using test_support::ReadFileBytes;
using test_support::TempDir;

namespace {

using Bytes = std::vector<std::uint8_t>;

// The fill value 0x11 differs from the 0x41 the tests write and from the 0x22 of the file renamed
// into place, so a byte's value tells where it came from.
Bytes Ones(std::size_t n) { return Bytes(n, 0x11); }

// Offset and path are set before the open, and m_isOpen only after it, because OpenForEditing does
// not mark the state open itself. ASSERT_TRUE needs a function returning void, and a failure
// leaves only this helper.
void OpenState(CViewState& s, const std::string& path)
{
    s.m_path = path.c_str();
    s.m_viewOffset = 0;
    CFileException error;
    ASSERT_TRUE(s.OpenForEditing(&error)) << std::string(error.GetErrorMessage());
    s.m_isOpen = TRUE;
}

// One row: a change made from outside, what the view must find at its next check, and one write
// tried after that.
struct ChangeCase {
    const char* name;
    // What another program does to the file at path (dir for new files).
    std::function<void(const TempDir& dir, const std::string& path)> change;
    // Only the FILE_GONE bit is expected again from a second check, so a cut is reported once and
    // a lost name each time.
    int found;               // the bits of the first check
    ULONGLONG lengthAfter;   // the view's length after it
    // A file offset. The test makes it the view offset and writes to cell (0, 0), whose address is
    // then this very number.
    ULONGLONG writeAt;       // a write tried after the check
    // True expects WriteCellByte to return 0 and the byte to be in the file; false expects 1 and
    // no 0x41 there.
    bool written;
};

// Each row starts from 1000 bytes of 0x11. The pairs probe both sides of a limit: after a cut to
// 100, offset 99 is written and 100 refused; after growth to 5000, 999 is written and 1000
// refused, since the limit is the length measured at the open.
const ChangeCase kChanges[] = {
    {"Untouched", [](const TempDir&, const std::string&) {}, CViewState::FILE_SAME, 1000, 999, true},
    {"CutShort", [](const TempDir&, const std::string& p) { ASSERT_EQ(::truncate(p.c_str(), 100), 0); },
     CViewState::FILE_CUT_SHORT, 100, 100, false},
    {"CutShortWriteInside", [](const TempDir&, const std::string& p) { ASSERT_EQ(::truncate(p.c_str(), 100), 0); },
     CViewState::FILE_CUT_SHORT, 100, 99, true},
    {"CutToNothing", [](const TempDir&, const std::string& p) { ASSERT_EQ(::truncate(p.c_str(), 0), 0); },
     CViewState::FILE_CUT_SHORT, 0, 0, false},
    // The new bytes show after the next open; the length stays as measured.
    {"Grown", [](const TempDir&, const std::string& p) { ASSERT_EQ(::truncate(p.c_str(), 5000), 0); },
     CViewState::FILE_SAME, 1000, 999, true},
    {"GrownWritePastTheMeasuredEnd", [](const TempDir&, const std::string& p) { ASSERT_EQ(::truncate(p.c_str(), 5000), 0); },
     CViewState::FILE_SAME, 1000, 1000, false},
    {"Deleted", [](const TempDir&, const std::string& p) { ASSERT_EQ(::unlink(p.c_str()), 0); },
     CViewState::FILE_GONE, 1000, 10, false},
    {"ReplacedByARename", [](const TempDir& d, const std::string& p) {
         // The newcomer also has 1000 bytes, so its length gives nothing away and only the file's
         // identity can show the swap. The view's descriptor still leads to the old file, which no
         // longer has a name.
         ASSERT_EQ(::rename(d.CreateFile("new.bin", Bytes(1000, 0x22)).c_str(), p.c_str()), 0);
     },
     CViewState::FILE_GONE, 1000, 10, false},
    {"MovedAway", [](const TempDir& d, const std::string& p) { ASSERT_EQ(::rename(p.c_str(), d.PathOf("moved.bin").c_str()), 0); },
     CViewState::FILE_GONE, 1000, 10, false},
    {"FolderRemoved", [](const TempDir& d, const std::string& p) {
         // The file has to leave first, because rmdir removes only an empty directory. Afterwards
         // even the folder part of the path is missing, which must count as gone and not as an
         // error.
         ASSERT_EQ(::rename(p.c_str(), d.PathOf("kept.bin").c_str()), 0);
         ASSERT_EQ(::rmdir((d.Path() + "/sub").c_str()), 0);
     },
     CViewState::FILE_GONE, 1000, 10, false},
    {"DeletedAndCutShort", [](const TempDir&, const std::string& p) {
         // The cut comes before the unlink because truncate finds the file by name. Offset 10 lies
         // inside the 50 bytes left, so the refused write is owed to the missing name alone.
         ASSERT_EQ(::truncate(p.c_str(), 50), 0);
         ASSERT_EQ(::unlink(p.c_str()), 0);
     },
     CViewState::FILE_GONE | CViewState::FILE_CUT_SHORT, 50, 10, false},
};

class ViewDiskCheck : public ::testing::TestWithParam<ChangeCase> {};

// Opens the view, holds a second descriptor on the same file, applies the change, then checks
// twice and writes once. The second descriptor shows what really happened to the file the view has
// open.
TEST_P(ViewDiskCheck, WritesOnlyWhereTheFileReallyIs)
{
    const ChangeCase& c = GetParam();
    TempDir dir;
    // The file gets a folder of its own so that the FolderRemoved case can take that folder away.
    dir.CreateDirectory("sub");
    const std::string path = dir.Path() + "/sub/edited.bin";
    {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, Ones(1000).data(), 1000), 1000);
        ::close(fd);
    }
    CViewState s;
    OpenState(s, path);
    // A look at the open file itself, whatever becomes of its name.
    const int held = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    struct stat before;
    ASSERT_EQ(::fstat(held, &before), 0);
    // The change must come after both opens, so that the view and the held descriptor refer to the
    // original file even when its name is removed or reused.
    c.change(dir, path);
    struct stat changed;
    // Taken between the change and the write, so the later comparison sees only what the write
    // did: after a cut to 100 the size must stay 100, not 1000.
    ASSERT_EQ(::fstat(held, &changed), 0);

    EXPECT_EQ(s.CheckFileOnDisk(), c.found);
    EXPECT_EQ(s.m_fileLength, c.lengthAfter);
    // The same cut is not found a second time.
    EXPECT_EQ(s.CheckFileOnDisk(), c.found & CViewState::FILE_GONE);

    // The write goes through the cell address rule.
    s.m_viewOffset = c.writeAt;
    EXPECT_EQ(s.WriteCellByte(0, 0, 0x41), c.written ? 0 : 1);
    BYTE b = 0;
    // Reads nothing when the offset is at or past the real end, as at 100 in a file cut to 100.
    // That is why a refused write accepts an empty read, while a done one demands a byte.
    const ssize_t got = ::pread(held, &b, 1, off_t(c.writeAt));
    if (c.written) {
        EXPECT_EQ(got, 1);
        EXPECT_EQ(b, 0x41);
    } else if (got == 1) {
        EXPECT_NE(b, 0x41);
    }
    struct stat after;
    ASSERT_EQ(::fstat(held, &after), 0);
    EXPECT_EQ(after.st_size, changed.st_size) << "a write never changes the length";
    ::close(held);
    s.CloseState();
    // After a delete or a move there is no file at the path to ask about. After the replacement it
    // is the new file, which must be free of locks too.
    if (::access(path.c_str(), F_OK) == 0) {
        EXPECT_FALSE(IsLocked(path));
    }
}

void PrintTo(const ChangeCase& c, std::ostream* os)
{
    *os << c.name;
}

// The row's name becomes part of the test's name, so names must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(OtherPrograms, ViewDiskCheck, ::testing::ValuesIn(kChanges),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ViewDiskCheck, TheFindingsOfAWriteArePassedOut)
{
    TempDir dir;
    const std::string path = dir.CreateFile("a.bin", Ones(1000));
    CViewState s;
    OpenState(s, path);
    // No check is made between this cut and the write, so WriteCellByte has to look at the file by
    // itself.
    ASSERT_EQ(::truncate(path.c_str(), 10), 0);
    // Starts at a value that is no finding, so the test notices if the write leaves it unset.
    int found = -1;
    EXPECT_EQ(s.WriteCellByte(5, 0, 0x41, &found), 0);
    EXPECT_EQ(found, CViewState::FILE_CUT_SHORT);
    // Offset 10 is the first past the new end and is refused. The cut was already taken in by the
    // write before, so this one finds nothing new.
    EXPECT_EQ(s.WriteCellByte(10, 0, 0x41, &found), 1);
    EXPECT_EQ(found, CViewState::FILE_SAME);
    EXPECT_EQ(FileSize(path), 10u);
    Bytes expected = Ones(10);
    expected[5] = 0x41;
    EXPECT_EQ(ReadFileBytes(path), expected);
    s.CloseState();
}

// A failed look at the file is thrown as the system's error, and nothing
// is written.
TEST(ViewDiskCheck, AFailedLookIsThrownAndNothingWritten)
{
    TempDir dir;
    const std::string path = dir.CreateFile("a.bin", Ones(1000));
    CViewState s;
    OpenState(s, path);
    // Both looks are made to fail in turn: Fstat asks about the open descriptor, Stat about the
    // name. The hook returns the error to fail with, or 0 to let a call through.
    for (FileCall call : {FileCall::Fstat, FileCall::Stat}) {
        platform_testing::SetFileFaultHook([call](FileCall c) { return c == call ? EIO : 0; });
        try {
            s.WriteCellByte(0, 0, 0x41);
            ADD_FAILURE() << "no CFileException";
        } catch (const CFileException& e) {
            EXPECT_EQ(e.m_cause, CFileException::hardIO);
        }
        // Cleared in each round, so that the fault of one round does not reach the next, the read
        // of the file below or the close.
        platform_testing::SetFileFaultHook(nullptr);
    }
    EXPECT_EQ(ReadFileBytes(path), Ones(1000));
    s.CloseState();
}

// An offset below the length stays, even 999 of 1000. Any other goes back to length less 320, or
// to 0 for a page or less: 1000 gives 680 and 500 gives 180. An empty file at offset 0 has nowhere
// to go and counts as not moved.
TEST(KeepOffsetInsideFile, MovesBackToWhereEndPutsIt)
{
    struct Case {
        ULONGLONG length, offset, expected;
        BOOL moved;
    };
    const Case cases[] = {
        {1000, 680, 680, FALSE}, {1000, 999, 999, FALSE}, {1000, 1000, 680, TRUE},
        {500, 912, 180, TRUE},   {320, 320, 0, TRUE},     {100, 304, 0, TRUE},
        {0, 0, 0, FALSE},        {0, 16, 0, TRUE},        {0x100000064ull, 0x200000000ull, 0xFFFFFF24ull, TRUE},
    };
    for (const Case& c : cases) {
        // No file is opened; the method works from the two fields alone.
        CViewState s;
        s.m_fileLength = c.length;
        s.m_viewOffset = c.offset;
        EXPECT_EQ(s.KeepOffsetInsideFile(), c.moved) << c.length << " " << c.offset;
        EXPECT_EQ(s.m_viewOffset, c.expected) << c.length << " " << c.offset;
    }
}

// The file's bytes are waited for at close, once, and never per write.
TEST(CloseState, WaitsForTheWriteBackOnce)
{
    TempDir dir;
    const std::string path = dir.CreateFile("a.bin", Ones(1000));
    CViewState s;
    OpenState(s, path);
    int syncs = 0, writes = 0, seeks = 0;
    // Set only after the open, so the calls that the open makes are not in the counts. Returning 0
    // lets each call go through.
    platform_testing::SetFileFaultHook([&](FileCall c) {
        syncs += c == FileCall::Fdatasync;
        writes += c == FileCall::Write;
        seeks += c == FileCall::Seek;
        return 0;
    });
    // Ten cells of row 0, offsets 0 to 9, each costing one seek and one write.
    for (int i = 0; i < 10; ++i)
        s.WriteCellByte(i, 0, BYTE(i));
    EXPECT_EQ(seeks, 10);
    EXPECT_EQ(writes, 10);
    EXPECT_EQ(syncs, 0);
    s.CloseState();
    platform_testing::SetFileFaultHook(nullptr);
    EXPECT_EQ(syncs, 1);
}

// The error must reach the caller, yet the descriptor, the lock and the fields are let go all the
// same, so the state can't be left half closed.
TEST(CloseState, AFailedWriteBackIsThrownWithTheStateEmpty)
{
    for (int error : {EIO, ENOSPC, EBADF}) {
        TempDir dir;
        const std::string path = dir.CreateFile("a.bin", Ones(1000));
        // Counted before the open, so an equal count at the end proves that the failed close
        // leaked no descriptor.
        const int fds = test_support::CountOpenFds();
        CViewState s;
        OpenState(s, path);
        platform_testing::SetFileFaultHook([error](FileCall c) { return c == FileCall::Fdatasync ? error : 0; });
        try {
            s.CloseState();
            ADD_FAILURE() << "no CFileException";
        } catch (const CFileException& e) {
            EXPECT_EQ(e.m_lOsError, error);
            EXPECT_EQ(std::string(e.m_strFileName), path);
        }
        platform_testing::SetFileFaultHook(nullptr);
        EXPECT_EQ(s.m_isOpen, FALSE);
        EXPECT_EQ(s.m_fileLength, 0u);
        EXPECT_EQ(s.m_file.m_hFile, CFile::hFileNull);
        EXPECT_FALSE(IsLocked(path));
        EXPECT_EQ(test_support::CountOpenFds(), fds);
    }
}

}  // namespace

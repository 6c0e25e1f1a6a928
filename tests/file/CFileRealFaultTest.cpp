// Faults that real devices and file systems give, not stand-ins: a loop
// device whose backing file was cut short (EIO), a full tmpfs (ENOSPC on a
// write into a hole), and a write-back that fails only when it is waited
// for. These need root; without it they skip and say why.
#include <cerrno>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/public/CFile.h"
#include "tests/support/LoopDevice.h"
#include "tests/support/ScratchMount.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestFiles.h"
#include "tests/support/Thrown.h"

using test_support::ScratchMount;
using test_support::TempDir;

namespace {

constexpr UINT kEditMode = CFile::modeReadWrite | CFile::shareDenyWrite | CFile::typeBinary;
constexpr ULONGLONG kMiB = 1024 * 1024;

using test_support::Thrown;

// Drops what the kernel holds of a block device, so reads go to it again.
void DropCache(const CFile& device)
{
    ASSERT_EQ(::ioctl(device.m_hFile, BLKFLSBUF, 0), 0) << std::strerror(errno);
}

TEST(RealFault, ALoopDeviceWhoseBackingFileWasCutShortGivesAHardwareError)
{
    TempDir dir;
    const std::string backing = dir.CreateSparseFile("disk.img", 8 * kMiB);
    LoopDevice device(backing);
    if (device.Path().empty())
        GTEST_SKIP() << "no loop device here: " << device.Reason();
    CFile file;
    ASSERT_TRUE(file.Open(device.Path().c_str(), kEditMode));
    EXPECT_EQ(file.GetLength(), 8 * kMiB);
    ASSERT_EQ(::truncate(backing.c_str(), 4096), 0);
    DropCache(file);

    char page[320];
    file.Seek(LONGLONG(4 * kMiB), CFile::begin);
    const CFileException e = Thrown([&] { file.Read(page, sizeof page); });
    EXPECT_EQ(e.m_lOsError, EIO);
    EXPECT_EQ(e.m_cause, CFileException::hardIO);
    EXPECT_EQ(std::string(e.GetErrorMessage()),
              "A hardware I/O error was reported while accessing " + device.Path() + ".");
    // What is still there reads as before.
    file.Seek(0, CFile::begin);
    EXPECT_EQ(file.Read(page, sizeof page), sizeof page);
}

TEST(RealFault, AFullFileSystemRefusesAByteInAHole)
{
    ScratchMount mount(kMiB);
    if (mount.Path().empty())
        GTEST_SKIP() << "no tmpfs to fill here: " << mount.Reason();
    const std::string path = mount.PathOf("sparse.bin");
    {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, off_t(4 * kMiB)), 0);
        ::close(fd);
    }
    ASSERT_TRUE(mount.FillUp("filler.bin"));
    CFile file;
    ASSERT_TRUE(file.Open(path.c_str(), kEditMode));
    file.Seek(LONGLONG(2 * kMiB), CFile::begin);
    const BYTE b = 0x41;
    const CFileException e = Thrown([&] { file.Write(&b, 1); });
    EXPECT_EQ(e.m_lOsError, ENOSPC);
    EXPECT_EQ(std::string(e.GetErrorMessage()), "Disk full while accessing " + path + ".");
    file.Close();
    EXPECT_EQ(test_support::ReadFileBytesAt(path, 2 * kMiB, 1), std::vector<std::uint8_t>(1, 0));
    EXPECT_EQ(test_support::FileSize(path), 4 * kMiB);
}

// A device over a sparse file on a full file system takes the byte into
// its cache at once; only the write-back finds no room, and only a flush
// that waits for it hears of that.
TEST(RealFault, AWriteBackThatFailsIsReportedByTheFlush)
{
    ScratchMount mount(kMiB);
    if (mount.Path().empty())
        GTEST_SKIP() << "no tmpfs to fill here: " << mount.Reason();
    const std::string backing = mount.PathOf("thin.img");
    {
        const int fd = ::open(backing.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, off_t(8 * kMiB)), 0);
        ::close(fd);
    }
    ASSERT_TRUE(mount.FillUp("filler.bin"));
    LoopDevice device(backing);
    if (device.Path().empty())
        GTEST_SKIP() << "no loop device here: " << device.Reason();
    CFile file;
    ASSERT_TRUE(file.Open(device.Path().c_str(), kEditMode));
    file.Seek(LONGLONG(4 * kMiB), CFile::begin);
    const BYTE b = 0x41;
    ASSERT_NO_THROW(file.Write(&b, 1));
    const CFileException e = Thrown([&] { file.Flush(); });
    EXPECT_TRUE(e.m_lOsError == EIO || e.m_lOsError == ENOSPC) << std::strerror(e.m_lOsError);
    EXPECT_NE(std::string(e.GetErrorMessage()).find(device.Path()), std::string::npos);
    file.Close();
}

}  // namespace

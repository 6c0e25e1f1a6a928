// The two locks of the deny-write share: which file systems get the flock
// beside the OFD lock, and that the flock keeps out programs using flock
// while the file is open, and goes with the close.
#include <cerrno>
#include <string>

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/files/FileLocks.h"
#include "platform/public/CFile.h"
#include "tests/support/TempDir.h"

namespace {

constexpr UINT kEditMode = CFile::modeReadWrite | CFile::shareDenyWrite | CFile::typeBinary;

TEST(FlockRule, NfsKeepsTheOfdLockAlone)
{
    struct Case {
        const char* name;
        unsigned long magic;
        bool flock;
    };
    const Case cases[] = {
        {"nfs", NFS_SUPER_MAGIC, false},
        {"ext4", EXT4_SUPER_MAGIC, true},
        {"tmpfs", TMPFS_MAGIC, true},
        {"btrfs", BTRFS_SUPER_MAGIC, true},
        {"xfs", XFS_SUPER_MAGIC, true},
        {"overlay", OVERLAYFS_SUPER_MAGIC, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform_files::FlockStandsApart(c.magic), c.flock) << c.name;
}

// Whether a program that locks with flock alone could take the file now.
bool FlockFree(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool free = ::flock(fd, LOCK_SH | LOCK_NB) == 0;
    ::close(fd);
    return free;
}

TEST(FlockRule, AnOpenFileKeepsOutFlockUntilItCloses)
{
    test_support::TempDir dir;
    const std::string path = dir.CreateFile("a.bin", "abc");
    ASSERT_TRUE(FlockFree(path));
    CFile file;
    ASSERT_TRUE(file.Open(path.c_str(), kEditMode));
    EXPECT_FALSE(FlockFree(path));
    file.Close();
    EXPECT_TRUE(FlockFree(path));

    // Shared with no one: no lock of either kind.
    ASSERT_TRUE(file.Open(path.c_str(), CFile::modeReadWrite | CFile::shareDenyNone));
    EXPECT_TRUE(FlockFree(path));
}

// The lock that every file system gets (on NFS the only one): a file open
// for editing refuses another open file description's read lock too, so a
// second editor that only reads first is kept out as well; the same file
// open for reading lets other readers in.
TEST(FcntlLock, AnEditorRefusesAnotherReadLockAndAReaderOnlyAWriteLock)
{
    test_support::TempDir dir;
    const std::string path = dir.CreateFile("a.bin", "abc");
    struct Case {
        const char* what;
        UINT mode;
        short other;  // the lock another description asks for
        bool refused;
    };
    const Case cases[] = {
        {"editor, read lock", kEditMode, F_RDLCK, true},
        {"editor, write lock", kEditMode, F_WRLCK, true},
        {"reader, read lock", CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary, F_RDLCK, false},
        {"reader, write lock", CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary, F_WRLCK, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CFile file;
        ASSERT_TRUE(file.Open(path.c_str(), c.mode));
        const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        struct flock lock {};
        lock.l_type = c.other;
        lock.l_whence = SEEK_SET;
        EXPECT_EQ(::fcntl(fd, F_OFD_SETLK, &lock) != 0, c.refused);
        ::close(fd);
        file.Close();
    }
}

}  // namespace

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

}  // namespace

#include "platform/files/FileLocks.h"

#include <cerrno>

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/file.h>
#include <sys/vfs.h>

#include "platform/files/SysCalls.h"

namespace platform_files {

bool FlockStandsApart(unsigned long fsMagic)
{
    return fsMagic != NFS_SUPER_MAGIC;
}

int LockWholeFile(int fd, bool writes)
{
    // The lock belongs to this open file description, so it conflicts with
    // a second open in this process too, and goes with the last descriptor
    // of it.
    struct flock lock {};
    lock.l_type = writes ? F_WRLCK : F_RDLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;
    if (::fcntl(fd, F_OFD_SETLK, &lock) != 0)
        return errno == EACCES ? EAGAIN : errno;

    // A file system that cannot say what it is is taken for a local one.
    struct statfs fs {};
    if (::fstatfs(fd, &fs) == 0 && !FlockStandsApart((unsigned long)fs.f_type))
        return 0;
    // flock goes with the open file description as the OFD lock does, so
    // the close that drops one drops the other.
    if (SysFlock(fd, writes ? LOCK_EX : LOCK_SH) != 0)
        return errno == EWOULDBLOCK ? EAGAIN : errno;
    return 0;
}

}  // namespace platform_files

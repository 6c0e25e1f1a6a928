#include "platform/public/CFile.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <set>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files/FileLocks.h"
#include "platform/files/KernelFileSystems.h"
#include "platform/files/Files.h"
#include "platform/files/MissingPath.h"
#include "platform/files/SysCalls.h"

namespace {

using namespace platform_files;

bool Fail(CFileException* error, int cause, int osError, const char* path)
{
    if (error) {
        error->m_cause = cause;
        error->m_lOsError = osError;
        error->m_strFileName = path;
    }
    return false;
}

// Only what can be measured and read like a file is opened: a regular
// file or a block device. A FIFO, a socket or a character device would
// wait for a peer or have no length.
bool IsFileLike(mode_t mode)
{
    return S_ISREG(mode) || S_ISBLK(mode);
}

// The length of an open file from its status; a block device is measured
// by its size.
ULONGLONG LengthOf(int fd, const struct stat& st, const CString& path)
{
    if (S_ISBLK(st.st_mode)) {
        std::uint64_t size = 0;
        if (::ioctl(fd, BLKGETSIZE64, &size) != 0)
            CFileException::ThrowOsError(errno, path);
        return size;
    }
    return ULONGLONG(st.st_size);
}

// The files open for writing. Never destroyed: it is still asked when the
// process ends with a file open, after other objects of the program have
// gone.
std::set<CFile*>& OpenForWriting()
{
    static auto* files = new std::set<CFile*>;
    return *files;
}

}  // namespace

void platform_files::CloseFilesLeftOpen()
{
    // Close takes each out of the set.
    while (!OpenForWriting().empty()) {
        CFile* file = *OpenForWriting().begin();
        try {
            try {
                file->Flush();
            } catch (...) {
                file->Abort();
                throw;
            }
            file->Close();
        } catch (const CFileException& e) {
            std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, e.GetErrorMessage().GetString());
        }
        OpenForWriting().erase(file);
    }
}

CFile::~CFile()
{
    CFile::Abort();
}

BOOL CFile::Open(LPCTSTR fileName, UINT openFlags, CFileException* error)
{
    const char* path = fileName ? fileName : "";
    // The file already held stays as it is; a second file needs a Close first.
    if (m_hFile != hFileNull)
        return Fail(error, CFileException::genericException, EBUSY, path);

    int flags;
    switch (openFlags & 0x3) {
    case modeRead:
        flags = O_RDONLY;
        break;
    case modeWrite:
        flags = O_WRONLY;
        break;
    case modeReadWrite:
        flags = O_RDWR;
        break;
    default:
        return Fail(error, CFileException::genericException, EINVAL, path);
    }
    const bool writes = flags != O_RDONLY;
    // O_NONBLOCK only keeps the open itself from waiting, should a FIFO
    // take the path's place between the check below and the open.
    flags |= O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    if (openFlags & modeCreate) {
        flags |= O_CREAT;
        if (!(openFlags & modeNoTruncate))
            flags |= O_TRUNC;
    }

    // A special file is refused before it is opened: even a moment's open
    // of a FIFO would release a writer that waits on it. Like a directory,
    // such a file is reported as access denied.
    struct stat st;
    if (SysStat(path, &st) == 0 && !S_ISDIR(st.st_mode) && !IsFileLike(st.st_mode))
        return Fail(error, CFileException::accessDenied, EACCES, path);
    // A kernel file, too: opening one for writing may already run a
    // driver's code. The open descriptor decides below all the same.
    struct statfs fs;
    if (SysStatfs(path, &fs) == 0 && IsKernelFileSystem(fs.f_type))
        return Fail(error, CFileException::accessDenied, EACCES, path);

    int fd;
    do
        fd = SysOpen(path, flags);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        const int e = errno;
        // Nothing at the path: a missing folder on the way makes the path
        // itself bad.
        const int cause = e == ENOENT ? MissingPathCause(path) : CFileException::OsErrorToException(e);
        return Fail(error, cause, e, path);
    }

    if (SysFstat(fd, &st) != 0) {
        const int e = errno;
        SysClose(fd);
        return Fail(error, CFileException::OsErrorToException(e), e, path);
    }
    if (S_ISDIR(st.st_mode)) {
        SysClose(fd);
        return Fail(error, CFileException::accessDenied, EISDIR, path);
    }
    if (!IsFileLike(st.st_mode)) {
        SysClose(fd);
        return Fail(error, CFileException::accessDenied, EACCES, path);
    }
    // Whatever the path named a moment ago, the file opened is what counts:
    // a kernel file is no file of bytes, and is refused as a special file
    // is, as access denied.
    if (SysFstatfs(fd, &fs) != 0) {
        const int e = errno;
        SysClose(fd);
        return Fail(error, CFileException::OsErrorToException(e), e, path);
    }
    if (IsKernelFileSystem(fs.f_type)) {
        SysClose(fd);
        return Fail(error, CFileException::accessDenied, EACCES, path);
    }
    // A file without any write permission bit is read-only, for root too.
    if (writes && S_ISREG(st.st_mode) && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
        SysClose(fd);
        return Fail(error, CFileException::accessDenied, EACCES, path);
    }

    const UINT share = openFlags & 0x70;
    if (share == shareExclusive || share == shareDenyWrite || share == shareDenyRead) {
        if (const int e = LockWholeFile(fd, writes)) {
            SysClose(fd);
            const int cause = e == EAGAIN ? int(CFileException::sharingViolation) : CFileException::OsErrorToException(e);
            return Fail(error, cause, e, path);
        }
    }

    const int status = ::fcntl(fd, F_GETFL);
    if (status == -1 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) == -1) {
        const int e = errno;
        SysClose(fd);
        return Fail(error, CFileException::OsErrorToException(e), e, path);
    }

    m_hFile = fd;
    m_strFileName = path;
    if (writes)
        OpenForWriting().insert(this);
    return TRUE;
}

void CFile::CheckOpen() const
{
    if (m_hFile == hFileNull)
        throw CFileException(CFileException::invalidFile, EBADF, m_strFileName);
}

ULONGLONG CFile::Seek(LONGLONG offset, UINT from)
{
    CheckOpen();
    int whence;
    switch (from) {
    case begin:
        whence = SEEK_SET;
        break;
    case current:
        whence = SEEK_CUR;
        break;
    case end:
        whence = SEEK_END;
        break;
    default:
        throw CFileException(CFileException::badSeek, EINVAL, m_strFileName);
    }
    const off_t pos = SysLseek(m_hFile, off_t(offset), whence);
    if (pos < 0) {
        const int e = errno;
        // A position before the start, beyond the largest offset, or on a
        // descriptor that cannot seek: the seek itself failed.
        if (e == EINVAL || e == EOVERFLOW || e == ESPIPE)
            throw CFileException(CFileException::badSeek, e, m_strFileName);
        CFileException::ThrowOsError(e, m_strFileName);
    }
    return ULONGLONG(pos);
}

ULONGLONG CFile::GetLength() const
{
    CheckOpen();
    struct stat st;
    if (SysFstat(m_hFile, &st) != 0)
        CFileException::ThrowOsError(errno, m_strFileName);
    return LengthOf(m_hFile, st, m_strFileName);
}

CFile::DiskState CFile::GetDiskState() const
{
    CheckOpen();
    struct stat open;
    if (SysFstat(m_hFile, &open) != 0)
        CFileException::ThrowOsError(errno, m_strFileName);
    DiskState state {LengthOf(m_hFile, open, m_strFileName), TRUE};
    // Deleted, though still open here.
    if (open.st_nlink == 0) {
        state.m_atPath = FALSE;
        return state;
    }
    struct stat named;
    if (SysStat(m_strFileName, &named) != 0) {
        const int e = errno;
        if (e != ENOENT && e != ENOTDIR)
            CFileException::ThrowOsError(e, m_strFileName);
        state.m_atPath = FALSE;
        return state;
    }
    // Another file under the name: a rename over it, as editors save.
    state.m_atPath = named.st_dev == open.st_dev && named.st_ino == open.st_ino ? TRUE : FALSE;
    return state;
}

UINT CFile::Read(void* buffer, UINT count)
{
    CheckOpen();
    auto* bytes = static_cast<char*>(buffer);
    UINT done = 0;
    while (done < count) {
        const ssize_t n = SysRead(m_hFile, bytes + done, count - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            CFileException::ThrowOsError(errno, m_strFileName);
        }
        if (n == 0)
            break;
        done += UINT(n);
    }
    return done;
}

void CFile::Write(const void* buffer, UINT count)
{
    CheckOpen();
    const auto* bytes = static_cast<const char*>(buffer);
    UINT done = 0;
    while (done < count) {
        const ssize_t n = SysWrite(m_hFile, bytes + done, count - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            CFileException::ThrowOsError(errno, m_strFileName);
        }
        // A write that takes nothing will not take the rest either.
        if (n == 0)
            throw CFileException(CFileException::diskFull, ENOSPC, m_strFileName);
        done += UINT(n);
    }
}

void CFile::Flush()
{
    CheckOpen();
    const int r = SysFdatasync(m_hFile);
    // A file with nothing to write back (a pipe, a device without a cache)
    // has nothing to lose either.
    if (r != 0 && errno != EINVAL && errno != EROFS)
        CFileException::ThrowOsError(errno, m_strFileName);
}

void CFile::Close()
{
    if (m_hFile == hFileNull)
        return;
    OpenForWriting().erase(this);
    const int fd = m_hFile;
    const CString name = m_strFileName;
    // On Linux the descriptor is gone whatever close reports, so it is
    // never retried and the object holds no file afterwards.
    m_hFile = hFileNull;
    m_strFileName.Empty();
    if (SysClose(fd) != 0 && errno != EINTR)
        CFileException::ThrowOsError(errno, name);
}

void CFile::Abort()
{
    if (m_hFile == hFileNull)
        return;
    OpenForWriting().erase(this);
    SysClose(m_hFile);
    m_hFile = hFileNull;
    m_strFileName.Empty();
}

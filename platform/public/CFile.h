// A binary file on POSIX calls with 64-bit offsets. Open never creates a
// file, and takes only a regular file or a block device: a folder, a
// special file or a file of the kernel's own file systems (proc, sysfs and
// the like) is refused as access denied. The deny-write share is a write
// lock over the whole file, taken both as an open file description lock
// and, except on NFS, as a flock, so a second open by this program, or by
// any program that locks with fcntl or flock, fails with a sharing
// violation. A failure after a successful open is thrown as a
// CFileException naming the file.
#pragma once

#include "platform/public/CFileException.h"
#include "platform/public/CString.h"

class CFile {
public:
    enum OpenFlags : UINT {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareCompat = 0x0000,
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeNoInherit = 0x0080,
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000,
        typeText = 0x4000,
        typeBinary = 0x8000,
    };
    enum SeekPosition : UINT { begin = 0, current = 1, end = 2 };
    static constexpr int hFileNull = -1;

    CFile() = default;
    virtual ~CFile();
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    // FALSE on failure, with the cause, errno and path in *error.
    virtual BOOL Open(LPCTSTR fileName, UINT openFlags, CFileException* error = nullptr);
    virtual ULONGLONG Seek(LONGLONG offset, UINT from);
    virtual ULONGLONG GetLength() const;
    // The count of bytes read; fewer than asked at the end of the file.
    virtual UINT Read(void* buffer, UINT count);
    virtual void Write(const void* buffer, UINT count);
    // Waits until the bytes written are on the device (fdatasync): a
    // write-back failure that the system reports only here is thrown.
    virtual void Flush();
    virtual void Close();
    // Closes without throwing.
    virtual void Abort();

    // What the system says of the open file now: its real length, and
    // whether its path still names it (FALSE once it is deleted, or once
    // another file has taken its name). Linux locks are advisory, so a
    // program that takes no lock can cut, delete or replace the file while
    // it is open. Throws when the system cannot tell.
    struct DiskState {
        ULONGLONG m_length;
        BOOL m_atPath;
    };
    DiskState GetDiskState() const;

    CString GetFilePath() const { return m_strFileName; }
    int m_hFile = hFileNull;

protected:
    // Throws invalidFile when no file is open.
    void CheckOpen() const;

    CString m_strFileName;
};

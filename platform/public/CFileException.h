// A failure of the file layer: a cause, the operating system's error and
// the file's path.
#pragma once

#include "platform/public/CException.h"
#include "platform/public/CString.h"

class CFileException : public CException {
public:
    enum {
        none = 0,
        genericException = 1,
        fileNotFound = 2,
        badPath = 3,
        tooManyOpenFiles = 4,
        accessDenied = 5,
        invalidFile = 6,
        removeCurrentDir = 7,
        directoryFull = 8,
        badSeek = 9,
        hardIO = 10,
        sharingViolation = 11,
        lockViolation = 12,
        diskFull = 13,
        endOfFile = 14,
    };

    explicit CFileException(int cause = none, LONG osError = -1, LPCTSTR fileName = nullptr);

    // The description of the cause with %1 replaced by the path, or by
    // "an unnamed file" when the path is empty.
    BOOL GetErrorMessage(LPTSTR buffer, UINT maxChars, UINT* helpContext = nullptr) const override;
    CString GetErrorMessage() const;

    // The failure kind of an errno value.
    static int OsErrorToException(LONG osError);
    // Throws, by value, the exception of an errno value for a file.
    [[noreturn]] static void ThrowOsError(LONG osError, LPCTSTR fileName = nullptr);

    int m_cause;
    LONG m_lOsError;
    CString m_strFileName;
};

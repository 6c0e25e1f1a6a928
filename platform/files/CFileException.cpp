/*
 * Turns an errno into a file exception's cause, and a cause with a path into an English sentence.
 * ThrowOsError maps the errno, then throws the cause, the raw errno and the path together by
 * value. No text is built at that point: both forms of GetErrorMessage get it from Describe when
 * asked, so they differ only where a caller's buffer is too short.
 */
#include "platform/public/CFileException.h"

#include "platform/public/CodePage.h"

#include <cerrno>
#include <cstring>
#include <string>

namespace {

// Indexed by cause; %1 stands for the file's path.
const char* const kDescriptions[] = {
    "No error occurred.",
    "An unknown error occurred while accessing %1.",
    "%1 was not found.",
    "%1 contains an invalid path.",
    "%1 could not be opened because there are too many open files.",
    "Access to %1 was denied.",
    "An invalid file handle was associated with %1.",
    "%1 could not be removed because it is the current directory.",
    "%1 could not be created because the directory is full.",
    "Seek failed on %1",
    "A hardware I/O error was reported while accessing %1.",
    "A sharing violation occurred while accessing %1.",
    "A locking violation occurred while accessing %1.",
    "Disk full while accessing %1.",
    "An attempt was made to access %1 past its end.",
};
constexpr int kCauseCount = int(sizeof kDescriptions / sizeof kDescriptions[0]);

// The path goes in as data: it is copied, never read as a format, and the
// text inserted is not searched again for %1.
std::string Describe(int cause, const CString& path)
{
    // A cause outside the table, such as -1 or 15, gets the text of entry 1, the unknown error.
    const char* tmpl = kDescriptions[cause >= 0 && cause < kCauseCount ? cause : 1];
    const std::string name = path.IsEmpty() ? std::string("an unnamed file") : path.str();
    std::string out;
    for (const char* p = tmpl; *p; ++p) {
        // Reading p[1] stays inside the string: after a final % it is the terminating 0.
        if (p[0] == '%' && p[1] == '1') {
            out += name;
            ++p;
        } else {
            out += *p;
        }
    }
    return out;
}

}  // namespace

CFileException::CFileException(int cause, LONG osError, LPCTSTR fileName)
    : m_cause(cause), m_lOsError(osError), m_strFileName(fileName)
{
}

CString CFileException::GetErrorMessage() const
{
    return CString(Describe(m_cause, m_strFileName));
}

BOOL CFileException::GetErrorMessage(LPTSTR buffer, UINT maxChars, UINT* helpContext) const
{
    if (helpContext)
        *helpContext = 0;
    if (!buffer || maxChars == 0)
        return FALSE;
    const std::string text = Describe(m_cause, m_strFileName);
    std::size_t n = text.size();
    // maxChars counts the terminating 0 and is at least 1 here, so the subtraction cannot wrap.
    if (n > maxChars - 1) {
        // With maxChars 10, n starts at 9; if text[9] is the second byte of a two-byte character,
        // n drops to 8 and the character is left out whole.
        n = maxChars - 1;
        // A cut through a UTF-8 path must not leave half a character, or
        // the whole text would no longer read as UTF-8.
        if (IsValidUtf8(text.data(), int(text.size())))
            while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
                --n;
    }
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return TRUE;
}

int CFileException::OsErrorToException(LONG osError)
{
    // An errno without a case, EAGAIN for one, becomes genericException; the exact number survives
    // only in the exception's osError.
    switch (osError) {
    case 0:
        return none;
    case ENOENT:
        return fileNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
        return accessDenied;
    case EMFILE:
    case ENFILE:
        return tooManyOpenFiles;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return badPath;
    case EIO:
        return hardIO;
    case ENOSPC:
    case EDQUOT:
        return diskFull;
    case ETXTBSY:
        return sharingViolation;
    default:
        return genericException;
    }
}

void CFileException::ThrowOsError(LONG osError, LPCTSTR fileName)
{
    throw CFileException(OsErrorToException(osError), osError, fileName);
}

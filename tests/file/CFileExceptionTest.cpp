// The descriptions of the file failures, the path inserted as data, and
// the failure kind of each system error.
#include <cerrno>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "platform/public/CFileException.h"

namespace {

// Checks how CFileException turns a cause and a path into a sentence, hands it out as a string or
// in a caller's buffer, and turns an errno value into a cause. Two tables drive the bulk of this,
// one from cause to text and one from errno to cause. The other tests cover odd paths, short
// buffers, default construction and ThrowOsError, which joins the errno mapping with a file name.
// No file is opened, so the paths need not exist.
struct DescriptionCase {
    int cause;
    const char* text;  // with the path /data/a.bin in it
};

// The texts are compared letter by letter. Two differ in form from the rest: none leaves the path
// out, and badSeek has no full stop at its end.
const DescriptionCase kDescriptions[] = {
    {CFileException::none, "No error occurred."},
    {CFileException::genericException, "An unknown error occurred while accessing /data/a.bin."},
    {CFileException::fileNotFound, "/data/a.bin was not found."},
    {CFileException::badPath, "/data/a.bin contains an invalid path."},
    {CFileException::tooManyOpenFiles, "/data/a.bin could not be opened because there are too many open files."},
    {CFileException::accessDenied, "Access to /data/a.bin was denied."},
    {CFileException::invalidFile, "An invalid file handle was associated with /data/a.bin."},
    {CFileException::removeCurrentDir, "/data/a.bin could not be removed because it is the current directory."},
    {CFileException::directoryFull, "/data/a.bin could not be created because the directory is full."},
    {CFileException::badSeek, "Seek failed on /data/a.bin"},
    {CFileException::hardIO, "A hardware I/O error was reported while accessing /data/a.bin."},
    {CFileException::sharingViolation, "A sharing violation occurred while accessing /data/a.bin."},
    {CFileException::lockViolation, "A locking violation occurred while accessing /data/a.bin."},
    {CFileException::diskFull, "Disk full while accessing /data/a.bin."},
    {CFileException::endOfFile, "An attempt was made to access /data/a.bin past its end."},
};

TEST(CFileExceptionDescription, EveryCauseWordForWord)
{
    for (const auto& c : kDescriptions) {
        // The system error is -1 in every round, so the text has to come from the cause and the
        // path alone.
        const CFileException e(c.cause, -1, "/data/a.bin");
        EXPECT_EQ(std::string(e.GetErrorMessage()), c.text) << "cause " << c.cause;
        char buffer[256];
        ASSERT_TRUE(e.GetErrorMessage(buffer, sizeof buffer));
        EXPECT_STREQ(buffer, c.text) << "cause " << c.cause;
    }
}

// A null path is accepted and treated like an empty one. The phrase is inserted as it is, so it
// stays in lower case even at the start of a sentence.
TEST(CFileExceptionDescription, EmptyOrMissingPathIsAnUnnamedFile)
{
    EXPECT_EQ(std::string(CFileException(CFileException::fileNotFound, ENOENT, "").GetErrorMessage()),
              "an unnamed file was not found.");
    EXPECT_EQ(std::string(CFileException(CFileException::accessDenied, EACCES, nullptr).GetErrorMessage()),
              "Access to an unnamed file was denied.");
}

TEST(CFileExceptionDescription, UnknownCauseReadsAsTheUnknownError)
{
    // One value is large and one negative, so the lookup has to be bounded at both ends. The path
    // still appears in the text.
    EXPECT_EQ(std::string(CFileException(99, 0, "/x").GetErrorMessage()),
              "An unknown error occurred while accessing /x.");
    EXPECT_EQ(std::string(CFileException(-3, 0, "/x").GetErrorMessage()),
              "An unknown error occurred while accessing /x.");
}

// A path is data: printf directives and %1 in it are shown as they are,
// and %1 inside the path is not replaced a second time.
TEST(CFileExceptionDescription, PathIsNeverAFormat)
{
    // Among these are a lone % at the very end, where a format parser would look for a following
    // character, and %%1, which must neither shrink to %1 nor have its %1 replaced.
    const char* paths[] = {"/tmp/%s%s%s%n%n", "/tmp/%1/%1.bin", "/tmp/100%", "/tmp/%", "/tmp/%%1"};
    for (const char* path : paths) {
        const CFileException e(CFileException::sharingViolation, EAGAIN, path);
        EXPECT_EQ(std::string(e.GetErrorMessage()),
                  std::string("A sharing violation occurred while accessing ") + path + ".");
    }
}

// The path is passed and compared byte for byte, so a change of encoding or a replacement
// character on the way would show.
TEST(CFileExceptionDescription, UnicodePathAsItIs)
{
    const char* path = "/home/пользователь/файл.bin";
    EXPECT_EQ(std::string(CFileException(CFileException::fileNotFound, ENOENT, path).GetErrorMessage()),
              std::string(path) + " was not found.");
}

TEST(CFileExceptionDescription, BufferIsCutAndTerminated)
{
    const CFileException e(CFileException::fileNotFound, ENOENT, "/abc");
    char buffer[8];
    std::memset(buffer, 'X', sizeof buffer);
    // The 6 counts the terminator: five characters of "/abc was not found." fit, and the zero goes
    // to buffer[5].
    ASSERT_TRUE(e.GetErrorMessage(buffer, 6));
    EXPECT_STREQ(buffer, "/abc ");
    EXPECT_EQ(buffer[6], 'X');  // nothing written past maxChars

    // Room for the terminator alone is still a success, with an empty text. With no room at all,
    // or no buffer, the call returns false.
    ASSERT_TRUE(e.GetErrorMessage(buffer, 1));
    EXPECT_STREQ(buffer, "");
    EXPECT_FALSE(e.GetErrorMessage(buffer, 0));
    EXPECT_FALSE(e.GetErrorMessage(nullptr, 10));
}

// Cutting a UTF-8 path never leaves half a character, which would turn
// the whole description into something else when shown.
TEST(CFileExceptionDescription, CutKeepsUtf8Whole)
{
    const CFileException e(CFileException::fileNotFound, ENOENT, "/жж");  // "/" then 2 + 2 bytes
    char buffer[8];
    // The first "ж" ends at byte 3 and the second would need byte 5, so the text stops at 3 bytes
    // although 4 would fit.
    ASSERT_TRUE(e.GetErrorMessage(buffer, 5));  // room for 4: "/", "ж", then half of "ж"
    EXPECT_STREQ(buffer, "/ж");
}

TEST(CFileExceptionDescription, HelpContextIsZero)
{
    const CFileException e(CFileException::diskFull, ENOSPC, "/x");
    char buffer[64];
    // Starts at a nonzero value, so the check passes only if the call stores the zero.
    UINT help = 77;
    ASSERT_TRUE(e.GetErrorMessage(buffer, sizeof buffer, &help));
    EXPECT_EQ(help, 0u);
}

TEST(CFileExceptionConstruction, DefaultsAreNoCauseAndNoError)
{
    const CFileException e;
    EXPECT_EQ(e.m_cause, CFileException::none);
    // This default is not neutral to OsErrorToException, which maps -1 to genericException, while
    // the cause of a default object is none.
    EXPECT_EQ(e.m_lOsError, -1);
    EXPECT_TRUE(e.m_strFileName.IsEmpty());
    EXPECT_EQ(std::string(e.GetErrorMessage()), "No error occurred.");
}

struct ErrnoCase {
    int osError;
    int cause;
};

// Several errno values share one cause, so the cause alone does not tell which error it was;
// m_lOsError keeps the number. Values such as EINVAL and EBADF have no kind of their own here and
// give genericException, as does -1. The row for 0 is the only one that gives none.
const ErrnoCase kErrnos[] = {
    {0, CFileException::none},
    {ENOENT, CFileException::fileNotFound},
    {EACCES, CFileException::accessDenied},
    {EPERM, CFileException::accessDenied},
    {EROFS, CFileException::accessDenied},
    {EISDIR, CFileException::accessDenied},
    {EMFILE, CFileException::tooManyOpenFiles},
    {ENFILE, CFileException::tooManyOpenFiles},
    {ENOTDIR, CFileException::badPath},
    {ENAMETOOLONG, CFileException::badPath},
    {ELOOP, CFileException::badPath},
    {EIO, CFileException::hardIO},
    {ENOSPC, CFileException::diskFull},
    {EDQUOT, CFileException::diskFull},
    {ETXTBSY, CFileException::sharingViolation},
    {EINVAL, CFileException::genericException},
    {EBADF, CFileException::genericException},
    {ENXIO, CFileException::genericException},
    {-1, CFileException::genericException},
};

TEST(CFileExceptionOsError, EachErrnoToItsKind)
{
    for (const auto& c : kErrnos)
        EXPECT_EQ(CFileException::OsErrorToException(c.osError), c.cause) << "errno " << c.osError;
}

TEST(CFileExceptionOsError, ThrowOsErrorThrowsByValueWithTheName)
{
    try {
        // The cause is not passed in: ThrowOsError derives it, here diskFull from ENOSPC.
        CFileException::ThrowOsError(ENOSPC, "/x/y");
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_cause, CFileException::diskFull);
        EXPECT_EQ(e.m_lOsError, ENOSPC);
        EXPECT_EQ(std::string(e.m_strFileName), "/x/y");
        // Leaving from the handler means that the FAIL below is reached only when nothing was
        // thrown.
        return;
    }
    FAIL() << "nothing thrown";
}

}  // namespace

#include "platform/files/MissingPath.h"

#include <cerrno>
#include <climits>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/files/SysCalls.h"
#include "platform/public/CFileException.h"

namespace platform_files {

namespace {

// The folder part of a path, "." for a bare name; a trailing slash does
// not start a folder of its own.
std::string FolderOf(const std::string& path)
{
    std::string p = path;
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    const std::size_t slash = p.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return p.substr(0, slash);
}

}  // namespace

int MissingPathCause(const char* path)
{
    std::string p = path;
    // Follow the links of the last name as the open did; a loop would have
    // been ELOOP rather than ENOENT, but the count bounds it anyway.
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            break;
        char target[PATH_MAX];
        const ssize_t n = ::readlink(p.c_str(), target, sizeof target - 1);
        if (n <= 0)
            break;
        target[n] = '\0';
        p = target[0] == '/' ? std::string(target) : FolderOf(p) + "/" + target;
    }
    struct stat folder;
    if (SysStat(FolderOf(p).c_str(), &folder) == 0)
        return S_ISDIR(folder.st_mode) ? CFileException::fileNotFound : CFileException::badPath;
    // A folder that cannot be looked at for another reason is not known
    // to be missing.
    return errno == ENOENT || errno == ENOTDIR ? CFileException::badPath : CFileException::fileNotFound;
}

}  // namespace platform_files

// The system calls of the file layer, each behind the test seam: a call
// asks the fault stand-in first and fails with its errno when it gives
// one. Outside tests the stand-in is empty and costs one branch. Calls
// that their callers do not restart retry an interruption here.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>
#include <sys/vfs.h>

namespace platform_files {

int SysOpen(const char* path, int flags);
int SysStat(const char* path, struct stat* st);
int SysFstat(int fd, struct stat* st);
int SysStatfs(const char* path, struct statfs* st);
int SysFstatfs(int fd, struct statfs* st);
off_t SysLseek(int fd, off_t offset, int whence);
ssize_t SysRead(int fd, void* buffer, size_t count);
ssize_t SysWrite(int fd, const void* buffer, size_t count);
int SysFdatasync(int fd);
// A non-blocking flock.
int SysFlock(int fd, int operation);
// A close that fails has still released the descriptor, as on Linux.
int SysClose(int fd);

}  // namespace platform_files

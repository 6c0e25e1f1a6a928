// The share modes on Linux, where no lock is mandatory: two advisory locks
// that together keep out every program that locks, whichever kind it uses.
#pragma once

namespace platform_files {

// Whether flock on a file system of this statfs magic is a lock of its
// own. On NFS the kernel makes flock a byte-range lock over the whole
// file, the very lock the OFD lock already is, so taking both there would
// have the open conflict with itself.
bool FlockStandsApart(unsigned long fsMagic);

// Locks the whole file for the open file description: an OFD lock, and a
// flock where it stands apart (a write lock, or a read lock for a reader).
// 0, or the errno of the lock that failed; EAGAIN when another holder is
// in the way.
int LockWholeFile(int fd, bool writes);

}  // namespace platform_files

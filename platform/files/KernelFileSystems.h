// File systems whose files are the kernel's own settings and reports, not
// stored bytes: proc, sysfs, debugfs, configfs, securityfs, tracefs,
// cgroup (both versions), bpf, pstore and efivarfs. Such a file claims a
// size it does not have (4096, or 0) and takes a write at any offset as
// the whole new value, so a byte typed into a cell would change a setting
// somewhere the page does not show.
#pragma once

namespace platform_files {

// The f_type of a statfs answer.
bool IsKernelFileSystem(unsigned long type);

}  // namespace platform_files

#include "platform/files/KernelFileSystems.h"

#include <linux/magic.h>

namespace platform_files {

namespace {

// Not in the system's header, though the kernel has used it for long.
constexpr unsigned long kConfigfsMagic = 0x62656570;

constexpr unsigned long kKernelTypes[] = {
    PROC_SUPER_MAGIC, SYSFS_MAGIC,        DEBUGFS_MAGIC,       kConfigfsMagic, SECURITYFS_MAGIC, TRACEFS_MAGIC,
    CGROUP_SUPER_MAGIC, CGROUP2_SUPER_MAGIC, BPF_FS_MAGIC, PSTOREFS_MAGIC, EFIVARFS_MAGIC,
};

}  // namespace

bool IsKernelFileSystem(unsigned long type)
{
    // f_type is a signed word that carries a 32-bit magic: compare the low 32 bits.
    const unsigned long magic = type & 0xFFFFFFFFul;
    for (unsigned long t : kKernelTypes)
        if (magic == t)
            return true;
    return false;
}

}  // namespace platform_files

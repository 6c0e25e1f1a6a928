// Resident memory of a process as the kernel counts it (VmRSS).
#pragma once

#include <fstream>
#include <string>

// VmRSS in KiB of the process whose /proc folder is given; -1 when unknown.
inline long ResidentKiB(const std::string& procFolder = "/proc/self")
{
    std::ifstream status(procFolder + "/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            long kib = -1;
            status >> kib;
            return kib;
        }
        status.ignore(1 << 12, '\n');
    }
    return -1;
}

// Resident memory of a process as the kernel counts it (VmRSS), and its heap.
#pragma once

#include <cctype>
#include <fstream>
#include <string>

// A figure in KiB of the status of the process whose /proc folder is
// given, by its key ("VmRSS:"); -1 when unknown.
inline long StatusKiB(const std::string& procFolder, const std::string& wanted)
{
    std::ifstream status(procFolder + "/status");
    std::string key;
    while (status >> key) {
        if (key == wanted) {
            long kib = -1;
            status >> kib;
            return kib;
        }
        status.ignore(1 << 12, '\n');
    }
    return -1;
}

// VmRSS in KiB; -1 when unknown.
inline long ResidentKiB(const std::string& procFolder = "/proc/self") { return StatusKiB(procFolder, "VmRSS:"); }

// Of VmRSS, the anonymous pages (heap, stacks, other memory of the process's
// own): what stays when the file pages, which the page cache holds anyway,
// are left out.
inline long AnonymousKiB(const std::string& procFolder = "/proc/self") { return StatusKiB(procFolder, "RssAnon:"); }

// The resident KiB of the process's heap (the [heap] mapping of smaps: what
// the allocator took with brk); -1 when unknown.
inline long HeapKiB(const std::string& procFolder = "/proc/self")
{
    std::ifstream smaps(procFolder + "/smaps");
    std::string line;
    bool inHeap = false;
    while (std::getline(smaps, line)) {
        if (!line.empty() && std::isxdigit(static_cast<unsigned char>(line[0])) && line.find(' ') < line.find(':')) {
            inHeap = line.size() >= 6 && line.compare(line.size() - 6, 6, "[heap]") == 0;
            continue;
        }
        if (inHeap && line.compare(0, 4, "Rss:") == 0)
            return std::stol(line.substr(4));
    }
    return -1;
}

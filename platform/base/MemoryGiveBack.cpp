// One heap for all threads, and what the toolkit's Open dialog leaves
// behind once it is gone, given back. The dialog's icons for files and
// folders stay in the toolkit's picture cache and its icon theme index;
// its widgets, folder model and the model's helper thread leave heap that
// the allocator keeps unless told to give it back; and the code and data
// files it read (the dialog's and the file model's code, the collation and
// MIME tables, its fonts) stay counted in the process's resident pages.
// All of it is let go a moment after the dialog, when the deferred
// deletions of its parts have run. Of the files' pages only those that
// came in while the dialog ran, and only where nothing was written, are
// dropped: nothing can be lost, and a page used again comes back from the
// page cache.
#include "platform/base/MemoryGiveBack.h"

#include <fcntl.h>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <QIcon>
#include <QPixmapCache>
#include <QThreadPool>
#include <QTimer>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace platform_internal {

namespace {

const unsigned long kPage = unsigned(sysconf(_SC_PAGESIZE));

struct FileMapping {
    unsigned long start = 0, end = 0;
    bool written = false;  // a page differs from the file
    std::vector<bool> resident;
};

// The read-only file mappings of this process, with their resident pages.
std::vector<FileMapping> ReadOnlyFileMappings()
{
    std::vector<FileMapping> found;
    std::FILE* smaps = std::fopen("/proc/self/smaps", "re");
    if (!smaps)
        return found;
    char line[512];
    bool inFile = false;
    while (std::fgets(line, sizeof line, smaps)) {
        unsigned long start = 0, end = 0, offset = 0, inode = 0;
        char perms[8] = {}, device[16] = {}, path[256] = {};
        const int fields = std::sscanf(line, "%lx-%lx %7s %lx %15s %lu %255s", &start, &end, perms, &offset, device,
                                       &inode, path);
        if (fields >= 6) {
            inFile = fields == 7 && inode != 0 && path[0] == '/' && perms[1] == '-';
            if (inFile)
                found.push_back(FileMapping{start, end, false, {}});
            continue;
        }
        long kb = 0;
        if (inFile && (std::sscanf(line, "Private_Dirty: %ld kB", &kb) == 1 ||
                       std::sscanf(line, "Shared_Dirty: %ld kB", &kb) == 1 ||
                       std::sscanf(line, "Anonymous: %ld kB", &kb) == 1) &&
            kb != 0)
            found.back().written = true;
    }
    std::fclose(smaps);
    const int pagemap = open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
    if (pagemap < 0)
        return {};
    std::vector<std::uint64_t> entries;
    for (FileMapping& m : found) {
        const std::size_t pages = (m.end - m.start) / kPage;
        entries.resize(pages);
        const auto bytes = ssize_t(pages * sizeof(std::uint64_t));
        if (pread(pagemap, entries.data(), std::size_t(bytes), off_t(m.start / kPage * sizeof(std::uint64_t))) != bytes) {
            m.written = true;  // unknown: leave it alone
            continue;
        }
        m.resident.resize(pages);
        for (std::size_t i = 0; i < pages; ++i)
            m.resident[i] = (entries[i] >> 63) != 0;
    }
    close(pagemap);
    return found;
}

std::vector<FileMapping>& Before()
{
    static auto* before = new std::vector<FileMapping>;
    return *before;
}

bool WasResident(unsigned long address)
{
    for (const FileMapping& m : Before())
        if (address >= m.start && address < m.end)
            return m.resident.empty() || m.resident[(address - m.start) / kPage];
    return false;
}

void DropPagesThatCameWithTheDialog()
{
    for (const FileMapping& m : ReadOnlyFileMappings()) {
        if (m.written)
            continue;
        unsigned long runStart = 0;
        auto flush = [&](unsigned long end) {
            if (runStart != 0)
                madvise(reinterpret_cast<void*>(runStart), end - runStart, MADV_DONTNEED);
            runStart = 0;
        };
        for (std::size_t i = 0; i < m.resident.size(); ++i) {
            const unsigned long page = m.start + i * kPage;
            if (m.resident[i] && !WasResident(page)) {
                if (runStart == 0)
                    runStart = page;
            } else {
                flush(page);
            }
        }
        flush(m.end);
    }
    Before().clear();
    Before().shrink_to_fit();
}

// The main thread's stack beneath where it stands now, a moment after the
// dialog: the pages the start-up's and the dialog's deep call chains
// touched hold nothing any more, and a call that reaches them again gets
// zeroed pages, as a stack that never went so deep would. Two pages under
// this call are kept, for the calls it makes.
void DropStackBeneath()
{
    char here = 0;
    const auto sp = reinterpret_cast<unsigned long>(&here);
    std::FILE* maps = std::fopen("/proc/self/maps", "re");
    if (!maps)
        return;
    char line[512];
    unsigned long start = 0, end = 0;
    bool found = false;
    while (!found && std::fgets(line, sizeof line, maps))
        found = std::strstr(line, "[stack]") && std::sscanf(line, "%lx-%lx", &start, &end) == 2 && sp >= start &&
                sp < end;
    std::fclose(maps);
    const unsigned long below = (sp & ~(kPage - 1)) - 2 * kPage;
    if (found && below > start)
        madvise(reinterpret_cast<void*>(start), below - start, MADV_DONTNEED);
}

}  // namespace

void ShareOneHeap()
{
    // Each thread that allocates would otherwise get a heap of its own,
    // kept for good with its pages once the thread is gone: the toolkit's
    // short-lived painting and file-listing threads cost a few hundred
    // kilobytes each that way, and the dialog's cycles tens of megabytes
    // in all. Our threads allocate little, so sharing costs nothing
    // noticeable.
    mallopt(M_ARENA_MAX, 1);
}

void NoteResidentPagesBeforeDialog() { Before() = ReadOnlyFileMappings(); }

void ReleaseDialogLeftovers()
{
    QTimer::singleShot(250, [] {
        QPixmapCache::clear();
        // Setting the search paths anew empties the icon themes' index.
        QIcon::setThemeSearchPaths(QIcon::themeSearchPaths());
        // The painter's helper threads the dialog's long lines started end
        // now rather than idle for half a minute; with nothing running
        // this waits for nothing, and the next long line starts them again.
        QThreadPool::globalInstance()->waitForDone(0);
        DropPagesThatCameWithTheDialog();
        DropStackBeneath();
        // Last, so the heap the page lists took goes back too.
        malloc_trim(0);
    });
}

}  // namespace platform_internal

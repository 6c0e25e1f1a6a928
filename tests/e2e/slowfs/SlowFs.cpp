// A pass-through file system that mirrors a folder and makes every read and
// write wait, as a slow network share or USB stick does, for the tests and
// benchmarks that must see the program fall behind its input:
//   varnel_slowfs [--io-delay=MS[-MS]] [--meta-delay=MS[-MS]] [--seed=N]
//                 [--log=FILE] BACKING MOUNTPOINT
// Reads, writes and fsyncs wait the I/O delay; lookups, status, opens and
// directory listings the metadata delay (0 unless given). A range waits a
// time drawn evenly from it. The kernel caches neither data nor status, so
// each call of the program reaches this server and waits. It runs in the
// foreground, one request at a time as one disk queue would, and is ended
// with SIGTERM, which unmounts it; should it die otherwise, fusermount3
// unmounts it (auto_unmount). With --log, each call is written with its
// start time (ms since the mount), what it touched and how long it took.
#define FUSE_USE_VERSION 31

#include <dirent.h>
#include <fcntl.h>
#include <fuse.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Delay {
    int lowMs = 0;
    int highMs = 0;
};

struct Server {
    std::string backing;
    Delay io;
    Delay meta;
    std::mt19937 random;
    std::FILE* log = nullptr;
    Clock::time_point start = Clock::now();
    std::mutex lock;
};

Server g_server;

std::string Backed(const char* path) { return g_server.backing + path; }

// Waits out the delay of one call and, when logging, writes the call down.
// Made at the start of a call and ended with its result.
class Call {
public:
    Call(const char* name, const Delay& delay, const char* path, off_t offset = -1, size_t size = 0)
        : m_name(name), m_path(path ? path : ""), m_offset(offset), m_size(size), m_begin(Clock::now())
    {
        int ms;
        {
            std::lock_guard<std::mutex> guard(g_server.lock);
            ms = delay.lowMs + int(std::uniform_int_distribution<int>(0, delay.highMs - delay.lowMs)(g_server.random));
        }
        if (ms > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
    int Done(int result)
    {
        if (g_server.log == nullptr)
            return result;
        const auto ms = [](Clock::duration d) {
            return std::chrono::duration_cast<std::chrono::microseconds>(d).count() / 1000.0;
        };
        std::lock_guard<std::mutex> guard(g_server.lock);
        std::fprintf(g_server.log, "%10.1f %-8s %s", ms(m_begin - g_server.start), m_name, m_path.c_str());
        if (m_offset >= 0)
            std::fprintf(g_server.log, " @%lld+%zu", (long long)m_offset, m_size);
        std::fprintf(g_server.log, " -> %d in %.1f ms\n", result, ms(Clock::now() - m_begin));
        std::fflush(g_server.log);
        return result;
    }

private:
    const char* m_name;
    std::string m_path;
    off_t m_offset;
    size_t m_size;
    Clock::time_point m_begin;
};

int Result(int r) { return r < 0 ? -errno : r; }

void* Init(fuse_conn_info* connection, fuse_config* config)
{
    // Nothing answered from the kernel's caches: every status and every
    // byte comes from here, after its wait.
    config->attr_timeout = 0;
    config->entry_timeout = 0;
    config->negative_timeout = 0;
    config->direct_io = 1;
    config->kernel_cache = 0;
    config->use_ino = 1;
    connection->want &= ~FUSE_CAP_WRITEBACK_CACHE;
    g_server.start = Clock::now();
    return nullptr;
}

int GetAttr(const char* path, struct stat* st, fuse_file_info* fi)
{
    Call call("getattr", g_server.meta, path);
    const int r = fi != nullptr ? ::fstat(int(fi->fh), st) : ::lstat(Backed(path).c_str(), st);
    return call.Done(Result(r));
}

int Access(const char* path, int mask)
{
    Call call("access", g_server.meta, path);
    return call.Done(Result(::access(Backed(path).c_str(), mask)));
}

int ReadDir(const char* path, void* buffer, fuse_fill_dir_t fill, off_t, fuse_file_info*, fuse_readdir_flags)
{
    Call call("readdir", g_server.meta, path);
    DIR* dir = ::opendir(Backed(path).c_str());
    if (dir == nullptr)
        return call.Done(-errno);
    while (dirent* entry = ::readdir(dir)) {
        struct stat st {};
        st.st_ino = entry->d_ino;
        st.st_mode = mode_t(entry->d_type) << 12;
        if (fill(buffer, entry->d_name, &st, 0, fuse_fill_dir_flags(0)) != 0)
            break;
    }
    ::closedir(dir);
    return call.Done(0);
}

int Open(const char* path, fuse_file_info* fi)
{
    Call call("open", g_server.meta, path);
    const int fd = ::open(Backed(path).c_str(), fi->flags);
    if (fd < 0)
        return call.Done(-errno);
    fi->fh = uint64_t(fd);
    return call.Done(0);
}

int Create(const char* path, mode_t mode, fuse_file_info* fi)
{
    Call call("create", g_server.meta, path);
    const int fd = ::open(Backed(path).c_str(), fi->flags, mode);
    if (fd < 0)
        return call.Done(-errno);
    fi->fh = uint64_t(fd);
    return call.Done(0);
}

int Read(const char* path, char* buffer, size_t size, off_t offset, fuse_file_info* fi)
{
    Call call("read", g_server.io, path, offset, size);
    return call.Done(Result(int(::pread(int(fi->fh), buffer, size, offset))));
}

int Write(const char* path, const char* buffer, size_t size, off_t offset, fuse_file_info* fi)
{
    Call call("write", g_server.io, path, offset, size);
    return call.Done(Result(int(::pwrite(int(fi->fh), buffer, size, offset))));
}

int Fsync(const char* path, int dataOnly, fuse_file_info* fi)
{
    Call call("fsync", g_server.io, path);
    return call.Done(Result(dataOnly ? ::fdatasync(int(fi->fh)) : ::fsync(int(fi->fh))));
}

int Release(const char* path, fuse_file_info* fi)
{
    Call call("release", Delay{}, path);
    return call.Done(Result(::close(int(fi->fh))));
}

int Truncate(const char* path, off_t size, fuse_file_info* fi)
{
    Call call("truncate", g_server.io, path, size);
    const int r = fi != nullptr ? ::ftruncate(int(fi->fh), size) : ::truncate(Backed(path).c_str(), size);
    return call.Done(Result(r));
}

int Unlink(const char* path)
{
    Call call("unlink", g_server.meta, path);
    return call.Done(Result(::unlink(Backed(path).c_str())));
}

int StatFs(const char* path, struct statvfs* st)
{
    Call call("statfs", g_server.meta, path);
    return call.Done(Result(::statvfs(Backed(path).c_str(), st)));
}

// "150" or "100-200", in milliseconds.
bool ParseDelay(const char* text, Delay* delay)
{
    char* end = nullptr;
    const long low = std::strtol(text, &end, 10);
    long high = low;
    if (*end == '-')
        high = std::strtol(end + 1, &end, 10);
    if (*end != '\0' || low < 0 || high < low || high > 60000)
        return false;
    *delay = Delay{int(low), int(high)};
    return true;
}

int Usage()
{
    std::fprintf(stderr,
                 "usage: varnel_slowfs [--io-delay=MS[-MS]] [--meta-delay=MS[-MS]] [--seed=N] "
                 "[--log=FILE] BACKING MOUNTPOINT\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> places;
    unsigned seed = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&](const char* name) {
            return a.rfind(name, 0) == 0 ? a.c_str() + std::strlen(name) : nullptr;
        };
        if (const char* v = value("--io-delay=")) {
            if (!ParseDelay(v, &g_server.io))
                return Usage();
        } else if (const char* v = value("--meta-delay=")) {
            if (!ParseDelay(v, &g_server.meta))
                return Usage();
        } else if (const char* v = value("--seed=")) {
            seed = unsigned(std::strtoul(v, nullptr, 10));
        } else if (const char* v = value("--log=")) {
            g_server.log = std::fopen(v, "w");
            if (g_server.log == nullptr) {
                std::perror(v);
                return 1;
            }
        } else if (a.rfind("-", 0) == 0) {
            return Usage();
        } else {
            places.push_back(a);
        }
    }
    if (places.size() != 2)
        return Usage();
    char* backing = ::realpath(places[0].c_str(), nullptr);
    if (backing == nullptr) {
        std::perror(places[0].c_str());
        return 1;
    }
    g_server.backing = backing;
    std::free(backing);
    g_server.random.seed(seed);

    fuse_operations ops{};
    ops.init = Init;
    ops.getattr = GetAttr;
    ops.access = Access;
    ops.readdir = ReadDir;
    ops.open = Open;
    ops.create = Create;
    ops.read = Read;
    ops.write = Write;
    ops.fsync = Fsync;
    ops.release = Release;
    ops.truncate = Truncate;
    ops.unlink = Unlink;
    ops.statfs = StatFs;

    std::vector<std::string> fuseArgs{argv[0], "-f", "-s", "-o", "fsname=varnel-slowfs,subtype=slowfs,auto_unmount",
                                      places[1]};
    std::vector<char*> fuseArgv;
    for (std::string& a : fuseArgs)
        fuseArgv.push_back(a.data());
    return fuse_main(int(fuseArgv.size()), fuseArgv.data(), &ops, nullptr);
}

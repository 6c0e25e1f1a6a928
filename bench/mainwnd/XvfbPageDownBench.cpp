// The real program under a virtual X server of its own, driven with real X
// input (xdotool, which this benchmark needs): a 64 MiB random file opened
// through the Open dialog, 400 Page Down presses 12 ms apart, and the CPU
// time of the whole process per press, from /proc/PID/stat (utime + stime,
// clock ticks) and from the threads' schedstat (nanoseconds). Beside it the
// same presses of a key the window ignores (F9), a floor. Then resident
// memory (VmRSS): at start, after opening through the dialog, across 100
// open/close cycles through the dialog, and with a 1 KiB file against a
// 64 GiB sparse file. A pointer swept fast over the grid: CPU per move, and
// how far behind the program falls. The second floor, the flush of the whole window with
// nothing painted, is mainwnd_bench's, run on the same X server; so is a
// third, the copying of the pixels of a page with nothing else done.
//   xvfb_bench [CYCLES]   (default 100)
// With XVFB_BENCH_PROFILE=FILE set, perf records the program's Page Downs
// (call graphs by DWARF) into FILE; with XVFB_BENCH_SMAPS=DIR, the
// program's /proc smaps at each memory reading go to DIR/smaps.0, 1, ...
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "../../tests/e2e/ChildProcess.h"
#include "../../tests/e2e/XScreen.h"
#include "ResidentMemory.h"
#include "mainwnd/ByteGridLayout.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr POINT kOrigin{9, 10};
constexpr int kClientHeight = kOrigin.y + OUTER_BOTTOM;
constexpr std::uint32_t kCellRgb = 0xE6FFFF;
constexpr int kPresses = 400;

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

struct Cpu {
    long ticks = 0;          // utime + stime
    long long nanos = 0;     // sum over the threads' schedstat
};

Cpu CpuOf(pid_t pid)
{
    Cpu cpu;
    cpu.ticks = CpuTicksOf(pid);
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    std::error_code ignored;
    for (const auto& task : fs::directory_iterator(tasks, ignored)) {
        std::ifstream s(task.path() / "schedstat");
        long long ns = 0;
        if (s >> ns)
            cpu.nanos += ns;
    }
    return cpu;
}

// The program's resident memory; with XVFB_BENCH_SMAPS set, its smaps kept too.
long ResidentKiBOf(pid_t pid)
{
    if (const char* dump = std::getenv("XVFB_BENCH_SMAPS")) {
        static int n = 0;
        std::ifstream from("/proc/" + std::to_string(pid) + "/smaps");
        std::ofstream(std::string(dump) + "/smaps." + std::to_string(n++)) << from.rdbuf();
    }
    return ResidentKiB("/proc/" + std::to_string(pid));
}

class Session {
public:
    bool Start()
    {
        if (!m_display.Start(1280, 1024))
            return Fail("Xvfb did not start");
        m_screen = std::make_unique<XScreen>(m_display.Name());
        if (!m_program.Start({VARNEL_EXE}, {"DISPLAY=" + m_display.Name(), "QT_QPA_PLATFORM=xcb"}))
            return Fail("cannot start varnel");
        const auto deadline = Clock::now() + std::chrono::seconds(30);
        while (Clock::now() < deadline) {
            if (m_screen->FindWindow("Varnel", &m_main)) {
                const RECT cell = CharCellRect(kOrigin, 0, 0);
                if (m_screen->RootPixel(m_main.x + cell.left + 1, ClientTop() + cell.top + 1) == kCellRgb)
                    return true;
            }
            Sleep(20);
        }
        return Fail("no painted window");
    }
    ~Session()
    {
        m_program.Stop();
        m_screen.reset();  // before the server: Xlib ends the process on a lost link
        m_display.Stop();
    }

    pid_t Pid() const { return m_program.Pid(); }
    const std::string& Display() const { return m_display.Name(); }

    CommandResult Xdotool(const std::string& arguments)
    {
        return RunCommand("DISPLAY=" + m_display.Name() + " xdotool " + arguments);
    }

    // The pointer over the window below the grid, where no cell is, so the
    // keys go to the window and nothing is hovered.
    void PointerAside()
    {
        Xdotool("mousemove " + std::to_string(m_main.x + 300) + " " + std::to_string(m_main.y + m_main.height - 4));
    }

    // Until the process has used less than 1 ms of CPU over 300 ms.
    void WaitIdle()
    {
        Cpu last = CpuOf(Pid());
        for (int i = 0; i < 100; ++i) {
            Sleep(300);
            const Cpu now = CpuOf(Pid());
            if (now.nanos - last.nanos < 1000000)
                return;
            last = now;
        }
    }

    bool Open(const std::string& path)
    {
        if (!ChooseFromFileMenu("Down Return"))
            return Fail("the File menu did not open");
        if (!WaitForWindow("Открыть", true))
            return Fail("no Open dialog");
        Sleep(200);
        Xdotool("type --delay 5 '" + path + "'");
        Xdotool("key Return");
        if (!WaitForWindow("Varnel:  " + path, true))
            return Fail("the file did not open");
        return true;
    }

    bool Close()
    {
        if (!ChooseFromFileMenu("Down Down Return"))
            return Fail("the File menu did not open");
        if (!WaitForWindow("Varnel", true))
            return Fail("the file did not close");
        return true;
    }

    // Types two hex digits over the byte of the character cell's hex cell.
    void TypeAt(int column, int row, const std::string& digits)
    {
        const RECT r = CharCellRect(kOrigin, column, row);
        Xdotool("mousemove " + std::to_string(m_main.x + (r.left + r.right) / 2) + " " +
                std::to_string(ClientTop() + (r.top + r.bottom) / 2) + " sleep 0.2 type --delay 30 " + digits);
    }

    // A screen point of the character cells' area, in client pixels.
    std::string CharAreaPoint(int x, int y) const
    {
        const RECT first = CharCellRect(kOrigin, 0, 0);
        return std::to_string(m_main.x + first.left + x) + " " + std::to_string(ClientTop() + first.top + y);
    }
    bool RowLabelLit(int row)
    {
        const RECT r = RowLabelRect(kOrigin, row);
        return m_screen->RootPixel(m_main.x + r.left + 2, ClientTop() + r.top + 2) == 0x000000;
    }

private:
    bool Fail(const std::string& why)
    {
        std::fprintf(stderr, "xvfb_bench: %s\n", why.c_str());
        return false;
    }
    int ClientTop() const { return m_main.y + m_main.height - kClientHeight; }
    int MenuHeight() const { return m_main.height - kClientHeight; }

    bool WaitForWindow(const std::string& name, bool mapped)
    {
        WindowGeometry found;
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        while (Clock::now() < deadline) {
            if (m_screen->FindWindow(name, &found) == mapped)
                return true;
            Sleep(10);
        }
        return false;
    }

    std::vector<std::uint32_t> CaptureAtRest(int x, int y, int w, int h)
    {
        std::vector<std::uint32_t> last = m_screen->Capture(x, y, w, h);
        for (int i = 0; i < 50; ++i) {
            Sleep(40);
            std::vector<std::uint32_t> now = m_screen->Capture(x, y, w, h);
            if (now == last)
                break;
            last = std::move(now);
        }
        return last;
    }

    // The first title of the menu bar: the first run of ink from the left.
    int FileTitleCentre()
    {
        const int width = 120, height = MenuHeight();
        const std::vector<std::uint32_t> bar = CaptureAtRest(m_main.x, m_main.y, width, height);
        int first = -1, last = -1;
        for (int x = 0; x < width && !bar.empty(); ++x) {
            bool ink = false;
            for (int y = 2; y < height - 2 && !ink; ++y) {
                const std::uint32_t c = bar[std::size_t(y) * width + x];
                ink = ((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF) < 3 * 128;
            }
            if (!ink)
                continue;
            if (first >= 0 && x - last > 8)
                break;
            if (first < 0)
                first = x;
            last = x;
        }
        return first < 0 ? m_main.x + 20 : m_main.x + (first + last) / 2;
    }

    bool ChooseFromFileMenu(const std::string& keys)
    {
        Xdotool("mousemove 0 0");
        const int title = FileTitleCentre();
        const int left = title - 10, top = m_main.y + MenuHeight() + 2;
        const std::vector<std::uint32_t> before = CaptureAtRest(left, top, 60, 16);
        Xdotool("mousemove " + std::to_string(title) + " " + std::to_string(m_main.y + MenuHeight() / 2) + " click 1");
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        while (m_screen->Capture(left, top, 60, 16) == before) {
            if (Clock::now() > deadline)
                return false;
            Sleep(10);
        }
        Xdotool("key --delay 60 " + keys);
        return true;
    }

    VirtualDisplay m_display;
    std::unique_ptr<XScreen> m_screen;
    ChildProcess m_program;
    WindowGeometry m_main;
};

std::string MakeFile(const fs::path& dir, const char* name, std::uint64_t length, std::size_t randomBytes)
{
    const std::string path = (dir / name).string();
    const int fd = open(path.c_str(), O_CREAT | O_TRUNC | O_RDWR | O_CLOEXEC, 0644);
    std::mt19937_64 random(12345);
    std::vector<std::uint64_t> chunk(1 << 13);
    for (std::size_t at = 0; at < randomBytes; at += chunk.size() * 8) {
        for (auto& w : chunk)
            w = random();
        const std::size_t n = std::min(chunk.size() * 8, randomBytes - at);
        if (pwrite(fd, chunk.data(), n, off_t(at)) != ssize_t(n))
            std::perror("pwrite");
    }
    if (ftruncate(fd, off_t(length)) != 0)
        std::perror("ftruncate");
    close(fd);
    return path;
}

// CPU per press of a key sent kPresses times, 12 ms apart.
double PerPress(Session& s, const char* key, double* fromTicksMs)
{
    s.WaitIdle();
    const Cpu before = CpuOf(s.Pid());
    std::string keys;
    for (int i = 0; i < kPresses; ++i)
        keys += std::string(" ") + key;
    s.Xdotool("key --delay 12" + keys);
    s.WaitIdle();
    const Cpu after = CpuOf(s.Pid());
    *fromTicksMs = double(after.ticks - before.ticks) * 1000.0 / double(sysconf(_SC_CLK_TCK)) / kPresses;
    return double(after.nanos - before.nanos) / 1e6 / kPresses;
}

// A pointer swept fast over the character cells: kMoves moves, each a few
// pixels from the last, pauseMs apart (xdotool's own pace is about 0.1 ms a
// move when pauseMs is 0). CPU per move, the time xdotool took to send them,
// and how long after the last move its cell was lit: the lag the program
// had fallen behind by.
constexpr int kMoves = 2000;

double PerMove(Session& s, int pauseMs, double* sendMs, double* lagMs)
{
    const RECT first = CharCellRect(kOrigin, 0, 0), last = CharCellRect(kOrigin, 15, 19);
    const int width = last.right - first.left, height = last.bottom - first.top;
    // Rows of the area, left to right then back, 5 pixels a step; the sweep
    // ends in the middle of row 10's cells, away from row 19 where it began.
    std::vector<std::pair<int, int>> path;
    for (int y = 2; int(path.size()) < kMoves; y = (y + 7) % height)
        for (int x = 2; x < width - 2 && int(path.size()) < kMoves; x += 5)
            path.emplace_back((y / 7) % 2 ? width - x : x, y);
    const int endRow = 10;
    const RECT endCell = CharCellRect(kOrigin, 8, endRow);
    path.back() = {(endCell.left + endCell.right) / 2 - first.left, (endCell.top + endCell.bottom) / 2 - first.top};
    std::string moves;
    for (const auto& [x, y] : path) {
        moves += " mousemove " + s.CharAreaPoint(x, y);
        if (pauseMs > 0)
            moves += " sleep " + std::to_string(pauseMs / 1000.0);
    }
    s.Xdotool("mousemove " + s.CharAreaPoint(2, height - 3));
    s.WaitIdle();
    const Cpu before = CpuOf(s.Pid());
    const auto start = Clock::now();
    s.Xdotool(moves.substr(1));
    const auto sent = Clock::now();
    while (!s.RowLabelLit(endRow) && Clock::now() - sent < std::chrono::seconds(10))
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    const auto lit = Clock::now();
    s.WaitIdle();
    const Cpu after = CpuOf(s.Pid());
    *sendMs = std::chrono::duration<double, std::milli>(sent - start).count();
    *lagMs = std::chrono::duration<double, std::milli>(lit - sent).count();
    return double(after.nanos - before.nanos) / 1e6 / kMoves;
}

bool ByteIs(const std::string& path, std::uint64_t offset, unsigned char value)
{
    for (int i = 0; i < 150; ++i) {
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        unsigned char b = 0;
        const bool got = fd >= 0 && pread(fd, &b, 1, off_t(offset)) == 1;
        if (fd >= 0)
            close(fd);
        if (got && b == value)
            return true;
        Sleep(20);
    }
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    const int cycles = argc > 1 ? std::atoi(argv[1]) : 100;
    char pattern[] = "/tmp/varnel-xvfb-bench-XXXXXX";
    if (!mkdtemp(pattern))
        return 1;
    const fs::path dir = pattern;
    struct Cleanup {
        fs::path dir;
        ~Cleanup() { fs::remove_all(dir); }
    } cleanup{dir};
    const std::string random64 = MakeFile(dir, "random-64MiB.bin", 64ull << 20, 64u << 20);
    const std::string small = MakeFile(dir, "small-1KiB.bin", 1024, 1024);
    const std::string sparse = MakeFile(dir, "sparse-64GiB.bin", 64ull << 30, 1u << 20);

    Session s;
    if (!s.Start())
        return 1;
    s.WaitIdle();
    const long rssStart = ResidentKiBOf(s.Pid());
    if (!s.Open(random64))
        return 1;
    s.PointerAside();
    s.WaitIdle();
    const long rssOpen = ResidentKiBOf(s.Pid());

    double ticksPageDown = 0, ticksIgnored = 0;
    ChildProcess profiler;
    if (const char* profile = std::getenv("XVFB_BENCH_PROFILE")) {
        s.WaitIdle();
        profiler.Start({"perf", "record", "-q", "-F", "4000", "--call-graph", "dwarf", "-o", profile, "-p",
                        std::to_string(s.Pid())},
                       {});
        Sleep(1000);
    }
    const double pageDown = PerPress(s, "Next", &ticksPageDown);
    profiler.Stop(20000);
    const double ignored = PerPress(s, "F9", &ticksIgnored);
    // The presses really moved the view: a byte typed at the top left
    // lands 400 pages on.
    s.TypeAt(0, 0, "A5");
    const bool moved = ByteIs(random64, std::uint64_t(kPresses) * PAGE_STEP, 0xA5);
    std::printf("page_down_cpu_per_press_ms %.3f (stat ticks %.3f)%s\n", pageDown, ticksPageDown,
                moved ? "" : "  [the view did not move 400 pages]");
    std::printf("ignored_key_cpu_per_press_ms %.3f (stat ticks %.3f)\n", ignored, ticksIgnored);
    for (const int pause : {0, 1, 4}) {
        double sendMs = 0, lagMs = 0;
        const double perMove = PerMove(s, pause, &sendMs, &lagMs);
        std::printf("hover_cpu_per_move_ms %.4f  (%d moves %d ms apart, sent in %.0f ms, last one lit %.1f ms after)\n",
                    perMove, kMoves, pause, sendMs, lagMs);
    }
    s.PointerAside();
    // CPU per iteration of the flush floor on this X server (its pause sleeps).
    const CommandResult flush = RunCommand("DISPLAY=" + s.Display() + " QT_QPA_PLATFORM=xcb " MAINWND_BENCH
                                           " --benchmark_filter=BM_FloorWholeFlushAtPace --benchmark_format=json"
                                           " 2>/dev/null | awk -F': ' '/\"cpu_time\"/ { sub(\",\", \"\", $2); printf \"%.3f\", $2 }'");
    std::printf("whole_flush_cpu_ms %s\n", flush.output.c_str());
    // And the pixels a page moves, copied and nothing else (wall time at
    // the same pace; no X traffic is involved).
    const CommandResult pixels = RunCommand("QT_QPA_PLATFORM=offscreen " MAINWND_BENCH
                                            " --benchmark_filter=BM_FloorPagePixelsAtPace --benchmark_format=json"
                                            " 2>/dev/null | awk -F': ' '/\"median_ms\"/ { sub(\",\", \"\", $2); printf \"%.3f\", $2 }'");
    std::printf("page_pixels_ms %s\n", pixels.output.c_str());
    std::printf("rss_start_KiB %ld\nrss_after_open_dialog_KiB %ld\n", rssStart, rssOpen);

    if (!s.Close() || !s.Open(small))
        return 1;
    s.WaitIdle();
    const long rssSmall = ResidentKiBOf(s.Pid());
    if (!s.Close() || !s.Open(sparse))
        return 1;
    s.PointerAside();
    s.Xdotool("key --delay 12 Next Next End Prior Up Home Down");
    s.WaitIdle();
    const long rssSparse = ResidentKiBOf(s.Pid());
    std::printf("rss_1KiB_file_KiB %ld\nrss_64GiB_sparse_file_KiB %ld\ndifference_KiB %ld\n", rssSmall, rssSparse,
                rssSparse - rssSmall);
    if (!s.Close())
        return 1;

    s.WaitIdle();
    const long rssBeforeCycles = ResidentKiBOf(s.Pid());
    long rssAfterTen = 0;
    for (int i = 0; i < cycles; ++i) {
        if (!s.Open(i % 2 ? small : random64) || !s.Close())
            return 1;
        if (i == 9) {
            s.WaitIdle();
            rssAfterTen = ResidentKiBOf(s.Pid());
        }
    }
    s.WaitIdle();
    const long rssAfterCycles = ResidentKiBOf(s.Pid());
    std::printf("rss_before_cycles_KiB %ld\nrss_after_10_cycles_KiB %ld\nrss_after_%d_cycles_KiB %ld\n"
                "growth_over_the_cycles_KiB %ld\n",
                rssBeforeCycles, rssAfterTen, cycles, rssAfterCycles, rssAfterCycles - rssBeforeCycles);
    return moved ? 0 : 1;
}

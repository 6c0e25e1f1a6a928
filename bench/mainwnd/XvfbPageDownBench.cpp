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
// third, the copying of the pixels of a page with nothing else done. The
// toolkit's own floor under a Page Down, pagedown_floor (the same window,
// one blit of the grid's area per press), takes the same presses on the
// same server, before the real program and after it, and its figures are
// printed beside ours with the ratio. The first time it then opens the same
// two files through its own Open dialog, so that its memory with the 1 KiB
// file open after the dialog stands beside ours.
//   xvfb_bench [CYCLES]   (default 100)
// With XVFB_BENCH_PROFILE=FILE set, perf records the program's Page Downs
// (call graphs by DWARF) into FILE; with XVFB_BENCH_SMAPS=DIR, the
// program's /proc smaps at each memory reading go to DIR/smaps.0, 1, ...
// With XVFB_BENCH_STRACE=FILE (and no profile), strace counts the
// program's system calls over the Page Downs into FILE, or with
// XVFB_BENCH_STRACE_FULL set logs each call with its time.
// With XVFB_BENCH_CALLGRIND=DIR, nothing of the above: the floor and the
// real program run under callgrind instead, and their user-space
// instructions per Page Down and per ignored key are counted, each from a
// window of presses less a window of the same length without any (callgrind's
// counts are zeroed and dumped around each); the dumps stay in DIR for
// callgrind_annotate. XVFB_BENCH_CALLGRIND_PRESSES (default 40) and
// XVFB_BENCH_CALLGRIND_PACE_MS (default 250; slow enough that under
// callgrind each press is handled before the next comes) set the presses;
// as many Page Downs before them, not counted, leave the program's caches
// as a long run of presses does (XVFB_BENCH_CALLGRIND_WARMUP).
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

long EnvNumber(const char* name, long fallback)
{
    const char* value = std::getenv(name);
    return value && *value ? std::atol(value) : fallback;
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

bool Fail(const std::string& why)
{
    std::fprintf(stderr, "xvfb_bench: %s\n", why.c_str());
    return false;
}

// The X server the programs run on, one after another.
class Screen {
public:
    bool Start()
    {
        if (!m_display.Start(1280, 1024))
            return Fail("Xvfb did not start");
        m_screen = std::make_unique<XScreen>(m_display.Name());
        return true;
    }
    ~Screen()
    {
        m_screen.reset();  // before the server: Xlib ends the process on a lost link
        m_display.Stop();
    }
    const std::string& Name() const { return m_display.Name(); }
    XScreen& Pixels() { return *m_screen; }

private:
    VirtualDisplay m_display;
    std::unique_ptr<XScreen> m_screen;
};

// A program showing a window titled "Varnel" laid out as the main window
// (the real one or the floor), started on the screen; under a tool such as
// callgrind, everything it waits for may take up to `slowness` times longer.
class Session {
public:
    Session(Screen& screen, int slowness = 1) : m_display(screen.Name()), m_screen(&screen.Pixels()), m_slowness(slowness) {}

    bool Start(const std::vector<std::string>& argv, const std::string& errorFile = "")
    {
        if (!m_program.Start(argv, {"DISPLAY=" + m_display, "QT_QPA_PLATFORM=xcb"}, -1, errorFile))
            return Fail("cannot start " + argv.back());
        const auto deadline = Clock::now() + std::chrono::seconds(30) * m_slowness;
        while (Clock::now() < deadline) {
            if (m_screen->FindWindow("Varnel", &m_main)) {
                const RECT cell = CharCellRect(kOrigin, 0, 0);
                if (m_screen->RootPixel(m_main.x + cell.left + 1, ClientTop() + cell.top + 1) == kCellRgb)
                    return true;
            }
            Sleep(20);
        }
        return Fail("no painted window from " + argv.back());
    }
    ~Session() { m_program.Stop(20000); }

    pid_t Pid() const { return m_program.Pid(); }
    const std::string& Display() const { return m_display; }
    int Slowness() const { return m_slowness; }
    const WindowGeometry& Window() const { return m_main; }

    CommandResult Xdotool(const std::string& arguments)
    {
        return RunCommand("DISPLAY=" + m_display + " xdotool " + arguments);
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
        if (m_slowness > 1)
            WaitIdle();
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
    // The floor's count of Page Downs, in the top-left pixel of the grid.
    std::uint32_t FloorPresses()
    {
        const RECT r = RowLabelRect(kOrigin, 0);
        return m_screen->RootPixel(m_main.x + r.left, ClientTop() + r.top);
    }

private:    int ClientTop() const { return m_main.y + m_main.height - kClientHeight; }
    int MenuHeight() const { return m_main.height - kClientHeight; }

    bool WaitForWindow(const std::string& name, bool mapped)
    {
        WindowGeometry found;
        const auto deadline = Clock::now() + std::chrono::seconds(10) * m_slowness;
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
        const auto deadline = Clock::now() + std::chrono::seconds(10) * m_slowness;
        while (m_screen->Capture(left, top, 60, 16) == before) {
            if (Clock::now() > deadline)
                return false;
            Sleep(10);
        }
        Xdotool("key --delay 60 " + keys);
        return true;
    }

    std::string m_display;
    XScreen* m_screen;
    int m_slowness;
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

bool ByteIs(const std::string& path, std::uint64_t offset, unsigned char value, int slowness = 1)
{
    for (int i = 0; i < 150 * slowness; ++i) {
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

// The floor program's presses on the same server: CPU per Page Down and per
// ignored key, and its memory.
struct FloorFigures {
    bool ok = false;
    double pageDown = 0, ignored = 0, ticksPageDown = 0, ticksIgnored = 0;
    long rssKiB = 0, heapKiB = 0, anonKiB = 0;
    // After its Open dialog has opened each of the files, as ours does
    // before its 1 KiB figure; zero when no file was given.
    long rssAfterDialogsKiB = 0, heapAfterDialogsKiB = 0, anonAfterDialogsKiB = 0;
    WindowGeometry window;
};

FloorFigures RunFloor(Screen& screen, const std::vector<std::string>& openedAfter = {})
{
    FloorFigures f;
    Session s(screen);
    if (!s.Start({PAGEDOWN_FLOOR}))
        return f;
    f.window = s.Window();
    s.PointerAside();
    s.WaitIdle();
    const std::uint32_t before = s.FloorPresses();
    f.pageDown = PerPress(s, "Next", &f.ticksPageDown);
    f.ignored = PerPress(s, "F9", &f.ticksIgnored);
    const std::uint32_t after = s.FloorPresses();
    f.ok = after == ((before + kPresses) & 0xFFFFFF);
    if (!f.ok)
        Fail("the floor took " + std::to_string(int(after - before)) + " of " + std::to_string(kPresses) + " Page Downs");
    f.rssKiB = ResidentKiBOf(s.Pid());
    f.heapKiB = HeapKiB("/proc/" + std::to_string(s.Pid()));
    f.anonKiB = AnonymousKiB("/proc/" + std::to_string(s.Pid()));
    if (openedAfter.empty())
        return f;
    for (const std::string& path : openedAfter)
        if (!s.Open(path)) {
            f.ok = false;
            return f;
        }
    s.PointerAside();
    s.WaitIdle();
    f.rssAfterDialogsKiB = ResidentKiBOf(s.Pid());
    f.heapAfterDialogsKiB = HeapKiB("/proc/" + std::to_string(s.Pid()));
    f.anonAfterDialogsKiB = AnonymousKiB("/proc/" + std::to_string(s.Pid()));
    return f;
}

// Under callgrind: the instructions the program executed from its counts'
// last zeroing to a dump, read from the dump callgrind writes.
class Counted {
public:
    Counted(const std::string& dir, const std::string& name) : m_out(dir + "/" + name + ".callgrind") {}

    std::vector<std::string> Argv(const std::string& program) const
    {
        return {"valgrind", "--tool=callgrind", "--callgrind-out-file=" + m_out, "--dump-instr=no", program};
    }
    void Zero(pid_t pid) { RunCommand("callgrind_control -z " + std::to_string(pid) + " >/dev/null 2>&1"); }
    // The instructions of the dump just made (its summary: "totals" adds the
    // calls still open when the counts were zeroed); its file is the dump's
    // number after the output name.
    long long Dump(pid_t pid, std::string* file)
    {
        RunCommand("callgrind_control -d " + std::to_string(pid) + " >/dev/null 2>&1");
        *file = m_out + "." + std::to_string(++m_dumps);
        for (int i = 0; i < 100 && !fs::exists(*file); ++i)
            Sleep(100);
        std::ifstream in(*file);
        std::string line;
        long long total = -1;
        while (std::getline(in, line))
            if (line.rfind("summary:", 0) == 0 || (total < 0 && line.rfind("totals:", 0) == 0))
                total = std::atoll(line.substr(line.find(':') + 1).c_str());
        return total;
    }
    const std::string& Out() const { return m_out; }

private:
    std::string m_out;
    int m_dumps = 0;
};

struct PerPressCount {
    double pageDown = -1, ignored = -1;
    long long idle = -1;  // over a window as long as the Page Downs'
    std::string pageDownFile, ignoredFile;
};

// Instructions per press of `key` sent `presses` times `paceMs` apart:
// the window of the presses, up to the program's rest, less a window of
// the same length without them.
PerPressCount CountPresses(Session& s, Counted& counted, int presses, int paceMs, int warmup)
{
    PerPressCount c;
    if (warmup > 0) {
        std::string keys;
        for (int i = 0; i < warmup; ++i)
            keys += " Next";
        s.Xdotool("key --delay " + std::to_string(paceMs) + keys);
    }
    auto window = [&](const char* key, std::string* file, double* seconds) {
        s.WaitIdle();
        counted.Zero(s.Pid());
        const auto start = Clock::now();
        if (key) {
            std::string keys;
            for (int i = 0; i < presses; ++i)
                keys += std::string(" ") + key;
            s.Xdotool("key --delay " + std::to_string(paceMs) + keys);
            s.WaitIdle();
            *seconds = std::chrono::duration<double>(Clock::now() - start).count();
        } else {
            std::this_thread::sleep_for(std::chrono::duration<double>(*seconds));
        }
        return counted.Dump(s.Pid(), file);
    };
    double pageDownSeconds = 0, ignoredSeconds = 0;
    std::string idleFile;
    const long long pageDown = window("Next", &c.pageDownFile, &pageDownSeconds);
    c.idle = window(nullptr, &idleFile, &pageDownSeconds);
    const long long ignored = window("F9", &c.ignoredFile, &ignoredSeconds);
    // The idle window is as long as the Page Downs'; scaled to the ignored
    // keys' own length.
    if (pageDown >= 0 && c.idle >= 0 && ignored >= 0) {
        c.pageDown = double(pageDown - c.idle) / presses;
        c.ignored = (double(ignored) - double(c.idle) * ignoredSeconds / pageDownSeconds) / presses;
    }
    return c;
}

int CallgrindRun(Screen& screen, const std::string& dir, const std::string& random64)
{
    if (RunCommand("command -v valgrind callgrind_control >/dev/null").status != 0) {
        std::fprintf(stderr, "xvfb_bench: valgrind is missing (apt-get install valgrind)\n");
        return 1;
    }
    fs::create_directories(dir);
    const int presses = int(EnvNumber("XVFB_BENCH_CALLGRIND_PRESSES", 40));
    const int paceMs = int(EnvNumber("XVFB_BENCH_CALLGRIND_PACE_MS", 250));
    const int warmup = int(EnvNumber("XVFB_BENCH_CALLGRIND_WARMUP", presses));
    constexpr int kSlowness = 20;

    PerPressCount floor;
    bool floorOk = false;
    {
        Counted counted(dir, "floor");
        Session s(screen, kSlowness);
        if (!s.Start(counted.Argv(PAGEDOWN_FLOOR), dir + "/floor.log"))
            return 1;
        s.PointerAside();
        const std::uint32_t before = s.FloorPresses();
        floor = CountPresses(s, counted, presses, paceMs, warmup);
        floorOk = s.FloorPresses() == ((before + std::uint32_t(warmup + presses)) & 0xFFFFFF);
    }
    PerPressCount ours;
    bool moved = false;
    {
        Counted counted(dir, "varnel");
        Session s(screen, kSlowness);
        if (!s.Start(counted.Argv(VARNEL_EXE), dir + "/varnel.log"))
            return 1;
        s.WaitIdle();
        if (!s.Open(random64))
            return 1;
        s.PointerAside();
        ours = CountPresses(s, counted, presses, paceMs, warmup);
        s.TypeAt(0, 0, "A5");
        moved = ByteIs(random64, std::uint64_t(warmup + presses) * PAGE_STEP, 0xA5, kSlowness);
    }
    std::printf("callgrind: %d presses %d ms apart after %d Page Downs, less a window of the same length without any\n",
                presses, paceMs, warmup);
    std::printf("page_down_instructions_per_press %.0f  floor %.0f  ratio %.2f%s%s\n", ours.pageDown, floor.pageDown,
                ours.pageDown / floor.pageDown, moved ? "" : "  [the view did not move]",
                floorOk ? "" : "  [the floor missed presses]");
    std::printf("ignored_key_instructions_per_press %.0f  floor %.0f  ratio %.2f\n", ours.ignored, floor.ignored,
                ours.ignored / floor.ignored);
    std::printf("idle_window_instructions %lld  floor %lld\n", ours.idle, floor.idle);
    std::printf("page_down_dumps %s %s\nignored_key_dumps %s %s\n", ours.pageDownFile.c_str(),
                floor.pageDownFile.c_str(), ours.ignoredFile.c_str(), floor.ignoredFile.c_str());
    return moved && floorOk ? 0 : 1;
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

    Screen screen;
    if (!screen.Start())
        return 1;
    if (const char* callgrind = std::getenv("XVFB_BENCH_CALLGRIND"))
        return CallgrindRun(screen, callgrind, random64);

    const FloorFigures floorBefore = RunFloor(screen, {random64, small});
    if (!floorBefore.ok)
        return 1;

    auto real = std::make_unique<Session>(screen);
    Session& s = *real;
    if (!s.Start({VARNEL_EXE}))
        return 1;
    s.WaitIdle();
    const long rssStart = ResidentKiBOf(s.Pid());
    if (!s.Open(random64))
        return 1;
    s.PointerAside();
    s.WaitIdle();
    const long rssOpen = ResidentKiBOf(s.Pid());
    const long heapOpen = HeapKiB("/proc/" + std::to_string(s.Pid()));
    const long anonOpen = AnonymousKiB("/proc/" + std::to_string(s.Pid()));
    double ticksPageDown = 0, ticksIgnored = 0;
    ChildProcess profiler;
    if (const char* profile = std::getenv("XVFB_BENCH_PROFILE")) {
        s.WaitIdle();
        profiler.Start({"perf", "record", "-q", "-F", "4000", "--call-graph", "dwarf", "-o", profile, "-p",
                        std::to_string(s.Pid())},
                       {});
        Sleep(1000);
    } else if (const char* trace = std::getenv("XVFB_BENCH_STRACE")) {
        profiler.Start({"strace", std::getenv("XVFB_BENCH_STRACE_FULL") ? "-tt" : "-c", "-f", "-o", trace, "-p", std::to_string(s.Pid())}, {});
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
    std::printf("rss_start_KiB %ld\nrss_after_open_dialog_KiB %ld (heap %ld, anonymous %ld)\n", rssStart, rssOpen,
                heapOpen, anonOpen);

    if (!s.Close() || !s.Open(small))
        return 1;
    s.WaitIdle();
    const long rssSmall = ResidentKiBOf(s.Pid());
    const long heapSmall = HeapKiB("/proc/" + std::to_string(s.Pid()));
    const long anonSmall = AnonymousKiB("/proc/" + std::to_string(s.Pid()));
    if (!s.Close() || !s.Open(sparse))
        return 1;
    s.PointerAside();
    s.Xdotool("key --delay 12 Next Next End Prior Up Home Down");
    s.WaitIdle();
    const long rssSparse = ResidentKiBOf(s.Pid());
    std::printf("rss_1KiB_file_KiB %ld (heap %ld, anonymous %ld)\nrss_64GiB_sparse_file_KiB %ld\ndifference_KiB %ld\n",
                rssSmall, heapSmall, anonSmall, rssSparse, rssSparse - rssSmall);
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
    const WindowGeometry ourWindow = s.Window();
    real.reset();

    // The floor again, after ours, so that a change of the machine's speed
    // during the run shows as a difference of its two figures.
    const FloorFigures floorAfter = RunFloor(screen);
    if (!floorAfter.ok)
        return 1;
    const double floorPageDown = (floorBefore.pageDown + floorAfter.pageDown) / 2;
    const double floorIgnored = (floorBefore.ignored + floorAfter.ignored) / 2;
    std::printf("floor_page_down_cpu_per_press_ms %.3f (before ours %.3f, after %.3f; stat ticks %.3f, %.3f)\n",
                floorPageDown, floorBefore.pageDown, floorAfter.pageDown, floorBefore.ticksPageDown,
                floorAfter.ticksPageDown);
    std::printf("floor_ignored_key_cpu_per_press_ms %.3f (before ours %.3f, after %.3f)\n", floorIgnored,
                floorBefore.ignored, floorAfter.ignored);
    std::printf("floor_rss_KiB %ld (heap %ld, anonymous %ld)\n", floorBefore.rssKiB, floorBefore.heapKiB,
                floorBefore.anonKiB);
    std::printf("floor_rss_1KiB_file_after_its_dialogs_KiB %ld (heap %ld, anonymous %ld)\n",
                floorBefore.rssAfterDialogsKiB, floorBefore.heapAfterDialogsKiB, floorBefore.anonAfterDialogsKiB);
    if (floorBefore.window.width != ourWindow.width || floorBefore.window.height != ourWindow.height)
        std::printf("  [the floor's window is %dx%d, ours %dx%d]\n", floorBefore.window.width,
                    floorBefore.window.height, ourWindow.width, ourWindow.height);
    std::printf("page_down_vs_floor: ours %.3f ms, floor %.3f ms, ratio %.2f\n", pageDown, floorPageDown,
                pageDown / floorPageDown);
    std::printf("ignored_key_vs_floor: ours %.3f ms, floor %.3f ms, ratio %.2f\n", ignored, floorIgnored,
                ignored / floorIgnored);
    return moved ? 0 : 1;
}

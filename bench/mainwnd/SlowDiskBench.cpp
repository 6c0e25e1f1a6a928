// The real program under Xvfb with a file on the slow pass-through file
// system (varnel_slowfs): how the window behaves while a write waits. For
// each setting of the file system's delays, SAMPLES digits are typed, each
// into another hovered cell with the program at rest, and timed from the
// key sent (XTest, the server has answered) to
//   file:     the byte in the backing file (the write has returned);
//   shown:    the digit drawn in its hex cell;
//   pointer:  the row of another cell lit, the pointer moved there right
//             after the digit;
//   repaint:  the grid drawn again where a window over it was taken away
//             right after the digit.
// Each as the median and the worst, in ms, with the file system's calls
// per digit from its log. It needs root, /dev/fuse and fusermount3.
//   slowdisk_bench [SAMPLES]   (default 10)
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/ProgramUnderX.h"
#include "tests/e2e/SlowMount.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestFiles.h"

// Last: its macros (None, Bool) would spoil the headers above.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

using Clock = std::chrono::steady_clock;

int g_samples = 10;

struct Setting {
    const char* name;
    const char* ioDelay;
    const char* metaDelay;
};

struct Series {
    std::vector<double> ms;
    std::string Text() const
    {
        if (ms.empty())
            return "        -";
        std::vector<double> sorted = ms;
        std::sort(sorted.begin(), sorted.end());
        char text[64];
        std::snprintf(text, sizeof text, "%6.1f/%6.1f", sorted[sorted.size() / 2], sorted.back());
        return text;
    }
};

double Since(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

class SlowDiskBench : public ProgramUnderX {
protected:
    void TearDown() override
    {
        m_program.Stop();
        m_mount.reset();
        if (m_x != nullptr)
            XCloseDisplay(m_x);
        ProgramUnderX::TearDown();
    }

    // The pixel at a client point, read from the screen.
    std::uint32_t ClientPixel(int x, int y) { return m_screen->RootPixel(m_main.x + x, ClientTop() + y); }

    // Polls until the condition holds (at most 10 s); the ms it took, or
    // -1 when it never did.
    static double Until(Clock::time_point start, const std::function<bool()>& condition)
    {
        while (!condition()) {
            if (Since(start) > 10000)
                return -1;
        }
        return Since(start);
    }

    void Hover(int column, int row)
    {
        Xdotool("mousemove " + ScreenPointOf(CharCellRect(ORIGIN, column, row)));
        const RECT label = RowLabelRect(ORIGIN, row);
        WaitUntil([&] { return ClientPixel(label.left + 2, label.top + 2) == BLACK; });
        WaitForProgramIdle();
    }

    // Until the program has used no CPU for 300 ms: a measurement's start,
    // not a test's proof that input was handled.
    void WaitForProgramIdle()
    {
        long last = CpuTicksOf(m_program.Pid());
        for (int quiet = 0, i = 0; quiet < 3 && i < 50; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            const long now = CpuTicksOf(m_program.Pid());
            quiet = now == last ? quiet + 1 : 0;
            last = now;
        }
    }

    std::unique_ptr<SlowMount> m_mount;
    Display* m_x = nullptr;
};

// Counts the calls of each kind in the server's log from a byte offset on.
std::map<std::string, int> CallsIn(const std::string& log, std::streamoff from)
{
    std::ifstream in(log);
    in.seekg(from);
    std::map<std::string, int> calls;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string when, kind;
        fields >> when >> kind;
        ++calls[kind];
    }
    return calls;
}

TEST_F(SlowDiskBench, WindowWhileAWriteWaits)
{
    const std::string unavailable = SlowMount::Unavailable();
    if (!unavailable.empty())
        GTEST_SKIP() << unavailable;
    const Setting settings[] = {
        {"no delay (the FUSE round trip alone)", "0", "0"},
        {"150 ms each read and write", "150", "0"},
        {"100-200 ms each read and write", "100-200", "0"},
        {"150 ms each call, status too", "150", "150"},
        {"1 s each read and write", "1000", "0"},
    };
    m_x = XOpenDisplay(m_display.Name().c_str());
    ASSERT_NE(m_x, nullptr);
    std::printf("%d digits a setting; median/worst ms from the key sent\n", g_samples);
    std::printf("%-38s %13s %13s %13s %13s  calls a digit\n", "setting", "file", "shown", "pointer",
                "repaint");
    for (const Setting& setting : settings) {
        test_support::TempDir dir;
        const std::string backing = dir.CreateDirectory("disk");
        const std::string file = dir.CreateFile("disk/data.bin", std::vector<std::uint8_t>(640, '.'));
        const std::string log = dir.PathOf("calls.log");
        m_mount = std::make_unique<SlowMount>(backing, SlowMountOptions{setting.ioDelay, setting.metaDelay, log});
        ASSERT_FALSE(m_mount->Path().empty()) << m_mount->Reason();
        StartAndWaitForPaint();
        const std::string path = m_mount->PathOf("data.bin");
        ASSERT_NO_FATAL_FAILURE(OpenThroughDialog(path));
        // With slow status calls the dialog's name field lags the typing by
        // seconds: it looks up each prefix of the path as it is typed.
        const bool opened = WaitUntil([&] { return m_screen->FindWindow("Varnel:  " + path, &m_main); }, 60000);
        if (!opened)
            Screenshot("not-opened");
        ASSERT_TRUE(opened) << "the file did not open within 60 s";
        WaitForProgramIdle();

        // A plain window over the whole grid, taken away in the repaint
        // samples.
        XSetWindowAttributes attributes{};
        attributes.override_redirect = True;
        attributes.background_pixel = 0xFF0000;
        const Window cover = XCreateWindow(m_x, DefaultRootWindow(m_x), m_main.x, ClientTop(), CLIENT_WIDTH,
                                           CLIENT_HEIGHT, 0, CopyFromParent, InputOutput, CopyFromParent,
                                           CWOverrideRedirect | CWBackPixel, &attributes);

        Series toFile, shown, pointer, repaint;
        std::streamoff logFrom = 0;
        {
            std::ifstream in(log, std::ios::ate);
            logFrom = in.tellg();
        }
        int digits = 0;
        for (int i = 0; i < g_samples; ++i)
            for (int kind = 0; kind < 3; ++kind) {
                const int column = (3 * i + kind) % GRID_COLS, row = (5 * i + 7 * kind) % GRID_ROWS;
                const std::uint64_t offset = std::uint64_t(row * 16 + column);
                const std::uint8_t digit = std::uint8_t(1 + (i + kind) % 9);
                Hover(column, row);
                const RECT hex = HexCellRect(ORIGIN, column, row);
                const std::vector<std::uint32_t> before = CaptureClient(hex);
                const int otherRow = (row + 10) % GRID_ROWS;
                const RECT otherLabel = RowLabelRect(ORIGIN, otherRow);
                const RECT probe = CharCellRect(ORIGIN, (column + 8) % GRID_COLS, (row + 5) % GRID_ROWS);
                if (kind == 2) {
                    XMapRaised(m_x, cover);
                    XSync(m_x, False);
                    WaitUntil([&] { return ClientPixel(probe.left + 1, probe.top + 1) == 0xFF0000; });
                }
                const KeyCode key = XKeysymToKeycode(m_x, XK_0 + digit);
                XTestFakeKeyEvent(m_x, key, True, CurrentTime);
                XTestFakeKeyEvent(m_x, key, False, CurrentTime);
                if (kind == 1) {
                    const RECT other = CharCellRect(ORIGIN, (column + 8) % GRID_COLS, otherRow);
                    XTestFakeMotionEvent(m_x, -1, m_main.x + (other.left + other.right) / 2,
                                         ClientTop() + (other.top + other.bottom) / 2, CurrentTime);
                }
                // Once the server has answered, the key is in the program's queue.
                XSync(m_x, False);
                ++digits;
                const Clock::time_point sent = Clock::now();
                if (kind == 2) {
                    XUnmapWindow(m_x, cover);
                    XSync(m_x, False);
                }
                // Where the window was taken away, the cell differs from
                // before until repainted, typed or not.
                bool inFile = false, drawn = kind == 2;
                double fileMs = -1, shownMs = -1;
                const double lastMs = Until(sent, [&] {
                    if (!inFile && test_support::ReadFileBytesAt(file, offset, 1).at(0) == digit) {
                        inFile = true;
                        fileMs = Since(sent);
                    }
                    if (!drawn && CaptureClient(hex) != before) {
                        drawn = true;
                        shownMs = Since(sent);
                    }
                    return inFile && drawn;
                });
                ASSERT_GE(lastMs, 0) << "digit " << int(digit) << " at offset " << offset << " neither written nor shown";
                toFile.ms.push_back(fileMs);
                if (kind != 2)
                    shown.ms.push_back(shownMs);
                if (kind == 1)
                    pointer.ms.push_back(Until(sent, [&] {
                        return ClientPixel(otherLabel.left + 2, otherLabel.top + 2) == BLACK;
                    }));
                if (kind == 2)
                    repaint.ms.push_back(Until(sent, [&] {
                        return ClientPixel(probe.left + 1, probe.top + 1) == CELL_RGB;
                    }));
            }
        WaitForProgramIdle();
        std::string perDigit;
        for (const auto& [call, count] : CallsIn(log, logFrom)) {
            char text[48];
            std::snprintf(text, sizeof text, " %s %.1f", call.c_str(), double(count) / digits);
            perDigit += text;
        }
        std::printf("%-38s %13s %13s %13s %13s %s\n", setting.name, toFile.Text().c_str(), shown.Text().c_str(),
                    pointer.Text().c_str(), repaint.Text().c_str(), perDigit.c_str());
        std::fflush(stdout);
        XDestroyWindow(m_x, cover);
        XSync(m_x, False);
        m_program.Stop();
        m_mount.reset();
    }
}

}  // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (argc > 1)
        g_samples = std::max(1, std::atoi(argv[1]));
    return RUN_ALL_TESTS();
}

// Time from starting the real program to its first painted window: the
// binary runs under a virtual X server of its own, and the clock stops
// when the screen first shows the window with its first character cell in
// the cell colour. The screen is polled about every millisecond, so the
// figure includes process start, the toolkit's start, building the grid,
// the first paint and the X server's copy to the screen. Its floor runs
// beside it: a toolkit program that shows a window of the same size and
// title, with a menu bar, in the cell colour (startup_floor).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "../../tests/e2e/ChildProcess.h"
#include "../../tests/e2e/XScreen.h"
#include "mainwnd/ByteGridLayout.h"

namespace {

constexpr std::uint32_t CELL_RGB = 0xE6FFFF;
constexpr int CLIENT_HEIGHT = 10 + OUTER_BOTTOM;

void StartToFirstPaintedWindow(benchmark::State& state, const char* program)
{
    VirtualDisplay display;
    if (!display.Start(1280, 1024)) {
        state.SkipWithError("Xvfb did not start");
        return;
    }
    // Closed before the server goes: Xlib ends the process on a lost link.
    auto screenOwner = std::make_unique<XScreen>(display.Name());
    XScreen& screen = *screenOwner;
    std::vector<double> mappedMs, paintedMs;
    for (auto _ : state) {
        ChildProcess child;
        const auto start = std::chrono::steady_clock::now();
        if (!child.Start({program}, {"DISPLAY=" + display.Name(), "QT_QPA_PLATFORM=xcb"})) {
            state.SkipWithError("cannot start the program");
            break;
        }
        WindowGeometry window;
        bool mapped = false, painted = false;
        const auto deadline = start + std::chrono::seconds(30);
        while (!painted && std::chrono::steady_clock::now() < deadline) {
            if (screen.FindWindow("Varnel", &window)) {
                if (!mapped) {
                    mapped = true;
                    mappedMs.push_back(std::chrono::duration<double, std::milli>(
                                           std::chrono::steady_clock::now() - start)
                                           .count());
                }
                const RECT cell = CharCellRect(POINT{9, 10}, 0, 0);
                const int top = window.y + window.height - CLIENT_HEIGHT;
                painted = screen.RootPixel(window.x + cell.left + 1, top + cell.top + 1) == CELL_RGB;
            }
            if (!painted)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        const auto stop = std::chrono::steady_clock::now();
        child.Stop();
        if (!painted) {
            state.SkipWithError("no painted window within 30 s");
            break;
        }
        const double seconds = std::chrono::duration<double>(stop - start).count();
        state.SetIterationTime(seconds);
        paintedMs.push_back(seconds * 1e3);
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    state.counters["median_to_mapped_ms"] = median(mappedMs);
    state.counters["median_to_painted_ms"] = median(paintedMs);
    screenOwner.reset();
    display.Stop();
}
void BM_StartToFirstPaintedWindow(benchmark::State& state) { StartToFirstPaintedWindow(state, VARNEL_EXE); }
void BM_FloorToolkitStartToPaintedWindow(benchmark::State& state) { StartToFirstPaintedWindow(state, FLOOR_EXE); }
BENCHMARK(BM_StartToFirstPaintedWindow)->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorToolkitStartToPaintedWindow)->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);

}  // namespace

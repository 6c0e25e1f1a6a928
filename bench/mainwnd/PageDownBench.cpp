// Page Down and a typed hex digit, from the key event to the flushed
// image: the key goes in through the dialog's surface and the event loop
// runs until the surface has been flushed. Each is measured twice: in a
// hot loop, and at a user's pace (a pause between presses, as key repeat
// gives), which leaves the caches as cold as real use does. Beside them
// the floors: a key the window ignores, and the flush alone.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "GridBenchSupport.h"
#include "mainwnd/ByteGridLayout.h"
#include "platform/testing/PlatformTesting.h"

namespace {

constexpr auto kPace = std::chrono::milliseconds(12);

double Percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, std::size_t(p * double(v.size())))];
}

void Report(benchmark::State& state, const std::vector<double>& ms)
{
    if (ms.empty())
        return;
    state.counters["median_ms"] = Percentile(ms, 0.5);
    state.counters["p95_ms"] = Percentile(ms, 0.95);
    state.counters["max_ms"] = *std::max_element(ms.begin(), ms.end());
}

// The dialog with 4 MiB of varied bytes open, so every page sets new texts.
struct OpenGrid {
    OpenGrid() : file(4u << 20, 4u << 20)
    {
        StartLayerForBench();
        ok = dlg.CreateModeless() && OpenInDialog(dlg, file.Path());
    }
    ~OpenGrid()
    {
        dlg.CloseState();
        dlg.DestroyWindow();
    }
    BenchFile file;
    CByteGridDlg dlg;
    bool ok = false;
};

// Times one step from its input to the end of the event loop's work.
template <typename Step>
double Timed(benchmark::State& state, Step step)
{
    const auto start = std::chrono::steady_clock::now();
    step();
    platform_testing::ProcessEvents();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(seconds);
    return seconds * 1e3;
}

void PageDown(benchmark::State& state, bool paced)
{
    OpenGrid grid;
    CByteGridDlg& dlg = grid.dlg;
    if (!grid.ok) {
        state.SkipWithError("cannot open the dialog or the file");
        return;
    }
    std::vector<double> ms;
    for (auto _ : state) {
        if (paced)
            std::this_thread::sleep_for(kPace);
        const int flushes = platform_testing::FlushCount(&dlg);
        const ULONGLONG before = dlg.m_viewOffset;
        ms.push_back(Timed(state, [&] { platform_testing::Key(&dlg, VK_NEXT); }));
        if (dlg.m_viewOffset != before + PAGE_STEP || platform_testing::FlushCount(&dlg) <= flushes) {
            state.SkipWithError("Page Down did not move the page and flush the image");
            break;
        }
        if (dlg.m_viewOffset + 2 * PAGE_SIZE >= dlg.m_fileLength) {
            platform_testing::Key(&dlg, VK_HOME);
            platform_testing::ProcessEvents();
        }
    }
    Report(state, ms);
}

void BM_PageDownToFlushedImage(benchmark::State& state) { PageDown(state, false); }
BENCHMARK(BM_PageDownToFlushedImage)->UseManualTime()->Iterations(1000)->Unit(benchmark::kMillisecond);

void BM_PageDownAtPace(benchmark::State& state) { PageDown(state, true); }
BENCHMARK(BM_PageDownAtPace)->UseManualTime()->Iterations(400)->Unit(benchmark::kMillisecond);

// A hex digit typed over the selected digits of a hex cell, from the key
// to the byte in the file and the cell repainted and flushed. The cell
// under the mouse is selected again before each digit, untimed.
void BM_TypedHexDigitAtPace(benchmark::State& state)
{
    OpenGrid grid;
    CByteGridDlg& dlg = grid.dlg;
    const int fd = open(grid.file.Path().c_str(), O_RDONLY | O_CLOEXEC);
    if (!grid.ok || fd < 0) {
        state.SkipWithError("cannot open the dialog or the file");
        return;
    }
    constexpr int kRow = 3;
    std::vector<double> ms;
    long area = 0;
    unsigned turn = 0;
    for (auto _ : state) {
        const int column = int(turn % GRID_COLS);
        const int digit = int(1 + turn % 9);
        ++turn;
        const RECT cell = CharCellRect(dlg.m_gridOrigin, column, kRow);
        platform_testing::MouseMove(&dlg, (cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
        platform_testing::ProcessEvents();
        std::this_thread::sleep_for(kPace);
        const char text[2] = {char('0' + digit), 0};
        const int flushes = platform_testing::FlushCount(&dlg);
        ms.push_back(Timed(state, [&] { platform_testing::Key(&dlg, UINT('0' + digit), text); }));
        unsigned char byte = 0;
        const off_t at = off_t(dlg.m_viewOffset + kRow * GRID_COLS + column);
        if (pread(fd, &byte, 1, at) != 1 || byte != digit || platform_testing::FlushCount(&dlg) <= flushes) {
            state.SkipWithError("the digit did not reach the file and the screen");
            break;
        }
        area = std::max(area, platform_testing::LastFlushArea(&dlg));
    }
    close(fd);
    Report(state, ms);
    state.counters["flushed_px"] = double(area);
    state.counters["cell_px"] = double(HEX_CELL_WIDTH * CELL_HEIGHT);
}
BENCHMARK(BM_TypedHexDigitAtPace)->UseManualTime()->Iterations(300)->Unit(benchmark::kMillisecond);

// A floor: one step at a user's pace, checked by ok after each step.
template <typename Step, typename Ok>
void FloorAtPace(benchmark::State& state, OpenGrid& grid, Step step, Ok ok)
{
    if (!grid.ok) {
        state.SkipWithError("cannot open the dialog or the file");
        return;
    }
    std::vector<double> ms;
    for (auto _ : state) {
        std::this_thread::sleep_for(kPace);
        const int flushes = platform_testing::FlushCount(&grid.dlg);
        ms.push_back(Timed(state, step));
        if (!ok(flushes)) {
            state.SkipWithError("the step did not do what it measures");
            break;
        }
    }
    Report(state, ms);
}

// The whole window repainted, the dialog and each of its windows in turn,
// as when all of it is invalidated (a dialog over it goes, the colours
// change): at a user's pace, to the flushed image.
void BM_WholeWindowRepaintAtPace(benchmark::State& state)
{
    OpenGrid grid;
    FloorAtPace(
        state, grid,
        [&] { grid.dlg.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW); },
        [&](int flushes) { return platform_testing::FlushCount(&grid.dlg) > flushes; });
}
BENCHMARK(BM_WholeWindowRepaintAtPace)->UseManualTime()->Iterations(100)->Unit(benchmark::kMillisecond);

// Floor: a key the window ignores (F9): it goes the whole road in,
// through PreTranslateMessage to the focused window, and nothing repaints.
void BM_FloorIgnoredKeyAtPace(benchmark::State& state)
{
    OpenGrid grid;
    FloorAtPace(
        state, grid, [&] { platform_testing::Key(&grid.dlg, VK_F1 + 8); },
        [](int) { return true; });
}
BENCHMARK(BM_FloorIgnoredKeyAtPace)->UseManualTime()->Iterations(300)->Unit(benchmark::kMillisecond);

// Floor: the flush of the whole window with nothing painted.
void BM_FloorWholeFlushAtPace(benchmark::State& state)
{
    OpenGrid grid;
    FloorAtPace(
        state, grid, [&] { platform_testing::FlushWhole(&grid.dlg); },
        [&](int flushes) { return platform_testing::FlushCount(&grid.dlg) > flushes; });
    state.counters["flushed_px"] = double(platform_testing::LastFlushArea(&grid.dlg));
}
BENCHMARK(BM_FloorWholeFlushAtPace)->UseManualTime()->Iterations(300)->Unit(benchmark::kMillisecond);

// Floor: the pixels a page moves and nothing else. A new page of varied
// bytes changes every cell, so its paints must at the least copy each
// cell's picture into the surface, row by row, and fill the row address
// labels: here from 256 hex and 256 character pictures (each a block of
// its own, as kept pictures are) into an image of the window's size, at
// the cells' own places, with no message, look-up or check.
void BM_FloorPagePixelsAtPace(benchmark::State& state)
{
    OpenGrid grid;
    RECT client{};
    grid.dlg.GetClientRect(&client);
    // Laid out as the surface is: 32 bits a pixel, rows one after another.
    const std::size_t stride = std::size_t(client.right);
    std::vector<std::uint32_t> surface(stride * std::size_t(client.bottom), 0xFFF0F0F0u);
    auto line = [&](LONG y) { return surface.data() + std::size_t(y) * stride; };
    using Picture = std::unique_ptr<std::uint32_t[]>;
    auto make = [](int w, int seed) {
        Picture p(new std::uint32_t[std::size_t(w) * CELL_HEIGHT]);
        for (int i = 0; i < w * CELL_HEIGHT; ++i)
            p[std::size_t(i)] = 0xFF000000u | std::uint32_t(seed * 2654435761u + unsigned(i));
        return p;
    };
    std::vector<Picture> hex, chars;
    for (int b = 0; b < 256; ++b) {
        hex.push_back(make(HEX_CELL_WIDTH, b));
        chars.push_back(make(CHAR_CELL_WIDTH, b + 256));
    }
    auto copy = [&](const std::uint32_t* from, const RECT& r) {
        const std::size_t rowBytes = std::size_t(r.right - r.left) * 4;
        for (LONG y = 0; y < r.bottom - r.top; ++y)
            std::memcpy(line(r.top + y) + r.left, from + std::size_t(y) * std::size_t(r.right - r.left), rowBytes);
    };
    const POINT origin = grid.dlg.m_gridOrigin;
    std::mt19937 random(7);
    std::vector<double> ms;
    for (auto _ : state) {
        std::this_thread::sleep_for(kPace);
        unsigned char page[PAGE_SIZE];
        for (unsigned char& b : page)
            b = static_cast<unsigned char>(random());
        const auto start = std::chrono::steady_clock::now();
        for (int r = 0; r < GRID_ROWS; ++r) {
            const RECT label = RowLabelRect(origin, r);
            for (LONG y = label.top; y < label.bottom; ++y)
                std::fill_n(line(y) + label.left, label.right - label.left, 0xFFFFFFFFu);
            for (int c = 0; c < GRID_COLS; ++c) {
                const unsigned char b = page[r * GRID_COLS + c];
                copy(hex[b].get(), HexCellRect(origin, c, r));
                copy(chars[b].get(), CharCellRect(origin, c, r));
            }
        }
        benchmark::DoNotOptimize(surface.data());
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        ms.push_back(seconds * 1e3);
    }
    Report(state, ms);
}
BENCHMARK(BM_FloorPagePixelsAtPace)->UseManualTime()->Iterations(400)->Unit(benchmark::kMillisecond);

// Resident memory with a small file open, then with a 16 GiB sparse file
// open and paged through: one page is held whatever the file's size.
void BM_ResidentMemoryByFileSize(benchmark::State& state)
{
    StartLayerForBench();
    BenchFile small(1024, 1024);
    BenchFile huge(16ull << 30, 1u << 20);
    CByteGridDlg dlg;
    if (!dlg.CreateModeless()) {
        state.SkipWithError("cannot create the dialog");
        return;
    }
    auto walk = [&dlg] {
        for (UINT vk : {VK_NEXT, VK_NEXT, VK_END, VK_PRIOR, VK_UP, VK_HOME, VK_DOWN}) {
            platform_testing::Key(&dlg, vk);
            platform_testing::ProcessEvents();
        }
    };
    long smallKiB = 0, hugeKiB = 0;
    for (auto _ : state) {
        if (!OpenInDialog(dlg, small.Path())) {
            state.SkipWithError("cannot open the 1 KiB file");
            break;
        }
        walk();
        smallKiB = ResidentKiB();
        dlg.CloseState();
        if (!OpenInDialog(dlg, huge.Path())) {
            state.SkipWithError("cannot open the 16 GiB file");
            break;
        }
        walk();
        hugeKiB = ResidentKiB();
        dlg.CloseState();
        dlg.RefreshView();
    }
    state.counters["rss_1KiB_file_KiB"] = double(smallKiB);
    state.counters["rss_16GiB_file_KiB"] = double(hugeKiB);
    state.counters["difference_KiB"] = double(hugeKiB - smallKiB);
    dlg.DestroyWindow();
}
BENCHMARK(BM_ResidentMemoryByFileSize)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

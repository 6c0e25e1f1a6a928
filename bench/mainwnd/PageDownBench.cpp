// Page Down from the key event to the flushed image: the key goes in
// through the dialog's surface and the event loop runs until the surface
// has been flushed once.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "GridBenchSupport.h"
#include "platform/testing/PlatformTesting.h"

namespace {

double Percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, std::size_t(p * double(v.size())))];
}

void BM_PageDownToFlushedImage(benchmark::State& state)
{
    StartLayerForBench();
    // 4 MiB of varied bytes, so every page sets new texts.
    BenchFile file(4u << 20, 4u << 20);
    CByteGridDlg dlg;
    if (!dlg.CreateModeless() || !OpenInDialog(dlg, file.Path())) {
        state.SkipWithError("cannot open the dialog or the file");
        return;
    }
    std::vector<double> ms;
    for (auto _ : state) {
        const int flushes = platform_testing::FlushCount(&dlg);
        const ULONGLONG before = dlg.m_viewOffset;
        const auto start = std::chrono::steady_clock::now();
        platform_testing::Key(&dlg, VK_NEXT);
        platform_testing::ProcessEvents();
        const auto stop = std::chrono::steady_clock::now();
        if (dlg.m_viewOffset != before + PAGE_STEP || platform_testing::FlushCount(&dlg) <= flushes) {
            state.SkipWithError("Page Down did not move the page and flush the image");
            break;
        }
        const double seconds = std::chrono::duration<double>(stop - start).count();
        state.SetIterationTime(seconds);
        ms.push_back(seconds * 1e3);
        if (dlg.m_viewOffset + 2 * PAGE_SIZE >= dlg.m_fileLength) {
            state.PauseTiming();
            platform_testing::Key(&dlg, VK_HOME);
            platform_testing::ProcessEvents();
            state.ResumeTiming();
        }
    }
    if (!ms.empty()) {
        state.counters["median_ms"] = Percentile(ms, 0.5);
        state.counters["p95_ms"] = Percentile(ms, 0.95);
        state.counters["max_ms"] = *std::max_element(ms.begin(), ms.end());
    }
    dlg.CloseState();
    dlg.DestroyWindow();
}
BENCHMARK(BM_PageDownToFlushedImage)->UseManualTime()->Iterations(1000)->Unit(benchmark::kMillisecond);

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

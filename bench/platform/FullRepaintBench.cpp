// A full page repaint: 660 windows, each given a new text and painted at
// once (as a label's SetText does), then the one flush of the surface.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "platform/public/CDC.h"
#include "platform/public/CFont.h"
#include "platform/public/CWnd.h"
#include "platform/testing/PlatformTesting.h"

namespace {

// Paints like the program's labels: fill, colours, font, DrawText.
class BenchLabel : public CWnd {
public:
    BenchLabel()
    {
        LOGFONT lf{};
        lf.lfHeight = 14;
        lf.lfCharSet = DEFAULT_CHARSET;
        std::snprintf(lf.lfFaceName, LF_FACESIZE, "Tahoma");
        m_font.CreateFontIndirect(&lf);
    }
    void SetText(const CString& text)
    {
        m_text = text;
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_NOERASE | RDW_UPDATENOW);
    }
    CString m_text;
    CFont m_font;

protected:
    void OnPaint()
    {
        CPaintDC dc(this);
        RECT r;
        GetClientRect(&r);
        dc.FillSolidRect(&r, 0xE6FFFF);
        dc.SetBkColor(0xE6FFFF);
        dc.SetTextColor(0);
        CFont* old = dc.SelectObject(&m_font);
        dc.DrawText(m_text.GetString(), m_text.GetLength(), &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        if (old)
            dc.SelectObject(old);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(BenchLabel, CWnd)
    ON_WM_PAINT()
END_MESSAGE_MAP()

// A window that is painted and draws nothing: what painting costs before
// any pixel, the message and its paint structure.
class BlankWindow : public CWnd {
public:
    void SetText(const CString&) { RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_NOERASE | RDW_UPDATENOW); }

protected:
    void OnPaint() { CPaintDC dc(this); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(BlankWindow, CWnd)
    ON_WM_PAINT()
END_MESSAGE_MAP()

// The main window's 660 text windows at their places on one top level.
template <typename Cell>
struct Page {
    CWnd top;
    std::vector<std::unique_ptr<Cell>> cells;

    Page()
    {
        top.CreateEx(0, nullptr, "bench", WS_POPUP | WS_VISIBLE, RECT{0, 0, 700, 420}, nullptr, 0);
        auto add = [&](int x, int y, int w, int h, DWORD style) {
            cells.push_back(std::make_unique<Cell>());
            cells.back()->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | style, RECT{x, y, x + w, y + h}, &top, 0);
        };
        for (int r = 0; r < 20; ++r)
            add(10, 31 + 17 * r, 80, 16, WS_BORDER);  // row addresses
        for (int r = 0; r < 20; ++r)
            for (int c = 0; c < 16; ++c)
                add(95 + 23 * c, 31 + 17 * r, 21, 16, 0);  // hex cells
        for (int r = 0; r < 20; ++r)
            for (int c = 0; c < 16; ++c)
                add(471 + 13 * c, 31 + 17 * r, 12, 16, 0);  // character cells
        platform_testing::ProcessEvents();
    }
};

void BM_FullPageRepaint(benchmark::State& state)
{
    platform_testing::EnsureApplication();
    Page<BenchLabel> page;
    // The byte texts made once, as the grid makes them: what is timed is
    // the painting, not the formatting.
    std::vector<CString> hexTexts(256), charTexts(256);
    for (unsigned b = 0; b < 256; ++b) {
        hexTexts[b].Format("%02X", b);
        charTexts[b] = CString(char(b), 1);
    }
    unsigned turn = 0;
    CString text;
    for (auto _ : state) {
        ++turn;
        for (std::size_t i = 0; i < page.cells.size(); ++i) {
            const unsigned byte = unsigned((turn + i) & 0xFF);
            if (i < 20) {
                text.Format("0x%08X", unsigned(turn * 16 + i * 16));
                page.cells[i]->SetText(text);
            } else {
                page.cells[i]->SetText(i < 340 ? hexTexts[byte] : charTexts[byte]);
            }
        }
        platform_testing::ProcessEvents();
    }
    state.counters["windows"] = double(page.cells.size());
}

// The whole window at once (the first paint, or a window uncovered): the
// background around 660 children, then every child.
void BM_WholeWindowRepaint(benchmark::State& state)
{
    platform_testing::EnsureApplication();
    Page<BenchLabel> page;
    for (auto _ : state) {
        page.top.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
        platform_testing::ProcessEvents();
    }
}

// Floor: each of the 660 windows painted in its turn, as a new page does,
// with nothing drawn; at a user's pace (12 ms apart), without the flush.
void BM_FloorPaintsWithNothingDrawnAtPace(benchmark::State& state)
{
    platform_testing::EnsureApplication();
    Page<BlankWindow> page;
    std::vector<double> ms;
    const CString text;
    for (auto _ : state) {
        std::this_thread::sleep_for(std::chrono::milliseconds(12));
        const auto start = std::chrono::steady_clock::now();
        for (auto& cell : page.cells)
            cell->SetText(text);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        ms.push_back(seconds * 1e3);
        platform_testing::ProcessEvents();
    }
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["windows"] = double(page.cells.size());
}
BENCHMARK(BM_FloorPaintsWithNothingDrawnAtPace)->UseManualTime()->Iterations(400)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_WholeWindowRepaint)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

BENCHMARK(BM_FullPageRepaint)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

/*
 * Gives each test a real popup window with labels and edits on it, and reads back what they did in
 * two ways: the messages the parent logged and the pixels of its image. SetUp has to create the
 * parent before a control can be made on it. The controls belong to m_children, so the references
 * handed to tests hold until TearDown.
 */
#include "ControlsFixture.h"

#include <algorithm>
#include <cstring>

#include "controls/CellMessages.h"
#include "platform/public/CFont.h"
#include "platform/testing/PlatformTesting.h"

namespace pt = platform_testing;

std::ostream& operator<<(std::ostream& os, const CellMessage& m)
{
    // std::dec undoes std::hex, which would otherwise stick to the stream and change how later
    // numbers print.
    os << "{message " << m.message << ", wParam 0x" << std::hex << m.wParam << std::dec << ", lParam "
       << m.lParam;
    if (!m.text.empty())
        os << ", text \"" << m.text << '"';
    return os << '}';
}

LRESULT RecordingParent::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CELL_EDIT_HOVER:
    case WM_CELL_LABEL_CLICK:
    case WM_CELL_LABEL_HOVER:
    case WM_CELL_EDIT_CHANGED: {
        CString text;
        // The text is read while the change is being reported, because a later edit would
        // overwrite it.
        if (message == WM_CELL_EDIT_CHANGED && m_textSource != nullptr)
            m_textSource->GetWindowText(text);
        m_log.push_back({message, wParam, lParam, text.str()});
        return 0;
    }
    default:
        return CWnd::WindowProc(message, wParam, lParam);
    }
}

void ControlsTest::SetUp()
{
    const RECT frame{100, 100, 420, 260};
    ASSERT_TRUE(m_parent.CreateEx(0, nullptr, "controls test", WS_POPUP | WS_VISIBLE | WS_CAPTION, frame,
                                  nullptr, 0));
    pt::ProcessEvents();
}

void ControlsTest::TearDown()
{
    // Windows go first, while the objects behind them still exist. The font goes last, since the
    // edits were given its handle.
    m_parent.DestroyWindow();
    pt::ProcessEvents();
    m_children.clear();
    m_editFont.reset();
}

CCellLabel& ControlsTest::MakeLabel(int x, int y, int width, int height, DWORD style)
{
    auto label = std::make_unique<CCellLabel>();
    EXPECT_TRUE(label->Create(nullptr, nullptr, style, RECT{x, y, x + width, y + height}, &m_parent, 0));
    CCellLabel& result = *label;
    // Moving the pointer leaves the control where it is, so the reference survives growth of the
    // vector.
    m_children.push_back(std::move(label));
    return result;
}

CCellEdit& ControlsTest::MakeEdit(int x, int y, int width, int height, int limit)
{
    if (!m_editFont) {
        LOGFONT lf{};
        // A negative height asks for the character height, a positive one for the whole cell.
        lf.lfHeight = -12;
        lf.lfCharSet = DEFAULT_CHARSET;
        std::strcpy(lf.lfFaceName, "Tahoma");
        m_editFont = std::make_unique<CFont>();
        EXPECT_TRUE(m_editFont->CreateFontIndirect(&lf));
    }
    auto edit = std::make_unique<CCellEdit>();
    EXPECT_TRUE(edit->Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_CENTER, RECT{x, y, x + width, y + height},
                             &m_parent, 0));
    edit->SendMessage(WM_SETFONT, WPARAM(m_editFont->m_hObject), TRUE);
    if (limit > 0)
        edit->SendMessage(EM_LIMITTEXT, WPARAM(limit));
    CCellEdit& result = *edit;
    m_children.push_back(std::move(edit));
    return result;
}

std::vector<COLORREF> ControlsTest::Snapshot(const RECT& r)
{
    std::vector<COLORREF> pixels;
    // Row by row, so pixel (x, y) is at (y - top) * width + (x - left).
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            pixels.push_back(pt::Pixel(&m_parent, x, y));
    return pixels;
}

RECT ControlsTest::InkBox(const RECT& r, COLORREF background)
{
    RECT box{r.right, r.bottom, r.left, r.top};
    for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.right; ++x) {
            if (pt::Pixel(&m_parent, x, y) == background)
                continue;
            box.left = std::min<LONG>(box.left, x);
            box.top = std::min<LONG>(box.top, y);
            // One past the pixel, to keep the edge exclusive: a single dot at (25, 30) gives {25,
            // 30, 26, 31}.
            box.right = std::max<LONG>(box.right, x + 1);
            box.bottom = std::max<LONG>(box.bottom, y + 1);
        }
    }
    return box;
}

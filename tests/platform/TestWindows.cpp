/*
 * These windows log what reaches them and then let the base class handle it, so a test can send
 * input and afterwards ask what came and in what order. Only, Count and Last are queries over that
 * one log, which grows until Clear. Input offered before dispatch goes into a separate list,
 * whether or not m_pre consumes it. The helpers at the end create such windows from a position and
 * a size.
 */
#include "TestWindows.h"

#include <algorithm>
#include <cstdio>

LRESULT RecordingWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Logged before the base class acts, so messages sent to this window during the handling come
    // after the one that caused them.
    m_log.push_back(Received{message, wParam, lParam});
    return CWnd::WindowProc(message, wParam, lParam);
}

BOOL RecordingWnd::PreTranslateMessage(MSG* msg)
{
    m_offered.push_back(*msg);
    return m_pre ? m_pre(msg) : FALSE;
}

std::vector<UINT> RecordingWnd::Only(std::initializer_list<UINT> messages) const
{
    std::vector<UINT> out;
    for (const Received& r : m_log)
        if (std::find(messages.begin(), messages.end(), r.message) != messages.end())
            out.push_back(r.message);
    return out;
}

int RecordingWnd::Count(UINT message) const
{
    return int(std::count_if(m_log.begin(), m_log.end(), [&](const Received& r) { return r.message == message; }));
}

// The pointer leads into m_log: the next recorded message or a Clear can leave it dangling.
const Received* RecordingWnd::Last(UINT message) const
{
    for (auto it = m_log.rbegin(); it != m_log.rend(); ++it)
        if (it->message == message)
            return &*it;
    return nullptr;
}

BEGIN_MESSAGE_MAP(ColourWnd, RecordingWnd)
    ON_WM_PAINT()
END_MESSAGE_MAP()

void ColourWnd::OnPaint()
{
    CPaintDC dc(this);
    CRect rect;
    GetClientRect(&rect);
    dc.FillSolidRect(&rect, m_colour);
    ++m_paints;
}

BEGIN_MESSAGE_MAP(TextWnd, RecordingWnd)
    ON_WM_PAINT()
END_MESSAGE_MAP()

void TextWnd::OnPaint()
{
    CPaintDC dc(this);
    CRect rect;
    GetClientRect(&rect);
    dc.FillSolidRect(&rect, m_bk);
    dc.SetBkColor(m_bk);
    dc.SetTextColor(m_fg);
    CFont* old = m_font ? dc.SelectObject(m_font) : nullptr;
    dc.DrawText(m_text, &rect, m_format);
    if (old)
        dc.SelectObject(old);
}

void CreateTahoma(CFont& font, int height)
{
    LOGFONT lf{};
    lf.lfHeight = height;
    lf.lfCharSet = DEFAULT_CHARSET;
    std::snprintf(lf.lfFaceName, LF_FACESIZE, "Tahoma");
    font.CreateFontIndirect(&lf);
}

bool CreateTopLevel(CWnd& wnd, int x, int y, int width, int height, DWORD style)
{
    // RECT wants corners, not a size: x 10 with width 120 gives right 130.
    return wnd.CreateEx(0, nullptr, "Test", WS_POPUP | WS_VISIBLE | style, RECT{x, y, x + width, y + height},
                        nullptr, 0) != FALSE;
}

bool CreateChild(CWnd& wnd, CWnd& parent, int x, int y, int width, int height, DWORD style)
{
    return wnd.Create(nullptr, nullptr, WS_CHILD | style, RECT{x, y, x + width, y + height}, &parent, 0) !=
           FALSE;
}

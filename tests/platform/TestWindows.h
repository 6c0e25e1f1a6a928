// Windows for the layer's tests: each records what its window procedure
// receives, and can consume input in PreTranslateMessage.
#pragma once

#include <functional>
#include <vector>

#include "platform/public/CDC.h"
#include "platform/public/CFont.h"
#include "platform/public/CWnd.h"

struct Received {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

class RecordingWnd : public CWnd {
public:
    std::vector<Received> m_log;
    std::function<BOOL(MSG*)> m_pre;  // null: consume nothing
    std::vector<MSG> m_offered;       // what PreTranslateMessage saw

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG* msg) override;

    // The recorded messages among those named, in order.
    std::vector<UINT> Only(std::initializer_list<UINT> messages) const;
    int Count(UINT message) const;
    const Received* Last(UINT message) const;
    void Clear()
    {
        m_log.clear();
        m_offered.clear();
    }
};

// A child that fills its client area with one colour when it paints.
class ColourWnd : public RecordingWnd {
public:
    explicit ColourWnd(COLORREF colour = 0x0000FF) : m_colour(colour) {}
    COLORREF m_colour;
    int m_paints = 0;
    void OnPaint();
    DECLARE_MESSAGE_MAP()
};

// A child that paints a text the way a label does, in its own font when
// it has one.
class TextWnd : public RecordingWnd {
public:
    CString m_text;
    UINT m_format = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
    COLORREF m_bk = 0xFFFFFF;
    COLORREF m_fg = 0x000000;
    CFont* m_font = nullptr;
    void OnPaint();
    DECLARE_MESSAGE_MAP()
};

// A popup top-level window at a screen position, visible.
bool CreateTopLevel(CWnd& wnd, int x, int y, int width, int height, DWORD style = 0);
bool CreateChild(CWnd& wnd, CWnd& parent, int x, int y, int width, int height, DWORD style = WS_VISIBLE);
// The labels' face at a height in pixels.
void CreateTahoma(CFont& font, int height);

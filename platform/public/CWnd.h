// The layer's window: a handle, a parent, a rectangle, a style, enabled and
// visible state, a text and a font, reached through its message map.
//
// Messages are dispatched by WindowProc: the message map first, then the
// window class's default procedure (DefWindowProc). Default() passes the
// message being handled on to that default procedure.
#pragma once

#include "platform/public/CString.h"
#include "platform/public/Geometry.h"
#include "platform/public/MessageMap.h"
#include "platform/public/WinTypes.h"

class CDC;
class CFont;
class CMenu;

// Window class names the layer knows; a null or empty name is the generic
// child window, which draws nothing of its own.
constexpr const char* WC_EDIT = "EDIT";
constexpr const char* WC_STATIC = "STATIC";

class CWnd : public CCmdTarget {
public:
    CWnd();
    ~CWnd() override;

    HWND m_hWnd = nullptr;
    HWND GetSafeHwnd() const { return m_hWnd; }
    operator HWND() const { return m_hWnd; }  // NOLINT

    // The object attached to a handle; null for a null or dead handle.
    static CWnd* FromHandle(HWND hwnd);

    virtual BOOL Create(LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect,
                        CWnd* parent, UINT id, void* context = nullptr);
    BOOL CreateEx(DWORD exStyle, LPCTSTR className, LPCTSTR windowName, DWORD style,
                  const RECT& rect, CWnd* parent, UINT id);
    virtual BOOL DestroyWindow();

    // Synchronous: the handler has run when it returns.
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    // Queued: handled by the message loop after the current message.
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

    CWnd* GetParent() const;
    CWnd* GetDlgItem(int id) const;
    int GetDlgCtrlID() const;
    DWORD GetStyle() const;
    DWORD GetExStyle() const;

    void SetWindowText(LPCTSTR text);
    int GetWindowText(CString& text) const;
    int GetWindowText(LPTSTR buffer, int maxCount) const;
    int GetWindowTextLength() const;

    CWnd* SetFocus();
    static CWnd* GetFocus();
    CWnd* SetCapture();
    static CWnd* GetCapture();
    static BOOL ReleaseCapture();

    BOOL EnableWindow(BOOL enable = TRUE);
    BOOL IsWindowEnabled() const;
    BOOL ShowWindow(int command);
    BOOL IsWindowVisible() const;

    void InvalidateRect(const RECT* rect, BOOL erase = TRUE);
    void Invalidate(BOOL erase = TRUE);
    void ValidateRect(const RECT* rect);
    BOOL RedrawWindow(const RECT* rectUpdate = nullptr, void* rgnUpdate = nullptr,
                      UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
    void UpdateWindow();

    // Client rectangle: origin 0, 0, inside any border and menu bar.
    void GetClientRect(LPRECT rect) const;
    // Window rectangle in screen coordinates, border (and menu bar) included.
    void GetWindowRect(LPRECT rect) const;
    void ClientToScreen(POINT* point) const;
    void ClientToScreen(RECT* rect) const;
    void ScreenToClient(POINT* point) const;
    void ScreenToClient(RECT* rect) const;
    // A child's rectangle is in its parent's client coordinates, a top-level
    // window's in screen coordinates; both are outer rectangles.
    void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE);
    void MoveWindow(const RECT* rect, BOOL repaint = TRUE);
    void CenterWindow(CWnd* alternateOwner = nullptr);

    void SetFont(CFont* font, BOOL redraw = TRUE);
    CFont* GetFont() const;
    HICON SetIcon(HICON icon, BOOL bigIcon);
    HICON GetIcon(BOOL bigIcon) const;

    // WM_TIMER with the id, every elapse milliseconds, until KillTimer.
    std::uintptr_t SetTimer(std::uintptr_t id, UINT elapse, void* reserved = nullptr);
    BOOL KillTimer(std::uintptr_t id);

    // For assistive technology: the windows whose texts, in this order and
    // joined by a blank, describe this one (a grid cell: its row and its
    // column header). They are read whenever a reader asks, so the
    // description follows what they show.
    void SetAccessibleDescribedBy(const CWnd* first, const CWnd* second = nullptr);

    CMenu* GetMenu() const;
    int MessageBox(LPCTSTR text, LPCTSTR caption = nullptr, UINT type = MB_OK);

    // The framework offers every input message to the target window and
    // then to each parent up to the top-level window before dispatching
    // it; TRUE means consumed, and the message is not dispatched.
    virtual BOOL PreTranslateMessage(MSG* msg);

    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);

protected:
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Default();
    // Message-map lookup; FALSE when the map has no entry for the message.
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    // WM_COMMAND: reflect a control's notification to it first, then look
    // for a command entry here.
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    // A notification reflected from the parent; TRUE when handled here.
    virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

    // Default handlers, for the message-map entries; each calls Default().
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* dc);
    void OnMouseMove(UINT flags, CPoint point);
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnChar(UINT ch, UINT repeatCount, UINT flags);
    void OnClose();

    DECLARE_MESSAGE_MAP()
    DECLARE_DYNAMIC(CWnd)
};

COLORREF GetSysColor(int index);

// The state of a key at the current input message: the high bit is set
// while it is down (VK_SHIFT, VK_CONTROL, VK_MENU, and 1 and 2 for the left
// and right mouse buttons).
short GetKeyState(int virtKey);

// Device contexts: drawing into a window's part of its top-level window's
// backing image, clipped to the window's client rectangle.
#pragma once

#include "platform/public/CString.h"
#include "platform/public/WinTypes.h"

class CFont;
class CWnd;
class QPainter;

namespace platform_internal {
struct DcAccess;
struct DeferredPaint;

// Where a device context draws. Its drawing calls reach the painter only
// through PainterOf (drawing/KeptPictures.h), which first draws a held
// paint: a call that used the painter otherwise would draw under what is
// written down, or, while the paint is held, nothing at all.
class DcTarget {
    friend struct DcAccess;
    // The layer's painter while the context draws into a window directly
    // (translated to its client origin and clipped). Null while a paint is
    // held, and outside a paint, where every drawing call does nothing.
    QPainter* painter = nullptr;
    // While a small window paints its whole client area, the drawing is
    // held here and becomes a copy of a kept picture when one matches.
    DeferredPaint* held = nullptr;
};
}  // namespace platform_internal

class CDC {
public:
    CDC();
    virtual ~CDC();
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    HDC m_hDC = nullptr;
    static CDC* FromHandle(HDC hdc);

    void FillSolidRect(const RECT* rect, COLORREF color);
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF color);
    COLORREF SetBkColor(COLORREF color);
    COLORREF GetBkColor() const;
    COLORREF SetTextColor(COLORREF color);
    COLORREF GetTextColor() const;
    int SetBkMode(int mode);
    // Returns the font that was selected before; null selects nothing.
    CFont* SelectObject(CFont* font);
    // Draws count characters (-1: up to the first 0) of text in rect.
    int DrawText(LPCTSTR text, int count, LPRECT rect, UINT format);
    int DrawText(const CString& text, LPRECT rect, UINT format);

private:
    friend struct platform_internal::DcAccess;
    platform_internal::DcTarget m_target;
    COLORREF m_bkColor = 0xFFFFFF;
    COLORREF m_textColor = 0x000000;
    int m_bkMode = OPAQUE;
    CFont* m_pFont = nullptr;  // never null once constructed: a stock font at first
};

// Begins painting a window (WM_PAINT) and ends it in the destructor; the
// window's update region is validated.
class CPaintDC : public CDC {
public:
    explicit CPaintDC(CWnd* wnd);
    ~CPaintDC() override;

private:
    bool m_begun = false;
};

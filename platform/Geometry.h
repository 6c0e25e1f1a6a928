// CPoint and CRect: POINT and RECT with the conveniences the program uses.
#pragma once

#include "platform/WinTypes.h"

class CPoint : public POINT {
public:
    CPoint() : POINT{0, 0} {}
    CPoint(int x0, int y0) : POINT{x0, y0} {}
    CPoint(const POINT& p) : POINT(p) {}  // NOLINT
};

class CRect : public RECT {
public:
    CRect() : RECT{0, 0, 0, 0} {}
    CRect(int l, int t, int r, int b) : RECT{l, t, r, b} {}
    CRect(const RECT& r) : RECT(r) {}  // NOLINT
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    // Touching or inverted edges count as empty, so a rectangle that is empty here may still
    // report a negative Width() or Height().
    bool IsRectEmpty() const { return right <= left || bottom <= top; }
    // The left and top edges belong to the rectangle, the right and bottom do not: from 0 to 10, x
    // = 9 is inside and x = 10 is not.
    bool PtInRect(POINT p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    CPoint TopLeft() const { return CPoint(left, top); }
    operator LPRECT() { return this; }              // NOLINT
    operator const RECT*() const { return this; }   // NOLINT
};

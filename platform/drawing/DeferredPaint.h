// Layer-internal: the paint of a small window's whole client area, held
// back so that a kept picture (CellImages.h) can stand in for it. The
// drawing calls of the device context are written down with everything
// they depend on; at the end of the paint the record either matches a
// kept picture, which is copied, or is drawn and then kept. A call that
// cannot be written down draws everything so far and goes on directly.
#pragma once

#include "platform/drawing/CellImages.h"
#include "platform/public/WinTypes.h"

class CDC;
class QImage;
class QPainter;

namespace platform_internal {

struct DeferredOp {
    // Cells show a few characters; longer texts (row addresses) seldom come
    // back, so they are drawn each time rather than kept.
    static constexpr int kMaxText = 4;
    enum Kind : unsigned char { Fill, Text };
    Kind kind;
    RECT rect;
    COLORREF color;    // the fill, or the text colour
    COLORREF bkColor;
    int bkMode;
    UINT format;
    HFONT font;
    int length;
    char text[kMaxText];
};

struct DeferredPaint {
    static constexpr int kMaxOps = 6;
    QPainter* painter = nullptr;
    QImage* image = nullptr;
    POINT origin{};  // of the client area, in surface coordinates
    double dpr = 1;
    CellKey key;
    DeferredOp ops[kMaxOps];
    int count = 0;
    bool drawn = false;      // the painter is set up and drawing goes on directly
    bool copied = false;     // a kept picture stood in for the paint
    bool keep = true;        // what is drawn is exactly what the key says
    bool coversAll = false;  // the first thing drawn fills the whole client area
};

// Makes dc hold its drawing for a window whose whole client area (width x
// height at origin) is painted; false when no record is free (a paint
// nested too deep), and then dc draws directly.
bool DeferPaint(CDC& dc, QPainter* painter, QImage* image, POINT origin, int width, int height);
// The end of the paint: copies or draws, and keeps what was drawn.
void FinishDeferredPaint(CDC& dc);
bool IsDeferred(const CDC& dc);

// For a window procedure that paints its whole client area opaquely
// itself (the edit control): with the key of what it would draw, copies a
// kept picture and answers true; else sets dc up for direct drawing,
// answers false, and keeps what is drawn under that key at the end.
bool PaintFromCellImage(CDC& dc, const CellKey& key);

}  // namespace platform_internal

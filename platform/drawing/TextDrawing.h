// Layer-internal (drawing/): how a device context's DrawText puts its text
// on a painter, for the direct drawing and for a held paint drawn late.
#pragma once

#include <QColor>
#include <QGlyphRun>
#include <QRect>
#include <QString>

#include <cstdint>

#include "platform/public/WinTypes.h"
#include "platform/drawing/Drawing.h"

class QFontMetrics;
class QPainter;

namespace platform_internal {

inline QColor ToQColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }
// ToQColor(c).rgb() without the colour object: opaque, red highest.
inline QRgb ToQRgb(COLORREF c) { return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)); }

QString DisplayText(LPCTSTR text, int count);

// The face a font handle draws with (CFont.cpp): handles of alike fonts
// share one. An id is never given to another face.
std::uint32_t FaceIdOf(HFONT font);

// What of a device context a text's pixels depend on besides the text.
struct TextState {
    COLORREF textColor;
    COLORREF bkColor;
    int bkMode;
    HFONT font;
};

// Where DrawText puts a single line of a width.
struct LinePlace {
    int x = 0, y = 0, width = 0;
    QRect extent;
    bool clip = false;  // the line reaches beyond the rectangle and is cut there
};

void PlaceLine(LinePlace& l, int lineHeight, const QRect& box, UINT format);

// The glyphs of a single line and where they go.
struct LineLayout : LinePlace {
    QGlyphRun run;
    bool simple = false;  // run holds the glyphs; else the toolkit shapes the text
};

// Lays out s (control characters of a single line made blanks in place).
LineLayout LayOutLine(const TextState& st, const QFontMetrics* fm, const FontLine& line, QString& s, const QRect& box,
                      UINT format);

// DrawText on p (null: only the height is measured); answers the height.
int DrawTextNow(QPainter* p, const TextState& st, LPCTSTR text, int count, const RECT* rect, UINT format);

}  // namespace platform_internal

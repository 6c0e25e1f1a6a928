// The drawing folder's header for the other folders of the layer: fonts,
// the kept pictures (with the painter of a device context) and the
// surface bits that window painting and the edit control use.
#pragma once

#include <cstdint>

#include "platform/drawing/KeptPictures.h"
#include "platform/drawing/SurfaceBits.h"
#include "platform/public/WinTypes.h"

class CDC;
class CFont;
class QFont;
class QFontMetrics;
class QGlyphRun;
class QPainter;
class QRawFont;
class QString;

namespace platform_internal {

// ---- CFont.cpp
// Every device context begins with it: made once, then read inline.
extern CFont* g_stockFont;
CFont* MakeStockFont();
inline CFont* StockFont() { return g_stockFont ? g_stockFont : MakeStockFont(); }
// The toolkit font of a handle (the stock font for an unknown one), with
// its metrics, resolved once per font.
struct FontLine {
    int ascent;
    int descent;
};
const QFont& QtFontOf(HFONT font, const QFontMetrics** metrics, FontLine* line = nullptr);
// All a text asks of its font's face, found with one look-up per text:
// handles of alike fonts share one face, and a face lives as long as the
// program.
struct FontFace {
    std::uint32_t id = 0;  // never given to another face
    FontLine line{};
    const QFont* font = nullptr;
    const QFontMetrics* metrics = nullptr;
};
const FontFace& FaceOf(HFONT font);
// The glyphs of a single-line text in the font's own face, placed one after
// another from 0 on the baseline; false when the face lacks a character.
bool SimpleGlyphRun(HFONT font, const QString& text, QGlyphRun* run, int* width);
// The same for a line of ASCII bytes with control characters drawn as
// blanks, without the toolkit's containers; false where it cannot tell.
struct SimpleGlyphs {
    static constexpr int kMax = 32;
    const QRawFont* raw = nullptr;
    int count = 0;
    int width = 0;
    std::uint32_t index[kMax];
    double x[kMax];  // logical pixels from 0 on the baseline
};
bool SimpleAsciiGlyphs(const FontFace& face, const char* text, int count, SimpleGlyphs* out);

}  // namespace platform_internal

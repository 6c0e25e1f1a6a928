// Layer-internal (drawing/): pictures of single glyphs, each drawn by the toolkit on
// a plain background, kept so that a line of text on a plain fill (a row
// address, new on every page) is put together from copies instead of
// being drawn glyph by glyph. A glyph's picture holds exactly the pixels
// its drawing changes; the toolkit places a glyph by its position's whole
// device pixels and its fraction, so a picture taken at one place is the
// same at any place with the same fraction. Where the pictures of a line
// would touch one another, or a glyph reaches the edge of its picture, the
// line is left to the toolkit.
#pragma once

#include <QPainter>
#include <QRect>
#include <QRgb>

#include <cstddef>
#include <cstdint>

class QImage;
class QRawFont;

namespace platform_internal {

struct PlainLine {
    std::uint32_t face = 0;  // stands for everything of the font that changes pixels (FaceIdOf)
    const QRawFont* raw = nullptr;
    // The glyphs and their x positions from 0 on the baseline, in logical pixels.
    const std::uint32_t* glyphs = nullptr;
    const double* xs = nullptr;
    int count = 0;
    int ascent = 0, lineHeight = 0;   // logical pixels
    QRgb pen = 0, background = 0;
    int dpr = 1;
    QPoint topLeft;  // device pixel of the line's left end at its top
    QRect clip;      // device pixels
    QRect fill;      // device pixels filled with the background first (may be empty)
    QPainter::RenderHints hints;
};

// Fills line.fill with the background, then copies the glyphs of line
// into image (of the surface's format) over it; false, with nothing drawn,
// where the toolkit must draw the line itself.
bool DrawGlyphPictures(QImage& image, const PlainLine& line);
void ForgetGlyphPictures();

}  // namespace platform_internal

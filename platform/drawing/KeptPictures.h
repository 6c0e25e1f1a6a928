// Layer-internal: the kept pictures of small windows, the one way in to
// them. The paint of a small window's whole client area is held back: the
// device context's drawing calls write it down with everything they depend
// on, and at the end of the paint it either matches a kept picture, which
// is copied, or is drawn and then kept. A call that cannot be written down
// draws everything so far and goes on directly. How pictures are kept and
// found (CellImages.h, GlyphPictures.h) is private to drawing/.
#pragma once

#include <cstddef>

#include "platform/drawing/CellKey.h"
#include "platform/public/WinTypes.h"

class CDC;
class QImage;
class QPainter;

namespace platform_internal {

struct TextState;

// Whether pictures can be kept for a surface of this device pixel ratio:
// only whole ratios map every window edge onto whole pixels, so a picture
// taken at one place is exact at any other.
bool CellImagesUsable(double devicePixelRatio);

// ---- Window painting: the begin and the end of a paint.

// Makes dc hold its drawing for a window whose whole client area (width x
// height at origin, in surface coordinates) is painted; false when no
// record is free (a paint nested too deep), and then dc draws directly.
bool DeferPaint(CDC& dc, QPainter* painter, QImage* image, POINT origin, int width, int height);
// Makes dc draw directly with painter, which the caller has saved,
// translated to the client origin and clipped.
void DrawDirectly(CDC& dc, QPainter* painter);
// The end of the paint: a held one is copied or drawn, and kept; a direct
// one restores its painter.
void FinishPaint(CDC& dc);
bool IsDeferred(const CDC& dc);

// ---- The device context's drawing calls.

// Write a call down in the held paint; false when dc holds none or the
// call cannot be written down: the caller then draws with PainterOf.
bool HoldFill(CDC& dc, int x, int y, int cx, int cy, COLORREF color);
bool HoldText(CDC& dc, const TextState& st, LPCTSTR text, int count, const RECT* rect, UINT format,
              int* height);
// The painter of a device context, translated to the window's client
// origin and clipped to its client rectangle; null when it has none. A
// held paint is drawn first, so what comes after it lands on top: this is
// the only way to the painter.
QPainter* PainterOf(CDC* dc);

// ---- A window procedure that paints its whole client area opaquely
// itself (the edit control): with the key of what it would draw, copies a
// kept picture and answers true; else sets dc up for direct drawing,
// answers false, and keeps what is drawn under that key at the end.
bool PaintFromCellImage(CDC& dc, const CellKey& key);

// ---- What the pictures take (tests and benchmarks): the bound at a
// device pixel ratio of 1, and what they take now.
std::size_t CellImageBudget();
std::size_t CellImageBytes();
std::size_t CellImageCount();
std::size_t GlyphPictureBudget();
std::size_t GlyphPictureBytes();
// Lets every kept picture go, and the cells' bound back to a ratio of 1
// (tests that count them start from none).
void ForgetKeptPictures();

}  // namespace platform_internal

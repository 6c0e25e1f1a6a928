/*
 * Puts the text of a DrawText call on a painter. The bytes become a QString, and a line that is
 * not to be wrapped goes through LayOutLine, which takes a ready glyph run or else the toolkit's
 * measure, and then PlaceLine for its position. Wrapped text is measured and drawn by the toolkit
 * instead. PlaceLine needs only a width, so a line measured in another way can be placed by the
 * same rules.
 */
#include "platform/drawing/TextDrawing.h"

#include <QFontMetrics>
#include <QPainter>

#include <string>

#include "platform/public/CodePage.h"

namespace platform_internal {

QString DisplayText(LPCTSTR text, int count)
{
    const std::string utf8 = DisplayTextToUtf8(text, count);
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

// The blanks go into the caller's own string before measuring, so the width agrees with the text
// drawn from s when no glyph run is available.
LineLayout LayOutLine(const TextState& st, const QFontMetrics* fm, const FontLine& line, QString& s, const QRect& box,
                      UINT format)
{
    // A control character has no picture of its own: the faces draw some
    // as blanks and others as boxes. All of them draw as blanks, so a page
    // of zero bytes reads as empty rather than as a wall of boxes; the
    // text itself keeps its bytes.
    if (format & DT_SINGLELINE)
        for (QChar& c : s)
            if (c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() < 0xA0))
                c = u' ';
    LineLayout l;
    const int lineHeight = line.ascent + line.descent;
    l.simple = SimpleGlyphRun(st.font, s, &l.run, &l.width);
    if (!l.simple)
        l.width = fm->horizontalAdvance(s);
    PlaceLine(l, lineHeight, box, format);
    return l;
}

void PlaceLine(LinePlace& l, int lineHeight, const QRect& box, UINT format)
{
    l.x = box.left();
    if (format & DT_CENTER)
        l.x += (box.width() - l.width) / 2;
    else if (format & DT_RIGHT)
        l.x = box.right() + 1 - l.width;
    l.y = box.top();
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER)
            l.y += (box.height() - lineHeight) / 2;
        else if (format & DT_BOTTOM)
            l.y = box.bottom() + 1 - lineHeight;
    }
    l.extent = QRect(l.x, l.y, l.width, lineHeight);
    l.clip = !(format & DT_NOCLIP) && !box.contains(l.extent);
}

int DrawTextNow(QPainter* p, const TextState& st, LPCTSTR text, int count, const RECT* rect, UINT format)
{
    const QFontMetrics* fm = nullptr;
    FontLine line;
    const QFont& font = QtFontOf(st.font, &fm, &line);
    const int lineHeight = line.ascent + line.descent;
    if (!p)
        return lineHeight;
    QString s = DisplayText(text, count);
    const QRect box(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
    if (p->font() != font)
        p->setFont(font);
    p->setPen(ToQColor(st.textColor));

    if ((format & DT_SINGLELINE) || !(format & DT_WORDBREAK)) {
        const LineLayout l = LayOutLine(st, fm, line, s, box, format);
        if (l.clip) {
            p->save();
            p->setClipRect(box, Qt::IntersectClip);
        }
        if (st.bkMode == OPAQUE && l.width > 0)
            p->fillRect(l.extent, ToQColor(st.bkColor));
        // Both calls take the baseline, not the top: a line at y 10 with an ascent of 12 is drawn
        // at 22.
        if (l.simple)
            p->drawGlyphRun(QPointF(l.x, l.y + line.ascent), l.run);
        else
            p->drawText(QPoint(l.x, l.y + line.ascent), s);
        if (l.clip)
            p->restore();
        return lineHeight;
    }

    int flags = Qt::TextWordWrap;
    flags |= (format & DT_CENTER) ? Qt::AlignHCenter : (format & DT_RIGHT) ? Qt::AlignRight : Qt::AlignLeft;
    flags |= Qt::AlignTop;
    if (format & DT_NOCLIP)
        flags |= Qt::TextDontClip;
    // Measured with the flags used for drawing, so the background and the returned height follow
    // the same line breaks.
    const QRect bound = fm->boundingRect(box, flags, s);
    p->save();
    if (!(format & DT_NOCLIP))
        p->setClipRect(box, Qt::IntersectClip);
    if (st.bkMode == OPAQUE)
        p->fillRect(bound, ToQColor(st.bkColor));
    p->drawText(box, flags, s);
    p->restore();
    return bound.height();
}

}  // namespace platform_internal
